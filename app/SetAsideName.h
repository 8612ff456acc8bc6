#pragma once

#include <QString>

// The name a file is renamed to when it is kept aside: "<path><marker><yyyyMMdd-HHmmss>", with
// "-<n>" added when that name is taken.
QString SetAsideName(const QString& path, const QString& marker);

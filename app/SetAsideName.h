#pragma once

#include <QString>

// The name a file is renamed to when it is kept aside: "<path><marker><yyyyMMdd-HHmmss>", with
// "-<n>" added when that name is taken.
QString SetAsideName(const QString& path, const QString& marker);

// The newest file kept aside from the path with that marker; empty when there is none. The names
// end in their time, so the last by name is the newest.
QString NewestSetAside(const QString& path, const QString& marker);

#pragma once

#include <QStringList>

// The SDK factories the data store offers, as "fac:Info" in id order.
QStringList OfferedSdkFactories();

#pragma once

#include "DEVICEINFO.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The devices of the organisation as data.xml holds them, read without changing the file: the
// client owns it and may be writing it. Passwords come back deciphered with the site's key.
QMap<int, DEVICEFIELDS> ReadDeviceBook(const QString& dataFile, QStringList* journal);

// Whether two records reach the device the same way (address, port, account, library).
bool SameDeviceLink(const DEVICEFIELDS& a, const DEVICEFIELDS& b);

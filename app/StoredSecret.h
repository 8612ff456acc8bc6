#pragma once

#include <QString>

// Secrets that settings and data files keep (device passwords, the P2P login password).
// Values are written enciphered and read back plain; a value stored in plain text by an older
// version is still read as it stands.
QString EncodeStoredSecret(const QString& plain);
QString DecodeStoredSecret(const QString& stored);

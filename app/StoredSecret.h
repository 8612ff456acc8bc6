#pragma once

#include <QString>

// Secrets that settings and data files keep (device passwords, the P2P login password).
// Values are written enciphered behind a marker and read back plain; a value without the
// marker is a plain value and is read as it stands.
QString EncodeStoredSecret(const QString& plain);
// Empty when a marked value cannot be deciphered (damaged, or another key).
QString DecodeStoredSecret(const QString& stored);
// Whether a stored value carries the marker of an enciphered one; false for a plain value.
bool IsEncipheredSecret(const QString& stored);

#include "StoredSecret.h"

// Until the password cipher exists the secrets pass through unchanged.
QString EncodeStoredSecret(const QString& plain)
{
    return plain;
}

QString DecodeStoredSecret(const QString& stored)
{
    return stored;
}

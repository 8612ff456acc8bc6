/*
 * Turns a word into a VaultixFault through a constant table, built on the first call and only read
 * afterwards.
 */
#include "VaultixFault.h"

#include <QHash>

VaultixFault FaultFromName(const QString& name)
{
    static const QHash<QString, VaultixFault> kByName = {
        {QStringLiteral("silent"), VaultixFault::Silent},
        {QStringLiteral("linger"), VaultixFault::Linger},
        {QStringLiteral("unknown"), VaultixFault::Unknown},
        {QStringLiteral("split"), VaultixFault::Split},
        {QStringLiteral("twolines"), VaultixFault::TwoLines},
        {QStringLiteral("drop"), VaultixFault::Drop},
        {QStringLiteral("crash"), VaultixFault::Crash},
        {QStringLiteral("notlistening"), VaultixFault::NotListening},
        {QStringLiteral("echo"), VaultixFault::Echo},
    };
    // Trimmed and lower-cased, " Drop " finds "drop"; a table key with a capital letter would
    // never match.
    return kByName.value(name.trimmed().toLower(), VaultixFault::None);
}

/*
 * Holds the table of menu rights, and converts and combines the rights stored for users and roles.
 * A menu mask is stored as decimal text enciphered with its owner's name, so encoding and decoding
 * must be given the same name. Channel rights are maps from channel key to decimal mask, joined
 * with OR or limited with AND.
 */
#include "UserRights.h"

#include "CInitLanguage.h"
#include "PasswordCipher.h"
#include "XmlValues.h"

namespace {

// The cipher deciphers at most 100 bytes, so a mask with its suffix must stay within 95.
constexpr int kMaxEncipheredLength = 95;

} // namespace

// The sixteen bits are distinct and together make ALL_MENU_RIGHTS, so a full mask also holds the
// rights that are never offered.
const MenuRight kMenuRights[16] = {
    {0x8000, LANG_KEY("User.Live view"), MenuRight::Offered},
    {0x4000, LANG_KEY("User.Playback"), MenuRight::Offered},
    {0x2000, LANG_KEY("User.event"), MenuRight::Offered},
    {0x1000, LANG_KEY("User.Access"), MenuRight::NeverOffered},
    {0x0800, LANG_KEY("User.Intercom"), MenuRight::NeverOffered},
    {0x0400, LANG_KEY("User.Video Wall"), MenuRight::NeverOffered},
    {0x0200, LANG_KEY("User.People Counting"), MenuRight::NeverOffered},
    {0x0100, LANG_KEY("User.Log"), MenuRight::Offered},
    {0x0080, LANG_KEY("User.Devices"), MenuRight::Offered},
    {0x0040, LANG_KEY("User.Devices CFG"), MenuRight::Offered},
    {0x0020, LANG_KEY("User.Event Config"), MenuRight::Offered},
    {0x0010, LANG_KEY("User.Toue&Task"), MenuRight::Offered},
    {0x0008, LANG_KEY("User.Record Plan"), MenuRight::Offered},
    {0x0004, LANG_KEY("User.User"), MenuRight::AdminOnly},
    {0x0002, LANG_KEY("User.System Config"), MenuRight::Offered},
    {0x0001, LANG_KEY("User.E-Map"), MenuRight::Offered},
};

QString EncodeMenuRights(int mask, const QString& ownerName)
{
    const QByteArray plain = QByteArray::number(mask);
    const QByteArray suffix = ownerName.toUtf8();
    QByteArray cipherText;
    // The mask 65535 takes 5 bytes, which leaves 90 for the name, counted in UTF-8 bytes and not
    // in characters.
    if (plain.size() + suffix.size() > kMaxEncipheredLength || !EncryptPassword(plain, cipherText, suffix))
        return QString();
    return QString::fromLatin1(cipherText);
}

int DecodeMenuRights(const QString& right, const QString& ownerName)
{
    QByteArray plain;
    // A text that does not decipher grants nothing.
    if (!DecryptPassword(right.toLatin1(), plain, ownerName.toUtf8()))
        return 0;
    return ParseXmlDecimal(plain.constData());
}

void MergeChannelRights(QMap<QString, QString>& into, const QMap<QString, QString>& from)
{
    for (auto entry = from.cbegin(); entry != from.cend(); ++entry) {
        // Values 3 and 8 join to "11"; in a join, text that is no number counts as 0.
        auto existing = into.find(entry.key());
        if (existing == into.end())
            into.insert(entry.key(), entry.value());
        else
            existing.value() = QString::number(existing.value().toInt() | entry.value().toInt());
    }
}

void IntersectChannelRights(const QMap<QString, QString>& role, QMap<QString, QString>& user)
{
    for (auto entry = user.begin(); entry != user.end(); ++entry) {
        // User 11 with role 9 leaves "9".
        const auto granted = role.constFind(entry.key());
        entry.value() = granted == role.cend() ? QStringLiteral("0")
                                               : QString::number(entry.value().toInt() & granted.value().toInt());
    }
}

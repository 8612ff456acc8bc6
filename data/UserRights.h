#pragma once

#include <QMap>
#include <QString>

// Menu rights: one bit of a 16-bit mask per page or function of the client.
enum MenuRightBit {
    MENU_RIGHT_LIVEVIEW = 0x8000,
    MENU_RIGHT_PLAYBACK = 0x4000,
    MENU_RIGHT_EVENT = 0x2000,
    MENU_RIGHT_LOG = 0x0100,
    MENU_RIGHT_DEVICES = 0x0080,
    MENU_RIGHT_DEVICECFG = 0x0040,
    MENU_RIGHT_EVENTCFG = 0x0020,
    MENU_RIGHT_TOURTASK = 0x0010,
    MENU_RIGHT_RECORDPLAN = 0x0008,
    MENU_RIGHT_USER = 0x0004,
    MENU_RIGHT_SYSTEMCONFIG = 0x0002,
    MENU_RIGHT_EMAP = 0x0001,
};
enum { ALL_MENU_RIGHTS = 0xFFFF };

// Whether a user's menu-rights mask holds a right.
inline bool HasMenuRight(int userRights, int rightBit)
{
    return (userRights & rightBit) != 0;
}

struct MenuRight
{
    enum Offer {
        Offered,
        NeverOffered,
        // Only for the role "admin" and the users of that role.
        AdminOnly,
    };
    int bit;
    const char* key;
    Offer offer;
};

// In display order, the order the users page lists them in; a right never offered is never shown.
extern const MenuRight kMenuRights[16];

// Channel rights: one bit per kind; kind k has the bit 1 << k.
enum ChannelRightBit {
    CHANNEL_RIGHT_PREVIEW = 1,
    CHANNEL_RIGHT_PLAYBACK = 2,
    CHANNEL_RIGHT_BACKUP = 4,
    CHANNEL_RIGHT_PTZ = 8,
    CHANNEL_RIGHT_E_FOCUS = 16,
};

// The stored text of a menu-rights mask: its decimal text enciphered with the owner's name as
// suffix. Empty when the text with the name is too long to be deciphered again (over 95 bytes).
QString EncodeMenuRights(int mask, const QString& ownerName);
// The mask of a stored text: the leading decimal number of the text deciphered with the
// owner's name; 0 when it does not decipher or holds no number.
int DecodeMenuRights(const QString& right, const QString& ownerName);

// Channel rights of several kinds joined: a key in both maps gets the OR of both values.
void MergeChannelRights(QMap<QString, QString>& into, const QMap<QString, QString>& from);
// A user's channel rights limited to a role's: the AND of both values, "0" for a channel the
// role lacks. Keys only the role has are not added.
void IntersectChannelRights(const QMap<QString, QString>& role, QMap<QString, QString>& user);

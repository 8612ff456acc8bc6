#pragma once

#include "UserInfo_t.h"

#include <QMap>
#include <QString>

#include <functional>

// userinfo.xml: the local user accounts. Nothing is kept between calls; each operation reads
// the file at the context's user file path, works on it and writes it back when it changed.
// Passwords and rights arrive and leave in their stored, enciphered form.
class XMLUserInfo
{
public:
    // Makes sure a loadable file exists: writes the default file when there is none (a file
    // that cannot be used is first set aside).
    XMLUserInfo();

    static void CreateDefault();

    static bool UserExists(const QString& name);
    // True when the store holds at least one account.
    static bool HasUsers();
    // The whole record of the user in one reading of the file; false (record untouched) when
    // there is no such user or no loadable file.
    static bool GetUser(const QString& name, UserInfo_t& user);
    static QString GetUserPassword(const QString& name);
    static QString GetUserRoleId(const QString& name);
    static QString GetUserId(const QString& name);
    static QString GetUserRight(const QString& name);
    static QString GetUserDesc(const QString& name);
    // Channel key -> channel-rights text of every channel entry of the user.
    static void GetUserInfo(QMap<QString, QString>& rights, const QString& name);
    // Name -> stored password of every user; empty when there is none or no loadable file.
    static QMap<QString, QString> StoredPasswords();
    // Id -> name of every user of the role; false when the file cannot be loaded.
    static bool GetUserList(QMap<QString, QString>& users, const QString& roleId);

    // The write operations give whether the file was written; modifying or deleting a user the
    // file does not hold gives false.
    static bool AddUser(UserInfo_t user);
    static bool ModifyUser(const QString& id, const QString& name, int roleId, const QString& desc,
                           const QString& right, const QMap<QString, QString>& chnl);
    static bool ModifyUserWithPassword(const QString& id, const QString& name, int roleId, const QString& pwd,
                                       const QString& desc, const QString& right, const QMap<QString, QString>& chnl);
    // False when the user or its password is missing, or the file cannot be opened (which is
    // also reported through the open-failure handler).
    static bool SetUserPassword(const QString& name, const QString& pwd);
    static bool DeleteUser(const QString& name);

    // Used by the role store when a role is deleted or its rights change.
    static bool DeleteUsersOfRole(const QString& roleId);
    // Limits the menu rights of every user of the role to the mask, re-enciphering each.
    static bool RestrictUsersOfRole(const QString& roleId, int menuMask);

    // The highest device id of any user's channel rights; 0 when none (or no readable file).
    static int HighestDeviceId();

    // Shows a text to the operator; the widget layer installs its message box here.
    static void SetOpenFailureHandler(std::function<void(const QString& text)> handler);
};

#pragma once

#include "RoleInfo_t.h"

#include <QMap>
#include <QString>

// roleinfo.xml: the roles, templates of rights to which users belong. Nothing is kept between
// calls; each operation reads the file at the context's role file path, works on it and
// writes it back when it changed. Rights arrive and leave in their stored, enciphered form.
class XMLRoleInfo
{
public:
    static void CreateDefault();

    static QString GetRoleNameById(const QString& id);
    static QString GetRoleIdByName(const QString& name);
    static QString GetRoleRight(const QString& name);
    static QString GetRoleDesc(const QString& name);
    // Channel key -> channel-rights text of every channel entry of the role.
    static void GetRoleInfo(QMap<QString, QString>& rights, const QString& name);
    // Id -> name of every role; false when the file cannot be loaded.
    static bool GetRoleList(QMap<QString, QString>& roles);

    // The write operations give whether the files were written.
    static bool AddRole(RoleInfo_t role);
    // Rewrites the role and takes from its users every menu right the new rights lack (the
    // user file is written first). False also when no role has the id.
    static bool ModifyRole(const QString& id, const QString& name, const QString& desc, const QString& right,
                           const QMap<QString, QString>& chnl);
    // Removes the role with every user of it; a name no role has changes nothing (false).
    static bool DeleteRole(const QString& name);

    // The highest device id of any role's channel rights; 0 when none (or no readable file).
    static int HighestDeviceId();
};

#pragma once

#include <QMap>
#include <QString>

// One role as the users page and first-run set-up hand it to the role store. The store
// numbers a new role itself, so the id is not part of the record.
struct RoleInfo_t
{
    QString name;
    // The menu-rights mask as decimal text, enciphered with the role's name as suffix.
    QString right;
    QString desc;
    // Channel key "device id:channel" -> decimal channel-rights mask.
    QMap<QString, QString> chnl;
};

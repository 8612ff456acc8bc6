#pragma once

#include <QMap>
#include <QString>

// One user as the users page and first-run set-up hand it to the user store. The store
// numbers a new user itself, so the user's own id is not part of the record.
struct UserInfo_t
{
    QString name;
    // The password enciphered with the user's name as suffix.
    QString pwd;
    // Id of the user's role in the role store.
    int roleID = 0;
    // The menu-rights mask as decimal text, enciphered with the user's name as suffix.
    QString right;
    QString desc;
    // Channel key "device id:channel" -> decimal channel-rights mask.
    QMap<QString, QString> chnl;
};

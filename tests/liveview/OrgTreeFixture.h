/*
 * Prepares the users, groups and devices that tree tests start from, on the context and store of
 * the base fixture. Groups and devices go in through the store, which returns their ids; a
 * device's type, channel counts and login state are then written on the stored record. A test
 * begins as admin with all menu rights and may switch to a restricted operator. The static helpers
 * read a finished tree and need no store.
 */
#pragma once

#include "CDataCenter.h"
#include "CInitLanguage.h"
#include "ChannelKey.h"
#include "COrgTreeItem.h"
#include "COrganizationswnd.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "FixedText.h"
#include "HandlerStoreFixture.h"
#include "UserRights.h"

#include <QStringList>
#include <QTreeWidgetItem>

// A throw-away store whose devices are written straight into the shared records, and helpers
// that read an organisation tree's items.
class OrgTreeFixture : public HandlerStoreFixture
{
public:
    OrgTreeFixture()
    {
        Context()->currentUser = QStringLiteral("admin");
        Context()->m_nUserRights = ALL_MENU_RIGHTS;
        Context()->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    }

    // A restricted operator with these channel rights.
    void SetOperator(const QMap<QString, QString>& channelRights)
    {
        // Menu rights stay as the constructor set them; only the user and the whole channel-rights
        // map are replaced, so admin's entry goes too.
        Context()->currentUser = QStringLiteral("guard");
        Context()->userChannelRights = channelRights;
    }

    int AddGroup(const char* name, int parentId, int orgType = 0)
    {
        ORGINFO org;
        org.OrgID = parentId;
        CopyFixedText(org.OrgName, name);
        org.OrgType = orgType;
        return Store()->AddOrg(&org);
    }

    // Tests fill this by position, so the member order matters: {1, 4, 0, 0, 0, 0, 0, true} is a
    // logged-in device of type 1 with four channels.
    struct Fields
    {
        int devType = 1;
        int total = 1;
        int remote = 0;
        int alarmOut = 0;
        int devFac = 0;
        int bIp = 0;
        int talk = 0;
        bool loggedIn = false;
    };

    int AddDevice(const char* name, int orgId, const Fields& fields)
    {
        // Shared by all fixtures of the process, so no two devices get the same address and port;
        // the first gets 31001.
        static int port = 31000;
        DEVICEINFO device;
        CopyFixedText(device.DevName, name);
        CopyFixedText(device.Adress, "127.0.0.1");
        device.Port = ++port;
        device.OrgID = orgId;
        const int id = Store()->AddDevice(&device);
        if (id <= 0)
            return 0;
        const DeviceRef stored(Store()->GetDevice(id));
        stored->DevType = fields.devType;
        stored->TotalChannel = fields.total;
        stored->ExtraChannel = fields.remote;
        stored->AlarmOutChannel = fields.alarmOut;
        stored->DevFac = fields.devFac;
        stored->bIp = fields.bIp;
        stored->TalkChannel = fields.talk;
        SetLoggedIn(id, fields.loggedIn);
        return id;
    }

    void SetLoggedIn(int devId, bool loggedIn)
    {
        const DeviceRef stored(Store()->GetDevice(devId));
        // Handle and status change together, so code that reads either one sees the same login
        // state.
        stored->LoginHandle = loggedIn ? 7 : 0;
        Store()->SetDeviceStatus(devId, loggedIn ? DEVICE_LOGGED_IN : DEVICE_LOGGED_OUT);
    }

    static QStringList ChildTexts(const QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; item && i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }

    static int Kind(const QTreeWidgetItem* item)
    {
        // An item without a node gives -1.
        const ORGTREENODE* const node = COrgTreeItem::NodeOf(item);
        return node ? node->kind : -1;
    }
};

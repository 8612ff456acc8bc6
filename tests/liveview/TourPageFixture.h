#pragma once

#include "CDataCenter.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "HandlerStoreFixture.h"
#include "TreeItemRoles.h"

#include <QTreeWidgetItem>

#include <memory>

// The tour pages' ground: a throw-away organisation folder with the store loaded, and devices
// named by the test.
class TourPageFixture : public HandlerStoreFixture
{
public:
    // A device of that name; its id.
    int AddNamedDevice(const char* name)
    {
        const int id = AddDevice();
        const DeviceRef device(Store()->GetDevice(id));
        CopyFixedText(device->DevName, name);
        return id;
    }

    // A channel item of the device tree, as the editor's grid hands it over on a drop.
    static std::unique_ptr<QTreeWidgetItem> ChannelItem(int deviceId, int channel, int kind = TREE_NODE_CHANNEL)
    {
        auto item = std::make_unique<QTreeWidgetItem>();
        item->setData(0, TREE_ID_ROLE, channel);
        item->setData(0, TREE_DEVICE_ROLE, deviceId);
        item->setData(0, TREE_KIND_ROLE, kind);
        return item;
    }
};

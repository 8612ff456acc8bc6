#pragma once

#include "DeviceRef.h"
#include "ORGINFO.h"

#include <QIcon>
#include <QString>

#include <optional>

class QTreeWidgetItem;

// What the organisation and device trees read from their items and from the data store. GUI
// thread only.

// The node kind (TreeNodeKind) and id of an item, from its TreeItemRoles data.
int NodeKind(const QTreeWidgetItem* item);
qint64 NodeId(const QTreeWidgetItem* item);
// The context's tree icon of that kind and state; an empty icon when it has none.
QIcon TreeIcon(int kind, int state);
// The device's name, or its address when it has none.
QString DeviceText(const DEVICEINFO& device);
// The store's records; none when the store does not know the id.
std::optional<ORGINFO> StoredOrg(long orgId);
DeviceRef StoredDevice(long devId);

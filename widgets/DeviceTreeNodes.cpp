/*
 * Reads the kind and id back out of tree items, and turns context and data-centre lookups into
 * values a caller can hold: an icon, a display text, an optional organisation or a device
 * reference.
 */
#include "DeviceTreeNodes.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "FixedText.h"
#include "TreeItemRoles.h"

#include <QTreeWidgetItem>

int NodeKind(const QTreeWidgetItem* item)
{
    return item->data(0, TREE_KIND_ROLE).toInt();
}

qint64 NodeId(const QTreeWidgetItem* item)
{
    return item->data(0, TREE_ID_ROLE).toLongLong();
}

QIcon TreeIcon(int kind, int state)
{
    const QIcon* icon = CGlobalContext::GetInstance()->GetTreeIcon(kind, state);
    return icon ? *icon : QIcon();
}

QString DeviceText(const DEVICEINFO& device)
{
    const QString name = QString::fromUtf8(FixedText(device.DevName));
    return name.isEmpty() ? QString::fromUtf8(FixedText(device.Adress)) : name;
}

std::optional<ORGINFO> StoredOrg(long orgId)
{
    ORGINFO org;
    // GetOrg reports success as 0; on any other result whatever org holds is dropped.
    if (CDataCenter::GetInstance()->GetOrg(static_cast<int>(orgId), &org) != 0)
        return std::nullopt;
    return org;
}

DeviceRef StoredDevice(long devId)
{
    return DeviceRef(CDataCenter::GetInstance()->GetDevice(static_cast<int>(devId)));
}

// The viewer's tree: one row per map with its device labels and hot points, clicks on rows,
// and the rows of deleted devices.

#include "CEMapDlg.h"

#include "CDataCenter.h"
#include "CInitLanguage.h"
#include "CMapView.h"
#include "CountedXmlFile.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "MapFile.h"

#include <QTreeWidget>

#include <tinyxml2.h>

#include <cstring>

namespace {

// Values of KindRole, equal to the element names in the document.
const QString kSceneKind = QStringLiteral("SCENE");
const QString kDeviceKind = QStringLiteral("IDEV");
const QString kHotPointKind = QStringLiteral("IIMG");

} // namespace

// Adds one top-level row for a SCENE and child rows for its labels. A scene without an id is
// skipped, and so is one whose id is already in m_shownIds, so the first in document order wins.
void CEMapDlg::AddSceneRows(tinyxml2::XMLElement* scene)
{
    if (!scene->Attribute("id"))
        return;
    const int mapId = MapAttributeInt(scene, "id");
    if (m_shownIds.contains(mapId))
        return;
    m_shownIds.append(mapId);
    auto* mapRow = new QTreeWidgetItem(m_structureTree);
    const tinyxml2::XMLElement* image = m_view->findImage(mapId);
    if (!image)
        return;
    mapRow->setText(0, AttributeText(image, "name"));
    mapRow->setData(0, KindRole, kSceneKind);
    mapRow->setData(0, IdRole, mapId);
    mapRow->setIcon(0, m_mapIcon);
    for (const tinyxml2::XMLElement* node = scene->FirstChildElement(); node; node = node->NextSiblingElement()) {
        if (!node->Attribute("id"))
            continue;
        if (std::strcmp(node->Name(), "IDEV") == 0)
            AddDeviceRow(mapRow, node);
        else if (std::strcmp(node->Name(), "IIMG") == 0)
            AddHotPointRow(mapRow, node);
    }
}

// A label whose device the store does not return gets no row.
void CEMapDlg::AddDeviceRow(QTreeWidgetItem* mapRow, const tinyxml2::XMLElement* node)
{
    const int deviceId = MapAttributeInt(node, "id");
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(deviceId));
    if (!device)
        return;
    // Channels are stored from 0 and shown from 1: channel 2 of a device named Gate reads Gate:3.
    // Without the attribute the number is 0.
    const int number = node->Attribute("channel") ? MapAttributeInt(node, "channel") + 1 : 0;
    const QString name = QString::fromUtf8(FixedText(device->DevName));
    QString text;
    // A label with no channelType is treated like type 1.
    if (!node->Attribute("channelType") || MapAttributeInt(node, "channelType") == 1) {
        text = QStringLiteral("%1:%2").arg(name).arg(number);
    } else {
        // The two-string arg fills %1 and %2 in one pass and leaves %3 for the number. An empty
        // name falls back to the address in this form only.
        text = QStringLiteral("%1:%2%3")
                   .arg(name.isEmpty() ? QString::fromUtf8(FixedText(device->Adress)) : name,
                        TranslateKey(QStringLiteral("AlarmChannel")))
                   .arg(number);
    }
    auto* row = new QTreeWidgetItem(mapRow, {text});
    row->setData(0, KindRole, kDeviceKind);
    row->setData(0, IdRole, deviceId);
    row->setData(0, PosXRole, AttributeText(node, "posx"));
    row->setData(0, PosYRole, AttributeText(node, "posy"));
    row->setIcon(0, m_deviceIcon);
}

// IdRole holds the target map's id here, and stays unset when no picture has that id.
void CEMapDlg::AddHotPointRow(QTreeWidgetItem* mapRow, const tinyxml2::XMLElement* node)
{
    auto* row = new QTreeWidgetItem(mapRow);
    const int target = MapAttributeInt(node, "id");
    if (const tinyxml2::XMLElement* image = m_view->findImage(target)) {
        row->setText(0, AttributeText(image, "name"));
        row->setData(0, IdRole, target);
        row->setIcon(0, m_mapIcon);
    } else {
        // The picture went: the row keeps the name the hot point was made with.
        row->setText(0, AttributeText(node, "name"));
    }
    row->setData(0, KindRole, kHotPointKind);
    row->setData(0, PosXRole, AttributeText(node, "posx"));
    row->setData(0, PosYRole, AttributeText(node, "posy"));
}

// A map row shows its map. A label row, hot points included, shows the map that holds it and
// centres on the label; it does not follow a hot point to its target.
void CEMapDlg::onTreeItemClicked(QTreeWidgetItem* item)
{
    if (!item || !m_view)
        return;
    if (item->data(0, KindRole).toString() == kSceneKind) {
        m_view->showScene(item->data(0, IdRole).toInt());
        return;
    }
    QTreeWidgetItem* mapRow = item->parent();
    if (!mapRow)
        return;
    // centerMap takes no map id, so the right map has to be on view first.
    m_view->showScene(mapRow->data(0, IdRole).toInt());
    m_view->centerMap(item->data(0, PosXRole).toInt(), item->data(0, PosYRole).toInt());
}

void CEMapDlg::slot_DelDevice(long lDevID, long)
{
    bool removed = false;
    // The |= does not short-circuit, so the rows of every map are searched even after a hit.
    for (int i = 0; i < m_structureTree->topLevelItemCount(); ++i)
        removed |= RemoveDeviceRows(m_structureTree->topLevelItem(i), lDevID);
    if (removed && m_view)
        m_view->refreshItems();
}

// Passes 0, which drops the rows whose devices the store no longer returns, so the store has to be
// up to date before this runs.
void CEMapDlg::slot_DelGroupOrg(long)
{
    for (int i = 0; i < m_structureTree->topLevelItemCount(); ++i)
        RemoveDeviceRows(m_structureTree->topLevelItem(i), 0);
}

bool CEMapDlg::RemoveDeviceRows(QTreeWidgetItem* parent, long devId)
{
    bool removed = false;
    CDataCenter* store = CDataCenter::GetInstance();
    for (int i = 0; i < parent->childCount();) {
        QTreeWidgetItem* child = parent->child(i);
        const QString kind = child->data(0, KindRole).toString();
        const int deviceId = child->data(0, IdRole).toInt();
        // The kind is tested as well because a hot point's IdRole is a map id that may equal a
        // device id.
        const bool goes = kind == kDeviceKind &&
                          (devId == 0 ? !DeviceRef(store->GetDevice(deviceId)) : deviceId == devId);
        if (goes) {
            // Deleting an item takes it out of its parent and the next sibling moves into index i,
            // so i must not advance: with rows 0 to 3, deleting row 1 brings the old row 2 to
            // index 1.
            delete child;
            removed = true;
            continue;
        }
        if (kind == kSceneKind)
            removed |= RemoveDeviceRows(child, devId);
        ++i;
    }
    return removed;
}

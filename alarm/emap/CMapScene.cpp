/*
 * Holds one map as a graphics scene: the background picture, the labels over it and the XML
 * element they come from. The table m_items leads from a key to its label, and adding or removing
 * a label keeps scene, table and document in step. loadBackground() belongs before loadScene(),
 * because items of equal height stack in the order they are added. loadScene() also sets the scene
 * element that addMapItem() needs. Adding and removing end with updateItems, which hands out the
 * current table.
 */
#include "CMapScene.h"

#include "CDataCenter.h"
#include "CMapImageItem.h"
#include "CMapLabelItem.h"
#include "DeviceRef.h"
#include "MapFile.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsSceneDragDropEvent>
#include <QImage>

#include <tinyxml2.h>

#include <cstring>

namespace {

// The key of an element: id, channel type and channel, each 0 when missing.
int ElementKey(const tinyxml2::XMLElement* node)
{
    return MapLabelKey(MapAttributeInt(node, "id"), MapAttributeInt(node, "channelType"),
                       MapAttributeInt(node, "channel"));
}

bool IsNamed(const tinyxml2::XMLElement* node, const char* name)
{
    return std::strcmp(node->Name(), name) == 0;
}

} // namespace

CMapScene::CMapScene(QObject* parent, bool editable)
    : QGraphicsScene(parent)
    , m_editable(editable)
{
}

// On a name that is not bare or a picture that cannot be read, it returns null and leaves the
// scene as it was. The returned pointer is to a member, so the caller must not delete it.
QPixmap* CMapScene::loadBackground(const QString& imageName)
{
    if (!IsBareMapImageName(imageName))
        return nullptr;
    // Read past the pixmap cache: map pictures are large and would evict the labels' caches.
    const QImage picture(MapsFolder() + imageName);
    if (picture.isNull())
        return nullptr;
    m_background = QPixmap::fromImage(picture);
    // Leaves a margin of 500 on each side: an 800 by 600 picture gives a scene from (-500, -500)
    // to (1300, 1100).
    setSceneRect(-500, -500, m_background.width() + 1000, m_background.height() + 1000);
    m_backgroundItem = addPixmap(m_background);
    m_backgroundItem->setPos(0, 0);
    return &m_background;
}

// Makes a label for each IDEV and IIMG child and passes over other elements. A null element adds
// no labels and leaves the scene without an element, so addMapItem() then refuses.
void CMapScene::loadScene(tinyxml2::XMLElement* sceneNode)
{
    for (tinyxml2::XMLElement* node = sceneNode ? sceneNode->FirstChildElement() : nullptr; node;
         node = node->NextSiblingElement()) {
        CMapLabelItem* label = nullptr;
        if (IsNamed(node, "IDEV"))
            label = new CMapLabelItem(node, m_editable);
        else if (IsNamed(node, "IIMG"))
            label = new CMapImageItem(node, m_editable);
        else
            continue;
        label->setPosition(MapAttributeInt(node, "posx"), MapAttributeInt(node, "posy"));
        addItem(label);
        // An element without an id still shows its label, but has no key: it is neither in the
        // table nor connected.
        if (!node->Attribute("id"))
            continue;
        // A later label of the same key takes the table entry; the earlier one stays visible.
        registerLabel(label, ElementKey(node));
        connectFileLabel(label);
    }
    m_sceneNode = sceneNode;
}

void CMapScene::connectFileLabel(CMapLabelItem* label)
{
    connect(label, qOverload<int>(&CMapLabelItem::Clicked), this, qOverload<int>(&CMapScene::itemClicked));
    connect(label, qOverload<void*>(&CMapLabelItem::Clicked), this, qOverload<void*>(&CMapScene::itemClicked));
    connect(label, qOverload<int>(&CMapLabelItem::DoubleClicked), this, qOverload<int>(&CMapScene::itemDoubleClicked));
    connect(label, qOverload<void*>(&CMapLabelItem::DoubleClicked), this,
            qOverload<void*>(&CMapScene::itemDoubleClicked));
    connect(label, qOverload<int>(&CMapLabelItem::RClicked), this, qOverload<int>(&CMapScene::itemRClicked));
    connect(label, qOverload<void*>(&CMapLabelItem::RClicked), this, qOverload<void*>(&CMapScene::itemClicked));
    connect(label, &CMapLabelItem::itemRmoved, this, qOverload<int>(&CMapScene::removeItem));
}

void CMapScene::registerLabel(CMapLabelItem* label, int key)
{
    // Table key and label key must be equal, because removal finds the table entry through the
    // label's own key.
    m_items.insert(key, label);
    label->setKey(key);
}

// Returns false before anything is inserted or drawn, so a refused element stays with the caller.
// An IDEV element itself is moved under the scene element and must belong to the same document.
// For other elements a new IIMG is made from id and name, and the given one is left as it is.
bool CMapScene::addMapItem(tinyxml2::XMLElement* node, int x, int y)
{
    if (!node || !node->Attribute("id") || !m_sceneNode)
        return false;
    const int key = ElementKey(node);
    // A taken key is refused here, so an added label cannot push another out of the table.
    if (m_items.contains(key))
        return false;
    CMapLabelItem* label = nullptr;
    if (IsNamed(node, "IDEV")) {
        // A channel outside 0-511 or another channel type would alias another label's key.
        const int channel = MapAttributeInt(node, "channel");
        const int channelType = MapAttributeInt(node, "channelType");
        if (channel < 0 || channel >= kMapChannelLimit || (channelType != 0 && channelType != 1))
            return false;
        node->SetAttribute("posx", x);
        node->SetAttribute("posy", y);
        label = new CMapLabelItem(node, m_editable);
    } else {
        const int pictureId = MapAttributeInt(node, "id");
        // A map does not get a hot point that leads to itself.
        if (pictureId == MapAttributeInt(m_sceneNode, "id"))
            return false;
        tinyxml2::XMLElement* hotPoint = m_sceneNode->GetDocument()->NewElement("IIMG");
        hotPoint->SetAttribute("id", pictureId);
        hotPoint->SetAttribute("posx", x);
        hotPoint->SetAttribute("posy", y);
        if (const char* name = node->Attribute("name"))
            hotPoint->SetAttribute("name", name);
        node = hotPoint;
        label = new CMapImageItem(node, m_editable);
    }
    label->setPosition(x, y);
    // The label must be in the scene before connectToScene(), which looks the scene up through the
    // label.
    addItem(label);
    label->connectToScene();
    m_sceneNode->InsertEndChild(node);
    registerLabel(label, key);
    emit updateItems(m_items);
    return true;
}

void CMapScene::removeItem(QGraphicsItem* item)
{
    auto* label = dynamic_cast<CMapLabelItem*>(item);
    // A label already removed waits for its deletion without a scene, so a second call for it ends
    // here.
    if (!label || label->scene() != this)
        return;
    label->removeNode();
    // An earlier label of the same key is not in the table: it must not take the later one out.
    const auto entry = m_items.constFind(label->key());
    if (entry != m_items.constEnd() && entry.value() == label)
        m_items.remove(label->key());
    // The scene gives up ownership of the label here, so this method must see to its deletion.
    QGraphicsScene::removeItem(label);
    // The label may be inside its own mouse handler.
    label->deleteLater();
    emit itemChanged();
    emit updateItems(m_items);
}

void CMapScene::removeItem(int index)
{
    const auto entry = m_items.constFind(index);
    if (entry != m_items.constEnd()) {
        removeItem(static_cast<QGraphicsItem*>(entry.value()));
        return;
    }
    // With an unknown key nothing is removed, yet both signals are still sent.
    emit itemChanged();
    emit updateItems(m_items);
}

void CMapScene::removeAll()
{
    // Works on a copy, because each removal changes the table. Signals go out per label: three
    // labels send itemChanged three times.
    const QList<QGraphicsWidget*> labels = m_items.values();
    for (QGraphicsWidget* label : labels)
        removeItem(static_cast<QGraphicsItem*>(label));
}

// Removes the labels whose device the data store no longer finds. The keys are copied first, since
// removal changes the table.
void CMapScene::refreshItems()
{
    CDataCenter* store = CDataCenter::GetInstance();
    const QList<int> keys = m_items.keys();
    for (int key : keys) {
        auto* label = static_cast<CMapLabelItem*>(m_items.value(key));
        // Hot points are left alone: their id is that of a picture, not of a device.
        if (label->kind() != CMapLabelItem::KindCamera && label->kind() != CMapLabelItem::KindAlarmInput)
            continue;
        // Dividing the key by 1024 drops the channel part and leaves the device id: 7683 is 7 *
        // 1024 + 515 and gives 7.
        if (!DeviceRef(store->GetDevice(key / 1024)))
            removeItem(static_cast<QGraphicsItem*>(label));
    }
}

void CMapScene::removeSceneNode()
{
    if (!m_sceneNode)
        return;
    // The labels' elements go with it.
    for (QGraphicsItem* item : items()) {
        if (auto* label = dynamic_cast<CMapLabelItem*>(item))
            label->forgetNode();
    }
    m_sceneNode->GetDocument()->DeleteNode(m_sceneNode);
    m_sceneNode = nullptr;
}

void CMapScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // The base class would ask the item under the mouse and otherwise refuse. Accepting here
    // allows a drop at any point of the map.
    event->accept();
}

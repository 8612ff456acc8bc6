#pragma once

#include <QGraphicsScene>
#include <QMap>
#include <QPixmap>

#include <algorithm>

class QGraphicsPixmapItem;
class QGraphicsWidget;
class CMapLabelItem;

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

// The scene of one map: the map picture as background and the labels on top, built from one
// SCENE element of the map document. Keeps its labels by label key, adds labels for drops
// (creating or linking their elements), removes labels with their elements, and drops the
// labels of deleted devices. It owns its labels. GUI thread only.
class CMapScene : public QGraphicsScene
{
    Q_OBJECT
public:
    CMapScene(QObject* parent, bool editable);

    // Loads the picture of that file name from the maps folder and spans the scene 500 pixels
    // beyond each edge; null when the name is not a bare file name or the file does not load.
    QPixmap* loadBackground(const QString& imageName);
    // Builds the labels of a SCENE element and remembers the element.
    void loadScene(tinyxml2::XMLElement* sceneNode);
    // Adds a label for a drop at (x, y): a new IDEV (linked into the map), or a hot point to the
    // picture of an IMG (a new IIMG is linked; the IMG is not changed). False when the element
    // has no id, its key is taken, the channel would alias another key, or the picture is this
    // map's own; the document is then unchanged and the caller keeps the element.
    bool addMapItem(tinyxml2::XMLElement* node, int x, int y);
    // Removes the labels, and their elements, of devices the data store no longer holds.
    void refreshItems();

    QPixmap* background() { return &m_background; }
    QMap<int, QGraphicsWidget*>& labels() { return m_items; }
    tinyxml2::XMLElement* sceneNode() const { return m_sceneNode; }
    // Detaches the SCENE element (with its labels' elements) from the document and deletes it.
    void removeSceneNode();
    int mapId() const { return m_mapId; }
    void setMapId(int mapId) { m_mapId = mapId; }
    // Alarms started less alarms ended that were counted on this map; never below 0.
    int alarmCount() const { return m_alarmCount; }
    void countAlarm(bool started) { m_alarmCount = started ? m_alarmCount + 1 : std::max(0, m_alarmCount - 1); }

public slots:
    // Removes a label of this scene with its element. The label leaves scene, table and document
    // at once and is deleted when the event loop runs again, so its own mouse handler may call this.
    void removeItem(QGraphicsItem* item);
    // As above for the label under the key; an unknown key removes nothing, and the signals
    // come all the same.
    void removeItem(int index);
    void removeAll();

signals:
    void itemClicked();
    void itemRClicked();
    void itemDoubleClicked();
    void itemClicked(int index);
    void itemRClicked(int index);
    void itemDoubleClicked(int index);
    void itemClicked(void* item);
    void itemRClicked(void* item);
    void itemDoubleClicked(void* item);
    // A label was moved or removed.
    void itemChanged();
    // The label table after a change, for the thumbnail.
    void updateItems(QMap<int, QGraphicsWidget*>& items);

protected:
    // Every drag may move over the map; the view handles the drop.
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    // Labels built from the file relay fewer signals than those added by a drop.
    void connectFileLabel(CMapLabelItem* label);
    void registerLabel(CMapLabelItem* label, int key);

    QPixmap m_background;
    QGraphicsPixmapItem* m_backgroundItem = nullptr;
    tinyxml2::XMLElement* m_sceneNode = nullptr;
    QMap<int, QGraphicsWidget*> m_items;
    const bool m_editable;
    int m_mapId = 0;
    int m_alarmCount = 0;
};

#pragma once

#include <QGraphicsView>
#include <QMap>
#include <QPoint>
#include <QPointF>

class CMapScene;
class CThumbnail;
class CViewDialog;
class MyMimeData;
class QGraphicsWidget;
class QSlider;

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

// Shows one map at a time out of the maps (SCENE elements) of a map document, each built as a
// CMapScene. A control panel moves and zooms (scale 1.125^(zoom - 50)), a thumbnail shows the
// visible area, and drops place device labels and hot points. It owns its scenes, panel,
// thumbnail and video pop-up. The viewer builds one that is not editable, the editor an
// editable one. GUI thread only.
class CMapView : public QGraphicsView
{
    Q_OBJECT
public:
    CMapView(bool editable, QWidget* parent = nullptr);

    // Drops every built map (their elements stay) and builds one per SCENE of MAPINFO; none is
    // shown afterwards.
    void setMapInfo(tinyxml2::XMLElement* mapInfo, tinyxml2::XMLElement* imgInfo);
    // Which e-map window record (0 or 1) the view and its pop-up use.
    void setWndIndex(int index);
    // Shows a built map, re-centred on its picture, after dropping its deleted devices' labels.
    void showScene(int mapId);
    // Deletes a map together with its SCENE element.
    void removeScene(int mapId);
    // Deletes every built map; with removeNodes also their SCENE elements.
    void clearScenes(bool removeNodes);
    // The IMG of IMGINFO with that id; null when none.
    tinyxml2::XMLElement* findImage(int id) const;
    // Drops the labels of deleted devices from the shown map.
    void refreshItems();
    void centerMap(double x, double y);
    void centerMap(const QPoint& pos);
    // Places a dropped IDEV, or a hot point to an IMG's picture, on the shown map. Refused
    // without a shown map and for a hot point back to a map that leads here.
    bool addMapItem(tinyxml2::XMLElement* node, int x, int y);
    bool addMapItem(tinyxml2::XMLElement* node, const QPoint& pos);

    CMapScene* currentScene() const { return m_current; }
    const QMap<int, CMapScene*>& scenes() const { return m_scenes; }
    CThumbnail* thumbnail() const { return m_thumbnail; }
    CViewDialog* popup() const { return m_popup; }
    QPoint center() const { return m_center; }
    double zoom() const { return m_zoom; }
    int wndIndex() const { return m_wndIndex; }
    // The key of the label whose video was opened last; -1 when none.
    int lastKey() const { return m_lastKey; }
    bool isEditable() const { return m_editable; }

public slots:
    void on_moveCenterUp();
    void on_moveCenterRight();
    void on_moveCenterDown();
    void on_moveCenterLeft();
    // From the thumbnail: centre on a scene point.
    void translateto(QPoint pos);
    void on_zoomLarger();
    void on_zoomSmaller();
    // A zoom value of 1-100; nothing without a shown picture.
    void on_zoomChanged(int val);
    // Builds one map from its SCENE (0), or -1 when it cannot be built (no id, no IMG, no
    // loadable picture). bNew links the element into MAPINFO, bset shows the map.
    int setMapScene(tinyxml2::XMLElement* nodeInfo, bool bNew = true, bool bset = true);
    // Shows the map of a SCENE the caller hands over, building it when needed. The element is
    // deleted unless it was linked into the document or already belonged to it.
    bool switchMapScene(tinyxml2::XMLElement* nodeInfo);
    // Shows a built map centred on a point; (0, 0) centres on its picture.
    bool switchMapScene(CMapScene* scene, QPointF center);
    bool switchMapScene(int mapId, QPointF center);
    // A device alarm with the e-map action: the label of key id x 1024 + nType x 512 + nChannel
    // blinks while it runs (Status 1 starts, 0 ends), and a start brings its map into view
    // unless the shown map has running alarms. nType -1 ends every alarm of the device.
    void on_emapAlarm(ulong lDevId, int nChannel, int nType, int Status);
    // Every label of the device stops blinking on every map; the maps' counts stay.
    void AllAlarmMiss(ulong lDevId);
    // A click on the shown map's label of that key: a camera label the operator may watch opens
    // its live video in the pop-up at the cursor, and a second click closes it.
    void openview(int index);

signals:
    void mapChanged();
    void zoomChanged(int zoom);
    void itemClicked(int index);
    void itemRClicked(int index);
    void itemDoubleClicked(int index);
    void itemClicked(void* item);
    void itemRClicked(void* item);
    void itemDoubleClicked(void* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The pop-up is a window of its own: it would stay on screen over whatever follows the map.
    void hideEvent(QHideEvent* event) override;

private:
    void buildPanel();
    void connectScene(CMapScene* scene);
    void setShown(CMapScene* scene);
    void clearShown();
    // The thumbnail gets the shown picture and its labels.
    void feedThumbnail();
    // The shown picture's width in view widths.
    void reportScale();
    // Centres the shown map's label of m_framedKey and zooms, by whole slider steps and never
    // beyond the picture's own size, until the picture and its labels fit the view around it,
    // though no further than keeps every label's box clear of the others.
    void FrameAlarmedLabel();
    void dropTreeItem(const MyMimeData* payload, const QPoint& pos);
    QPoint pictureMiddle() const;
    // The lowest-id map whose label table holds the key; null when none.
    CMapScene* firstSceneHolding(int key) const;
    // Starts or stops a label's blinking and counts it on the map.
    static void applyAlarm(CMapScene* scene, int key, bool started);

    QWidget* m_panel = nullptr;
    QSlider* m_slider = nullptr;
    double m_zoom = 50;
    QMap<int, CMapScene*> m_scenes;
    QPixmap* m_background = nullptr;
    CThumbnail* m_thumbnail = nullptr;
    tinyxml2::XMLElement* m_mapInfo = nullptr;
    tinyxml2::XMLElement* m_imgInfo = nullptr;
    QPoint m_pressPos;
    // The last press began a hand drag of the map, not a click on a label.
    bool m_pressScrolls = false;
    const bool m_editable;
    CMapScene* m_current = nullptr;
    QPoint m_center;
    int m_wndIndex = -1;
    CViewDialog* m_popup = nullptr;
    int m_lastKey = -1;
    // An alarm brought its map into view: the view frames the alarmed label (m_framedKey), also
    // as the viewer is laid out and resized, until the operator zooms.
    bool m_bFitPending = false;
    int m_framedKey = -1;
    bool m_bFitting = false;
};

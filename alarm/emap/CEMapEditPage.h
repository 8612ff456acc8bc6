#pragma once

#include <QWidget>

#include <memory>

class CDeviceBroadcasts;
class CEMapDlg;
class CListWidgetWithDrag;
class CLoginDeviceTree;
class CMapDocument;
class CMapLabelItem;
class CMapView;
class CMyListWidgetItem;
class QLineEdit;
class QListWidgetItem;
class QToolButton;
class QVBoxLayout;

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

// The main-window page on which the operator builds the e-map: adds map pictures, opens the map
// of a picture, drops channels and alarm inputs from the device tree and pictures (as hot points)
// onto it, and saves map.info, which only this page writes. A save that succeeded reloads the
// viewer. The page keeps its own copy of the document; the map view is its child. GUI thread.
class CEMapEditPage : public QWidget
{
    Q_OBJECT
public:
    // The viewer (may be null) reads map.info again after each save; the broadcasts tell the
    // page about deleted devices.
    CEMapEditPage(QWidget* parent, CEMapDlg* viewer, CDeviceBroadcasts* broadcasts);
    ~CEMapEditPage() override;

    CMapView* view() const { return m_view; }
    CListWidgetWithDrag* pictureList() const { return m_mapSourceList; }
    CMapDocument* document() const { return m_document.get(); }
    QLineEdit* mapName() const { return m_leMapName; }
    bool ctrlHeld() const { return m_bCtrlHeld; }

signals:
    void sig_updateMap();

public slots:
    void on_newMapSource_clicked();
    void on_saveBtn_clicked();
    void on_clearBtn_clicked();
    void on_backBtn_clicked();
    void on_cancelBtn_clicked();
    void on_mapSourceList_itemActivated(QListWidgetItem* item);
    // Opens the map of the picture of that IMG element, building it first when needed.
    void switchMapScene(tinyxml2::XMLElement* image);
    // With Ctrl held, a hot point opens the map it leads to.
    void mapItemClicked(void* item);
    void listItemRclicked(CMyListWidgetItem* item);
    // Removes the current picture with its map; its file stays in the maps folder.
    void removeMapSource();
    void slot_delDevice(long lDevID, long lOrgID);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void BuildForm();
    void SetTexts();
    // Reads map.info into a new document and rebuilds the picture list; makes the view when
    // there is none.
    void Load();
    // A list entry for the IMG, or none when its picture does not load.
    void AddPictureEntry(tinyxml2::XMLElement* image);
    void OpenMap(tinyxml2::XMLElement* image, const char* emptyNameKey);
    // Runs after the press that clicked the hot point, so its map is not swapped under it.
    void OpenHotPoint(CMapLabelItem* label);
    void PushEditLog();

    CLoginDeviceTree* m_deviceTreeWidget = nullptr;
    CMapView* m_view = nullptr;
    std::unique_ptr<CMapDocument> m_document;
    tinyxml2::XMLElement* m_imgInfo = nullptr;
    tinyxml2::XMLElement* m_globalId = nullptr;
    tinyxml2::XMLElement* m_mapInfo = nullptr;
    bool m_bCtrlHeld = false;
    int m_nextPictureId = 0;

    QVBoxLayout* m_mapviewLayout = nullptr;
    QLineEdit* m_leMapName = nullptr;
    QToolButton* m_newMapSource = nullptr;
    CListWidgetWithDrag* m_mapSourceList = nullptr;
    QToolButton* m_saveBtn = nullptr;
    QToolButton* m_clearBtn = nullptr;
    QToolButton* m_backBtn = nullptr;
    QToolButton* m_cancelBtn = nullptr;
};

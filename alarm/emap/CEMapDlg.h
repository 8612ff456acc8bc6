#pragma once

#include "CTitleDialog.h"
#include "MainWindowParts.h"

#include <QIcon>
#include <QList>

#include <memory>

class CMapDocument;
class CMapView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

// The e-map viewer: a tree of the maps with their device labels and hot points beside the map
// view. It reads map.info into a document of its own and never writes it; device alarms with
// the e-map action make their labels blink on the view. The main window creates the one
// instance and keeps it. GUI thread, except Alarm/EmapAlarm and AlarmClear/EmapAlarmClear.
class CEMapDlg : public CTitleDialog, public IEMapDialog
{
    Q_OBJECT
public:
    // The tree rows' roles.
    enum Role { KindRole = Qt::UserRole + 1, IdRole, PosXRole, PosYRole };

    explicit CEMapDlg(QWidget* parent);
    ~CEMapDlg() override;

    // Any thread: they only emit sig_emapAlarm, so the view hears them on the GUI thread in order.
    void EmapAlarm(ulong lDevId, int nChannel, int nType, int Status);
    void EmapAlarmClear(ulong lDevId, int unused = 0);

    // IEMapDialog
    QWidget* Widget() override { return this; }
    void Alarm(long devId, int channel, int typeFlag, int status) override;
    void AlarmClear(long devId) override;

    QTreeWidget* tree() const { return m_structureTree; }
    CMapView* view() const { return m_view; }

signals:
    void sig_emapAlarm(ulong lDevId, int nChannel, int nType, int Status);

public slots:
    void onEmapAlarm(ulong lDevId, int nChannel, int nType, int Status);
    void onTreeItemClicked(QTreeWidgetItem* item);
    // A hot point clicked on the map shows the map it leads to.
    void mapItemClicked(void* item);
    // Reads map.info again, keeping the shown map and its centre.
    void onUpdateMap();
    void slot_DelDevice(long lDevID, long lOrgID);
    void slot_DelGroupOrg(long lOrgID);

private:
    void BuildForm();
    void Load();
    void BuildMaps();
    void AddSceneRows(tinyxml2::XMLElement* scene);
    void AddDeviceRow(QTreeWidgetItem* mapRow, const tinyxml2::XMLElement* node);
    void AddHotPointRow(QTreeWidgetItem* mapRow, const tinyxml2::XMLElement* node);
    // Deletes device rows of that device, or of devices gone from the store for id 0.
    bool RemoveDeviceRows(QTreeWidgetItem* parent, long devId);

    QTreeWidget* m_structureTree = nullptr;
    QWidget* m_mapWidget = nullptr;
    CMapView* m_view = nullptr;
    QList<int> m_shownIds;
    std::unique_ptr<CMapDocument> m_document;
    tinyxml2::XMLElement* m_mapList = nullptr;
    QIcon m_mapIcon;
    QIcon m_deviceIcon;
};

/*
 * Builds the viewer window and fills it from one document that it reads but does not write. The
 * constructor makes the form and the icons before it loads, since loading puts rows and icons into
 * the tree. Load parses the file and BuildMaps hands the result to the view and refills the tree,
 * at start and on each reload alike. Alarms take a separate path: the public calls emit a signal
 * whose slot passes them to the view.
 */
#include "CEMapDlg.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CMapDocument.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "MapFile.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

CEMapDlg::CEMapDlg(QWidget* parent)
    : CTitleDialog(parent, true)
{
    BuildForm();
    SetTitle(TranslateKey(QStringLiteral("Emap.Emap")));
    resize(1024, 768);
    const CGlobalContext* context = CGlobalContext::GetInstance();
    m_mapIcon = QIcon(context->GetTreeIconPath(QStringLiteral("Emap")));
    m_deviceIcon = QIcon(context->GetTreeIconPath(QStringLiteral("CameraOnline")));
    Load();
    m_structureTree->setVisible(true);
    connect(this, &CEMapDlg::sig_emapAlarm, this, &CEMapDlg::onEmapAlarm);
}

// Defined here because the unique_ptr needs the complete CMapDocument type to delete it.
CEMapDlg::~CEMapDlg() = default;

void CEMapDlg::BuildForm()
{
    QWidget* central = AddContentForm(QStringLiteral("CEMapDlg"), QSize(1024, 738));
    central->parentWidget()->setStyleSheet(QStringLiteral("QToolButton{background:rgba(255, 255, 255, 0);}"));
    auto* row = new QHBoxLayout(central);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_structureTree = new QTreeWidget(central);
    m_structureTree->setObjectName(QStringLiteral("m_structureTree"));
    m_structureTree->setColumnCount(1);
    m_structureTree->setHeaderHidden(true);
    m_structureTree->setFixedWidth(210);
    // A long channel name shows whole, the tree scrolling sideways, rather than cut short.
    m_structureTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A stretched last section overrides its resize mode, and the only column is also the last.
    m_structureTree->header()->setStretchLastSection(false);
    row->addWidget(m_structureTree);
    m_mapWidget = new QWidget(central);
    m_mapWidget->setObjectName(QStringLiteral("m_mapWidget"));
    m_mapWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* mapLayout = new QHBoxLayout(m_mapWidget);
    mapLayout->setObjectName(QStringLiteral("m_mapLayout"));
    mapLayout->setSpacing(0);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_mapWidget);
}

void CEMapDlg::EmapAlarm(ulong lDevId, int nChannel, int nType, int Status)
{
    emit sig_emapAlarm(lDevId, nChannel, nType, Status);
}

// A clear travels through the same signal as an alarm, marked by type -1, so it cannot overtake an
// alarm emitted earlier from the same thread.
void CEMapDlg::EmapAlarmClear(ulong lDevId, int)
{
    emit sig_emapAlarm(lDevId, 0, -1, 0);
}

void CEMapDlg::Alarm(long devId, int channel, int typeFlag, int status)
{
    EmapAlarm(static_cast<ulong>(devId), channel, typeFlag, status);
}

void CEMapDlg::AlarmClear(long devId)
{
    EmapAlarmClear(static_cast<ulong>(devId));
}

void CEMapDlg::onEmapAlarm(ulong lDevId, int nChannel, int nType, int Status)
{
    if (m_view)
        m_view->on_emapAlarm(lDevId, nChannel, nType, Status);
}

// The item must point to a CMapLabelItem; the cast from void* cannot check it.
void CEMapDlg::mapItemClicked(void* item)
{
    const auto* label = static_cast<CMapLabelItem*>(item);
    if (!label || !m_view || label->kind() != CMapLabelItem::KindHotPoint)
        return;
    // The label is still inside its press: its map keeps it as mouse grabber unless the
    // release reaches that map before the view changes maps.
    const int mapId = label->key() / 1024;
    // Only the map id is captured, so the label may be gone when this runs. The division drops the
    // remainder: key 3077 (3 * 1024 + 5) gives map 3.
    QMetaObject::invokeMethod(
        this, [this, mapId]() { m_view->showScene(mapId); }, Qt::QueuedConnection);
}

void CEMapDlg::onUpdateMap()
{
    Load();
}

void CEMapDlg::Load()
{
    if (!m_document)
        m_document = std::make_unique<CMapDocument>(MapsFolder());
    // A missing or broken file leaves the empty structure, in memory only.
    m_document->Load();
    BuildMaps();
}

void CEMapDlg::BuildMaps()
{
    // Without this a reload would take each map for a duplicate and add no rows.
    m_shownIds.clear();
    m_mapList = m_document->MapInfo();
    // The connections are made only along with the view, so a reload does not double them.
    if (!m_view) {
        m_view = new CMapView(false, this);
        m_mapWidget->layout()->addWidget(m_view);
        m_view->setMapInfo(m_mapList, m_document->ImgInfo());
        m_view->setWndIndex(1);
        connect(m_view, qOverload<void*>(&CMapView::itemClicked), this, &CEMapDlg::mapItemClicked);
        connect(m_structureTree, &QTreeWidget::itemClicked, this, &CEMapDlg::onTreeItemClicked);
    } else {
        // Read before setMapInfo gives the view its new data; 0 means no map was shown and nothing
        // is restored.
        const int shownId = m_view->currentScene() ? m_view->currentScene()->mapId() : 0;
        const QPointF centre = m_view->center();
        m_view->setMapInfo(m_mapList, m_document->ImgInfo());
        m_structureTree->clear();
        if (shownId > 0)
            m_view->switchMapScene(shownId, centre);
    }
    // Rows come last: AddSceneRows looks pictures up through the view, which must have the new map
    // info by then.
    for (tinyxml2::XMLElement* scene = m_mapList->FirstChildElement("SCENE"); scene;
         scene = scene->NextSiblingElement("SCENE"))
        AddSceneRows(scene);
}

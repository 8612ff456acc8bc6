/*
 * Keeps an editable copy of the map document and ties the picture list and the map view to it.
 * Load reads the document, fills the list and makes the view if there is none. Pictures are opened
 * through OpenMap, reached from the list or from a hot point clicked with Ctrl held. List entries
 * and the view's maps hold raw pointers into the document, so they must be dropped before it is
 * replaced.
 */
#include "CEMapEditPage.h"

#include "CDeviceBroadcasts.h"
#include "CEMapDlg.h"
#include "CGlobalContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CListWidgetWithDrag.h"
#include "CMapDocument.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "CMyListWidgetItem.h"
#include "CountedXmlFile.h"
#include "MapFile.h"
#include "SkinStyleSheet.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

#include <tinyxml2.h>

namespace {

const QSize kPictureIconSize(130, 90);
const QSize kPictureEntrySize(130, 110);

} // namespace

CEMapEditPage::CEMapEditPage(QWidget* parent, CEMapDlg* viewer, CDeviceBroadcasts* broadcasts)
    : QWidget(parent)
{
    BuildForm();
    // Load overwrites this only when the document has its global id element, so the starting value
    // must be set first.
    m_nextPictureId = kMapFirstGlobalId;
    Load();
    SetTexts();
    const CGlobalContext* context = CGlobalContext::GetInstance();
    setStyleSheet(
        ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/e-mapsheet.qss"), context->m_strSkinPath));
    connect(m_mapSourceList, &CListWidgetWithDrag::itemRclicked, this, &CEMapEditPage::listItemRclicked);
    connect(m_mapSourceList, &QListWidget::itemActivated, this, &CEMapEditPage::on_mapSourceList_itemActivated);
    connect(m_newMapSource, &QToolButton::clicked, this, &CEMapEditPage::on_newMapSource_clicked);
    connect(m_saveBtn, &QToolButton::clicked, this, &CEMapEditPage::on_saveBtn_clicked);
    connect(m_clearBtn, &QToolButton::clicked, this, &CEMapEditPage::on_clearBtn_clicked);
    connect(m_backBtn, &QToolButton::clicked, this, &CEMapEditPage::on_backBtn_clicked);
    connect(m_cancelBtn, &QToolButton::clicked, this, &CEMapEditPage::on_cancelBtn_clicked);
    if (viewer)
        connect(this, &CEMapEditPage::sig_updateMap, viewer, &CEMapDlg::onUpdateMap);
    if (broadcasts)
        connect(broadcasts, &CDeviceBroadcasts::sig_DelDevice, this, &CEMapEditPage::slot_delDevice);
}

// Left to QWidget, the view would be deleted as a child only after the members, m_document among
// them, are gone.
CEMapEditPage::~CEMapEditPage()
{
    // The view's maps point into the document: they go first.
    delete m_view;
}

// Call it only at the start or with the view deleted and m_view null: an existing view is left as
// it is and would go on pointing into the old document.
void CEMapEditPage::Load()
{
    // The entries point to IMG elements of the document that the next line replaces.
    m_mapSourceList->clear();
    m_document = std::make_unique<CMapDocument>(MapsFolder());
    // A missing or unreadable file leaves the empty structure, in memory only.
    m_document->Load();
    m_imgInfo = m_document->ImgInfo();
    m_globalId = m_document->GlobalId();
    m_mapInfo = m_document->MapInfo();
    for (tinyxml2::XMLElement* image = m_imgInfo->FirstChildElement("IMG"); image;
         image = image->NextSiblingElement("IMG"))
        AddPictureEntry(image);
    // This is the last id given out, not the next free one; adding a picture increments it first.
    if (m_globalId)
        m_nextPictureId = m_document->LastPictureId();
    if (!m_view) {
        m_view = new CMapView(true, this);
        m_view->setMapInfo(m_mapInfo, m_imgInfo);
        m_mapviewLayout->addWidget(m_view);
        m_view->setWndIndex(0);
        connect(m_view, qOverload<void*>(&CMapView::itemClicked), this, &CEMapEditPage::mapItemClicked);
    }
}

void CEMapEditPage::AddPictureEntry(tinyxml2::XMLElement* image)
{
    const QString file = AttributeText(image, "image");
    // The name is joined straight onto the folder path, so one that fails this check is refused
    // before a file is opened.
    if (!IsBareMapImageName(file))
        return;
    const QPixmap picture(MapsFolder() + file);
    if (picture.isNull())
        return;
    // Ignoring the aspect ratio stretches each picture to exactly 130 by 90.
    auto* entry = new CMyListWidgetItem(
        QIcon(picture.scaled(kPictureIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)),
        AttributeText(image, "name"));
    entry->setToolTip(AttributeText(image, "desc"));
    entry->setSizeHint(kPictureEntrySize);
    entry->setImage(image);
    m_mapSourceList->addItem(entry);
}

void CEMapEditPage::on_mapSourceList_itemActivated(QListWidgetItem* item)
{
    if (auto* entry = dynamic_cast<CMyListWidgetItem*>(item))
        switchMapScene(entry->image());
}

void CEMapEditPage::switchMapScene(tinyxml2::XMLElement* image)
{
    OpenMap(image, LANG_KEY("Emap.get map's name failed!"));
}

// Hands the view a new SCENE carrying the picture's id and lets the view decide whether that map
// is new. The emptyNameKey names the text shown when the picture has no name.
void CEMapEditPage::OpenMap(tinyxml2::XMLElement* image, const char* emptyNameKey)
{
    if (!image || !image->Attribute("id") || !m_view)
        return;
    tinyxml2::XMLElement* scene = m_document->Document().NewElement("SCENE");
    scene->SetAttribute("id", image->Attribute("id"));
    // The view keeps the element for a new map, or deletes it when the map exists.
    if (!m_view->switchMapScene(scene)) {
        // False means the view did not take the element, which is not linked into the document
        // tree, so it is freed here. After true it may already be deleted and must not be touched.
        m_document->Document().DeleteNode(scene);
        return;
    }
    const QString name = AttributeText(image, "name");
    m_leMapName->setText(name.isEmpty() ? TranslateKey(QLatin1String(emptyNameKey)) : name);
}

void CEMapEditPage::mapItemClicked(void* item)
{
    // Ctrl is read at the click, so letting it go before the queued call runs changes nothing.
    if (!m_bCtrlHeld || !item)
        return;
    // The label is still inside its press: its map keeps it as mouse grabber unless the release
    // reaches that map before the view changes maps.
    QPointer<CMapLabelItem> label(static_cast<CMapLabelItem*>(item));
    // The QPointer turns null if the label is deleted before the call runs.
    QMetaObject::invokeMethod(
        this,
        [this, label]() {
            if (label)
                OpenHotPoint(label);
        },
        Qt::QueuedConnection);
}

// Does nothing for a node that is not a hot point or has no id. When the target picture is gone,
// the operator is asked, and answering with 1 takes the hot point off its map.
void CEMapEditPage::OpenHotPoint(CMapLabelItem* label)
{
    const tinyxml2::XMLElement* node = label->getNode();
    if (!node || !m_view || qstrcmp(node->Name(), "IIMG") != 0 || !node->Attribute("id"))
        return;
    tinyxml2::XMLElement* target = m_view->findImage(MapAttributeInt(node, "id"));
    if (target) {
        OpenMap(target, LANG_KEY("Emap.Get map's name failed!"));
        return;
    }
    // The box runs an event loop: the label may go meanwhile.
    const QPointer<CMapLabelItem> guard(label);
    CInformation question(this);
    question.SetText(TranslateKey(QStringLiteral("Tip.Map source error!")));
    question.ShowCancel();
    if (question.exec() == 1 && guard)
        if (auto* scene = qobject_cast<CMapScene*>(guard->scene()))
            scene->removeItem(static_cast<QGraphicsItem*>(guard.data()));
}

// Both ids are ignored: the view refreshes its items whichever device went.
void CEMapEditPage::slot_delDevice(long, long)
{
    if (m_view)
        m_view->refreshItems();
}

void CEMapEditPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_bCtrlHeld = true;
    // QWidget ignores keys it has no use for, so passing the event on lets the parent widget see
    // it.
    QWidget::keyPressEvent(event);
}

// Releasing another key while Ctrl is down clears the state too, and a new Ctrl press has to
// arrive before hot points open again.
void CEMapEditPage::keyReleaseEvent(QKeyEvent* event)
{
    // Any release ends the Ctrl state: a missed Ctrl release must not leave it stuck.
    m_bCtrlHeld = false;
    QWidget::keyReleaseEvent(event);
}

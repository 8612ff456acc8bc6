/*
 * Builds one CMapScene per SCENE element, keeps them in m_scenes by map id and shows at most one.
 * m_current and m_background point to the shown scene and into it, so setShown and clearShown
 * change them together, and a scene is un-shown before it is deleted. Buttons, wheel and alarm
 * framing zoom by setting the slider, whose valueChanged leads to on_zoomChanged, where the view
 * is scaled. m_center holds the wanted centre in scene coordinates and is passed on to the view
 * and the thumbnail. Drops become labels through addMapItem, which leaves a refused element with
 * its caller.
 */
#include "CMapView.h"

#include "AlarmFraming.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CThumbnail.h"
#include "CViewDialog.h"
#include "CountedXmlFile.h"
#include "DeviceRef.h"
#include "MapFile.h"
#include "MapPictureDrag.h"
#include "MyMimeData.h"
#include "SkinStyleSheet.h"
#include "TreeItemRoles.h"

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QWheelEvent>

#include <tinyxml2.h>

#include <cmath>
#include <cstring>

namespace {

// AlarmFraming::ZoomValue gets the same step, so a fitted slider value and the scale applied for
// it agree.
constexpr double kZoomStep = 1.125;
// In scene units: one move covers 50 screen pixels at zoom 50 and about 101 at zoom 56, where the
// scale is about 2.03.
constexpr int kMoveStep = 50;
// Every label keeps its picture in the pixmap cache; a map of a thousand labels needs about
// 16 MB, and a cache smaller than that would draw every label anew on each repaint.
constexpr int kLabelCacheLimit_kb = 64 * 1024;

// Slider value 50 is the picture's own size: 50 gives 1, 51 gives 1.125 and 48 gives about 0.79.
double ZoomScale(double zoom)
{
    return std::pow(kZoomStep, zoom - 50);
}

} // namespace

CMapView::CMapView(bool editable, QWidget* parent)
    : QGraphicsView(parent)
    , m_editable(editable)
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    setStyleSheet(
        ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/e-mapsheet.qss"), context->m_strSkinPath));
    setMouseTracking(true);
    setDragMode(QGraphicsView::ScrollHandDrag);
    // The panel and the thumbnail move the map; scroll bars would only cover the thumbnail.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    // The pixmap cache is shared by the whole application, so its limit is only raised here; a
    // larger one set elsewhere stays.
    if (QPixmapCache::cacheLimit() < kLabelCacheLimit_kb)
        QPixmapCache::setCacheLimit(kLabelCacheLimit_kb);
    buildPanel();
    // The thumbnail and the pop-up are children of the view, so Qt deletes them with it.
    m_thumbnail = new CThumbnail(this);
    m_popup = new CViewDialog(this);
    m_popup->resize(300, 200);
    connect(m_thumbnail, &CThumbnail::translateto, this, &CMapView::translateto);
}

void CMapView::buildPanel()
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("ContralPanel"));
    m_panel->setWindowTitle(QStringLiteral("Form"));
    m_panel->resize(56, 218);
    m_panel->move(10, 10);
    m_panel->setStyleSheet(QStringLiteral("QToolButton{border:1px solid rgb(102, 136, 204);border-radius:4px;}\n"
                                          "QToolButton:pressed{border-style:inset;}"));
    const auto addButton = [this](const char* name, const QRect& geometry, void (CMapView::*action)()) {
        auto* button = new QToolButton(m_panel);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(geometry);
        // Without a focus policy of their own, the buttons leave the keyboard focus where it was
        // when they are clicked.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, action);
    };
    addButton("up", QRect(20, 0, 16, 16), &CMapView::on_moveCenterUp);
    addButton("left", QRect(10, 20, 16, 16), &CMapView::on_moveCenterLeft);
    addButton("right", QRect(30, 20, 16, 16), &CMapView::on_moveCenterRight);
    addButton("down", QRect(20, 40, 16, 16), &CMapView::on_moveCenterDown);
    addButton("larger", QRect(20, 59, 16, 16), &CMapView::on_zoomLarger);
    addButton("smaller", QRect(20, 200, 16, 16), &CMapView::on_zoomSmaller);
    m_slider = new QSlider(Qt::Vertical, m_panel);
    m_slider->setObjectName(QStringLiteral("slider"));
    m_slider->setStyleSheet(QString());
    m_slider->setGeometry(18, 72, 21, 131);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setRange(1, 100);
    m_slider->setValue(50);
    // Connected last: setRange(1, 100) and setValue(50) already change the slider's value, and
    // that setup must not arrive as a zoom by the operator.
    connect(m_slider, &QSlider::valueChanged, this, &CMapView::on_zoomChanged);
}

void CMapView::setWndIndex(int index)
{
    m_wndIndex = index;
    m_popup->setWndIndex(index);
}

void CMapView::setMapInfo(tinyxml2::XMLElement* mapInfo, tinyxml2::XMLElement* imgInfo)
{
    clearScenes(false);
    m_mapInfo = mapInfo;
    m_imgInfo = imgInfo;
    // The elements are already linked, hence bNew false. A SCENE that cannot be built is skipped
    // and the rest still load. Both members must be set before this loop, because setMapScene
    // looks up the picture in m_imgInfo.
    for (tinyxml2::XMLElement* node = mapInfo ? mapInfo->FirstChildElement("SCENE") : nullptr; node;
         node = node->NextSiblingElement())
        setMapScene(node, false, false);
}

int CMapView::setMapScene(tinyxml2::XMLElement* nodeInfo, bool bNew, bool bset)
{
    if (!nodeInfo)
        return 0;
    // A new element needs a MAPINFO to be linked into. Checking this first means that each -1
    // leaves the built maps, the shown map and the document as they were.
    if (!nodeInfo->Attribute("id") || (bNew && !m_mapInfo))
        return -1;
    const int mapId = MapAttributeInt(nodeInfo, "id");
    const tinyxml2::XMLElement* image = findImage(mapId);
    if (!image)
        return -1;
    auto* scene = new CMapScene(this, m_editable);
    scene->setMapId(mapId);
    if (!scene->loadBackground(AttributeText(image, "image"))) {
        delete scene;
        return -1;
    }
    scene->loadScene(nodeInfo);
    // A second map of one id takes the first one's place; the first goes.
    if (CMapScene* replaced = m_scenes.value(mapId)) {
        // m_background points into the replaced scene, so the view must let go of it before the
        // delete.
        if (replaced == m_current)
            clearShown();
        delete replaced;
    }
    if (bset)
        setShown(scene);
    m_scenes.insert(mapId, scene);
    m_center = QPoint(scene->background()->width() / 2, scene->background()->height() / 2);
    centerMap(m_center);
    // Linked only once nothing can fail any more; until here the element still belongs to the
    // caller.
    if (bNew)
        m_mapInfo->InsertEndChild(nodeInfo);
    // Connected after loadScene, so signals sent while the labels are being built do not reach the
    // view as map changes.
    connectScene(scene);
    return 0;
}

void CMapView::connectScene(CMapScene* scene)
{
    // Only the shown map's labels open videos.
    connect(scene, qOverload<int>(&CMapScene::itemClicked), this, [this, scene](int index) {
        if (scene == m_current)
            openview(index);
    });
    // Qt calls receivers in the order of connection, so openview has run before the view's own
    // itemClicked(int) goes out.
    connect(scene, qOverload<int>(&CMapScene::itemClicked), this, qOverload<int>(&CMapView::itemClicked));
    connect(scene, qOverload<void*>(&CMapScene::itemClicked), this, qOverload<void*>(&CMapView::itemClicked));
    connect(scene, qOverload<int>(&CMapScene::itemDoubleClicked), this, qOverload<int>(&CMapView::itemDoubleClicked));
    connect(scene, qOverload<void*>(&CMapScene::itemDoubleClicked), this,
            qOverload<void*>(&CMapView::itemDoubleClicked));
    connect(scene, qOverload<int>(&CMapScene::itemRClicked), this, qOverload<int>(&CMapView::itemRClicked));
    connect(scene, qOverload<void*>(&CMapScene::itemRClicked), this, qOverload<void*>(&CMapView::itemClicked));
    connect(scene, &CMapScene::updateItems, m_thumbnail, &CThumbnail::updateItems);
    connect(scene, &CMapScene::itemChanged, this, &CMapView::mapChanged);
}

tinyxml2::XMLElement* CMapView::findImage(int id) const
{
    for (tinyxml2::XMLElement* image = m_imgInfo ? m_imgInfo->FirstChildElement("IMG") : nullptr; image;
         image = image->NextSiblingElement("IMG")) {
        // An IMG without an id cannot match; of several with the same id, the first in document
        // order is taken.
        if (image->Attribute("id") && MapAttributeInt(image, "id") == id)
            return image;
    }
    return nullptr;
}

void CMapView::setShown(CMapScene* scene)
{
    // A null rectangle makes the view follow the scene's own rectangle again, undoing any widening
    // by FrameAlarmedLabel for the previous map.
    setSceneRect(QRectF());
    setScene(scene);
    m_current = scene;
    m_background = scene->background();
}

// Must run before the shown scene is deleted, as m_current and m_background would otherwise
// dangle. The thumbnail is emptied too.
void CMapView::clearShown()
{
    setScene(nullptr);
    m_current = nullptr;
    m_background = nullptr;
    m_thumbnail->setPixmap(QPixmap());
}

QPoint CMapView::pictureMiddle() const
{
    // Whole pixels: a picture of 1001 x 600 gives (500, 300). Without a picture the result is (0,
    // 0).
    return m_background ? QPoint(m_background->width() / 2, m_background->height() / 2) : QPoint();
}

// Reads m_current, m_background and m_center, so callers set the shown map and the centre first.
void CMapView::feedThumbnail()
{
    m_thumbnail->setPixmap(m_background ? *m_background : QPixmap());
    if (m_current)
        m_thumbnail->updateItems(m_current->labels());
    reportScale();
    m_thumbnail->translate(m_center);
}

void CMapView::showScene(int mapId)
{
    CMapScene* scene = m_scenes.value(mapId);
    // Choosing the map already shown keeps the operator's position instead of re-centring it.
    if (!scene || scene == m_current)
        return;
    scene->refreshItems();
    setShown(scene);
    m_center = pictureMiddle();
    centerMap(m_center);
    feedThumbnail();
}

bool CMapView::switchMapScene(tinyxml2::XMLElement* nodeInfo)
{
    if (!nodeInfo)
        return false;
    // An element that already belongs to the document stays there; the caller's own goes when
    // the view neither links nor keeps it.
    const bool handedOver = nodeInfo->Parent() == nullptr;
    CMapScene* built = nodeInfo->Attribute("id") ? m_scenes.value(MapAttributeInt(nodeInfo, "id")) : nullptr;
    if (built) {
        built->refreshItems();
        setShown(built);
        m_center = pictureMiddle();
        centerMap(m_center);
        // The map was built from another element, so the one handed over is a spare copy. The
        // map's own element must survive, because the scene still points to it.
        if (handedOver && built->sceneNode() != nodeInfo)
            nodeInfo->GetDocument()->DeleteNode(nodeInfo);
    } else if (setMapScene(nodeInfo, handedOver, true) != 0 && handedOver) {
        // setMapScene failed before linking the element, so nothing else will free it.
        nodeInfo->GetDocument()->DeleteNode(nodeInfo);
    }
    feedThumbnail();
    return true;
}

bool CMapView::switchMapScene(CMapScene* scene, QPointF center)
{
    // Accepts just the scene registered under its own id, which also refuses a null from the
    // overload below for an unknown id. Unlike showScene, this does not drop the labels of deleted
    // devices.
    if (!scene || m_scenes.value(scene->mapId()) != scene)
        return false;
    setShown(scene);
    m_center = center.isNull() ? pictureMiddle() : center.toPoint();
    centerMap(m_center);
    feedThumbnail();
    return true;
}

bool CMapView::switchMapScene(int mapId, QPointF center)
{
    return switchMapScene(m_scenes.value(mapId), center);
}

void CMapView::removeScene(int mapId)
{
    CMapScene* scene = m_scenes.take(mapId);
    if (!scene)
        return;
    if (scene == m_current)
        clearShown();
    // Before the delete, since the scene holds the pointer to its element.
    scene->removeSceneNode();
    delete scene;
}

void CMapView::clearScenes(bool removeNodes)
{
    // The table is emptied and the view detached before the first delete, so nothing can look up a
    // scene that is already gone.
    const QList<CMapScene*> scenes = m_scenes.values();
    m_scenes.clear();
    clearShown();
    for (CMapScene* scene : scenes) {
        if (removeNodes)
            scene->removeSceneNode();
        delete scene;
    }
}

void CMapView::refreshItems()
{
    if (m_current)
        m_current->refreshItems();
}

// Does not store the position: callers that want it kept, for instance across a resize, set
// m_center themselves.
void CMapView::centerMap(const QPoint& pos)
{
    centerOn(pos);
    m_thumbnail->translate(pos);
}

void CMapView::centerMap(double x, double y)
{
    // The stored centre drops the fraction (12.7 becomes 12), while the view is centred on the
    // exact point.
    m_center = QPoint(static_cast<int>(x), static_cast<int>(y));
    centerOn(x, y);
    m_thumbnail->translate(m_center);
}

bool CMapView::addMapItem(tinyxml2::XMLElement* node, int x, int y)
{
    if (!node || !node->Attribute("id") || !m_current)
        return false;
    // Two maps never lead to each other.
    CMapScene* target = m_scenes.value(MapAttributeInt(node, "id"));
    // A hot point's key is made from its map id with type and channel 0. With map 3 shown,
    // dropping picture 5 is refused when map 5 already holds key 3 x 1024 = 3072. A target that
    // has not been built is not checked.
    if (target && target->labels().contains(MapLabelKey(m_current->mapId(), 0, 0)))
        return false;
    const bool added = m_current->addMapItem(node, x, y);
    if (added)
        emit mapChanged();
    return added;
}

bool CMapView::addMapItem(tinyxml2::XMLElement* node, const QPoint& pos)
{
    return addMapItem(node, pos.x(), pos.y());
}

void CMapView::on_moveCenterUp()
{
    // Scene y grows downwards, so moving up subtracts.
    m_center.ry() -= kMoveStep;
    centerMap(m_center);
}

void CMapView::on_moveCenterDown()
{
    m_center.ry() += kMoveStep;
    centerMap(m_center);
}

void CMapView::on_moveCenterLeft()
{
    m_center.rx() -= kMoveStep;
    centerMap(m_center);
}

void CMapView::on_moveCenterRight()
{
    m_center.rx() += kMoveStep;
    centerMap(m_center);
}

void CMapView::translateto(QPoint pos)
{
    m_center = pos;
    centerMap(m_center);
}

void CMapView::on_zoomLarger()
{
    // The slider clamps to 1-100 and signals only real changes, so a step beyond either end does
    // nothing.
    m_slider->setValue(static_cast<int>(m_zoom) + 1);
}

void CMapView::on_zoomSmaller()
{
    m_slider->setValue(static_cast<int>(m_zoom) - 1);
}

void CMapView::FrameAlarmedLabel()
{
    // The label is looked up by key on each call, since it may have been removed between the alarm
    // and a later resize. An empty viewport ends the call too; resizeEvent tries again while the
    // fit is pending.
    const auto* alarmed = m_current ? static_cast<CMapLabelItem*>(m_current->labels().value(m_framedKey)) : nullptr;
    if (!alarmed || !m_background || m_background->isNull() || viewport()->width() <= 0 ||
        viewport()->height() <= 0)
        return;
    // Overlap is judged by the boxes the labels draw, the middle by their whole rectangle.
    QVector<AlarmFraming::Label> labels;
    for (const QGraphicsWidget* item : m_current->labels()) {
        const auto* label = static_cast<const CMapLabelItem*>(item);
        labels.append({label->pos(), label->boxRect()});
    }
    const AlarmFraming::Label framed{alarmed->pos(), alarmed->boundingRect()};
    const int value =
        AlarmFraming::ZoomValue(m_background->size(), labels, framed, viewport()->size(), kZoomStep);
    // setValue calls on_zoomChanged before it returns. The flag tells that slot the change is not
    // the operator's, so the fit stays pending for later resizes.
    m_bFitting = true;
    m_slider->setValue(value);
    m_bFitting = false;
    // Set after the slider, because m_zoom is only now the new value and on_zoomChanged may have
    // moved m_center to the picture's middle.
    m_center = AlarmFraming::Centre(framed, ZoomScale(m_zoom)).toPoint();
    // The map's margin may be too narrow for a label near its edge to reach the middle of a wide
    // view; the view then scrolls over a larger area until another map is shown.
    const QSizeF halfView = QSizeF(viewport()->size()) / (2 * ZoomScale(m_zoom));
    // The scene area the viewport covers around the new centre: a viewport of 800 x 600 covers 800
    // x 600 at zoom 50 and about 1012 x 759 at zoom 48.
    const QRectF reach(QPointF(m_center) - QPointF(halfView.width(), halfView.height()), halfView * 2);
    // United with the scene's own rectangle rather than the view's, so repeated framings do not
    // add up to an ever larger area.
    if (!m_current->sceneRect().contains(reach))
        setSceneRect(m_current->sceneRect().united(reach));
    centerMap(m_center);
}

void CMapView::on_zoomChanged(int val)
{
    // Cleared before the checks below, so any slider change by the operator ends the automatic
    // framing, even one that is not applied.
    if (!m_bFitting)
        m_bFitPending = false;
    if (val == m_zoom || val < 1 || val > 100 || !m_background)
        return;
    // scale() multiplies the present transform, so only the ratio between the two zoom values is
    // applied: 50 to 52 gives 1.125 squared, about 1.27.
    const double factor = std::pow(kZoomStep, val - m_zoom);
    scale(factor, factor);
    // m_zoom is still the old value here: zooming out from 47 to 46 returns to the picture's
    // middle, from 48 to 47 keeps the centre.
    if (m_zoom < 48 && factor < 1) {
        m_center = pictureMiddle();
        centerOn(m_center);
    }
    m_zoom = val;
    reportScale();
    m_thumbnail->translate(m_center);
    emit zoomChanged(static_cast<int>(m_zoom));
}

void CMapView::reportScale()
{
    // A picture 800 wide at zoom 50 in a view 400 wide reports 2. The width check prevents a
    // division by zero.
    if (m_background && width() > 0)
        m_thumbnail->scaled(m_background->width() * ZoomScale(m_zoom) / width());
}

void CMapView::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->position().toPoint();
    // The background picture or an empty spot counts as a hand drag; a label under the cursor
    // takes the press itself.
    m_pressScrolls = event->button() == Qt::LeftButton && !dynamic_cast<CMapLabelItem*>(itemAt(m_pressPos));
    QGraphicsView::mousePressEvent(event);
}

void CMapView::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    // Only a hand drag scrolls the map; the centre follows it in scene pixels.
    if (m_pressScrolls && transform().m11() > 0) {
        // Screen pixels become scene units through the scale: dragging 90 pixels to the left at
        // scale 1.125 moves the centre 80 to the right.
        const QPointF moved = QPointF(m_pressPos - event->position().toPoint()) / transform().m11();
        m_center += moved.toPoint();
    }
    // Reset so that a release without a new press on the map cannot shift the centre again.
    m_pressScrolls = false;
    m_thumbnail->translate(m_center);
}

void CMapView::wheelEvent(QWheelEvent* event)
{
    // A notch (120) is one step; away from the user zooms out. The wheel never scrolls the map.
    const int steps = -event->angleDelta().y() / 8 / 15;
    // Two notches towards the user (-240) give +2, so zoom 50 becomes 52; the slider limits the
    // result to 1-100.
    m_slider->setValue(static_cast<int>(m_zoom + steps));
    event->accept();
}

void CMapView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (width() > 0)
        m_thumbnail->setAspect(double(height()) / width());
    m_thumbnail->move(width() - m_thumbnail->width(), height() - m_thumbnail->height());
    // Resizing alone need not keep the same scene point in the middle, so the stored centre is
    // applied again.
    centerOn(m_center);
    reportScale();
    m_thumbnail->translate(m_center);
    // Runs last, with the new size in place, and replaces the centre set above by that of the
    // alarmed label.
    if (m_bFitPending)
        FrameAlarmedLabel();
}

void CMapView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (!data) {
        event->ignore();
        return;
    }
    // The drop arrives in view coordinates; labels are placed in scene coordinates, which do not
    // depend on zoom or scrolling.
    const QPoint pos = mapToScene(event->position().toPoint()).toPoint();
    // Only the client's own payload counts: a foreign drag with the text "2" is not a tree node.
    const MyMimeData* payload = MyMimeData::FromMimeData(data);
    if (!payload) {
        event->ignore();
        return;
    }
    if (payload->text() == QLatin1String("2")) {
        dropTreeItem(payload, pos);
    } else {
        const int pictureId = MapPictureId(*payload);
        // A negative id means the payload names no picture. The IMG found stays part of IMGINFO,
        // so a refusal by addMapItem leaves nothing to free.
        tinyxml2::XMLElement* image = pictureId >= 0 ? findImage(pictureId) : nullptr;
        if (!image) {
            event->ignore();
            return;
        }
        addMapItem(image, pos);
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CMapView::dropTreeItem(const MyMimeData* payload, const QPoint& pos)
{
    const QTreeWidgetItem* item = payload->GetItem();
    if (!item || !m_mapInfo)
        return;
    const int kind = item->data(0, TREE_KIND_ROLE).toInt();
    // Other tree nodes are ignored, as only channels and alarms become labels.
    if (kind != TREE_NODE_CHANNEL && kind != TREE_NODE_ALARM)
        return;
    const int deviceId = item->data(0, TREE_DEVICE_ROLE).toInt();
    const DeviceRef device{CDataCenter::GetInstance()->GetDevice(deviceId)};
    if (!device)
        return;
    // Created by the document that holds MAPINFO, because tinyxml2 links only nodes of the same
    // document.
    tinyxml2::XMLElement* node = m_mapInfo->GetDocument()->NewElement("IDEV");
    node->SetAttribute("id", static_cast<unsigned>(deviceId));
    node->SetAttribute("channel", item->data(0, TREE_ID_ROLE).toInt());
    node->SetAttribute("channelType", kind == TREE_NODE_CHANNEL ? 1 : 0);
    // A refused element is still unlinked and belongs to this method; without the delete it would
    // stay allocated until the document goes.
    if (!addMapItem(node, pos))
        m_mapInfo->GetDocument()->DeleteNode(node);
}

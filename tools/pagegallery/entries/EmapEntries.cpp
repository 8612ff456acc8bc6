// The e-map's map view over a generated floor plan with labels of the demo devices, a hot point
// and the thumbnail open, its video pop-up showing a test picture, and the viewer dialog over the
// same maps with an alarm running on one label, the editor page with the ground floor open, and
// the picture dialog filled in.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CEMapDlg.h"
#include "CEMapEditPage.h"
#include "CEditMapSources.h"
#include "CListWidgetWithDrag.h"
#include "CMapDocument.h"
#include "CMapView.h"
#include "CThumbnail.h"
#include "CViewDialog.h"
#include "MapFile.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// A floor plan of rooms along a corridor, as an operator would scan one in.
QImage FloorPlan(QSize size, const QString& caption)
{
    QImage plan(size, QImage::Format_RGB32);
    plan.fill(QColor(242, 240, 232));
    QPainter p(&plan);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 74, 82), 8));
    p.drawRect(QRect(QPoint(20, 20), size - QSize(40, 40)));
    const int corridorTop = size.height() / 2 - 60;
    const int corridorBottom = size.height() / 2 + 60;
    p.drawLine(20, corridorTop, size.width() - 20, corridorTop);
    p.drawLine(20, corridorBottom, size.width() - 20, corridorBottom);
    p.setPen(QPen(QColor(70, 74, 82), 5));
    for (int x = 260; x < size.width() - 40; x += 240) {
        p.drawLine(x, 20, x, corridorTop);
        p.drawLine(x, corridorBottom, x, size.height() - 20);
    }
    p.setPen(QColor(120, 124, 132));
    QFont font = p.font();
    font.setPixelSize(22);
    p.setFont(font);
    p.drawText(QRect(20, corridorTop, size.width() - 40, corridorBottom - corridorTop), Qt::AlignCenter,
               caption);
    return plan;
}

// The view keeps pointers into the document, which goes with it.
CMapDocument* DemoDocument()
{
    QDir().mkpath(MapsFolder());
    FloorPlan(QSize(980, 700), QStringLiteral("Ground floor")).save(MapsFolder() + QStringLiteral("gallery_ground.png"));
    FloorPlan(QSize(980, 700), QStringLiteral("First floor")).save(MapsFolder() + QStringLiteral("gallery_first.png"));
    auto* document = new CMapDocument(MapsFolder());
    document->Load();
    tinyxml2::XMLDocument& xml = document->Document();
    const auto addImage = [&](int id, const char* name, const char* image) {
        tinyxml2::XMLElement* element = xml.NewElement("IMG");
        element->SetAttribute("id", id);
        element->SetAttribute("name", name);
        element->SetAttribute("image", image);
        document->ImgInfo()->InsertEndChild(element);
    };
    addImage(10001, "Ground floor", "gallery_ground.png");
    addImage(10002, "First floor", "gallery_first.png");
    tinyxml2::XMLElement* scene = xml.NewElement("SCENE");
    scene->SetAttribute("id", 10001);
    const struct
    {
        int device;
        int channel;
        int type;
        int x;
        int y;
    } labels[] = {{1, 0, 1, 120, 150}, {1, 1, 1, 450, 130}, {1, 2, 1, 780, 170}, {1, 0, 0, 300, 580},
                  {2, 0, 1, 620, 520}, {2, 3, 1, 790, 500}, {3, 0, 1, 140, 480}, {4, 1, 0, 560, 240}};
    for (const auto& label : labels) {
        tinyxml2::XMLElement* element = xml.NewElement("IDEV");
        element->SetAttribute("id", static_cast<unsigned>(label.device));
        element->SetAttribute("channel", label.channel);
        element->SetAttribute("channelType", label.type);
        element->SetAttribute("posx", label.x);
        element->SetAttribute("posy", label.y);
        scene->InsertEndChild(element);
    }
    tinyxml2::XMLElement* hotPoint = xml.NewElement("IIMG");
    hotPoint->SetAttribute("id", 10002);
    hotPoint->SetAttribute("posx", 820);
    hotPoint->SetAttribute("posy", 360);
    hotPoint->SetAttribute("name", "First floor");
    scene->InsertEndChild(hotPoint);
    document->MapInfo()->InsertEndChild(scene);
    return document;
}

QWidget* MakeMapView(PageGalleryHost&)
{
    CMapDocument* document = DemoDocument();
    auto* view = new CMapView(true);
    QObject::connect(view, &QObject::destroyed, [document]() { delete document; });
    view->resize(1024, 768);
    view->setMapInfo(document->MapInfo(), document->ImgInfo());
    view->switchMapScene(view->scenes().value(10001), QPointF());
    if (auto* showHide = view->thumbnail()->findChild<QToolButton*>(QStringLiteral("m_showHide")))
        showHide->click();
    return view;
}

// Colour bars over a grey ramp: the pop-up's test picture.
QImage TestPicture()
{
    QImage picture(704, 576, QImage::Format_RGB888);
    QPainter p(&picture);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue, Qt::black};
    const int barWidth = picture.width() / 8;
    for (int i = 0; i < 8; ++i)
        p.fillRect(i * barWidth, 0, barWidth, picture.height() * 3 / 4, bars[i]);
    QLinearGradient ramp(0, 0, picture.width(), 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    p.fillRect(0, picture.height() * 3 / 4, picture.width(), picture.height() / 4, ramp);
    return picture;
}

QWidget* MakeVideoPopup(PageGalleryHost&)
{
    auto* popup = new CViewDialog;
    popup->slot_ImageChange(TestPicture());
    return popup;
}

// The viewer reads map.info: the demo maps are written there first.
QWidget* MakeViewer(PageGalleryHost&)
{
    const std::unique_ptr<CMapDocument> document(DemoDocument());
    document->Save();
    auto* viewer = new CEMapDlg(nullptr);
    viewer->tree()->expandAll();
    viewer->onTreeItemClicked(viewer->tree()->topLevelItem(0));
    viewer->onEmapAlarm(1, 1, 1, 1);
    return viewer;
}

// The editor over the saved demo maps, with the ground floor open and both pictures listed.
QWidget* MakeEditorPage(PageGalleryHost&)
{
    const std::unique_ptr<CMapDocument> document(DemoDocument());
    document->Save();
    auto* page = new CEMapEditPage(nullptr, nullptr, nullptr);
    if (auto* tree = page->findChild<QTreeWidget*>(QStringLiteral("treeWidget")))
        tree->expandAll();
    page->pictureList()->setCurrentRow(0);
    page->on_mapSourceList_itemActivated(page->pictureList()->item(0));
    return page;
}

// The picture dialog filled in as an operator would before OK.
QWidget* MakePictureDialog(PageGalleryHost&)
{
    auto* dialog = new CEditMapSources(nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("filepath"))->setText(QStringLiteral("/home/operator/plans/ground.png"));
    dialog->findChild<QLineEdit*>(QStringLiteral("mapName"))->setText(QStringLiteral("Ground floor"));
    dialog->findChild<QTextEdit*>(QStringLiteral("description"))->setPlainText(QStringLiteral("Entrance hall and car park"));
    return dialog;
}

} // namespace

REGISTER_GALLERY_PAGE("emap_picture_dialog", QSize(), false, MakePictureDialog);
REGISTER_GALLERY_PAGE("emap_editor", QSize(1280, 800), true, MakeEditorPage);
REGISTER_GALLERY_PAGE("emap_viewer", QSize(1024, 768), false, MakeViewer);
REGISTER_GALLERY_PAGE("emap_view", QSize(1024, 768), false, MakeMapView);
REGISTER_GALLERY_PAGE("emap_video_popup", QSize(300, 200), false, MakeVideoPopup);

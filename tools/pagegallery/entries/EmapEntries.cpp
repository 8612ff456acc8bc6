// The e-map's map view over the demo organisation's ground floor with labels of the demo devices,
// a hot point and the thumbnail open, its video pop-up showing a test picture, the viewer dialog
// over the same maps with an alarm running on one label, the editor page with the ground floor
// open, and the picture dialog filled in.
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

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The demo organisation's maps, which the gallery's copy of the organisation brings along. The
// view keeps pointers into the document, which goes with it.
CMapDocument* DemoDocument()
{
    auto* document = new CMapDocument(MapsFolder());
    document->Load();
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

// The viewer reads the demo organisation's map.info.
QWidget* MakeViewer(PageGalleryHost&)
{
    auto* viewer = new CEMapDlg(nullptr);
    viewer->tree()->expandAll();
    viewer->onTreeItemClicked(viewer->tree()->topLevelItem(0));
    viewer->onEmapAlarm(1, 1, 1, 1);
    return viewer;
}

// The editor over the demo organisation's maps, with the ground floor open and both pictures listed.
QWidget* MakeEditorPage(PageGalleryHost&)
{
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
    dialog->findChild<QLineEdit*>(QStringLiteral("filepath"))
        ->setText(QStringLiteral("/home/operator/plans/ground.png"));
    dialog->findChild<QLineEdit*>(QStringLiteral("mapName"))->setText(QStringLiteral("Ground floor"));
    dialog->findChild<QTextEdit*>(QStringLiteral("description"))
        ->setPlainText(QStringLiteral("Entrance hall and car park"));
    return dialog;
}

} // namespace

REGISTER_GALLERY_PAGE("emap_picture_dialog", QSize(), false, MakePictureDialog);
REGISTER_GALLERY_PAGE("emap_editor", QSize(1280, 800), true, MakeEditorPage);
REGISTER_GALLERY_PAGE("emap_viewer", QSize(1024, 768), false, MakeViewer);
REGISTER_GALLERY_PAGE("emap_view", QSize(1024, 768), false, MakeMapView);
REGISTER_GALLERY_PAGE("emap_video_popup", QSize(300, 200), false, MakeVideoPopup);

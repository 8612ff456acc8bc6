// widget_gallery [output folder]: builds each widget of the kit in both skins, as the program
// would, and saves a PNG of each on a plain desktop backdrop. Runs offscreen or under Xvfb.
#include "CDataCenter.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "CSearchEdit.h"
#include "CTitleDialog.h"
#include "CUsertreewidget.h"
#include "CWaitingDialog.h"
#include "GalleryControls.h"
#include "GalleryInputsAndGauges.h"
#include "GallerySamples.h"
#include "SkinInstallation.h"
#include "SkinStyleSheet.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QVBoxLayout>

#include <memory>

namespace {

// Has to leave room for the shadow in OnBackdrop, which reaches 10 pixels to the sides and 13
// below the widget.
constexpr int BACKDROP_MARGIN = 28;

// Showing a widget and laying it out posts further events, and handling those can post more, so
// the queue is worked through three times before the picture is taken. The widget is left visible;
// Save hides it.
QPixmap Grab(QWidget* widget)
{
    widget->show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    return widget->grab();
}

// The shot on a desktop-like backdrop with a soft shadow, as the operator would see it.
QImage OnBackdrop(const QPixmap& shot, int style)
{
    // Turns device pixels into logical ones: on a screen with ratio 2 a shot 760 pixels wide
    // counts as 380. The canvas has one pixel per logical pixel, so the shot is scaled to fit when
    // drawn.
    const QSize size = shot.size() / shot.devicePixelRatio();
    QImage canvas(size + QSize(2 * BACKDROP_MARGIN, 2 * BACKDROP_MARGIN), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(style == 1 ? QColor("#0f1115") : QColor("#dde2e8"));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(BACKDROP_MARGIN, BACKDROP_MARGIN, size.width(), size.height());
    // Ten faint rounded shapes are laid over each other from the largest to the smallest, so the
    // shade deepens towards the widget, where all of them overlap. The shift of 3 makes the shadow
    // fall downwards: the largest reaches 7 pixels above the widget and 13 below.
    for (int i = 10; i > 0; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(body.adjusted(-i, -i + 3, i, i + 3), 8 + i, 8 + i);
        painter.fillPath(shadow, QColor(0, 0, 0, style == 1 ? 14 : 7));
    }
    painter.drawPixmap(BACKDROP_MARGIN, BACKDROP_MARGIN, shot);
    return canvas;
}

// Collects the shots of one skin in a folder named after that skin, so the same file names can be
// used for both.
class Gallery
{
public:
    Gallery(const QString& outputFolder, int style)
        : m_folder(outputFolder + QLatin1Char('/') + SkinFolderName(style))
        , m_style(style)
    {
        // Creates missing parent folders too and accepts a folder that is already there, so a
        // second run writes over the first one's pictures.
        QDir().mkpath(m_folder);
    }

    // Shows, shoots and hides the widget but never deletes it, so the caller can change it and
    // save it again under another name, as ShowTrees does. A failed write is reported on stderr
    // and the run goes on; the exit code stays 0.
    void Save(const QString& name, QWidget* widget)
    {
        const QString path = m_folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (OnBackdrop(Grab(widget), m_style).save(path))
            QTextStream(stdout) << path << '\n';
        else
            QTextStream(stderr) << "cannot write " << path << '\n';
        widget->hide();
    }

private:
    QString m_folder;
    int m_style;
};

void ShowTitleDialog(Gallery& gallery)
{
    CTitleDialog dialog(nullptr, true);
    dialog.SetTitle(QStringLiteral("Device Properties"));
    auto* content = dialog.findChild<QFrame*>(QStringLiteral("background"));
    // The layout makes the form a child of the frame. With a parent the QDialog is no window of
    // its own any more and appears inside the title dialog, which also deletes it.
    content->layout()->addWidget(MakeSampleDialogForm());
    // The content sits at the top of the window, so the window gets just the content's height.
    dialog.resize(380, dialog.sizeHint().height());
    gallery.Save(QStringLiteral("titledialog"), &dialog);
}

void ShowInformation(Gallery& gallery)
{
    CInformation message(nullptr);
    message.SetText(QStringLiteral("The device has been added to the group \"Lobby\"."));
    gallery.Save(QStringLiteral("information"), &message);

    CInformation question(nullptr);
    question.SetText(QStringLiteral("Delete the selected device? Its channels leave every saved view."));
    question.ShowCancel();
    gallery.Save(QStringLiteral("information_question"), &question);

    // A notice naming a file grows to show the whole of it.
    CInformation notice(nullptr);
    notice.SetText(QStringLiteral("The log database could not be read and was set aside as:\n"
                                  "/home/operator/Welo/Organization/ProcessInfo.db.corrupt-20261216-004849\n"
                                  "Alarm and operation logs from now on are kept in a new one."));
    gallery.Save(QStringLiteral("information_long"), &notice);
}

void ShowHints(Gallery& gallery)
{
    // The name becomes the file name of the shot, so it has to be unique within the gallery.
    const struct
    {
        const char* name;
        const char* text;
        int type;
    } hints[] = {
        {"hint_plain", "Recording of Channel3 started", CHintDialog::PLAIN_HINT},
        {"hint_file", "/home/operator/Videos/Welo/NVR Lobby_2_20240501.mp4", CHintDialog::FILE_HINT},
        {"hint_silence", "CPU usage is above 90%", CHintDialog::SILENCE_HINT},
    };
    for (const auto& hint : hints) {
        auto* dialog = new CHintDialog(nullptr);
        dialog->SetHint(QString::fromUtf8(hint.text), hint.type);
        gallery.Save(QLatin1String(hint.name), dialog);
        delete dialog;
    }
}

void ShowSpinner(Gallery& gallery)
{
    QWidget panel;
    panel.setObjectName(QStringLiteral("gallerypanel"));
    auto* layout = new QHBoxLayout(&panel);
    layout->setContentsMargins(16, 12, 20, 12);
    layout->setSpacing(12);
    auto* spinner = new CWaitingDialog(&panel);
    spinner->setFixedSize(35, 35);
    layout->addWidget(spinner);
    layout->addWidget(new QLabel(QStringLiteral("Searching the LAN for devices...")));
    // Started before the shot, since Save runs the event loop only for a few rounds before it
    // takes the picture.
    spinner->Start();
    gallery.Save(QStringLiteral("spinner"), &panel);
}

// Puts a search box above the tree. The returned panel owns both, so the caller deletes only the
// panel, and the pointer stored in searchOut is good for as long as the panel lives.
QWidget* TreePanel(QTreeWidget* tree, CSearchEdit** searchOut)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("TreeWnd"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 9, 1, 1);
    layout->setSpacing(6);
    auto* search = new CSearchEdit(panel);
    search->setMinimumHeight(23);
    search->SetTreeWidget(tree);
    layout->addWidget(search);
    tree->setParent(panel);
    tree->setHeaderHidden(true);
    layout->addWidget(tree);
    panel->resize(240, 380);
    *searchOut = search;
    return panel;
}

void ShowTrees(Gallery& gallery)
{
    auto* deviceTree = new CDeviceTreeWidget(nullptr);
    CSearchEdit* search = nullptr;
    std::unique_ptr<QWidget> devicePanel(TreePanel(deviceTree, &search));
    // The tree is filled only after TreePanel has tied the search box to it, so the box is given
    // an empty tree.
    FillSampleDeviceTree(deviceTree);
    gallery.Save(QStringLiteral("devicetree"), devicePanel.get());
    // Of the sample nodes only "Gate camera" contains this text. The same panel is shot a second
    // time with the search applied.
    search->setText(QStringLiteral("Gate"));
    gallery.Save(QStringLiteral("devicetree_filtered"), devicePanel.get());

    CLoginDeviceTree organisationTree(nullptr, 1);
    organisationTree.resize(240, 380);
    organisationTree.TreeWidget()->expandAll();
    // Goes down three levels from the first top item. child() gives null for an index that does
    // not exist, so the groups, devices and channels of SampleDataFile have to keep at least this
    // depth and order.
    organisationTree.TreeWidget()->setCurrentItem(
        organisationTree.TreeWidget()->topLevelItem(0)->child(0)->child(0)->child(1));
    gallery.Save(QStringLiteral("organisationtree"), &organisationTree);

    auto* userTree = new CUsertreewidget(nullptr);
    // From here on search points to the new panel's box; the first box still belongs to
    // devicePanel.
    std::unique_ptr<QWidget> userPanel(TreePanel(userTree, &search));
    FillSampleUserTree(userTree);
    gallery.Save(QStringLiteral("usertree"), userPanel.get());
}

void ShowControls(Gallery& gallery)
{
    const struct
    {
        const char* name;
        QWidget* (*make)();
    } samples[] = {
        {"weekschedule", MakeWeekScheduleSample},
        {"timesection", MakeTimeSectionSample},
        {"table_pager", MakeTableAndPagerSample},
        {"buttons", MakeButtonsSample},
        {"ptzpad", MakePtzPadSample},
    };
    for (const auto& sample : samples) {
        // Takes ownership of the sample and deletes it at the end of the pass, before the next one
        // is made.
        std::unique_ptr<QWidget> widget(sample.make());
        gallery.Save(QLatin1String(sample.name), widget.get());
    }
}

} // namespace

// Runs the whole gallery once per skin. Each pass sets up an installation, loads language, images
// and data from it, applies the style sheet, takes the shots and then releases the data store and
// the context.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // The environment variable wins over the folder fixed at build time.
    const QString resources = qEnvironmentVariable("WELO_RESOURCES_DIR", QStringLiteral(WELO_RESOURCES_DIR));

    for (int style : {1, 2}) {
        // The extra lines are written ahead of the [style] section, so they have to end with a
        // line break. The folder is temporary and is removed when the pass ends, after both
        // singletons have been released.
        SkinInstallation installation(resources, style, "[System]\nLanguage=English\n");
        // Has to be in place before LoadAll, as LogInSampleDevices relies on the devices listed in
        // it.
        installation.WriteFile(QStringLiteral("Organization/data.xml"), SampleDataFile());
        CInitLanguage* language = CInitLanguage::GetInstance();
        language->Init(installation.ProgramFolder());
        language->Load(installation.ConfigPath());
        CGlobalContext* context = CGlobalContext::CreateInstance(installation.ProgramFolder());
        context->LoadImages();
        CDataCenter::GetInstance()->LoadAll();
        LogInSampleDevices();
        // Needs the context for both paths, and comes before the first widget is built so that
        // every size and picture is taken with this skin.
        app.setStyleSheet(
            ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/mystylesheet.qss"), context->m_strSkinPath));

        Gallery gallery(output, style);
        ShowTitleDialog(gallery);
        ShowInformation(gallery);
        ShowHints(gallery);
        ShowSpinner(gallery);
        ShowTrees(gallery);
        ShowControls(gallery);
        // The lambda holds the gallery by reference, which is enough because the callback is used
        // only during this call.
        ShowInputsAndGauges([&gallery](const QString& name, QWidget* widget) { gallery.Save(name, widget); });
        // By now the Show functions have returned and their widgets are gone. Without the releases
        // the next pass would meet the instances of the skin just finished. The language object is
        // not released but initialised and loaded again in each pass.
        CDataCenter::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }
    return 0;
}

// The e-map editor page in the main window, as the page factory builds it: pictures added with
// their ids, maps opened from the list and from hot points, drops of channels and pictures,
// picture removal, Recover, and saves with the viewer reload, the hint and the operation-log row
// the window's pump files; a failed save only shows its box.
#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CEMapDlg.h"
#include "CEMapEditPage.h"
#include "CEditMapSources.h"
#include "CGuiCenter.h"
#include "CHintDialog.h"
#include "CListWidgetWithDrag.h"
#include "CLoginDeviceTree.h"
#include "CMapDocument.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "CMyListWidgetItem.h"
#include "DEVICEINFO.h"
#include "EmapFixture.h"
#include "FixedText.h"
#include "MainWindowRig.h"
#include "MapPictureDrag.h"
#include "ModalAnswer.h"
#include "MyMimeData.h"
#include "PageFactories.h"
#include "TreeItemRoles.h"

#include <QDir>
#include <QDrag>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The hint dialog carries its message as the text of a push button, which is where HintTexts()
// looks for it.
const QString kSaved = QStringLiteral("The e-map was saved.");
const QString kEdited = QStringLiteral("Edited the e-map");

// Supplies just the viewer's factory. The viewer is made as a child of the window, so the window
// owns it and the fixture can find it with findChild().
MainWindowParts ViewerParts()
{
    MainWindowParts parts;
    parts.emapDialog = [](QWidget* window) -> IEMapDialog* { return new CEMapDlg(window); };
    return parts;
}

QImage Plan(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A QImage made from a size and format starts with undefined pixels, so it has to be filled
    // before it is saved.
    image.fill(QColor(230, 230, 220));
    return image;
}

// The main window with its viewer, two logged-in devices ("Gate" and "Yard", four cameras and
// two alarm inputs each) and a maps folder: pictures Ground 10002, First 10003 and Yard 10004
// (GlobalID 10004), map 10002 with a hot point to 10003 and an empty map 10003; then the
// editor page opened in its tab.
class EditorFixture
{
public:
    // The order of the steps counts: rights, devices and map files are in place before the tab is
    // opened, so the page finds them when it is built.
    EditorFixture()
        : rig(ViewerParts())
    {
        rig.Context()->m_nUserRights = 0xFFFF;
        gate = AddDevice("Gate", 11);
        yard = AddDevice("Yard", 12);
        WriteMaps();
        viewer = rig.Window()->findChild<CEMapDlg*>();
        // An explicit reload puts the maps just written into the viewer's tree, whatever it read
        // when it was made.
        viewer->onUpdateMap();
        rig.Window()->resize(1280, 900);
        rig.Window()->show();
        rig.Window()->slot_TabOpen(TAB_EMAP, 1);
        // The cast gives null if the page is missing or of another class. opensInItsTab() checks
        // this, and the other tests use the pointer directly.
        page = qobject_cast<CEMapEditPage*>(CGuiCenter::GetInstance()->GetEMapEditPage());
    }
    // Hints are top-level widgets and HintTexts() searches the whole application, so one left
    // behind would be counted by the next test. The body runs before the rig and its window are
    // destroyed.
    ~EditorFixture()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<CHintDialog*>(widget))
                delete widget;
    }

    // Ends with a slash, so a file name can be appended as it is.
    QString Maps() const { return rig.Tree().OrgFolder() + QStringLiteral("/maps/"); }
    // Asked of the page on each call and not kept, so the helpers work on the view the page has at
    // that moment, also after Recover.
    CMapView* View() const { return page->view(); }
    // Gives 0 both when there is no view and when the view shows no map.
    int ShownId() const { return View() && View()->currentScene() ? View()->currentScene()->mapId() : 0; }
    // Searches the page's document in memory, not the file, and gives null for an id without a
    // SCENE. The element belongs to that document, so fetch it again after Recover has read the
    // file anew.
    tinyxml2::XMLElement* Scene(int id) const
    {
        for (tinyxml2::XMLElement* scene = page->document()->MapInfo()->FirstChildElement("SCENE"); scene;
             scene = scene->NextSiblingElement("SCENE"))
            if (MapAttributeInt(scene, "id") == id)
                return scene;
        return nullptr;
    }
    // Gives null when no entry has exactly this text, and the first one when several do.
    CMyListWidgetItem* Entry(const QString& name) const
    {
        const QList<QListWidgetItem*> found = page->pictureList()->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : dynamic_cast<CMyListWidgetItem*>(found.first());
    }
    // Calls the slot directly instead of double-clicking. The name must be in the list, or the
    // slot is handed a null entry.
    void Activate(const QString& name) const { page->on_mapSourceList_itemActivated(Entry(name)); }
    QToolButton* Button(const char* name) const { return page->findChild<QToolButton*>(QLatin1String(name)); }
    // Clicks the label of that key on the shown map and lets a queued answer run.
    void ClickLabel(int key) const
    {
        auto* label = static_cast<CMapLabelItem*>(View()->currentScene()->labels().value(key));
        // A key the map does not hold yields null, and the check leaves the helper before the
        // label is used.
        QVERIFY(label);
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {},
                          View()->mapFromScene(label->sceneBoundingRect().center()));
    }
    // Sends the enter and drop events straight to the viewport, which avoids the blocking loop of
    // a real drag. The caller keeps ownership of the data, which only has to live until this
    // returns.
    void Drop(QMimeData* data) const
    {
        const QPoint at = View()->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(View()->viewport(), &enter);
        // Each drop lands 40 pixels to the right of the one before: the first at the centre, the
        // second at +40 and the third at +80. This keeps the labels from landing on one spot.
        QDropEvent drop(at + QPoint(dropCount * 40, 0), Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(View()->viewport(), &drop);
        ++dropCount;
    }
    // The page's device tree node of a camera (kind 2) or alarm input (kind 3) of a device.
    QTreeWidgetItem* TreeNode(int devId, int kind, int index) const
    {
        QTreeWidget* tree = page->findChild<QTreeWidget*>(QStringLiteral("treeWidget"));
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            // All three roles have to match, since index 0 alone fits a camera and an alarm input
            // on both devices. The index counts from 0.
            if ((*it)->data(0, TREE_KIND_ROLE).toInt() == kind && (*it)->data(0, TREE_DEVICE_ROLE).toInt() == devId &&
                (*it)->data(0, TREE_ID_ROLE).toInt() == index)
                return *it;
        }
        return nullptr;
    }
    // A device node travels with a text, whereas the payload of a picture has an empty one. The
    // payload can live on the stack because Drop() delivers its events before it returns.
    void DropNode(QTreeWidgetItem* node) const
    {
        MyMimeData payload;
        payload.setText(QStringLiteral("2"));
        payload.SetItem(node);
        Drop(&payload);
    }
    // Adds the text of each button on each open hint, so the size equals the number of hints as
    // long as a hint has one button.
    QStringList HintTexts() const
    {
        QStringList texts;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<CHintDialog*>(widget))
                for (const QPushButton* button : widget->findChildren<QPushButton*>())
                    texts << button->text();
        return texts;
    }
    // The operation-log rows of that text in the last hour.
    static int LogRows(const QString& text) { return int(MainWindowRig::OperationLogTexts().count(text.toUtf8())); }

    MainWindowRig rig;
    // The fixture does not own the viewer or the page. Both pointers are good only while the rig's
    // window lives.
    CEMapDlg* viewer = nullptr;
    CEMapEditPage* page = nullptr;
    int gate = 0;
    int yard = 0;
    // Mutable because Drop() is const, like the other helpers. It counts over the fixture's whole
    // life, not per map.
    mutable int dropCount = 0;

private:
    // The port is built from the login handle, giving 9011 and 9012, so the two devices differ
    // although they share an address.
    static int AddDevice(const char* name, int loginHandle)
    {
        DEVICEINFO device;
        CopyFixedText(device.DevName, name);
        CopyFixedText(device.Adress, "127.0.0.1");
        device.Port = 9000 + loginHandle;
        device.TotalChannel = 4;
        device.AlarmChannel = 2;
        const int devId = CDataCenter::GetInstance()->AddDevice(&device);
        // The login handle is set on the stored record, after the device has been added. Release()
        // gives back the reference taken by GetDevice().
        if (DEVICEINFO* stored = CDataCenter::GetInstance()->GetDevice(devId)) {
            stored->LoginHandle = loginHandle;
            stored->Release();
        }
        return devId;
    }
    void WriteMaps() const
    {
        // Saving an image does not create missing folders, so the maps folder has to exist first.
        QDir().mkpath(Maps());
        Plan(QSize(800, 600)).save(Maps() + QStringLiteral("ground.png"));
        Plan(QSize(800, 600)).save(Maps() + QStringLiteral("first.png"));
        Plan(QSize(400, 300)).save(Maps() + QStringLiteral("yard.png"));
        CMapDocument document(Maps());
        document.Load();
        // Equals the highest picture id below, so the next picture added gets 10005.
        document.GlobalId()->SetAttribute("id", 10004);
        MapXml::Add(document.ImgInfo(), "IMG", {{"id", "10002"}, {"name", "Ground"}, {"image", "ground.png"}});
        MapXml::Add(document.ImgInfo(), "IMG", {{"id", "10003"}, {"name", "First"}, {"image", "first.png"}});
        MapXml::Add(document.ImgInfo(), "IMG", {{"id", "10004"}, {"name", "Yard"}, {"image", "yard.png"}});
        tinyxml2::XMLElement* ground = MapXml::Add(document.MapInfo(), "SCENE", {{"id", "10002"}});
        // This is the middle of the 800 x 600 picture.
        MapXml::Add(ground, "IIMG", {{"id", "10003"}, {"posx", "400"}, {"posy", "300"}});
        MapXml::Add(document.MapInfo(), "SCENE", {{"id", "10003"}});
        QVERIFY(document.Save());
    }
};

// Fills in the picture dialog as an operator would, with a picture outside the maps folder.
class PictureAnswer : public ModalAnswer<CEditMapSources>
{
public:
    // A broken picture is a file that does not hold an image.
    explicit PictureAnswer(QStringList names, bool broken = false)
        : ModalAnswer<CEditMapSources>([this](CEditMapSources* dialog) {
            // Takes one name for each dialog answered, so a test must pass as many names as it
            // opens dialogs. The members are read when a dialog appears, by which time they have
            // been set.
            const QString name = m_names.takeFirst();
            dialog->findChild<QLineEdit*>(QStringLiteral("filepath"))->setText(m_source);
            dialog->findChild<QLineEdit*>(QStringLiteral("mapName"))->setText(name);
            // The description is derived from the name, so "Roof" is expected later with "Roof
            // wing".
            dialog->findChild<QTextEdit*>(QStringLiteral("description"))->setPlainText(name + QStringLiteral(" wing"));
            dialog->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
        })
        , m_names(std::move(names))
    {
        // The same file is given to every dialog, which is what makes two pictures compete for one
        // file name in the maps folder.
        m_source = m_folder.path() + QStringLiteral("/plan.png");
        QFile file(m_source);
        if (broken && file.open(QIODevice::WriteOnly))
            file.write("not a picture");
        else
            Plan(QSize(200, 100)).save(m_source);
    }

private:
    // Deletes the folder with this object, so the answer has to outlive the clicks that read the
    // picture.
    QTemporaryDir m_folder;
    QString m_source;
    QStringList m_names;
};

} // namespace

// Each test function makes its own EditorFixture, also for each data row, so no edit carries over
// to the next. Most checks read the page's document in memory, and the tests of saving and of
// picture removal look at the files too. Answers to modal dialogs are created before the click
// that opens the dialog, because the click does not return until the dialog is closed.
class tst_EMapEditPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensInItsTab();
    void picturesGetTheNextIds();
    void brokenPictureHasNoEntry();
    void activatingAPictureAppendsItsMapOnce_data();
    void activatingAPictureAppendsItsMapOnce();
    void dropsOfChannelsAndAPicture();
    void pictureDragStartsPastTheDragDistance_data();
    void pictureDragStartsPastTheDragDistance();
    void ctrlClickOnAHotPoint_data();
    void ctrlClickOnAHotPoint();
    void missingTargetAsks_data();
    void missingTargetAsks();
    void removedPictureKeepsItsFile();
    void clearAndRecoverKeepTheMap();
    void saveWritesReloadsHintsAndLogs();
    void failedSaveOnlyShowsTheBox();
};

void tst_EMapEditPage::initTestCase()
{
    // Has to run before the first EditorFixture, whose tab gets its page from these factories.
    RegisterPageFactories();
}

void tst_EMapEditPage::opensInItsTab()
{
    EditorFixture fixture;
    QVERIFY(fixture.page);
    QCOMPARE(fixture.page->objectName(), QStringLiteral("CEMapEditPage"));
    // Asks whether the button itself is hidden within the page, whether or not the page is on
    // screen.
    QVERIFY(!fixture.Button("cancelBtn")->isVisibleTo(fixture.page));
    QCOMPARE(fixture.Button("saveBtn")->text(), QStringLiteral("Save"));
    QCOMPARE(fixture.page->pictureList()->count(), 3);
    const CMyListWidgetItem* first = fixture.Entry(QStringLiteral("First"));
    // Scaled in proportion, 800 x 600 would become 120 x 90, but the entry's icon is a fixed 130 x
    // 90. With no icon, value(0) gives an invalid size and the comparison fails.
    QCOMPARE(first->icon().availableSizes().value(0), QSize(130, 90));
    QCOMPARE(QByteArray(first->image()->Attribute("id")), QByteArray("10003"));
    // Opening the page shows no map until a picture is activated.
    QCOMPARE(fixture.ShownId(), 0);
    QVERIFY(fixture.TreeNode(fixture.gate, TREE_NODE_CHANNEL, 1));
}

void tst_EMapEditPage::picturesGetTheNextIds()
{
    EditorFixture fixture;
    PictureAnswer answer({QStringLiteral("Garage"), QStringLiteral("Roof")});
    fixture.Button("newMapSource")->click();
    fixture.Button("newMapSource")->click();
    // Each click returns after its dialog has closed, so both answers are counted by now.
    QCOMPARE(answer.Count(), 2);
    // New pictures are appended, so the last element is the second one added and its neighbour the
    // first.
    const tinyxml2::XMLElement* roof = fixture.page->document()->ImgInfo()->LastChildElement("IMG");
    const tinyxml2::XMLElement* garage = roof->PreviousSiblingElement("IMG");
    QCOMPARE(QByteArray(garage->Attribute("id")), QByteArray("10005"));
    QCOMPARE(QByteArray(roof->Attribute("id")), QByteArray("10006"));
    QCOMPARE(QByteArray(roof->Attribute("desc")), QByteArray("Roof wing"));
    QCOMPARE(QByteArray(roof->Attribute("parentid")), QByteArray("0"));
    // The counter starts at 10004 and rises by one per picture, through 10005, and holds the last
    // id given out.
    QCOMPARE(QByteArray(fixture.page->document()->GlobalId()->Attribute("id")), QByteArray("10006"));
    // The second copy of one file gets a name of its own.
    QCOMPARE(QByteArray(roof->Attribute("image")), QByteArray("plan_2.png"));
    CMyListWidgetItem* entry = fixture.Entry(QStringLiteral("Roof"));
    QVERIFY(entry);
    // The entry points at the element in the page's document, not at a copy, so a change to one is
    // seen through the other.
    QCOMPARE(entry->image(), roof);
    QCOMPARE(entry->toolTip(), QStringLiteral("Roof wing"));
    QCOMPARE(fixture.page->pictureList()->count(), 5);
}

void tst_EMapEditPage::brokenPictureHasNoEntry()
{
    EditorFixture fixture;
    PictureAnswer answer({QStringLiteral("Cellar")}, true);
    fixture.Button("newMapSource")->click();
    QCOMPARE(answer.Count(), 1);
    const tinyxml2::XMLElement* cellar = fixture.page->document()->ImgInfo()->LastChildElement("IMG");
    // The document keeps the element and its id 10005 even though no entry could be made, so the
    // list stays at its three pictures.
    QCOMPARE(QByteArray(cellar->Attribute("name")), QByteArray("Cellar"));
    QCOMPARE(QByteArray(cellar->Attribute("id")), QByteArray("10005"));
    QCOMPARE(fixture.page->pictureList()->count(), 3);
    QVERIFY(!fixture.Entry(QStringLiteral("Cellar")));
}

void tst_EMapEditPage::activatingAPictureAppendsItsMapOnce_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("storedName");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("named") << QStringLiteral("Yard") << QByteArray("Yard") << QStringLiteral("Yard");
    QTest::newRow("unnamed") << QStringLiteral("Yard") << QByteArray() << QStringLiteral("The map has no name.");
}

void tst_EMapEditPage::activatingAPictureAppendsItsMapOnce()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, storedName);
    QFETCH(QString, shownName);
    EditorFixture fixture;
    CMyListWidgetItem* yard = fixture.Entry(entry);
    // Changes the element after the list was filled. The entry still reads "Yard", so it can be
    // found by that text in both data rows.
    yard->image()->SetAttribute("name", storedName.constData());
    fixture.Activate(entry);
    QCOMPARE(fixture.ShownId(), 10004);
    // The file starts with two maps, and picture 10004 had none, so activating it appends the
    // third.
    QCOMPARE(MapXml::Count(fixture.page->document()->MapInfo(), "SCENE"), 3);
    QCOMPARE(QByteArray(fixture.page->document()->MapInfo()->LastChildElement("SCENE")->Attribute("id")),
             QByteArray("10004"));
    QCOMPARE(fixture.page->mapName()->text(), shownName);
    // Leaves the map and returns to it. The second activation must find the map made by the first,
    // so the count stays at 3.
    fixture.Activate(QStringLiteral("First"));
    fixture.Activate(entry);
    QCOMPARE(fixture.ShownId(), 10004);
    QCOMPARE(MapXml::Count(fixture.page->document()->MapInfo(), "SCENE"), 3);
}

void tst_EMapEditPage::dropsOfChannelsAndAPicture()
{
    EditorFixture fixture;
    // Dropped labels go to the shown map, so one has to be open before the drops.
    fixture.Activate(QStringLiteral("First"));
    fixture.DropNode(fixture.TreeNode(fixture.gate, TREE_NODE_CHANNEL, 1));
    fixture.DropNode(fixture.TreeNode(fixture.yard, TREE_NODE_ALARM, 0));
    // Builds the payload with the list's own function, so the drop gets the same data as a real
    // drag. The pointer frees it, as Drop() does not.
    const std::unique_ptr<MyMimeData> picture(
        CListWidgetWithDrag::dragPayload(fixture.Entry(QStringLiteral("Yard"))));
    QVERIFY(picture);
    QVERIFY(picture->text().isEmpty());
    fixture.Drop(picture.get());
    const tinyxml2::XMLElement* first = fixture.Scene(10003);
    QCOMPARE(MapXml::Count(first, "IDEV"), 2);
    QCOMPARE(MapXml::Count(first, "IIMG"), 1);
    // The elements keep the order of the drops: the camera has type 1 and the alarm input after it
    // has type 0.
    QCOMPARE(QByteArray(first->FirstChildElement("IDEV")->Attribute("channelType")), QByteArray("1"));
    QCOMPARE(QByteArray(first->LastChildElement("IDEV")->Attribute("channelType")), QByteArray("0"));
    QCOMPARE(QByteArray(first->FirstChildElement("IIMG")->Attribute("id")), QByteArray("10004"));
    QCOMPARE(fixture.View()->currentScene()->labels().size(), 3);

    // A deleted device's label goes from the shown map with its element.
    CDataCenter::GetInstance()->DeleteDevice(fixture.gate);
    // The test sends the broadcast itself once the store has dropped the device. Yard's alarm
    // input and the hot point stay, which leaves one IDEV and two labels.
    emit CDeviceBroadcasts::GetInstance()->sig_DelDevice(fixture.gate, 0);
    QCOMPARE(MapXml::Count(first, "IDEV"), 1);
    QCOMPARE(fixture.View()->currentScene()->labels().size(), 2);
}

void tst_EMapEditPage::pictureDragStartsPastTheDragDistance_data()
{
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("drags");
    // Takes the distance from the application instead of fixing a number. If it is 10, a move of 9
    // pixels starts no drag and a move of 10 starts one.
    QTest::newRow("short of the distance") << QApplication::startDragDistance() - 1 << 0;
    QTest::newRow("the distance") << QApplication::startDragDistance() << 1;
}

void tst_EMapEditPage::pictureDragStartsPastTheDragDistance()
{
    QFETCH(int, moved);
    QFETCH(int, drags);
    EditorFixture fixture;
    QListWidget* list = fixture.page->pictureList();
    const QPoint from = list->visualItemRect(fixture.Entry(QStringLiteral("First"))).center();
    const QPoint to = from + QPoint(moved, 0);
    QWidget* viewport = list->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &press);
    // A move event has no button of its own, so the held left button is passed in the set of
    // pressed buttons, where a drag check looks for it.
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    // The drag has ended (this platform drops nothing) but is not deleted before the loop runs.
    const QList<QDrag*> started = list->findChildren<QDrag*>();
    QCOMPARE(started.size(), drags);
    if (drags == 0)
        return;
    // The list is known to hold a drag here, since the row that expects none has returned.
    const auto* payload = MyMimeData::FromMimeData(started.first()->mimeData());
    QVERIFY(payload);
    QCOMPARE(MapPictureId(*payload), 10003);
    // The entry's icon within 25 x 25, its shape kept.
    QCOMPARE(started.first()->pixmap().width(), 25);
    // Scaling the 130 x 90 icon to a width of 25 gives a height of about 17.
    QVERIFY(started.first()->pixmap().height() < 25);
}

void tst_EMapEditPage::ctrlClickOnAHotPoint_data()
{
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("otherKeyReleased");
    QTest::addColumn<int>("shown");
    QTest::newRow("Ctrl held") << true << false << 10003;
    QTest::newRow("plain click") << false << false << 10002;
    // Ctrl is never released in this row. Releasing A is enough to end the held state, so the
    // click acts as a plain one.
    QTest::newRow("another key released under Ctrl") << true << true << 10002;
}

void tst_EMapEditPage::ctrlClickOnAHotPoint()
{
    QFETCH(bool, ctrl);
    QFETCH(bool, otherKeyReleased);
    QFETCH(int, shown);
    EditorFixture fixture;
    fixture.Activate(QStringLiteral("Ground"));
    if (ctrl)
        QTest::keyPress(fixture.page, Qt::Key_Control);
    if (otherKeyReleased) {
        QTest::keyPress(fixture.page, Qt::Key_A, Qt::ControlModifier);
        QTest::keyRelease(fixture.page, Qt::Key_A, Qt::ControlModifier);
    }
    // True for the first row alone, which is the one expected to follow the hot point.
    QCOMPARE(fixture.page->ctrlHeld(), ctrl && !otherKeyReleased);
    // The click carries no modifiers, so the page can know about Ctrl only from the key events
    // sent before.
    fixture.ClickLabel(MapLabelKey(10003, 0, 0));
    if (shown == 10003) {
        QTRY_COMPARE_WITH_TIMEOUT(fixture.ShownId(), 10003, 20000);
        QCOMPARE(fixture.page->mapName()->text(), QStringLiteral("First"));
    } else {
        // Lets a queued switch run first, otherwise the unchanged id would prove little.
        QCoreApplication::processEvents();
        QCOMPARE(fixture.ShownId(), 10002);
        QCOMPARE(fixture.page->mapName()->text(), QStringLiteral("Ground"));
    }
    // Map 10003 is already in the document, so following the hot point to it appends nothing.
    QCOMPARE(MapXml::Count(fixture.page->document()->MapInfo(), "SCENE"), 2);
}

void tst_EMapEditPage::missingTargetAsks_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK removes the hot point") << true;
    QTest::newRow("Cancel keeps it") << false;
}

void tst_EMapEditPage::missingTargetAsks()
{
    QFETCH(bool, ok);
    EditorFixture fixture;
    // Removal works on the list's current entry, so it has to be chosen first. Ground keeps its
    // hot point, which now leads to a picture that is gone.
    fixture.page->pictureList()->setCurrentItem(fixture.Entry(QStringLiteral("First")));
    fixture.page->removeMapSource();
    fixture.Activate(QStringLiteral("Ground"));
    QStringList texts;
    // Reads the question before pressing a button, while the box is still open. The list is
    // captured by reference and must outlive the answer.
    ModalAnswer<CInformation> answer([&texts, ok](CInformation* box) {
        texts << box->findChild<QLabel*>(QStringLiteral("labtext"))->text();
        ok ? box->btnOk_click() : box->btnCancel_click();
    });
    QTest::keyPress(fixture.page, Qt::Key_Control);
    fixture.ClickLabel(MapLabelKey(10003, 0, 0));
    // The question comes after the click has returned, so the test waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(answer.Count(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 1, 20000);
    QCOMPARE(texts.first(),
             QStringLiteral("The picture of this hot point no longer exists. Remove the hot point?"));
    // The element and its label go together: OK takes the count from 1 to 0, and Cancel leaves
    // both.
    QTRY_COMPARE_WITH_TIMEOUT(MapXml::Count(fixture.Scene(10002), "IIMG"), ok ? 0 : 1, 20000);
    QCOMPARE(fixture.View()->currentScene()->labels().contains(MapLabelKey(10003, 0, 0)), !ok);
    QCOMPARE(fixture.ShownId(), 10002);
}

void tst_EMapEditPage::removedPictureKeepsItsFile()
{
    EditorFixture fixture;
    fixture.Activate(QStringLiteral("First"));
    // After Recover the list still asks for its menu once per right press.
    fixture.Button("backBtn")->click();
    QCOMPARE(fixture.ShownId(), 10003);
    // Triggers the first action and then closes the menu, so that the call showing it can return.
    ModalAnswer<QMenu> menu([](QMenu* shown) {
        shown->actions().first()->trigger();
        shown->close();
    });
    QListWidget* list = fixture.page->pictureList();
    const QRect entryRect = list->visualItemRect(fixture.Entry(QStringLiteral("First")));
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, entryRect.center());
    QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, entryRect.center());
    // A connection made a second time by Recover would open two menus and give 2 here.
    QCOMPARE(menu.Count(), 1);
    QVERIFY(!fixture.Entry(QStringLiteral("First")));
    // The removed picture was the one on show, so the view is left without a map.
    QCOMPARE(fixture.ShownId(), 0);
    QVERIFY(!fixture.View()->scenes().contains(10003));
    QVERIFY(!fixture.Scene(10003));
    QVERIFY(!fixture.View()->findImage(10003));
    QVERIFY(QFileInfo::exists(fixture.Maps() + QStringLiteral("first.png")));
    // The file changes only with a save.
    QVERIFY(fixture.rig.Tree().ReadFile(QStringLiteral("Organization/maps/map.info")).contains("first.png"));
}

void tst_EMapEditPage::clearAndRecoverKeepTheMap()
{
    EditorFixture fixture;
    fixture.Activate(QStringLiteral("First"));
    // This drop is not saved. It serves twice: clearing another map must leave it alone, and
    // Recover must discard it.
    fixture.DropNode(fixture.TreeNode(fixture.gate, TREE_NODE_CHANNEL, 0));
    QCOMPARE(MapXml::Count(fixture.Scene(10003), "IDEV"), 1);
    fixture.Activate(QStringLiteral("Ground"));
    fixture.Button("clearBtn")->click();
    QCOMPARE(MapXml::Count(fixture.Scene(10002), "IIMG"), 0);
    // Clear empties the shown map only, so the camera on 10003 is still there.
    QCOMPARE(MapXml::Count(fixture.Scene(10003), "IDEV"), 1);

    // Recover reads the file again and shows the same map.
    fixture.Button("backBtn")->click();
    QCOMPARE(fixture.ShownId(), 10002);
    QVERIFY(fixture.View()->currentScene()->labels().contains(MapLabelKey(10003, 0, 0)));
    QCOMPARE(MapXml::Count(fixture.Scene(10002), "IIMG"), 1);
    // The camera was never written to the file, so reading the file again drops it, just as it
    // brings back the cleared hot point.
    QCOMPARE(MapXml::Count(fixture.Scene(10003), "IDEV"), 0);
    // The list is refilled and not added to, which would give 6.
    QCOMPARE(fixture.page->pictureList()->count(), 3);
    // A second view here would mean that Recover left the old one in the page.
    QCOMPARE(fixture.page->findChildren<CMapView*>().size(), 1);
}

void tst_EMapEditPage::saveWritesReloadsHintsAndLogs()
{
    EditorFixture fixture;
    // Sets the viewer to a known map and spot before the save, to compare with after the reload.
    fixture.viewer->view()->switchMapScene(10003, QPointF(520, 410));
    // Collects the text of any message box, so an empty list at the end shows that the save raised
    // none.
    MessageBoxAnswer boxes;
    fixture.Activate(QStringLiteral("First"));
    fixture.DropNode(fixture.TreeNode(fixture.yard, TREE_NODE_CHANNEL, 2));
    fixture.Button("saveBtn")->click();

    // Loads the file into a document of its own, so the checks see what was written and not what
    // the page holds in memory.
    CMapDocument saved(fixture.Maps());
    saved.Load();
    const tinyxml2::XMLElement* first = saved.MapInfo()->LastChildElement("SCENE");
    QCOMPARE(MapXml::Count(first, "IDEV"), 1);
    // Channels count from 0 in the file too, so this is Yard's third camera.
    QCOMPARE(QByteArray(first->FirstChildElement("IDEV")->Attribute("channel")), QByteArray("2"));
    // The viewer read the file again and kept its map and spot.
    CMapView* viewerView = fixture.viewer->view();
    // Checked without waiting, so the reload has to be finished when the click on Save returns.
    QCOMPARE(viewerView->currentScene()->mapId(), 10003);
    QCOMPARE(viewerView->center(), QPoint(520, 410));
    QVERIFY(viewerView->currentScene()->labels().contains(MapLabelKey(fixture.yard, 1, 2)));
    QCOMPARE(fixture.HintTexts(), QStringList{kSaved});
    // The notice belongs to the editor's page, not to whichever window is active.
    QCOMPARE(fixture.page->findChildren<CHintDialog*>().size(), 1);
    // The row is filed after the click has returned, so this check waits for it, unlike those for
    // the reload and the hint.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.LogRows(kEdited), 1, 20000);
    QVERIFY(boxes.texts.isEmpty());

    // A save with no change writes, reloads, hints and logs all the same.
    fixture.Button("saveBtn")->click();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.LogRows(kEdited), 2, 20000);
    QCOMPARE(fixture.HintTexts().size(), 2);
}

void tst_EMapEditPage::failedSaveOnlyShowsTheBox()
{
    EditorFixture fixture;
    // Watches the page's reload signal from before the click, so that a signal sent during the
    // save is counted.
    QSignalSpy reloads(fixture.page, &CEMapEditPage::sig_updateMap);
    // A folder in the file's place: the file cannot be replaced.
    QVERIFY(QFile::remove(fixture.Maps() + QStringLiteral("map.info")));
    // The file had to be removed first, as a folder cannot be made under a name that a file holds.
    QVERIFY(QDir().mkpath(fixture.Maps() + QStringLiteral("map.info")));
    MessageBoxAnswer boxes;
    fixture.Button("saveBtn")->click();
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("The e-map could not be saved.")});
    QCOMPARE(reloads.count(), 0);
    QVERIFY(fixture.HintTexts().isEmpty());
    // Waits until the pump has handled its work. Before that, a count of 0 could just mean that
    // the row had not arrived yet.
    QVERIFY(fixture.rig.WaitDispatched());
    QCOMPARE(fixture.LogRows(kEdited), 0);
    // The viewer still holds the two maps it read earlier, although map.info is no longer a file.
    QCOMPARE(fixture.viewer->tree()->topLevelItemCount(), 2);
}

QTEST_MAIN(tst_EMapEditPage)
#include "tst_emapeditpage.moc"

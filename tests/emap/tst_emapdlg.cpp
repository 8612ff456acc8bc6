// The e-map viewer: its tree of maps, devices and hot points, clicks on rows and hot points,
// reloads that keep the operator's map and spot, removed devices, and alarms from another thread.
#include "CDataCenter.h"
#include "CEMapDlg.h"
#include "CInitLanguage.h"
#include "CMapDocument.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "CViewDialog.h"
#include "EmapFixture.h"

#include <QTreeWidget>
#include <QtTest>

#include <thread>

// Runs the viewer dialog over a maps folder that init() writes anew for each test. The tests open
// the dialog themselves, after init(), so that one of them can still alter map.info first. They
// call the dialog's slots directly or click in its view, then compare the tree's rows, the shown
// map's id and the view's centre. Rows are found by position: top-level row 0 is map 10002 and row
// 1 is 10003, with children in the order WriteMaps() adds them, leaving out device 9.
class tst_EMapDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void treeHoldsEachMapOnceWithItsLabels();
    void deviceRowShowsItsMapCentredOnIt();
    void hotPointOnTheMapShowsItsTarget();
    void reloadKeepsTheMapAndSpot();
    void deletedDeviceLosesItsRowsOnEveryMap();
    void alarmFromAnotherThreadLightsTheLabel();
    void longRowShowsWhole();

private:
    // 10002 (Gate camera 1, a deleted device 9, a hot point to 10003) and 10003 (Gate alarm
    // input 2, the unnamed device's alarm input 1, Yard camera 1), written to map.info.
    void WriteMaps();
    // Waits for the window to be exposed, because clicks and row rectangles depend on a window
    // that has been laid out. The dialog has no parent, so m_dialog is its sole owner.
    void OpenDialog()
    {
        m_dialog = std::make_unique<CEMapDlg>(nullptr);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    // Reads the direct children in tree order, so comparing the result with a list checks count,
    // text and order at once.
    QStringList RowTexts(const QTreeWidgetItem* row) const
    {
        QStringList texts;
        for (int i = 0; i < row->childCount(); ++i)
            texts << row->child(i)->text(0);
        return texts;
    }
    int ShownId() const
    {
        return m_dialog->view()->currentScene() ? m_dialog->view()->currentScene()->mapId() : 0;
    }
    // Goes through TranslateKey() so the expected text follows the loaded language. The number
    // counts from 1, while the file's channel counts from 0: channel 1 of Gate is expected as
    // number 2.
    static QString AlarmText(const char* device, int number)
    {
        return QLatin1String(device) + QLatin1Char(':') + TranslateKey(QStringLiteral("AlarmChannel")) +
               QString::number(number);
    }

    std::unique_ptr<EmapFixture> m_fixture;
    // Declared after the fixture, so it is destroyed first even without cleanup().
    std::unique_ptr<CEMapDlg> m_dialog;
};

void tst_EMapDlg::init()
{
    m_fixture = std::make_unique<EmapFixture>();
    WriteMaps();
}

void tst_EMapDlg::cleanup()
{
    // The dialog has to go before the fixture whose folder and devices it was opened on.
    m_dialog.reset();
    m_fixture.reset();
}

void tst_EMapDlg::WriteMaps()
{
    CMapDocument document(m_fixture->MapsFolder());
    document.Load();
    m_fixture->WritePicture(QStringLiteral("ground.png"), QSize(800, 600));
    m_fixture->WritePicture(QStringLiteral("first.png"), QSize(800, 600));
    // A SCENE holds no name of its own. Its row text comes from the IMG with the same id, so the
    // two ids must match.
    MapXml::Add(document.ImgInfo(), "IMG", {{"id", "10002"}, {"name", "Ground"}, {"image", "ground.png"}});
    MapXml::Add(document.ImgInfo(), "IMG", {{"id", "10003"}, {"name", "First"}, {"image", "first.png"}});
    tinyxml2::XMLElement* ground = MapXml::Add(document.MapInfo(), "SCENE", {{"id", "10002"}});
    // channelType 1 is a camera and 0 an alarm input. Channel 0 of type 1 is therefore the row
    // "Gate:1".
    MapXml::Add(ground, "IDEV", {{"id", "1"}, {"channel", "0"}, {"channelType", "1"}, {"posx", "100"}, {"posy", "80"}});
    MapXml::Add(ground, "IDEV", {{"id", "9"}, {"channel", "0"}, {"channelType", "1"}, {"posx", "10"}, {"posy", "10"}});
    // The id of a hot point is that of the map it leads to.
    MapXml::Add(ground, "IIMG", {{"id", "10003"}, {"posx", "600"}, {"posy", "400"}});
    tinyxml2::XMLElement* first = MapXml::Add(document.MapInfo(), "SCENE", {{"id", "10003"}});
    MapXml::Add(first, "IDEV", {{"id", "1"}, {"channel", "1"}, {"channelType", "0"}, {"posx", "500"}, {"posy", "420"}});
    MapXml::Add(first, "IDEV", {{"id", "2"}, {"channel", "0"}, {"channelType", "0"}, {"posx", "300"}, {"posy", "300"}});
    MapXml::Add(first, "IDEV", {{"id", "5"}, {"channel", "0"}, {"channelType", "1"}, {"posx", "700"}, {"posy", "500"}});
    QVERIFY(document.Save());
}

void tst_EMapDlg::treeHoldsEachMapOnceWithItsLabels()
{
    CMapDocument document(m_fixture->MapsFolder());
    document.Load();
    // A second SCENE with an id already in the file must not add a row, so two top-level rows are
    // expected below and not three. It is saved before the dialog opens.
    MapXml::Add(document.MapInfo(), "SCENE", {{"id", "10002"}});
    QVERIFY(document.Save());
    OpenDialog();
    QTreeWidget* tree = m_dialog->tree();
    QCOMPARE(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* ground = tree->topLevelItem(0);
    QCOMPARE(ground->text(0), QStringLiteral("Ground"));
    QCOMPARE(ground->data(0, CEMapDlg::KindRole).toString(), QStringLiteral("SCENE"));
    QCOMPARE(ground->data(0, CEMapDlg::IdRole).toInt(), 10002);
    QCOMPARE(RowTexts(ground), (QStringList{QStringLiteral("Gate:1"), QStringLiteral("First")}));
    QCOMPARE(ground->child(1)->data(0, CEMapDlg::KindRole).toString(), QStringLiteral("IIMG"));
    QCOMPARE(ground->child(1)->data(0, CEMapDlg::IdRole).toInt(), 10003);
    QTreeWidgetItem* first = tree->topLevelItem(1);
    QCOMPARE(RowTexts(first), (QStringList{AlarmText("Gate", 2), AlarmText("10.0.0.2", 1), QStringLiteral("Yard:1")}));
    QCOMPARE(first->child(2)->data(0, CEMapDlg::PosXRole).toString(), QStringLiteral("700"));
    QVERIFY(!m_dialog->view()->currentScene());
}

void tst_EMapDlg::deviceRowShowsItsMapCentredOnIt()
{
    OpenDialog();
    QTreeWidgetItem* yard = m_dialog->tree()->topLevelItem(1)->child(2);
    m_dialog->onTreeItemClicked(yard);
    QCOMPARE(ShownId(), 10003);
    // The expected centre is the posx and posy that WriteMaps() gave this device.
    QCOMPARE(m_dialog->view()->center(), QPoint(700, 500));
    m_dialog->onTreeItemClicked(m_dialog->tree()->topLevelItem(0));
    QCOMPARE(ShownId(), 10002);
}

void tst_EMapDlg::hotPointOnTheMapShowsItsTarget()
{
    OpenDialog();
    CMapView* view = m_dialog->view();
    view->showScene(10002);
    // This pointer is used again after the view has gone to 10003 and back, so the test relies on
    // a scene outliving the switch.
    CMapScene* ground = view->currentScene();
    // The key is made of id, channel type and channel, with zeros for the last two on a hot point.
    auto* hotPoint = static_cast<CMapLabelItem*>(ground->labels().value(MapLabelKey(10003, 0, 0)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(hotPoint->sceneBoundingRect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(ShownId(), 10003, 20000);

    // A camera label leaves the map as it is.
    view->showScene(10002);
    auto* camera = static_cast<CMapLabelItem*>(ground->labels().value(MapLabelKey(1, 1, 0)));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(camera->sceneBoundingRect().center()));
    // Gives a queued map switch the chance to run, so the comparison would notice one.
    QCoreApplication::processEvents();
    QCOMPARE(ShownId(), 10002);
    view->popup()->hide();
}

void tst_EMapDlg::reloadKeepsTheMapAndSpot()
{
    OpenDialog();
    // No label sits at this spot, so a centre taken from a label would fail the check after the
    // reload.
    m_dialog->view()->switchMapScene(10003, QPointF(520, 410));

    // The editor saves another label on 10003.
    CMapDocument document(m_fixture->MapsFolder());
    document.Load();
    tinyxml2::XMLElement* first = document.MapInfo()->FirstChildElement("SCENE")->NextSiblingElement("SCENE");
    MapXml::Add(first, "IDEV", {{"id", "5"}, {"channel", "1"}, {"channelType", "1"}, {"posx", "50"}, {"posy", "50"}});
    QVERIFY(document.Save());

    m_dialog->onUpdateMap();
    QCOMPARE(ShownId(), 10003);
    QCOMPARE(m_dialog->view()->center(), QPoint(520, 410));
    QVERIFY(m_dialog->view()->currentScene()->labels().contains(MapLabelKey(5, 1, 1)));
    QCOMPARE(m_dialog->tree()->topLevelItemCount(), 2);
    // Three labels from WriteMaps() and the one added above. Rows appended to the old ones would
    // give more.
    QCOMPARE(m_dialog->tree()->topLevelItem(1)->childCount(), 4);
}

void tst_EMapDlg::deletedDeviceLosesItsRowsOnEveryMap()
{
    OpenDialog();
    m_dialog->slot_DelDevice(1, 0);
    QCOMPARE(RowTexts(m_dialog->tree()->topLevelItem(0)), QStringList{QStringLiteral("First")});
    QCOMPARE(RowTexts(m_dialog->tree()->topLevelItem(1)),
             (QStringList{AlarmText("10.0.0.2", 1), QStringLiteral("Yard:1")}));

    // A removed organisation takes only the rows of devices the store no longer holds.
    CDataCenter::GetInstance()->DeleteDevice(5);
    // Device 2 is still in the store and keeps its row, while device 5 was deleted just before.
    m_dialog->slot_DelGroupOrg(3);
    QCOMPARE(RowTexts(m_dialog->tree()->topLevelItem(1)), QStringList{AlarmText("10.0.0.2", 1)});
}

void tst_EMapDlg::alarmFromAnotherThreadLightsTheLabel()
{
    OpenDialog();
    m_dialog->view()->showScene(10002);
    IEMapDialog* viewer = m_dialog.get();
    std::thread pump([viewer] { viewer->Alarm(5, 0, 1, 1); });
    // Joining blocks the GUI thread, so Alarm() must return without waiting for it. The label
    // changes once events run again, hence the retrying check below.
    pump.join();
    auto* yard = static_cast<CMapLabelItem*>(
        m_dialog->view()->scenes().value(10003)->labels().value(MapLabelKey(5, 1, 0)));
    QTRY_VERIFY_WITH_TIMEOUT(yard->timerId() != 0, 20000);
    // The alarm also moved the view from 10002 to the map that holds the label.
    QCOMPARE(ShownId(), 10003);

    std::thread clear([viewer] { viewer->AlarmClear(5); });
    clear.join();
    QTRY_VERIFY_WITH_TIMEOUT(yard->timerId() == 0, 20000);
    // Clearing stops the label's timer but leaves the map's alarm count at 1.
    QCOMPARE(m_dialog->view()->currentScene()->alarmCount(), 1);
}

// A row longer than the panel is wide shows whole: the tree scrolls sideways instead.
void tst_EMapDlg::longRowShowsWhole()
{
    OpenDialog();
    QTreeWidget* tree = m_dialog->tree();
    // A row under a collapsed parent has no visual rectangle to measure.
    tree->expandAll();
    QTreeWidgetItem* row = tree->topLevelItem(1)->child(0);
    row->setText(0, QStringLiteral("A camera with a rather long name on the first floor:1"));
    const int needs = tree->fontMetrics().horizontalAdvance(row->text(0));
    // Unless the text is wider than the tree, the check after it would prove nothing.
    QVERIFY(needs > tree->width());
    QTRY_VERIFY2(tree->visualItemRect(row).width() > needs,
                 qPrintable(QString::number(tree->visualItemRect(row).width())));
}

QTEST_MAIN(tst_EMapDlg)
#include "tst_emapdlg.moc"

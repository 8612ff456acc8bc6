// The PTZ tour editor against the real store: the tables it shows per channel, what OK posts
// and in which order, its limits, and the replies it takes or ignores.

#include "CToollistdialog.h"
#include "ChannelKey.h"
#include "ConfigureMessages.h"
#include "HandlerMessages.h"
#include "PtzPanelFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_toureditor {

namespace {

// Page, channel and window differ in value, so a message or signal that mixes them up fails its
// comparison.
constexpr int kPage = 0;
constexpr int kChannel = 1;
constexpr int kWnd = 3;

// One table row: preset number and stay in seconds. QCOMPARE needs the equality operator to
// compare two lists of rows, and the toString below to print the first pair that differs.
struct Point
{
    int preset = 0;
    int stay = 0;
    bool operator==(const Point& other) const { return preset == other.preset && stay == other.stay; }
};

// Found by argument-dependent lookup, so it must stay in the namespace of Point. The caller owns
// the returned buffer, and QCOMPARE frees it after printing.
char* toString(const Point& point)
{
    return QTest::toString(QStringLiteral("(%1, %2 s)").arg(point.preset).arg(point.stay));
}

// Builds a tour point in the store's form, with the channel written both in the outer record and
// in the inner point. The inner fields are single bytes, so an argument above 255 would wrap;
// callers here go no higher than 70.
TOURPOINTINFO StoredPoint(int channel, int tour, int pointNo, int preset, int stay)
{
    TOURPOINTINFO point;
    point.nChannel = static_cast<unsigned short>(channel);
    point.nTourNo = static_cast<unsigned short>(tour);
    point.point.byChannel = static_cast<unsigned char>(channel);
    point.point.byPointNo = static_cast<unsigned char>(pointNo);
    point.point.byPresetNo = static_cast<unsigned char>(preset);
    point.point.byStayTime = static_cast<unsigned char>(stay);
    return point;
}

} // namespace

// Each test gets a fresh editor on a fixture with one live window. Edits go through the buttons
// and cells of the tables, and the result is read back from the tables or from the messages the
// fixture collected. Tours are numbered from 1 in tables and messages but from 0 in SetTourIndex,
// the combo box and the signals, so tour 3 is index 2.
class tst_TourEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newEditorShowsDefaultRows();
    void okWritesTheTourInOrder();
    void singleRowOnlyDeletes();
    void loadRequestsWhatTheStoreLacks();
    void reopeningShowsTheChannelsStoredTours();
    void rowLimits_data();
    void rowLimits();
    void lastRowStays();
    void storedRowsButtonsWork();
    void tourReplies_data();
    void tourReplies();

private:
    QList<Point> Rows(int tourNo) const;
    void SetRows(int tourNo, const QList<Point>& points);
    // Looks the button up by object name inside the widget of the operation column. The row must
    // exist, as the cell widget is used unchecked. Look the button up again after adding or
    // deleting rows, because the row numbers shift.
    QPushButton* RowButton(int tourNo, int row, const char* name) const
    {
        return m_editor->GetTourTable(tourNo)->cellWidget(row, CToollistdialog::COL_OPERATION)->findChild<QPushButton*>(
            QLatin1String(name));
    }
    // The store holds presets and tours for the channel, so opening asks nothing.
    void MarkRead(int devId, int channel);

    // Declared before the editor, so that even without cleanup the editor is destroyed first.
    std::unique_ptr<PtzPanelFixture> m_fixture;
    std::unique_ptr<CToollistdialog> m_editor;
    int m_devId = 0;
};

// Runs before each test and each data row. The device comes first because its id is needed to make
// the window live, and the window is made the active one of the page before the editor is built.
void tst_TourEditor::init()
{
    m_fixture = std::make_unique<PtzPanelFixture>();
    m_devId = m_fixture->AddDevice(2);
    m_fixture->MakeLive(kPage, kWnd, m_devId, kChannel);
    m_fixture->Context()->m_nActiveLiveWnd[kPage] = kWnd;
    m_editor = std::make_unique<CToollistdialog>(kPage, nullptr);
}

// The editor goes first, while the fixture with the store it reads is still there.
void tst_TourEditor::cleanup()
{
    m_editor.reset();
    m_fixture.reset();
}

// Reads the preset from column 0 and the stay from column 1, in row order. Text that is not a
// number reads as 0.
QList<Point> tst_TourEditor::Rows(int tourNo) const
{
    QList<Point> points;
    const QTableWidget* const table = m_editor->GetTourTable(tourNo);
    for (int row = 0; row < table->rowCount(); ++row)
        points.append({table->item(row, 0)->text().toInt(), table->item(row, 1)->text().toInt()});
    return points;
}

// Grows the table with the add button of row 0, then overwrites the cells. It never removes rows,
// so with fewer points than rows the extra ones stay. More than 64 points would loop forever,
// since the table refuses a 65th row. It also leaves the tour selected, which the tests that press
// OK afterwards rely on.
void tst_TourEditor::SetRows(int tourNo, const QList<Point>& points)
{
    m_editor->SetTourIndex(tourNo - 1);
    QTableWidget* const table = m_editor->GetTourTable(tourNo);
    while (table->rowCount() < points.size())
        RowButton(tourNo, 0, "btnAdd")->click();
    for (int row = 0; row < points.size(); ++row) {
        table->item(row, 0)->setText(QString::number(points[row].preset));
        table->item(row, 1)->setText(QString::number(points[row].stay));
    }
}

// The preset list is empty but present, which is enough to count as read. The single point goes to
// tour 8, which no test here edits, so tours 1 to 3 still open with their default row.
void tst_TourEditor::MarkRead(int devId, int channel)
{
    const QString key = MakeChannelKey(devId, channel);
    PRESETLISTINFO none{};
    m_fixture->Store()->SetPresetList(key, none);
    m_fixture->Store()->AddTourPoint(key, StoredPoint(channel, 8, 1, 1, 10));
}

void tst_TourEditor::newEditorShowsDefaultRows()
{
    for (int tourNo = 1; tourNo <= CToollistdialog::kTours; ++tourNo)
        QCOMPARE(Rows(tourNo), (QList<Point>{{1, 10}}));
    // The spy has to exist before the index changes, or the signal would be missed. Index 2 is
    // tour 3, and the stacked widget must follow the combo box.
    QSignalSpy changed(m_editor.get(), &CToollistdialog::sig_comTourIDChanged);
    m_editor->findChild<QComboBox*>(QStringLiteral("comTourID"))->setCurrentIndex(2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QCOMPARE(m_editor->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentIndex(), 2);
}

// Two rows in tour 3 give three messages: the delete, then points 1 and 2. The delete has to lead,
// as one handled after the points would remove them again.
void tst_TourEditor::okWritesTheTourInOrder()
{
    MarkRead(m_devId, kChannel);
    // The speed has no column in the table; it is taken from the page's PTZ speed, so both points
    // must carry 6.
    m_fixture->Context()->m_nPtzSpeed[kPage] = 6;
    m_editor->LoadChannel(kWnd, m_devId, kChannel);
    QVERIFY(m_fixture->TakePosted().empty());
    SetRows(3, {{5, 10}, {7, 20}});
    m_editor->SetTourName(QStringLiteral("Hill"));
    QSignalSpy named(m_editor.get(), &CToollistdialog::sig_upTourname);
    m_editor->show();
    m_editor->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();

    QVERIFY(!m_editor->isVisible());
    QCOMPARE(named.count(), 1);
    // The signal carries the index, 2, while the messages below carry the tour number, 3.
    QCOMPARE(named.at(0).at(0).toInt(), 2);
    QCOMPARE(named.at(0).at(1).toString(), QStringLiteral("Hill"));
    const std::vector<Inner_Msg_t> posted = m_fixture->TakePosted();
    QCOMPARE(posted.size(), size_t(3));
    QCOMPARE(posted[0].nMsgId, int(MSG_PTZ_DEL_TOUR));
    QCOMPARE(ReadMsg<PtzTourPointMsg>(posted[0]).tour, 3);
    // Message 0 is the delete, so the position in the list equals the point index, which starts at
    // 1.
    for (size_t i = 1; i < 3; ++i) {
        QCOMPARE(posted[i].nMsgId, int(MSG_PTZ_ADD_TOUR_POINT));
        const auto point = ReadMsg<PtzTourPointMsg>(posted[i]);
        QCOMPARE(point.tour, 3);
        QCOMPARE(point.speed, 6);
        QCOMPARE(point.pointIndex, int(i));
    }
    QCOMPARE(ReadMsg<PtzTourPointMsg>(posted[1]).preset, 5);
    QCOMPARE(ReadMsg<PtzTourPointMsg>(posted[1]).stayTime, 10);
    QCOMPARE(ReadMsg<PtzTourPointMsg>(posted[2]).preset, 7);
    QCOMPARE(ReadMsg<PtzTourPointMsg>(posted[2]).stayTime, 20);
    // The delete carries the same device, channel and window as the points.
    for (const Inner_Msg_t& message : posted) {
        QCOMPARE(ReadMsg<PtzTourPointMsg>(message).deviceId, m_devId);
        QCOMPARE(ReadMsg<PtzTourPointMsg>(message).channel, kChannel);
        QCOMPARE(message.nOrigKey, kWnd);
    }
}

// A table always keeps one row, so a single row is written as an empty tour: the old one is
// deleted and no point follows. Index 1 selects tour 2, still on its default row.
void tst_TourEditor::singleRowOnlyDeletes()
{
    MarkRead(m_devId, kChannel);
    m_editor->LoadChannel(kWnd, m_devId, kChannel);
    m_editor->SetTourIndex(1);
    m_editor->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    const std::vector<Inner_Msg_t> posted = m_fixture->TakePosted();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].nMsgId, int(MSG_PTZ_DEL_TOUR));
    QCOMPARE(ReadMsg<PtzTourPointMsg>(posted[0]).tour, 2);
}

void tst_TourEditor::loadRequestsWhatTheStoreLacks()
{
    m_editor->LoadChannel(kWnd, m_devId, kChannel);
    // Taking the messages also empties the queue, so the last check of this test sees only what OK
    // posts. The order, presets and then tours, also matters to tourReplies, which takes the
    // second message.
    const std::vector<Inner_Msg_t> posted = m_fixture->TakePosted();
    QCOMPARE(posted.size(), size_t(2));
    QCOMPARE(posted[0].nMsgId, int(MSG_PTZ_GET_PRESETS));
    QCOMPARE(posted[1].nMsgId, int(MSG_PTZ_GET_TOURS));
    QCOMPARE(posted[1].nOrigKey, kWnd);
    for (const Inner_Msg_t& message : posted) {
        QCOMPARE(ReadMsg<ChannelMsg>(message).deviceId, m_devId);
        QCOMPARE(ReadMsg<ChannelMsg>(message).channel, kChannel);
    }
    // No window live: OK writes nothing and still closes.
    m_fixture->Context()->GetLiveWndInfo(kPage, kWnd)->m_nPlayState = 0;
    m_editor->show();
    m_editor->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    QVERIFY(!m_editor->isVisible());
    QVERIFY(m_fixture->TakePosted().empty());
}

void tst_TourEditor::reopeningShowsTheChannelsStoredTours()
{
    const int other = kChannel + 1;
    const QString key = MakeChannelKey(m_devId, kChannel);
    // Both channels get a tour 1 with different points, so rows left over from the first channel
    // would show after the second load.
    m_fixture->Store()->AddTourPoint(key, StoredPoint(kChannel, 1, 1, 3, 15));
    m_fixture->Store()->AddTourPoint(key, StoredPoint(kChannel, 1, 2, 4, 30));
    m_fixture->Store()->AddTourPoint(MakeChannelKey(m_devId, other), StoredPoint(other, 1, 1, 9, 40));
    m_editor->LoadChannel(kWnd, m_devId, kChannel);
    QCOMPARE(Rows(1), (QList<Point>{{3, 15}, {4, 30}}));
    QCOMPARE(Rows(2), (QList<Point>{{1, 10}}));
    // Edits not written are not shown for the next channel.
    SetRows(2, {{6, 60}, {8, 80}});
    m_fixture->MakeLive(kPage, kWnd + 1, m_devId, other);
    m_editor->LoadChannel(kWnd + 1, m_devId, other);
    QCOMPARE(Rows(1), (QList<Point>{{9, 40}}));
    // Tour 2 has nothing stored for either channel, so the two edited rows must give way to the
    // default row and not survive the switch.
    QCOMPARE(Rows(2), (QList<Point>{{1, 10}}));
}

void tst_TourEditor::rowLimits_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("stay");
    QTest::addColumn<int>("preset");
    QTest::addColumn<bool>("written");
    // The largest values accepted, all in one case. The refused cases break one limit each and use
    // two rows, since a single row would post no points anyway.
    QTest::newRow("64 rows, 255 s") << 64 << 255 << 128 << true;
    QTest::newRow("300 s") << 2 << 300 << 1 << false;
    QTest::newRow("4 s") << 2 << 4 << 1 << false;
    QTest::newRow("preset 129") << 2 << 10 << 129 << false;
}

// A valid table of 64 rows posts 65 messages, one delete and 64 points. A refused table posts
// nothing, not even the delete, so the stored tour stays as it was, and the editor stays open.
void tst_TourEditor::rowLimits()
{
    QFETCH(int, rows);
    QFETCH(int, stay);
    QFETCH(int, preset);
    QFETCH(bool, written);
    MarkRead(m_devId, kChannel);
    m_editor->LoadChannel(kWnd, m_devId, kChannel);
    SetRows(1, QList<Point>(rows, Point{preset, stay}));
    // A 65th row is refused.
    RowButton(1, 0, "btnAdd")->click();
    QCOMPARE(m_editor->GetTourTable(1)->rowCount(), rows == 64 ? 64 : rows + 1);
    // The add button appends its row at the end. With 2 rows the new one is index 2, and removing
    // it leaves just the rows under test.
    if (rows != 64)
        m_editor->GetTourTable(1)->removeRow(rows);
    m_editor->show();
    m_editor->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    QCOMPARE(m_fixture->TakePosted().size(), written ? size_t(1 + rows) : size_t(0));
    QCOMPARE(m_editor->isVisible(), !written);
}

// Deleting the only row is ignored. With three rows, the button of the middle one must remove its
// own row and leave presets 2 and 4.
void tst_TourEditor::lastRowStays()
{
    RowButton(1, 0, "btndelete")->click();
    QCOMPARE(m_editor->GetTourTable(1)->rowCount(), 1);
    SetRows(1, {{2, 10}, {3, 10}, {4, 10}});
    RowButton(1, 1, "btndelete")->click();
    QCOMPARE(Rows(1), (QList<Point>{{2, 10}, {4, 10}}));
}

// Rows built from stored points need working buttons just like added ones. Add appends a default
// row at the end, not below the clicked row. After the first row is deleted the others move up.
void tst_TourEditor::storedRowsButtonsWork()
{
    const QString key = MakeChannelKey(m_devId, kChannel);
    m_fixture->Store()->AddTourPoint(key, StoredPoint(kChannel, 1, 1, 3, 15));
    m_fixture->Store()->AddTourPoint(key, StoredPoint(kChannel, 1, 2, 4, 30));
    m_editor->LoadChannel(kWnd, m_devId, kChannel);
    m_editor->SetTourIndex(0);
    RowButton(1, 0, "btnAdd")->click();
    QCOMPARE(Rows(1), (QList<Point>{{3, 15}, {4, 30}, {1, 10}}));
    RowButton(1, 0, "btndelete")->click();
    QCOMPARE(Rows(1), (QList<Point>{{4, 30}, {1, 10}}));
}

void tst_TourEditor::tourReplies_data()
{
    QTest::addColumn<int>("wnd");
    // Added to the device id in the test itself, because Qt calls the data function before init
    // has set m_devId.
    QTest::addColumn<int>("devOffset");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("bound channel") << kWnd << 0 << kChannel << 0 << true;
    // From here on each case differs from the first in one value, so each condition for reloading
    // is tested alone.
    QTest::newRow("refused") << kWnd << 0 << kChannel << -1 << false;
    QTest::newRow("another window") << kWnd + 1 << 0 << kChannel << 0 << false;
    QTest::newRow("another device") << kWnd << 1 << kChannel << 0 << false;
    QTest::newRow("another channel") << kWnd << 0 << kChannel + 1 << 0 << false;
}

void tst_TourEditor::tourReplies()
{
    QFETCH(int, wnd);
    QFETCH(int, devOffset);
    QFETCH(int, channel);
    QFETCH(int, result);
    QFETCH(bool, reloaded);
    m_editor->LoadChannel(kWnd, m_devId, kChannel);
    Inner_Msg_t request = m_fixture->TakePosted().at(1);
    QCOMPARE(request.nMsgId, int(MSG_PTZ_GET_TOURS));
    // Unsaved edits make the outcome visible: a reply that is taken replaces them with the stored
    // row 7, 70, and one that is ignored leaves them.
    SetRows(1, {{2, 20}, {3, 30}});
    // What the logic stores on reading the device's tours.
    m_fixture->Store()->AddTourPoint(MakeChannelKey(m_devId, kChannel), StoredPoint(kChannel, 1, 1, 7, 70));
    // Reuses the editor's own tours request and overwrites its channel, device and window, so
    // everything else about the reply matches what the editor sent.
    WriteMsg(ChannelMsg{channel, m_devId + devOffset}, request);
    request.nOrigKey = wnd;
    m_editor->OnPtzReply(request, ReplyTo(request, result));
    const QList<Point> expected = reloaded ? QList<Point>{{7, 70}} : QList<Point>{{2, 20}, {3, 30}};
    QCOMPARE(Rows(1), expected);

    // A point written removes the stored row it replaced; a table keeps a row.
    if (!reloaded)
        return;
    Inner_Msg_t added = MakeHandlerMsg(MSG_PTZ_ADD_TOUR_POINT, INNER_MSG_REQUEST);
    WriteMsg(PtzTourPointMsg{kChannel, 1, 7, m_devId, 70, 8, 1}, added);
    added.nOrigKey = kWnd;
    m_editor->OnPtzReply(added, ReplyTo(added, 0));
    QCOMPARE(Rows(1), (QList<Point>{{1, 10}}));
}

QTEST_MAIN(tst_TourEditor)
}  // namespace tst_toureditor

#include "tst_toureditor.moc"

// The Link Video tab of the alarm-linkage page: channels of the real tree dropped on the preview
// grid, window exchanges, the link table in window order with its preset, stream and stay
// editors, deleting rows, and the table rebuilt for a kind.
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "EventCfgFixture.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableWidget>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_eventcfglinks {

namespace {

// Plays the operator on the Link Video tab by emitting the grid's own signals and driving the
// table's delegates, without real mouse drags. After each step the same links are read from three
// places that must agree: the table rows, the record being edited and the texts on the grid
// windows. Every test starts from a fresh fixture with channel 0 of the DVR picked and nine
// windows shown. Windows and channels count from 0 in signals and records but from 1 in the table.
constexpr int kDvr = 1;
constexpr int kIpc = 3;
// Windows 0 to 8. The expected text lists hold one entry for each, so changing this means changing
// them too.
constexpr int kShownWindows = 9;

// "<device>:<channel>@<window>" each.
struct Drop
{
    int devId;
    int channel;
    int window;
};

// "3:0@0 1:1@5" becomes {3, 0, 0} and {1, 1, 5}. Nothing is checked: a word lacking a part runs
// past the end of the list, and a part that is no number reads as 0.
QList<Drop> Drops(const QString& text)
{
    QList<Drop> drops;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(QRegularExpression(QStringLiteral("[:@]")));
        drops << Drop{parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt()};
    }
    return drops;
}

} // namespace

// The helpers read the page afresh on each call, so a test can compare before and after a step
// without refreshing anything.
class tst_EventCfgLinks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void drops_data();
    void drops();
    void ignoredDrops_data();
    void ignoredDrops();
    void exchanges_data();
    void exchanges();
    void editors_data();
    void editors();
    void editOutsideTheCurrentRowChangesNothing();
    void currentRowActivatesItsWindow();
    void deleteRow();
    void kindSelectionRebuildsTheTable();
    void linksOfDeletedDevicesStayHidden();

private:
    void DropAll(const QString& drops) const;
    QStringList Rows() const;
    QStringList Links() const;
    // Reads the "message" property of the window's widget, where the grid's caption is found. The
    // number must be that of an existing window, since the handle is used unchecked.
    QString Text(int window) const
    {
        return static_cast<QWidget*>(Page().Grid()->GetHWND(window))->property("message").toString();
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (int window = 0; window < kShownWindows; ++window)
            texts << Text(window);
        return texts;
    }
    CEventCfg& Page() const { return m_fixture->Page(); }
    QTableWidget* Table() const { return Page().LinkTable(); }

    std::unique_ptr<EventCfgFixture> m_fixture;
};

// The order matters: the window count is stored in the current kind's record, which exists only
// once a source is picked, and picking a source sets the grid to that kind's own count.
void tst_EventCfgLinks::init()
{
    m_fixture = std::make_unique<EventCfgFixture>();
    m_fixture->PickChannel(kDvr, 0);
    emit Page().Grid()->sig_wndNumberChanged(kShownWindows);
}

void tst_EventCfgLinks::cleanup()
{
    m_fixture.reset();
}

// Plays the drops one after another, in the order of the text. A failed check here leaves only
// this helper; the calling test goes on and fails at its own comparisons.
void tst_EventCfgLinks::DropAll(const QString& drops) const
{
    for (const Drop& drop : Drops(drops)) {
        QTreeWidgetItem* item = m_fixture->ChannelItem(drop.devId, drop.channel);
        QVERIFY(item);
        // Callers compare right after this without running the event loop, so they rely on the
        // page handling the signal before emit returns.
        emit Page().Grid()->sig_DragEvent(item, drop.window);
    }
}

// "<window> <device name> <channel>" of each row: the texts of columns 0 to 2.
QStringList tst_EventCfgLinks::Rows() const
{
    QStringList rows;
    for (int row = 0; row < Table()->rowCount(); ++row) {
        // The three texts go into one arg() call, so a % sign in a device name is not taken for a
        // placeholder.
        rows << QStringLiteral("%1 %2 %3")
                    .arg(Table()->item(row, CEventCfg::COL_WINDOW)->text(), Table()->item(row, CEventCfg::COL_DEVICE)->text(),
                         Table()->item(row, CEventCfg::COL_CHANNEL)->text());
    }
    return rows;
}

// The record's links in list order, "<device>:<channel>@<window>".
QStringList tst_EventCfgLinks::Links() const
{
    // The record keeps its links in the order they were added, unlike the table, which is sorted
    // by window. Comparing both tells a sorting fault from a storage fault.
    QStringList links;
    for (const auto& link : Page().CurrentAlarm()->Links())
        links << QStringLiteral("%1:%2@%3").arg(link->DevID).arg(link->Channel).arg(link->window);
    return links;
}

void tst_EventCfgLinks::drops_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("drop");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("texts");
    const QString none;
    // The drop on window 2 becomes the middle row, between windows 0 and 5, yet it is the last
    // link of the record.
    QTest::newRow("empty window, in window order")
        << "3:0@0 1:1@5" << "1:0@2" << QStringList{"1 Demo IPC 1", "3 Demo DVR 1", "6 Demo DVR 2"}
        << QStringList{"3:0@0", "1:1@5", "1:0@2"}
        << QStringList{"Demo IPC:1", none, "Demo DVR:1", none, none, "Demo DVR:2", none, none, none};
    // A channel has at most one link per kind, so dropping it again moves that link and empties
    // window 2.
    QTest::newRow("same channel moves") << "1:0@2" << "1:0@5" << QStringList{"6 Demo DVR 1"} << QStringList{"1:0@5"}
                                        << QStringList{none, none, none, none, none, "Demo DVR:1", none, none, none};
    // A window shows one link: 1:1 takes window 5, and 1:0 loses its link altogether. The new link
    // goes to the end of the list, after 3:0@1.
    QTest::newRow("other channel replaces") << "1:0@5 3:0@1" << "1:1@5" << QStringList{"2 Demo IPC 1", "6 Demo DVR 2"}
                                            << QStringList{"3:0@1", "1:1@5"}
                                            << QStringList{none, "Demo IPC:1", none, none, none, "Demo DVR:2", none, none, none};
    // Dropping a channel on its own window must neither remove the link nor double it.
    QTest::newRow("same channel, same window") << "1:0@4" << "1:0@4" << QStringList{"5 Demo DVR 1"} << QStringList{"1:0@4"}
                                               << QStringList{none, none, none, none, "Demo DVR:1", none, none, none, none};
}

void tst_EventCfgLinks::drops()
{
    QFETCH(QString, before);
    QFETCH(QString, drop);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, links);
    QFETCH(QStringList, texts);
    DropAll(before);
    DropAll(drop);
    QCOMPARE(Rows(), rows);
    QCOMPARE(Links(), links);
    QCOMPARE(Texts(), texts);
    // The window dropped on becomes the active one.
    QCOMPARE(Page().Grid()->activeWndNo(), Drops(drop).first().window);
    // A new link's defaults.
    ALARMLINKITEM link;
    const Drop dropped = Drops(drop).first();
    QCOMPARE(Page().CurrentAlarm()->GetLink(dropped.devId, dropped.channel, link), 0);
    // The casts give both sides the same type, which QCOMPARE needs; the field itself is not an
    // int.
    QCOMPARE(int(link.Prepoint), 0);
    QCOMPARE(link.stayTime, 20);
    QCOMPARE(link.Stream, 2);
    QCOMPARE(link.Decoder, 0);
    QCOMPARE(int(link.DecoderChanner), -1);
    // The row is looked up because it differs from the window: in the first case window 2 is row
    // 1.
    const int row = Page().FindRowByWindow(dropped.window);
    QCOMPARE(Table()->item(row, CEventCfg::COL_PRESET)->text(), TranslateKey("EventCfg.None"));
    QCOMPARE(Table()->item(row, CEventCfg::COL_STREAM)->text(), TranslateKey("EventCfg.Sub Stream"));
    QCOMPARE(Table()->item(row, CEventCfg::COL_DURATION)->text(), QStringLiteral("20"));
    QVERIFY(Table()->cellWidget(row, CEventCfg::COL_OPERATION)->findChild<QPushButton*>(QStringLiteral("btnDelete")));
}

void tst_EventCfgLinks::ignoredDrops_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("fromSourceTree");
    QTest::addColumn<bool>("deleteDevice");
    QTest::newRow("organisation") << int(TREE_NODE_ORG) << 5 << false << false;
    QTest::newRow("device") << int(TREE_NODE_DEVICE) << kDvr << false << false;
    // Taken from the source tree, the one searched here for alarm inputs.
    QTest::newRow("alarm input") << int(TREE_NODE_ALARM) << 0 << true << false;
    QTest::newRow("deleted device") << int(TREE_NODE_CHANNEL) << 0 << false << true;
}

void tst_EventCfgLinks::ignoredDrops()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(bool, fromSourceTree);
    QFETCH(bool, deleteDevice);
    DropAll("1:0@0");
    // Window 1 is neither the linked window 0 nor the target 4, so an ignored drop that still
    // activated a window would show.
    Page().Grid()->SetActiveWnd(1);
    const CLoginDeviceTree* tree = fromSourceTree ? Page().SourceTree() : Page().ChannelTree();
    // Depends on the order of the node kinds: from TREE_NODE_CHANNEL upwards an id is unique only
    // within its device. For the others -1 leaves the device out of the search.
    QTreeWidgetItem* item = EventCfgFixture::FindItem(tree, kind, id, kind >= TREE_NODE_CHANNEL ? kIpc : -1);
    QVERIFY(item);
    // The item is found first and dropped after its device has left the store, as with a tree that
    // has not caught up. The drop must then be judged by the store, not by the item.
    if (deleteDevice)
        m_fixture->Store()->DeleteDevice(kIpc);
    emit Page().Grid()->sig_DragEvent(item, 4);
    QCOMPARE(Rows(), QStringList{"1 Demo DVR 1"});
    QCOMPARE(Links(), QStringList{"1:0@0"});
    QCOMPARE(Text(4), QString());
    QCOMPARE(Page().Grid()->activeWndNo(), 1);
}

void tst_EventCfgLinks::exchanges_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("texts");
    const QString none;
    QTest::newRow("linked to empty") << "1:0@1" << 1 << 3 << QStringList{"4 Demo DVR 1"}
                                     << QStringList{none, none, none, "Demo DVR:1", none, none, none, none, none};
    QTest::newRow("empty to linked") << "1:0@3" << 1 << 3 << QStringList{"2 Demo DVR 1"}
                                     << QStringList{none, "Demo DVR:1", none, none, none, none, none, none, none};
    // Both links change places: 1:0 goes from window 1 to 3 and 1:1 from 3 to 1. Moving one
    // without the other would leave two links in one window.
    QTest::newRow("both linked") << "1:0@1 1:1@3" << 1 << 3 << QStringList{"2 Demo DVR 2", "4 Demo DVR 1"}
                                 << QStringList{none, "Demo DVR:2", none, "Demo DVR:1", none, none, none, none, none};
    // The same exchange started from the other window has to end the same way.
    QTest::newRow("both linked, other way") << "1:0@1 1:1@3" << 3 << 1 << QStringList{"2 Demo DVR 2", "4 Demo DVR 1"}
                                            << QStringList{none, "Demo DVR:2", none, "Demo DVR:1", none, none, none, none, none};
    QTest::newRow("neither linked") << "1:0@0 3:0@8" << 1 << 3 << QStringList{"1 Demo DVR 1", "9 Demo IPC 1"}
                                    << QStringList{"Demo DVR:1", none, none, none, none, none, none, none, "Demo IPC:1"};
    // Window 0 is an ordinary window here and must not be taken for "no window".
    QTest::newRow("window 0 to empty") << "1:0@0" << 0 << 2 << QStringList{"3 Demo DVR 1"}
                                       << QStringList{none, none, "Demo DVR:1", none, none, none, none, none, none};
}

void tst_EventCfgLinks::exchanges()
{
    QFETCH(QString, before);
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, texts);
    DropAll(before);
    // Settings of a link travel with it.
    ALARMLINKITEM link;
    // Every row's starting drops include 1:0, otherwise this lookup would fail before the
    // exchange.
    QCOMPARE(Page().CurrentAlarm()->GetLink(kDvr, 0, link), 0);
    link.Prepoint = 7;
    // GetLink filled a copy, so the changed preset counts only after being written back under the
    // same device and channel.
    Page().CurrentAlarm()->UpdateLink(kDvr, 0, link);

    emit Page().Grid()->sig_ChangeWnd(source, target);
    QCOMPARE(Rows(), rows);
    QCOMPARE(Texts(), texts);
    // No link may be lost or doubled, whichever of the two windows was empty.
    QCOMPARE(Page().CurrentAlarm()->Links().Count(), rows.size());
    for (int row = 0; row < Table()->rowCount(); ++row) {
        // The item texts are for display; the raw device and channel numbers are in the user role.
        const int devId = Table()->item(row, CEventCfg::COL_DEVICE)->data(Qt::UserRole).toInt();
        const int channel = Table()->item(row, CEventCfg::COL_CHANNEL)->data(Qt::UserRole).toInt();
        QCOMPARE(Page().CurrentAlarm()->GetLink(devId, channel, link), 0);
        QCOMPARE(int(link.window) + 1, Table()->item(row, CEventCfg::COL_WINDOW)->text().toInt());
    }
    // The preset of 7 is still found under 1:0, so the exchange altered the window of the link and
    // left its other settings alone.
    QCOMPARE(Page().CurrentAlarm()->GetLink(kDvr, 0, link), 0);
    QCOMPARE(int(link.Prepoint), 7);
}

void tst_EventCfgLinks::editors_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("stored");
    const QString none = TranslateKey("EventCfg.None");
    const QString mainStream = TranslateKey("EventCfg.Main Stream");
    const QString subStream = TranslateKey("EventCfg.Sub Stream");
    QTest::newRow("preset 5") << int(CEventCfg::COL_PRESET) << QStringList{"5"} << 5;
    // Goes through 5 first, since a new link already has preset 0 and choosing none at once would
    // prove nothing.
    QTest::newRow("preset none") << int(CEventCfg::COL_PRESET) << QStringList{"5", none} << 0;
    QTest::newRow("preset 128") << int(CEventCfg::COL_PRESET) << QStringList{"128"} << 128;
    QTest::newRow("main stream") << int(CEventCfg::COL_STREAM) << QStringList{mainStream} << 1;
    // A new link starts on the sub stream, so main comes first to make the second choice a real
    // change.
    QTest::newRow("sub stream again") << int(CEventCfg::COL_STREAM) << QStringList{mainStream, subStream} << 2;
    // A stay time of 3 is raised to 5, while the 90 of the next row is kept.
    QTest::newRow("stay 3") << int(CEventCfg::COL_DURATION) << QStringList{"3"} << 5;
    QTest::newRow("stay 90") << int(CEventCfg::COL_DURATION) << QStringList{"90"} << 90;
}

void tst_EventCfgLinks::editors()
{
    QFETCH(int, column);
    QFETCH(QStringList, entries);
    QFETCH(int, stored);
    DropAll("3:0@0 1:2@4");
    const int row = Page().FindRowByWindow(4);
    // The row has to be current, because an edit in any other row is not taken over into the link.
    Table()->setCurrentCell(row, column);
    const QModelIndex index = Table()->model()->index(row, column);
    QAbstractItemDelegate* delegate = Table()->itemDelegateForColumn(column);
    for (const QString& entry : entries) {
        // The steps a view takes for one edit: create the editor, load it, change it, write it
        // back. Each entry gets its own editor, owned here and deleted at the end of the round
        // although the viewport is its parent.
        std::unique_ptr<QWidget> editor(delegate->createEditor(Table()->viewport(), QStyleOptionViewItem(), index));
        delegate->setEditorData(editor.get(), index);
        if (auto* combo = qobject_cast<QComboBox*>(editor.get())) {
            // A text that is not found gives -1, which would silently clear the combo box instead
            // of failing.
            QVERIFY(combo->findText(entry) >= 0);
            combo->setCurrentIndex(combo->findText(entry));
        } else {
            auto* line = qobject_cast<QLineEdit*>(editor.get());
            QVERIFY(line);
            // setText skips a validator, so an out-of-range 3 reaches setModelData, where the
            // limit has to hold.
            line->setText(entry);
        }
        delegate->setModelData(editor.get(), Table()->model(), index);
    }
    ALARMLINKITEM link;
    QCOMPARE(Page().CurrentAlarm()->GetLink(kDvr, 2, link), 0);
    const int values[] = {link.Prepoint, link.Stream, link.stayTime};
    // Works only while preset, stream and stay are neighbouring columns in this order: the stay
    // column gives index 2, the third value.
    QCOMPARE(values[column - CEventCfg::COL_PRESET], stored);
    // The other link is untouched.
    QCOMPARE(Page().CurrentAlarm()->GetLink(kIpc, 0, link), 0);
    QCOMPARE(int(link.Prepoint), 0);
    QCOMPARE(link.Stream, 2);
    QCOMPARE(link.stayTime, 20);
}

void tst_EventCfgLinks::editOutsideTheCurrentRowChangesNothing()
{
    DropAll("3:0@0 1:2@4");
    Table()->setCurrentCell(0, CEventCfg::COL_DURATION);
    // Setting the text raises the same change signal as an editor does. With row 0 current, the 77
    // in row 1 must not reach the link, which keeps its 20.
    Table()->item(1, CEventCfg::COL_DURATION)->setText(QStringLiteral("77"));
    ALARMLINKITEM link;
    QCOMPARE(Page().CurrentAlarm()->GetLink(kDvr, 2, link), 0);
    QCOMPARE(link.stayTime, 20);
}

void tst_EventCfgLinks::currentRowActivatesItsWindow()
{
    DropAll("3:0@0 1:2@6 1:1@3");
    // Starts on a window without a link, so that both activations below are real changes.
    Page().Grid()->SetActiveWnd(1);
    // Row 2 is window 6, as the rows stand for windows 0, 3 and 6. Taking the row number for the
    // window would activate window 2.
    Table()->setCurrentCell(2, CEventCfg::COL_CHANNEL);
    QCOMPARE(Page().Grid()->activeWndNo(), 6);
    Table()->setCurrentCell(0, CEventCfg::COL_WINDOW);
    QCOMPARE(Page().Grid()->activeWndNo(), 0);
}

void tst_EventCfgLinks::deleteRow()
{
    DropAll("3:0@0 1:2@4 1:1@2 1:3@7");
    QCOMPARE(Rows(), (QStringList{"1 Demo IPC 1", "3 Demo DVR 2", "5 Demo DVR 3", "8 Demo DVR 4"}));
    // Row 2 is window 4, although its link was dropped second.
    auto* button = Table()->cellWidget(2, CEventCfg::COL_OPERATION)->findChild<QPushButton*>(QStringLiteral("btnDelete"));
    QCOMPARE(button->toolTip(), TranslateKey("EventCfg.Delete"));
    // The click removes the row that holds this button, so the pointer is not used after it.
    button->click();
    QCOMPARE(Rows(), (QStringList{"1 Demo IPC 1", "3 Demo DVR 2", "8 Demo DVR 4"}));
    // The record keeps the remaining links in their order of dropping, with 1:2 gone from the
    // middle.
    QCOMPARE(Links(), (QStringList{"3:0@0", "1:1@2", "1:3@7"}));
    QCOMPARE(Text(4), QString());
    QCOMPARE(Text(2), QStringLiteral("Demo DVR:2"));
}

void tst_EventCfgLinks::kindSelectionRebuildsTheTable()
{
    DropAll("1:2@4 3:0@1");
    QListWidget* list = Page().findChild<QListWidget*>(QStringLiteral("listWidget"));
    list->setCurrentRow(1);
    QCOMPARE(Table()->rowCount(), 0);
    // Reads all nine windows although the grid now shows four, so captions left in windows out of
    // view would be noticed too.
    QCOMPARE(Texts(), QStringList(kShownWindows, QString()));
    // The new kind's grid is of its own size.
    QCOMPARE(Page().Grid()->PageWndCount(), 4);
    list->setCurrentRow(0);
    QCOMPARE(Page().Grid()->PageWndCount(), kShownWindows);
    // Nothing was saved in between: the links come back from the working copy, which keeps the
    // edits of each kind while the source stays picked.
    QCOMPARE(Rows(), (QStringList{"2 Demo IPC 1", "5 Demo DVR 3"}));
    QCOMPARE(Text(4), QStringLiteral("Demo DVR:3"));
}

void tst_EventCfgLinks::linksOfDeletedDevicesStayHidden()
{
    // Must come first. Assigning directly would build the new fixture before destroying the old
    // one, whose destructor would then release the store and context the new one uses.
    m_fixture.reset();
    m_fixture = std::make_unique<EventCfgFixture>(
        "<?xml version=\"1.0\"?>\n<AlarmLink>\n<AlarmDevice DevID=\"1\" Channel=\"0\" ChannelType=\"0\">\n"
        "<MotionDetecet AlarmRecord=\"0\" TimeBefore=\"10\" TimeAfter=\"60\" Emap=\"0\" Capture=\"0\" Sound=\"0\" "
        "WndCount=\"4\" Open=\"1\">\n"
        "<Policy DevID=\"9\" Channel=\"0\" window=\"1\" Prepoint=\"0\" stayTime=\"20\" Decoder=\"0\" "
        "DecoderChanner=\"-1\" Stream=\"2\"/>\n"
        "<Policy DevID=\"1\" Channel=\"2\" window=\"3\" Prepoint=\"4\" stayTime=\"30\" Decoder=\"0\" "
        "DecoderChanner=\"-1\" Stream=\"1\"/>\n"
        "</MotionDetecet>\n</AlarmDevice>\n</AlarmLink>\n");
    m_fixture->PickChannel(kDvr, 0);
    // Device 9 is not in the organisation, so its link gets no row and no caption, yet it stays in
    // the record below.
    QCOMPARE(Rows(), QStringList{"4 Demo DVR 3"});
    QCOMPARE(Table()->item(0, CEventCfg::COL_PRESET)->text(), QStringLiteral("4"));
    QCOMPARE(Table()->item(0, CEventCfg::COL_STREAM)->text(), TranslateKey("EventCfg.Main Stream"));
    QCOMPARE(Table()->item(0, CEventCfg::COL_DURATION)->text(), QStringLiteral("30"));
    QCOMPARE(Text(1), QString());
    QCOMPARE(Links(), (QStringList{"9:0@1", "1:2@3"}));
    // The hidden link's window counts as free.
    DropAll("1:1@1");
    // Window 1 now has two links, the hidden 9:0 and the new 1:1. The drop did not replace the
    // hidden one, so its settings are not lost.
    QCOMPARE(Links(), (QStringList{"9:0@1", "1:2@3", "1:1@1"}));
    QCOMPARE(Rows(), (QStringList{"2 Demo DVR 2", "4 Demo DVR 3"}));
}

QTEST_MAIN(tst_EventCfgLinks)
}  // namespace tst_eventcfglinks

#include "tst_eventcfglinks.moc"

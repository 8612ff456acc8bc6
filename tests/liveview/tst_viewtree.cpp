// The view tree on a throw-away organisation folder and view file: the tree's order, its menus,
// deleting groups and views, the rights test, and which windows a reopened view prepares; the
// save dialog's checks.

#include "CDeviceHandle.h"
#include "CDeviceTreeWidget.h"
#include "CSaveViewDialog.h"
#include "CViewTreeWidget.h"
#include "ModalAnswer.h"
#include "OrgTreeFixture.h"
#include "RecordingMainWindowCalls.h"
#include "XMLViewInfo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Codes = QList<int>;

// Lists the action codes in menu order. A null menu gives an empty list, and a separator would
// show up as 0 because it carries no data, so the comparisons also notice extra separators.
Codes CodesOf(QMenu* menu)
{
    Codes codes;
    for (QAction* action : menu ? menu->actions() : QList<QAction*>())
        codes << action->data().toInt();
    return codes;
}

// Builds one stored window entry. VIEWWNDINFO holds its numbers as text. The defaults describe a
// window that was playing on stream 2, so a test passes the last two arguments only where it needs
// something else.
VIEWWNDINFO Window(int wndNo, int devId, int channel, const char* playStatus = "1", int stream = 2)
{
    VIEWWNDINFO entry;
    entry.WndNo = QString::number(wndNo);
    entry.RealPlayType = QString::number(stream);
    entry.DevID = QString::number(devId);
    entry.ChannelNo = QString::number(channel);
    entry.PlayStatus = QLatin1String(playStatus);
    entry.ShowType = QStringLiteral("0");
    entry.NerverFocus = QStringLiteral("1");
    return entry;
}

// Looks the id up by value. An unknown name gives an empty string, which
// deleteGroupTakesItsViews() uses as proof that the group is gone. With duplicate names the first
// id in text order would win, so the tests keep names distinct.
QString GroupId(const QString& name)
{
    QMap<QString, QString> groups;
    XMLViewInfo::GetGroups(groups);
    return groups.key(name);
}

// Searches one group only, so the caller must pass the id of the group that holds the view.
QString ViewId(const QString& groupId, const QString& name)
{
    QMap<QString, QString> views;
    XMLViewInfo::GetViewsOfGroup(groupId, views);
    return views.key(name);
}

} // namespace

// Each test stores groups and views through XMLViewInfo first and builds the tree afterwards, so
// the tree loads them when it is created. Results are read from three places: the stored file, the
// live window records of the context and the calls recorded in m_calls.
class tst_ViewTree : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void groupsInIdTextOrder();
    void menus();
    void deleteGroupTakesItsViews();
    void deleteView();
    void hasViewRight_data();
    void hasViewRight();
    void reopenPreparesWindows();
    void rightsStopTheRest();
    void groupDoubleClickOnlyCloses();
    void saveDialog();
    void saveDialogWithoutGroups();

private:
    QString AddView(const QString& groupId, const QString& name, const QList<VIEWWNDINFO>& windows, int screens = 9);
    QTreeWidgetItem* Item(CViewTreeWidget& tree, const QString& id) const;
    QList<int> Prepared() const;

    // Declared before m_calls, so that even plain destruction releases the two in the same order
    // as cleanup().
    std::unique_ptr<OrgTreeFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_calls;
};

void tst_ViewTree::init()
{
    m_store = std::make_unique<OrgTreeFixture>();
    m_calls = std::make_unique<RecordingMainWindowCalls>();
}

void tst_ViewTree::cleanup()
{
    // Clears the marks that Prepared() reads, so one test's windows do not show up in the next.
    // This goes through the store's context and must therefore come before m_store is reset. The 2
    // matches the first argument of the trees that reopen views.
    for (int w = 0; w < CGlobalContext::LIVE_WNDS_PER_PAGE; ++w)
        m_store->Context()->GetLiveWndInfo(2, w)->Reset();
    CDeviceHandle::ReleaseInstance();
    m_calls.reset();
    m_store.reset();
}

// Stores a view and returns its id, found by name within the group, or an empty string if it was
// not stored.
QString tst_ViewTree::AddView(const QString& groupId, const QString& name, const QList<VIEWWNDINFO>& windows,
                              int screens)
{
    VIEWINFO view;
    view.Groudid = groupId;
    view.Name = name;
    view.ScreenNumber = QString::number(screens);
    view.WndList = windows;
    XMLViewInfo::AddView(view);
    return ViewId(groupId, name);
}

// The wildcard with the recursive flag visits groups and the views below them. Groups and views
// draw their ids from one counter, so an id alone is enough to tell the items apart. Returns null
// when no item has the id.
QTreeWidgetItem* tst_ViewTree::Item(CViewTreeWidget& tree, const QString& id) const
{
    const QList<QTreeWidgetItem*> items = tree.Tree()->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : items) {
        if (item->data(0, CViewTreeWidget::ID_ROLE).toString() == id)
            return item;
    }
    return nullptr;
}

// A window counts as prepared when its m_bReconnecting flag is set. The list is in ascending
// window order, whatever the order of the stored entries, and depends on cleanup() having reset
// the flags.
QList<int> tst_ViewTree::Prepared() const
{
    QList<int> windows;
    for (int w = 0; w < CGlobalContext::LIVE_WNDS_PER_PAGE; ++w) {
        if (m_store->Context()->GetLiveWndInfo(2, w)->m_bReconnecting)
            windows << w;
    }
    return windows;
}

void tst_ViewTree::groupsInIdTextOrder()
{
    // Ids come from one counter: make a group with a two-digit id.
    for (int i = 0; i < 12; ++i)
        XMLViewInfo::AddGroup(QStringLiteral("g%1").arg(i));
    // A two-digit id ("10", "11", ...) comes before "9".
    const QString early = GroupId(QStringLiteral("g9"));
    const QString late = GroupId(QStringLiteral("g11"));
    // Checks the premise first: without one id of one digit and one of two, text order and number
    // order would agree and the test would prove nothing. If g0 gets id 0, g9 has "9" and g11 has
    // "11".
    QCOMPARE(early.size(), 1);
    QCOMPARE(late.size(), 2);
    CViewTreeWidget tree(0, nullptr);
    QStringList order;
    for (int i = 0; i < tree.Tree()->topLevelItemCount(); ++i)
        order << tree.Tree()->topLevelItem(i)->data(0, CViewTreeWidget::ID_ROLE).toString();
    QStringList sorted = order;
    // QString compares character by character, so "11" sorts before "9" because '1' is less than
    // '9'.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(order, sorted);
    QVERIFY(order.indexOf(late) < order.indexOf(early));
}

void tst_ViewTree::menus()
{
    XMLViewInfo::AddGroup(QStringLiteral("Doors"));
    const QString groupId = GroupId(QStringLiteral("Doors"));
    const QString viewId = AddView(groupId, QStringLiteral("Front"), {});
    CViewTreeWidget tree(0, nullptr);
    // The test takes ownership of the menus. They are declared after the tree and so are destroyed
    // before it. A null item stands for a place in the tree with no item under it.
    std::unique_ptr<QMenu> empty(tree.BuildMenu(nullptr));
    std::unique_ptr<QMenu> group(tree.BuildMenu(Item(tree, groupId)));
    std::unique_ptr<QMenu> view(tree.BuildMenu(Item(tree, viewId)));
    // The codes are written as numbers on purpose of comparison with the action data, so
    // renumbering the menu constants makes this test fail.
    QCOMPARE(CodesOf(empty.get()), Codes{323});
    QCOMPARE(CodesOf(group.get()), (Codes{322, 324}));
    QCOMPARE(CodesOf(view.get()), (Codes{325, 326}));
    QCOMPARE(Item(tree, viewId)->parent(), Item(tree, groupId));
}

void tst_ViewTree::deleteGroupTakesItsViews()
{
    XMLViewInfo::AddGroup(QStringLiteral("Doors"));
    XMLViewInfo::AddGroup(QStringLiteral("Roof"));
    const QString doors = GroupId(QStringLiteral("Doors"));
    const QString roof = GroupId(QStringLiteral("Roof"));
    AddView(doors, QStringLiteral("Front"), {});
    AddView(roof, QStringLiteral("Sky"), {});
    CViewTreeWidget tree(0, nullptr);
    // The delete action works on the current item, so the selection has to be made before it runs.
    tree.Tree()->setCurrentItem(Item(tree, doors));
    // Must be alive before the action runs, since it answers the question the action asks. It also
    // keeps the texts, which shows that exactly one question appeared.
    MessageBoxAnswer ok;
    tree.RunMenuAction(CViewTreeWidget::MENU_DELETE_GROUP);
    QCOMPARE(ok.texts, QStringList{TranslateKey(QStringLiteral("LiveView.Are you sure to delete the groud?"))});
    QVERIFY(GroupId(QStringLiteral("Doors")).isEmpty());
    QVERIFY(!XMLViewInfo::ViewNameExists(QStringLiteral("Front")));
    // The view of the other group has to survive, which shows that the deletion is limited to the
    // chosen group.
    QVERIFY(XMLViewInfo::ViewNameExists(QStringLiteral("Sky")));
    tree.slot_updatetree();
    QCOMPARE(tree.Tree()->topLevelItemCount(), 1);
}

void tst_ViewTree::deleteView()
{
    XMLViewInfo::AddGroup(QStringLiteral("Doors"));
    const QString doors = GroupId(QStringLiteral("Doors"));
    const QString front = AddView(doors, QStringLiteral("Front"), {});
    CViewTreeWidget tree(0, nullptr);
    tree.Tree()->setCurrentItem(Item(tree, front));
    {
        // The block ends this answer's life before MessageBoxAnswer is created, so the two never
        // wait for the same box.
        ModalAnswer<CInformation> cancel([](CInformation* box) { box->reject(); });
        tree.RunMenuAction(CViewTreeWidget::MENU_DELETE_VIEW);
    }
    QVERIFY(XMLViewInfo::ViewNameExists(QStringLiteral("Front")));
    MessageBoxAnswer ok;
    // The selection is not made again: after the refusal the view is still the current item.
    tree.RunMenuAction(CViewTreeWidget::MENU_DELETE_VIEW);
    QVERIFY(!XMLViewInfo::ViewNameExists(QStringLiteral("Front")));
}

void tst_ViewTree::hasViewRight_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("granted");
    // The administrator is granted without any entry. For others the lowest bit decides: 3 is
    // binary 11 and grants, 2 is binary 10 and does not. Text that is no number is refused, and so
    // is 99999999999, which is odd but does not fit in 32 bits.
    QTest::newRow("administrator") << QStringLiteral("admin") << QString() << true;
    QTest::newRow("odd mask") << QStringLiteral("guard") << QStringLiteral("3") << true;
    QTest::newRow("even mask") << QStringLiteral("guard") << QStringLiteral("2") << false;
    QTest::newRow("no entry") << QStringLiteral("guard") << QString() << false;
    QTest::newRow("not a number") << QStringLiteral("guard") << QStringLiteral("x1") << false;
    QTest::newRow("too large") << QStringLiteral("guard") << QStringLiteral("99999999999") << false;
}

void tst_ViewTree::hasViewRight()
{
    QFETCH(QString, user);
    QFETCH(QString, mask);
    QFETCH(bool, granted);
    // The administrator row uses the fixture as it stands. For other rows the name only selects
    // this branch, and SetOperator() receives the rights alone. An empty mask leaves the map
    // without an entry instead of storing an empty one.
    if (user != QLatin1String("admin")) {
        QMap<QString, QString> rights;
        if (!mask.isEmpty())
            rights.insert(QStringLiteral("4:1"), mask);
        m_store->SetOperator(rights);
    }
    QCOMPARE(CViewTreeWidget::HasViewRight(QStringLiteral("4:1")), granted);
}

void tst_ViewTree::reopenPreparesWindows()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 4, 0, 0, 0, 0, 0, false});
    XMLViewInfo::AddGroup(QStringLiteral("Doors"));
    // Only the first and last entries can be reopened. The three between them each fail for a
    // different reason, and window 6 comes after them to show that a skipped entry does not end
    // the loop.
    const QString viewId =
        AddView(GroupId(QStringLiteral("Doors")), QStringLiteral("Front"),
                {Window(0, devId, 0, "1", 1), Window(1, devId, 1, "0"), Window(80, devId, 2), Window(5, devId + 50, 0),
                 Window(6, devId, 3)});
    CViewTreeWidget tree(2, nullptr);
    QSignalSpy closeAll(&tree, &CViewTreeWidget::sig_closeAllWnd);
    QSignalSpy pageNum(&tree, &CViewTreeWidget::sig_setPageNum);
    tree.Tree()->setCurrentItem(Item(tree, viewId));
    tree.OnNMDblclkTree(tree.Tree()->currentIndex());
    QCOMPARE(closeAll.count(), 1);
    QCOMPARE(pageNum.count(), 1);
    // The 9 is the default screen count of AddView().
    QCOMPARE(pageNum.at(0).at(0).toInt(), 9);
    // PlayStatus 0, window 80 and the unknown device are skipped.
    QCOMPARE(Prepared(), (QList<int>{0, 6}));
    const CPlayWndInfo* const first = m_store->Context()->GetLiveWndInfo(2, 0);
    QCOMPARE(first->m_nDevId, devId);
    QCOMPARE(first->m_nChannel, 0);
    QCOMPARE(first->m_nStreamType, 1);
    QCOMPARE(first->m_nWndKind, 1);
    QCOMPARE(first->m_nOpenArg, 1);
    QCOMPARE(first->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(m_store->Context()->GetLiveWndInfo(2, 6)->m_nChannel, 3);
    // One title each for windows 0 and 6, so the skipped entries must not reach the main window
    // either.
    QCOMPARE(int(m_calls->Calls("SetWndTitle").size()), 2);
    QCOMPARE(m_calls->Calls("SetWndTitle").front().numbers.value(0), 2000);
    QVERIFY(!m_calls->Calls("StartReconnectTimer").empty());
}

void tst_ViewTree::rightsStopTheRest()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 4, 0, 0, 0, 0, 0, false});
    // Channel 2 has mask 4, binary 100, whose lowest bit is clear, so it is refused. The other
    // three are odd and granted.
    m_store->SetOperator({{MakeChannelKey(devId, 0), QStringLiteral("1")},
                          {MakeChannelKey(devId, 1), QStringLiteral("1")},
                          {MakeChannelKey(devId, 2), QStringLiteral("4")},
                          {MakeChannelKey(devId, 3), QStringLiteral("1")}});
    XMLViewInfo::AddGroup(QStringLiteral("Doors"));
    const QString viewId =
        AddView(GroupId(QStringLiteral("Doors")), QStringLiteral("Front"),
                {Window(0, devId, 0), Window(1, devId, 1), Window(2, devId, 2), Window(3, devId, 3)}, 0);
    CViewTreeWidget tree(2, nullptr);
    QSignalSpy pageNum(&tree, &CViewTreeWidget::sig_setPageNum);
    tree.Tree()->setCurrentItem(Item(tree, viewId));
    // The invalid index shows that the view to open comes from the current item and not from the
    // argument.
    tree.OnNMDblclkTree(QModelIndex());
    // Window 3 has the right but follows the refused window 2, so it stays untouched. A missing
    // right ends the loop, unlike the skipped entries in reopenPreparesWindows().
    QCOMPARE(Prepared(), (QList<int>{0, 1}));
    // The view was stored with 0 screens, and no page number is announced although two windows are
    // prepared.
    QCOMPARE(pageNum.count(), 0);
}

void tst_ViewTree::groupDoubleClickOnlyCloses()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 4, 0, 0, 0, 0, 0, false});
    XMLViewInfo::AddGroup(QStringLiteral("Doors"));
    const QString groupId = GroupId(QStringLiteral("Doors"));
    AddView(groupId, QStringLiteral("Front"), {Window(0, devId, 0)});
    CViewTreeWidget tree(2, nullptr);
    QSignalSpy closeAll(&tree, &CViewTreeWidget::sig_closeAllWnd);
    tree.Tree()->setCurrentItem(Item(tree, groupId));
    tree.OnNMDblclkTree(tree.Tree()->currentIndex());
    QCOMPARE(closeAll.count(), 1);
    // The group holds a view with a playable window, so an empty list means the view was not
    // opened, not that there was nothing to open.
    QVERIFY(Prepared().isEmpty());
}

void tst_ViewTree::saveDialog()
{
    XMLViewInfo::AddGroup(QStringLiteral("Doors"));
    XMLViewInfo::AddGroup(QStringLiteral("Roof"));
    AddView(GroupId(QStringLiteral("Doors")), QStringLiteral("Front"), {});
    // Created after the groups are stored, because it fills its group box on construction.
    CSaveViewDialog dialog(nullptr);
    auto* const name = dialog.findChild<QLineEdit*>(QStringLiteral("lineName"));
    auto* const hint = dialog.findChild<QLabel*>(QStringLiteral("labHint"));
    auto* const groups = dialog.findChild<QComboBox*>(QStringLiteral("cmbGroup"));
    QCOMPARE(groups->count(), 2);
    dialog.btnOk_click();
    QCOMPARE(hint->text(), TranslateKey(QStringLiteral("LiveView.Please input a view name!")));
    // View names are unique across groups.
    name->setText(QStringLiteral("Front"));
    groups->setCurrentIndex(1);
    dialog.btnOk_click();
    QCOMPARE(hint->text(), TranslateKey(QStringLiteral("LiveView.View name existed.")));
    // 0 is QDialog::Rejected and also the initial result, so it shows that neither click has
    // accepted the dialog.
    QCOMPARE(dialog.result(), 0);
    name->setText(QStringLiteral("Antenna"));
    dialog.btnOk_click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.m_strViewName, QStringLiteral("Antenna"));
    // Index 1 is still selected from the refused attempt, and the second group added is Roof.
    QCOMPARE(dialog.m_strGroupID, GroupId(QStringLiteral("Roof")));
}

void tst_ViewTree::saveDialogWithoutGroups()
{
    CSaveViewDialog dialog(nullptr);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labHint"))->text(),
             TranslateKey(QStringLiteral("LiveView.Please create a view group!")));
    QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->isEnabled());
    // A usable name rules out the empty name check as the reason for the refusal below.
    dialog.findChild<QLineEdit*>(QStringLiteral("lineName"))->setText(QStringLiteral("Unseen"));
    // Calling the slot directly gets past the disabled button, so the slot itself must refuse when
    // there is no group.
    dialog.btnOk_click();
    QCOMPARE(dialog.result(), 0);
}

QTEST_MAIN(tst_ViewTree)
#include "tst_viewtree.moc"

// The drag payload and the drag and drop rules of the device tree and the user tree, driven
// with synthesised drag events.
#include "CDeviceTreeWidget.h"
#include "CUsertreewidget.h"
#include "MyMimeData.h"
#include "TreeItemRoles.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Sends made-up drag, drop and mouse events to the viewports of both trees and checks which
// payloads they take, what sig_drop reports and which items may be dragged. A payload carries a
// tag, the dragged item and the source widget, and the trees judge by all of these. The fixtures
// build and show small trees, so that each item has a place to aim at. A drop is sent between a
// drag enter and a drag leave, because Qt remembers the drag target between events. Started drags
// are counted as children of the tree and then flushed before the next count.
class tst_TreeDragDrop : public QObject
{
    Q_OBJECT
private slots:
    void payloadFormatAndTag();
    void payloadRecognisedByClassName();
    void deviceTreeDrop_data();
    void deviceTreeDrop();
    void deviceTreeRefusesOtherPayloads_data();
    void deviceTreeRefusesOtherPayloads();
    void disabledDropsStillDrag();
    void deviceTreeStartsDragsOfItemsWithIcons();
    void deviceTreeRightClicks();
    void leftPressOutsideItemKeepsDragStart();
    void userTreeDrop_data();
    void userTreeDrop();
    void userTreeRefusesDeviceTreeDrags();
    void userTreeDragOverSameTreeKeepsEnterAnswer();
    void userTreeDraggableItems_data();
    void userTreeDraggableItems();
    void userTreeRightClick();
};

namespace {

// The device tree starts no drag for an item without an icon, so the fixtures give every item a
// filled one.
QIcon SomeIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::blue);
    return QIcon(pixmap);
}

// Creating the item with a parent appends it there and gives the parent ownership. The kind stored
// in column 0 marks it as group, device or channel.
QTreeWidgetItem* Node(QTreeWidgetItem* parent, const QString& text, int kind)
{
    auto* item = new QTreeWidgetItem(parent, {text});
    item->setData(0, TREE_KIND_ROLE, kind);
    item->setIcon(0, SomeIcon());
    return item;
}

// Root > GroupA > (DevA1 > ChA1, ChA2), GroupB > DevB1 > ChB1.
struct DeviceTreeFixture
{
    CDeviceTreeWidget tree{nullptr};
    QTreeWidgetItem* root = nullptr;
    // The map only borrows the items; the tree owns and deletes them.
    QMap<QString, QTreeWidgetItem*> items;

    DeviceTreeFixture()
    {
        // The root hangs on the tree itself, while Node takes an item as parent, so its kind and
        // icon are set by hand.
        root = new QTreeWidgetItem(&tree, {QStringLiteral("Root")});
        root->setData(0, TREE_KIND_ROLE, TREE_NODE_ORG);
        root->setIcon(0, SomeIcon());
        items["Root"] = root;
        items["GroupA"] = Node(root, "GroupA", TREE_NODE_ORG);
        items["DevA1"] = Node(items["GroupA"], "DevA1", TREE_NODE_DEVICE);
        items["ChA1"] = Node(items["DevA1"], "ChA1", TREE_NODE_CHANNEL);
        items["ChA2"] = Node(items["DevA1"], "ChA2", TREE_NODE_CHANNEL);
        items["GroupB"] = Node(root, "GroupB", TREE_NODE_ORG);
        items["DevB1"] = Node(items["GroupB"], "DevB1", TREE_NODE_DEVICE);
        items["ChB1"] = Node(items["DevB1"], "ChB1", TREE_NODE_CHANNEL);
        // Items in a collapsed branch have no rectangle, so everything is expanded and shown
        // before a test asks At for a point.
        tree.expandAll();
        tree.resize(300, 400);
        tree.show();
    }

    // The point is in viewport coordinates, which is also where the helpers below send their
    // events.
    QPoint At(const QString& name) const { return tree.visualItemRect(items.value(name)).center(); }
    // Below the last row: no item there.
    QPoint EmptySpace() const { return QPoint(20, tree.viewport()->height() - 5); }
};

// The tag travels as the text of the payload. The caller owns the payload and the events merely
// point to it, so it has to outlive the last event sent with it. Item and source are passed as
// plain pointers.
std::unique_ptr<MyMimeData> Payload(const QString& tag, QTreeWidgetItem* item, QWidget* source)
{
    auto payload = std::make_unique<MyMimeData>();
    payload->setText(tag);
    payload->SetItem(item);
    payload->SetSourceWidget(source);
    return payload;
}

struct DragAnswer
{
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

DragAnswer SendDrag(QAbstractItemView* view, QEvent::Type type, QPoint position, const QMimeData* data)
{
    // Drag enter derives from drag move, and drag move from drop, so one base pointer serves all
    // three kinds.
    std::unique_ptr<QDropEvent> event;
    if (type == QEvent::DragEnter)
        event = std::make_unique<QDragEnterEvent>(position, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton,
                                                  Qt::NoModifier);
    else if (type == QEvent::DragMove)
        event = std::make_unique<QDragMoveEvent>(position, Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton,
                                                 Qt::NoModifier);
    else
        event = std::make_unique<QDropEvent>(QPointF(position), Qt::MoveAction | Qt::CopyAction, data, Qt::LeftButton,
                                             Qt::NoModifier);
    // The event starts as an ignored copy. If the answer comes back accepted, or as a move, the
    // tree must have made it so.
    event->setDropAction(Qt::CopyAction);
    event->ignore();
    QApplication::sendEvent(view->viewport(), event.get());
    return {event->isAccepted(), event->dropAction()};
}

// Qt delivers drag moves and the drop only to the widget that took the drag enter, until the
// drag leaves; so a drop elsewhere than over an item is preceded by an enter over one.
void LeaveDrag(QAbstractItemView* view)
{
    QDragLeaveEvent leave;
    // Ends the sequence, so that the next one begins with a drag enter of its own.
    QApplication::sendEvent(view->viewport(), &leave);
}

// The answer to the enter is dropped and that to the drop returned. If the view refuses the enter,
// Qt does not deliver the drop, and the event comes back ignored as it was sent.
DragAnswer DropAfterEnter(QAbstractItemView* view, QPoint enterAt, QPoint dropAt, const QMimeData* data)
{
    SendDrag(view, QEvent::DragEnter, enterAt, data);
    const DragAnswer answer = SendDrag(view, QEvent::Drop, dropAt, data);
    LeaveDrag(view);
    return answer;
}

// A QDrag is a child of the widget that started it and stays so until its deletion is processed,
// so drags that have already ended are counted too.
int PendingDrags(QObject* source)
{
    return static_cast<int>(source->findChildren<QDrag*>().size());
}

void ForgetDrags()
{
    // The event type is named on purpose: a plain sendPostedEvents can leave deferred deletions
    // waiting for an event loop, and the old QDrag objects would then show up in the next count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// No release follows, so a move sent afterwards continues this press.
void Press(QAbstractItemView* view, QPoint position, Qt::MouseButton button)
{
    QTest::mousePress(view->viewport(), button, Qt::NoModifier, position);
}

void MoveWithLeftButton(QAbstractItemView* view, QPoint position)
{
    // The left button is given as held and not as changed, the way Qt describes a move during a
    // press.
    QMouseEvent move(QEvent::MouseMove, position, view->viewport()->mapToGlobal(position), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
}

} // namespace

void tst_TreeDragDrop::payloadFormatAndTag()
{
    MyMimeData payload;
    // The payload claims this format from the start, with nothing set, and the name is
    // case-sensitive.
    QVERIFY(payload.hasFormat(QStringLiteral("mydata")));
    QVERIFY(!payload.hasFormat(QStringLiteral("MyData")));
    QVERIFY(!payload.hasFormat(QStringLiteral("text/plain")));
    QVERIFY(!payload.GetItem());
    // The list of formats does not mention it, so a receiver has to ask hasFormat and not search
    // formats().
    QVERIFY(!payload.formats().contains(QStringLiteral("mydata")));
    payload.setText(QStringLiteral("2"));
    QVERIFY(payload.hasFormat(QStringLiteral("text/plain")));
    QCOMPARE(payload.text(), QStringLiteral("2"));
    // The item is on the stack, so the payload may keep its address but must not delete it.
    QTreeWidgetItem item;
    payload.SetItem(&item);
    QCOMPARE(payload.GetItem(), &item);
}

void tst_TreeDragDrop::payloadRecognisedByClassName()
{
    MyMimeData payload;
    QMimeData other;
    // The same object comes back under its own type. An ordinary QMimeData and a null pointer both
    // give null, so the result can serve as the check.
    QCOMPARE(MyMimeData::FromMimeData(&payload), &payload);
    QVERIFY(!MyMimeData::FromMimeData(&other));
    QVERIFY(!MyMimeData::FromMimeData(nullptr));
}

// The signal names the group that holds the target, found by going up the tree: a drop on ChB1
// passes DevB1 and ends at GroupB. Devices and groups can be moved; a channel cannot.
void tst_TreeDragDrop::deviceTreeDrop_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("group"); // empty: nothing is emitted
    QTest::newRow("device onto a channel of another device") << "DevA1"
                                                             << "ChB1"
                                                             << "GroupB";
    QTest::newRow("device onto a device") << "DevA1"
                                          << "DevB1"
                                          << "GroupB";
    QTest::newRow("device onto a group") << "DevA1"
                                         << "GroupB"
                                         << "GroupB";
    QTest::newRow("group onto a group") << "GroupA"
                                        << "GroupB"
                                        << "GroupB";
    QTest::newRow("group onto itself") << "GroupA"
                                       << "GroupA"
                                       << "";
    // DevB1 lies in GroupB, so the target group is the dragged group itself, and nothing is
    // reported, just as for a drop onto itself.
    QTest::newRow("group onto its own device") << "GroupB"
                                               << "DevB1"
                                               << "";
    QTest::newRow("channel onto a group") << "ChA1"
                                          << "GroupB"
                                          << "";
    QTest::newRow("device onto empty space") << "DevA1"
                                             << ""
                                             << "";
}

void tst_TreeDragDrop::deviceTreeDrop()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(QString, group);
    DeviceTreeFixture f;
    QSignalSpy drops(&f.tree, &CDeviceTreeWidget::sig_drop);
    // The tag matches that of the tree, and the tree is its own source, so the outcome depends on
    // the items alone.
    const auto payload = Payload(QStringLiteral("0"), f.items.value(dragged), &f.tree);
    const QPoint at = target.isEmpty() ? f.EmptySpace() : f.At(target);

    // Drag events accept only over an item; the drop itself is accepted anywhere.
    const DragAnswer enter = SendDrag(&f.tree, QEvent::DragEnter, at, payload.get());
    QCOMPARE(enter.accepted, !target.isEmpty());
    if (enter.accepted)
        QCOMPARE(enter.action, Qt::MoveAction);
    QCOMPARE(SendDrag(&f.tree, QEvent::DragMove, at, payload.get()).accepted, !target.isEmpty());
    // Closes the enter and move sequence before the drop starts a new one.
    LeaveDrag(&f.tree);
    // The enter goes over Root, which is accepted whatever the target, so that even a drop on
    // empty space reaches the tree.
    const DragAnswer drop = DropAfterEnter(&f.tree, f.At(QStringLiteral("Root")), at, payload.get());
    QVERIFY(drop.accepted);
    QCOMPARE(drop.action, Qt::MoveAction);

    // An accepted drop does not mean a move: without a valid group the tree takes the drop and
    // stays silent, so only the signal tells a receiver to act.
    if (group.isEmpty()) {
        QCOMPARE(drops.count(), 0);
    } else {
        QCOMPARE(drops.count(), 1);
        // The first argument is the dragged item, the second the group that is to receive it.
        QCOMPARE(drops.at(0).at(0).value<QTreeWidgetItem*>(), f.items.value(dragged));
        QCOMPARE(drops.at(0).at(1).value<QTreeWidgetItem*>(), f.items.value(group));
    }
}

// Each row breaks one condition: the tag differs, the source is a user tree although the tags
// agree, there is no source, or the data is not a MyMimeData.
void tst_TreeDragDrop::deviceTreeRefusesOtherPayloads_data()
{
    QTest::addColumn<QString>("treeTag");
    QTest::addColumn<QString>("payloadTag");
    QTest::addColumn<QString>("source");
    QTest::newRow("other tag") << "0"
                               << "2"
                               << "devicetree";
    QTest::newRow("user tree with a matching tag") << "1"
                                                   << "1"
                                                   << "usertree";
    QTest::newRow("no source") << "0"
                               << "0"
                               << "none";
    QTest::newRow("plain text payload") << "0"
                                        << "plain"
                                        << "devicetree";
}

void tst_TreeDragDrop::deviceTreeRefusesOtherPayloads()
{
    QFETCH(QString, treeTag);
    QFETCH(QString, payloadTag);
    QFETCH(QString, source);
    DeviceTreeFixture f;
    f.tree.m_strTag = treeTag;
    CUsertreewidget userTree(nullptr);
    // Both pointers are cast because the conditional operator needs one common type.
    QWidget* sourceWidget = source == "devicetree" ? static_cast<QWidget*>(&f.tree)
                            : source == "usertree" ? static_cast<QWidget*>(&userTree)
                                                   : nullptr;
    QSignalSpy drops(&f.tree, &CDeviceTreeWidget::sig_drop);
    std::unique_ptr<QMimeData> data;
    if (payloadTag == "plain") {
        data = std::make_unique<QMimeData>();
        // The text equals the tag of the tree, so only the class of the data can cause the
        // refusal.
        data->setText(treeTag);
    } else {
        data = Payload(payloadTag, f.items.value("DevA1"), sourceWidget);
    }
    QVERIFY(!SendDrag(&f.tree, QEvent::DragEnter, f.At("GroupB"), data.get()).accepted);
    QVERIFY(!SendDrag(&f.tree, QEvent::DragMove, f.At("GroupB"), data.get()).accepted);
    QVERIFY(!DropAfterEnter(&f.tree, f.At("GroupB"), f.At("GroupB"), data.get()).accepted);
    QCOMPARE(drops.count(), 0);
}

void tst_TreeDragDrop::disabledDropsStillDrag()
{
    DeviceTreeFixture f;
    // This stops the tree from receiving drops only; the end of the test shows that it still
    // starts drags.
    f.tree.DisableDrop();
    QSignalSpy drops(&f.tree, &CDeviceTreeWidget::sig_drop);
    const auto payload = Payload(QStringLiteral("0"), f.items.value("DevA1"), &f.tree);
    QVERIFY(!SendDrag(&f.tree, QEvent::DragEnter, f.At("GroupB"), payload.get()).accepted);
    QVERIFY(!SendDrag(&f.tree, QEvent::DragMove, f.At("GroupB"), payload.get()).accepted);
    QVERIFY(!DropAfterEnter(&f.tree, f.At("GroupB"), f.At("GroupB"), payload.get()).accepted);
    QCOMPARE(drops.count(), 0);

    // StartItemDrag works on the current item, so one has to be set first.
    f.tree.setCurrentItem(f.items.value("DevA1"));
    f.tree.StartItemDrag();
    QCOMPARE(PendingDrags(&f.tree), 1);
    ForgetDrags();
}

void tst_TreeDragDrop::deviceTreeStartsDragsOfItemsWithIcons()
{
    DeviceTreeFixture f;
    // Without an icon the current item starts no drag, although a device may otherwise be dragged.
    f.items.value("DevA1")->setIcon(0, QIcon());
    f.tree.setCurrentItem(f.items.value("DevA1"));
    f.tree.StartItemDrag();
    QCOMPARE(PendingDrags(&f.tree), 0);

    // A left-button move far enough from the press starts the drag of the pressed item.
    Press(&f.tree, f.At("DevB1"), Qt::LeftButton);
    // The press has already made the item current, so the move that follows drags DevB1 and not
    // DevA1.
    QCOMPARE(f.tree.currentItem(), f.items.value("DevB1"));
    // A move of exactly startDragDistance is enough; the limit itself counts as a drag.
    MoveWithLeftButton(&f.tree, f.At("DevB1") + QPoint(QApplication::startDragDistance(), 0));
    QCOMPARE(PendingDrags(&f.tree), 1);
    ForgetDrags();

    f.tree.SetDragEnable(false);
    Press(&f.tree, f.At("DevB1"), Qt::LeftButton);
    // Twice the distance is used, so the missing drag is due to the switch and not to a move that
    // was too short.
    MoveWithLeftButton(&f.tree, f.At("DevB1") + QPoint(QApplication::startDragDistance() * 2, 0));
    QCOMPARE(PendingDrags(&f.tree), 0);
}

void tst_TreeDragDrop::deviceTreeRightClicks()
{
    DeviceTreeFixture f;
    QSignalSpy onItem(&f.tree, &CDeviceTreeWidget::rightClicked);
    QSignalSpy onEmpty(&f.tree, &CDeviceTreeWidget::sig_RclickAddGroup);
    // A right press on an item makes it current and emits rightClicked alone; on empty space it
    // emits sig_RclickAddGroup alone. Both counts are checked after each press to show that the
    // signals exclude each other.
    Press(&f.tree, f.At("DevB1"), Qt::RightButton);
    QCOMPARE(f.tree.currentItem(), f.items.value("DevB1"));
    QCOMPARE(onItem.count(), 1);
    QCOMPARE(onEmpty.count(), 0);
    Press(&f.tree, f.EmptySpace(), Qt::RightButton);
    QCOMPARE(onEmpty.count(), 1);
    QCOMPARE(onItem.count(), 1);
}

void tst_TreeDragDrop::leftPressOutsideItemKeepsDragStart()
{
    DeviceTreeFixture f;
    const QPoint onItem = f.At("GroupA");
    Press(&f.tree, onItem, Qt::LeftButton);
    // A press on empty space does not move the drag start, so the next move measures from the
    // item: a move back onto the item is no drag, a move away from it is.
    Press(&f.tree, f.EmptySpace(), Qt::LeftButton);
    // Pressing on empty space may change the current item, so it is set again to give a possible
    // drag something to carry.
    f.tree.setCurrentItem(f.items.value("GroupA"));
    // Had the press on empty space become the start, this point near the top of the tree would lie
    // far beyond the drag distance and start a drag.
    MoveWithLeftButton(&f.tree, onItem);
    QCOMPARE(PendingDrags(&f.tree), 0);
    MoveWithLeftButton(&f.tree, onItem + QPoint(0, QApplication::startDragDistance()));
    QCOMPARE(PendingDrags(&f.tree), 1);
    ForgetDrags();
}

namespace {

// Roles: Administrators > admin, Operators > alice, Admin.
struct UserTreeFixture
{
    CUsertreewidget tree{nullptr};
    QMap<QString, QTreeWidgetItem*> items;

    UserTreeFixture()
    {
        // The roles come first because the loop for the users looks up their parents in the map.
        for (const QString& role : {QStringLiteral("Administrators"), QStringLiteral("Operators")}) {
            auto* item = new QTreeWidgetItem(&tree, {role});
            item->setIcon(0, SomeIcon());
            items[role] = item;
        }
        // The keys admin and Admin differ only in case and stay two entries, as QMap compares
        // QString keys with case.
        for (const auto& [user, role] :
             {std::pair{"admin", "Administrators"}, {"alice", "Operators"}, {"Admin", "Operators"}}) {
            auto* item = new QTreeWidgetItem(items.value(role), {QString::fromLatin1(user)});
            item->setIcon(0, SomeIcon());
            items[user] = item;
        }
        tree.expandAll();
        tree.resize(300, 300);
        tree.show();
    }

    QPoint At(const QString& name) const { return tree.visualItemRect(items.value(name)).center(); }
};

} // namespace

// A user as target stands for the role above it, so alice dropped on admin reports Administrators.
// Unlike the device tree with groups, this tree also reports a drop that changes nothing: alice on
// Operators, or on herself, gives Operators. Receivers must expect a role the user already has.
void tst_TreeDragDrop::userTreeDrop_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("role"); // empty: nothing is emitted
    QTest::newRow("onto another user") << "alice"
                                       << "admin"
                                       << "Administrators";
    QTest::newRow("onto a role") << "alice"
                                 << "Administrators"
                                 << "Administrators";
    QTest::newRow("onto its own role") << "alice"
                                       << "Operators"
                                       << "Operators";
    QTest::newRow("onto itself") << "alice"
                                 << "alice"
                                 << "Operators";
    QTest::newRow("onto empty space") << "alice"
                                      << ""
                                      << "";
}

void tst_TreeDragDrop::userTreeDrop()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(QString, role);
    UserTreeFixture f;
    QSignalSpy drops(&f.tree, &CUsertreewidget::sig_drop);
    // The user tree goes by tag 1, where the device tree above used 0.
    const auto payload = Payload(QStringLiteral("1"), f.items.value(dragged), &f.tree);
    const QPoint at = target.isEmpty() ? QPoint(20, f.tree.viewport()->height() - 5) : f.At(target);
    QCOMPARE(SendDrag(&f.tree, QEvent::DragEnter, at, payload.get()).accepted, !target.isEmpty());
    LeaveDrag(&f.tree);
    // The enter goes over alice, an item, so that the drop is delivered even when it lands on
    // empty space.
    const DragAnswer drop = DropAfterEnter(&f.tree, f.At(QStringLiteral("alice")), at, payload.get());
    QVERIFY(drop.accepted);
    QCOMPARE(drop.action, Qt::MoveAction);
    if (role.isEmpty()) {
        QCOMPARE(drops.count(), 0);
    } else {
        QCOMPARE(drops.count(), 1);
        QCOMPARE(drops.at(0).at(0).value<QTreeWidgetItem*>(), f.items.value(dragged));
        QCOMPARE(drops.at(0).at(1).value<QTreeWidgetItem*>(), f.items.value(role));
    }
}

void tst_TreeDragDrop::userTreeRefusesDeviceTreeDrags()
{
    UserTreeFixture f;
    CDeviceTreeWidget deviceTree(nullptr);
    // The device tree gets the tag of the user tree, so the refusal can only come from the kind of
    // source widget.
    deviceTree.m_strTag = QStringLiteral("1");
    QSignalSpy drops(&f.tree, &CUsertreewidget::sig_drop);
    const auto payload = Payload(QStringLiteral("1"), f.items.value("alice"), &deviceTree);
    QVERIFY(!SendDrag(&f.tree, QEvent::DragEnter, f.At("admin"), payload.get()).accepted);
    QVERIFY(!SendDrag(&f.tree, QEvent::DragMove, f.At("admin"), payload.get()).accepted);
    QVERIFY(!DropAfterEnter(&f.tree, f.At("admin"), f.At("admin"), payload.get()).accepted);
    QCOMPARE(drops.count(), 0);
}

void tst_TreeDragDrop::userTreeDragOverSameTreeKeepsEnterAnswer()
{
    UserTreeFixture f;
    // A second tree of the same class and tag makes the source object the one difference between
    // the two payloads.
    UserTreeFixture other;
    const auto own = Payload(QStringLiteral("1"), f.items.value("alice"), &f.tree);
    const auto foreign = Payload(QStringLiteral("1"), other.items.value("alice"), &other.tree);
    const QPoint emptySpace(20, f.tree.viewport()->height() - 5);
    // A move over the tree the drag came from is left to the answer of the drag enter; one from
    // another user tree is accepted wherever it is.
    QVERIFY(SendDrag(&f.tree, QEvent::DragEnter, f.At("admin"), own.get()).accepted);
    // SendDrag hands over the move as ignored and the tree leaves it untouched, so it reads as not
    // accepted here.
    QVERIFY(!SendDrag(&f.tree, QEvent::DragMove, emptySpace, own.get()).accepted);
    LeaveDrag(&f.tree);
    QVERIFY(SendDrag(&f.tree, QEvent::DragEnter, f.At("admin"), foreign.get()).accepted);
    const DragAnswer fromOther = SendDrag(&f.tree, QEvent::DragMove, emptySpace, foreign.get());
    QVERIFY(fromOther.accepted);
    QCOMPARE(fromOther.action, Qt::MoveAction);
    LeaveDrag(&f.tree);
}

// Roles stay where they are, and so does the user named exactly admin; Admin with a capital letter
// is an ordinary user and can be dragged.
void tst_TreeDragDrop::userTreeDraggableItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("drags");
    QTest::newRow("a user") << "alice" << true;
    QTest::newRow("a role") << "Operators" << false;
    QTest::newRow("the built-in administrator") << "admin" << false;
    QTest::newRow("a user named like it but for case") << "Admin" << true;
}

void tst_TreeDragDrop::userTreeDraggableItems()
{
    QFETCH(QString, item);
    QFETCH(bool, drags);
    UserTreeFixture f;
    f.tree.setCurrentItem(f.items.value(item));
    f.tree.StartItemDrag();
    // Every item in the fixture has an icon, so a missing drag comes from the rule about the item
    // and not from a missing picture.
    QCOMPARE(PendingDrags(&f.tree), drags ? 1 : 0);
    ForgetDrags();
}

void tst_TreeDragDrop::userTreeRightClick()
{
    UserTreeFixture f;
    QSignalSpy clicks(&f.tree, &CUsertreewidget::RclickDeviceTree);
    // Nothing is current yet, so a right click on empty space has no item to report and emits
    // nothing.
    Press(&f.tree, QPoint(20, f.tree.viewport()->height() - 5), Qt::RightButton);
    QCOMPARE(clicks.count(), 0);
    Press(&f.tree, f.At("alice"), Qt::RightButton);
    QCOMPARE(clicks.count(), 1);
    // The press makes alice current before the signal goes out, and the click on empty space below
    // relies on that.
    QCOMPARE(clicks.at(0).at(0).value<QTreeWidgetItem*>(), f.items.value("alice"));
    // A right click on empty space reports whatever is current.
    Press(&f.tree, QPoint(20, f.tree.viewport()->height() - 5), Qt::RightButton);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.at(1).at(0).value<QTreeWidgetItem*>(), f.items.value("alice"));
}

QTEST_MAIN(tst_TreeDragDrop)
#include "tst_treedragdrop.moc"

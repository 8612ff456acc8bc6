// The monitor scheme model: windows of a task, channel rotation, plan and task ids, projects.
#include "FixedText.h"
#include "XMLMonitorScheme.h"

#include <QtTest>

// Exercises the monitor scheme classes in memory, without files. A scheme owns plans and projects,
// a plan owns tasks, a task owns windows in 64 slots, and a window owns channels; a project's
// items refer to plans by id alone. The containers number what they are given, so the tests follow
// how ids change on adding, swapping, deleting and clearing. Walks with a First and a Next call
// keep their position inside the container, so First has to come before Next, and two walks over
// one container would disturb each other.
class tst_MonitorSchemeModel : public QObject
{
    Q_OBJECT
private slots:
    void newTaskHas64Windows();
    void windowCount_data();
    void windowCount();
    void swapWindowsRenumbers();
    void taskCopyAndClone();
    void tourRotation();
    void walkSurvivesRemoval();
    void tasksAreNumberedAndSwapRenumbersAll();
    void plan128GetsIdMinus128();
    void planIdsSkipTakenIdsAndRefuseWhenFull();
    void deletePlanRemovesItsTimetableItems();
    void projects();
    void namesAreCutBeforeASplitCharacter();
};

namespace {

// Takes the plan by non-const reference because the walk moves the plan's own position, which is
// left at the end.
QList<int> TaskIds(XMLPlan& plan)
{
    QList<int> ids;
    for (XMLTask* task = plan.GetFirstTask(); task; task = plan.GetNextTask())
        ids << task->GetId();
    return ids;
}

QByteArrayList TaskNames(XMLPlan& plan)
{
    QByteArrayList names;
    for (XMLTask* task = plan.GetFirstTask(); task; task = plan.GetNextTask())
        names << task->GetName();
    return names;
}

// Slots holding a window, as "slot:channels".
QStringList Slots(const XMLTask& task)
{
    QStringList held;
    // Unlike a list of used windows, this also shows empty ones, as "0:0". Only null slots are
    // missing, so the size of the result is the number of windows held.
    for (int index = 0; index < XMLTask::kMaxWindows; ++index) {
        if (const XMLWindow* window = task.GetWindow(index))
            held << QStringLiteral("%1:%2").arg(index).arg(window->GetChannelCount());
    }
    return held;
}

} // namespace

void tst_MonitorSchemeModel::newTaskHas64Windows()
{
    // The count of 4 does not limit the windows created: all 64 slots are filled. In the model a
    // window's number is its slot, counted from 0.
    XMLTask task(1, "t", 4, 10);
    QCOMPARE(task.GetWindowCount(), 4);
    QCOMPARE(Slots(task).size(), 64);
    QCOMPARE(task.GetWindow(10)->GetWndNO(), 10);
    QVERIFY(!task.GetWindow(64));
    QVERIFY(!task.GetWindow(-1));
}

void tst_MonitorSchemeModel::windowCount_data()
{
    // results[i] is the answer expected for counts[i]. The calls run one after another on the same
    // task, so each one starts from the state left by the one before.
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<int>("finalCount");
    QTest::addColumn<int>("windowsHeld");
    QTest::newRow("65 is refused") << QList<int>{16, 65} << QList<int>{0, -1} << 16 << 64;
    QTest::newRow("negative is refused") << QList<int>{16, -1} << QList<int>{0, -1} << 16 << 64;
    // Shrinking deletes the 12 windows between the new and the old count and keeps those from slot
    // 16 on, so 64 - 12 = 52 are held and slots 4 to 15 are null.
    QTest::newRow("16 to 4 deletes slots 4 to 15") << QList<int>{16, 4} << QList<int>{0, 0} << 4 << 52;
    QTest::newRow("back to 16 refills them") << QList<int>{16, 4, 16} << QList<int>{0, 0, 0} << 16 << 64;
}

void tst_MonitorSchemeModel::windowCount()
{
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, results);
    XMLTask task(1, "t", 4, 10);
    for (int i = 0; i < counts.size(); ++i)
        QCOMPARE(task.SetWindowCount(counts[i]), results[i]);
    QTEST(task.GetWindowCount(), "finalCount");
    QTEST(int(Slots(task).size()), "windowsHeld");
    // Checks that windows put back by growing carry the number of their slot again.
    for (int index = 0; index < task.GetWindowCount(); ++index)
        QCOMPARE(task.GetWindow(index)->GetWndNO(), index);
}

void tst_MonitorSchemeModel::swapWindowsRenumbers()
{
    XMLTask task(1, "t", 4, 10);
    task.GetWindow(0)->AddChannel(1, 0, 2, 5, -1);
    // The channels move to slot 3 with their window, but the numbers stay with the slots, so both
    // windows are renumbered.
    task.SwapWindows(0, 3);
    QCOMPARE(task.GetWindow(3)->GetChannelCount(), 1);
    QCOMPARE(task.GetWindow(3)->GetWndNO(), 3);
    QCOMPARE(task.GetWindow(0)->GetWndNO(), 0);
    // Slot 64 does not exist, so the call changes nothing; it returns no error.
    task.SwapWindows(0, 64);
    QCOMPARE(task.GetWindow(0)->GetWndNO(), 0);

    auto moved = std::make_unique<XMLWindow>(5);
    moved->AddChannel(2, 0, 2, 5, -1);
    // There is no slot argument: the window's own number, 5, decides where it goes, and it
    // replaces the one already there. Hence a window numbered 64 is refused.
    QCOMPARE(task.SetWindow(std::move(moved)), 0);
    QCOMPARE(task.GetWindow(5)->GetChannelCount(), 1);
    QCOMPARE(task.SetWindow(std::make_unique<XMLWindow>(64)), -1);
    QCOMPARE(task.SetWindow(nullptr), -1);
}

void tst_MonitorSchemeModel::taskCopyAndClone()
{
    XMLTask source(7, "source", 2, 30);
    source.GetWindow(1)->AddChannel(3, 1, 1, 15, 4);
    source.GetWindow(2)->AddChannel(4, 0, 1, 15, 4); // beyond the count: not copied

    XMLTask target(-1, "scratch", 4, 10);
    // This channel sits in a slot beyond the source's count of 2 and must be gone after the copy.
    target.GetWindow(3)->AddChannel(9, 9, 1, 1, 1);
    QCOMPARE(target.CopyFrom(&source), 0);
    QCOMPARE(target.GetId(), 7);
    QCOMPARE(target.GetName(), QByteArray("source"));
    QCOMPARE(target.GetTime(), 30);
    // A copy replaces the slots: those below the source's count are filled and the others become
    // null, slot 3 included.
    QCOMPARE(Slots(target), QStringList({"0:0", "1:1"}));
    // Emptying the source shows that the target has channels of its own and does not share them.
    source.GetWindow(1)->ClearChannels();
    QCOMPARE(target.GetWindow(1)->GetFirstChannel()->presetPos, 4);

    // A clone starts from a task of count 0, so its slots beyond the count keep empty windows.
    std::unique_ptr<XMLTask> clone = target.Clone();
    QCOMPARE(clone->GetWindowCount(), 2);
    QCOMPARE(Slots(*clone).size(), 64);
    QCOMPARE(clone->GetWindow(1)->GetChannelCount(), 1);
    QCOMPARE(clone->GetWindow(2)->GetChannelCount(), 0);

    QCOMPARE(target.CopyFrom(nullptr), -1);
    // Copying a task onto itself must keep its channels; clearing the target before reading the
    // source would lose them.
    QCOMPARE(target.CopyFrom(&target), 0);
    QCOMPARE(target.GetWindow(1)->GetChannelCount(), 1);
}

void tst_MonitorSchemeModel::tourRotation()
{
    XMLWindow window(0);
    // An empty window has nothing to rotate, so callers must be ready for null in both directions.
    QVERIFY(!window.GetTourChannel(true));
    QVERIFY(!window.GetTourChannel(false));
    for (int no = 0; no < 3; ++no)
        window.AddChannel(1, no, 2, 10, -1);
    QList<int> rotation;
    for (int step = 0; step < 5; ++step)
        rotation << window.GetTourChannel(true)->no;
    // The first step gives the first channel, not the second, and after the last one the rotation
    // begins again at 0.
    QCOMPARE(rotation, QList<int>({0, 1, 2, 0, 1}));
    // The rotation stood at 1. Passing false gives 0 and moves the position there, since the next
    // call with true gives 1 and not 2.
    QCOMPARE(window.GetTourChannel(false)->no, 0);
    QCOMPARE(window.GetTourChannel(true)->no, 1);
    // The walk has a position of its own.
    QCOMPARE(window.GetFirstChannel()->no, 0);
    QCOMPARE(window.GetTourChannel(true)->no, 2);
    QCOMPARE(window.GetNextChannel()->no, 1);
    // The sum is 3 channels of 10 each. It is taken in the middle of a walk, which must then go on
    // with channel 2 as if nothing had happened.
    QCOMPARE(window.GetTotalTime(), 30);
    QCOMPARE(window.GetNextChannel()->no, 2);
    QVERIFY(!window.GetNextChannel());

    std::unique_ptr<XMLWindow> clone = window.Clone();
    QCOMPARE(clone->GetTourChannel(true)->no, 0);
    window.ResetCursors();
    QCOMPARE(window.GetTourChannel(true)->no, 0);
    QVERIFY(!window.GetNextChannel());
}

void tst_MonitorSchemeModel::walkSurvivesRemoval()
{
    XMLWindow window(0);
    for (int no = 0; no < 4; ++no)
        window.AddChannel(1, no, 2, 10, -1);
    QCOMPARE(window.GetFirstChannel()->no, 0);
    QCOMPARE(window.GetNextChannel()->no, 1);
    // Removes the channel the walk stands on. The list is now 0, 2, 3, and a position left at
    // index 1 would step on to 3 and skip channel 2.
    QCOMPARE(window.DeleteChannel(1, 1), 0);
    QCOMPARE(window.GetNextChannel()->no, 2);
    // Removes a channel before the current one, so channel 2 moves from index 1 to 0 and the
    // position must move with it, or the walk would end without giving channel 3.
    QCOMPARE(window.DeleteChannel(1, 0), 0);
    QCOMPARE(window.GetNextChannel()->no, 3);
    QCOMPARE(window.DeleteChannel(1, 9), -1);
    QCOMPARE(window.AppendChannel(nullptr), -1);
}

// Ids renumbered by position after a swap stay unique, so deleting by id hits the right task.
void tst_MonitorSchemeModel::tasksAreNumberedAndSwapRenumbersAll()
{
    XMLPlan plan(1, "plan");
    for (const char* name : {"a", "b", "c"})
        QCOMPARE(plan.AddTask(std::make_unique<XMLTask>(-1, name, 4, 10)), 0);
    QCOMPARE(plan.AddTask(nullptr), -1);
    QCOMPARE(TaskIds(plan), QList<int>({1, 2, 3}));

    // After a swap ids are positions counted from 0, while ids given on adding start at 1.
    plan.SwapTasks(0, 1);
    QCOMPARE(TaskNames(plan), QByteArrayList({"b", "a", "c"}));
    QCOMPARE(TaskIds(plan), QList<int>({0, 1, 2}));
    // The swap leaves the plan's counter alone: it had reached 3, so the new task gets 4, and 3 is
    // not used.
    QCOMPARE(plan.AddTask(std::make_unique<XMLTask>(-1, "d", 4, 10)), 0);
    QCOMPARE(TaskIds(plan), QList<int>({0, 1, 2, 4}));

    // Id 2 now belongs to "c"; before the swap it was the id of "b".
    QCOMPARE(plan.DeleteTask(2), 0);
    QCOMPARE(TaskNames(plan), QByteArrayList({"b", "a", "d"}));
    QCOMPARE(plan.DeleteTask(2), -1);
    plan.SwapTasks(0, 5);
    QCOMPARE(TaskNames(plan), QByteArrayList({"b", "a", "d"}));
    plan.ClearTasks();
    // ClearTasks restarts the counter, so the next task gets 1 again.
    QCOMPARE(plan.AddTask(std::make_unique<XMLTask>(-1, "e", 4, 10)), 0);
    QCOMPARE(TaskIds(plan), QList<int>({1}));
}

void tst_MonitorSchemeModel::plan128GetsIdMinus128()
{
    XMLMonitorScheme scheme;
    XMLPlan* plan = nullptr;
    for (int n = 1; n <= 128; ++n)
        plan = scheme.AddPlan("p");
    // Ids are signed bytes: 1 to 127 are used up first, and the 128th is 128 - 256 = -128. A
    // lookup with 128 finds nothing, so callers must use the id the plan reports.
    QCOMPARE(plan->GetId(), -128);
    QCOMPARE(scheme.GetPlan(-128), plan);
    QVERIFY(!scheme.GetPlan(128));
    QCOMPARE(scheme.GetPlan(127)->GetId(), 127);
    QVERIFY(!scheme.AddPlan(nullptr));
}

// -1 stands for "no plan" in the tour state, so 255 ids are there to hand out.
void tst_MonitorSchemeModel::planIdsSkipTakenIdsAndRefuseWhenFull()
{
    XMLMonitorScheme scheme;
    QSet<int> ids;
    // A byte has 256 values and -1 is left out, which makes 1 to 127, -128 to -2 and 0.
    for (int n = 0; n < 255; ++n) {
        XMLPlan* plan = scheme.AddPlan("p");
        QVERIFY(plan);
        ids.insert(plan->GetId());
    }
    QCOMPARE(ids.size(), 255);
    QVERIFY(!ids.contains(-1));
    QVERIFY(!scheme.AddPlan("one too many"));
    QCOMPARE(scheme.AppendPlan(std::make_unique<XMLPlan>(0, "appended")), -1);

    QCOMPARE(scheme.DeletePlan(5), 0);
    // The search for a free id passes over the taken ones until it comes to the only gap, 5.
    XMLPlan* reused = scheme.AddPlan("again");
    QVERIFY(reused);
    QCOMPARE(reused->GetId(), 5);
    QCOMPARE(scheme.DeletePlan(-1), -1);

    scheme.ClearPlans();
    QCOMPARE(scheme.AddPlan("first")->GetId(), 1);
    // The id the plan was made with, 100, is replaced by the next free one, so a caller must read
    // the id back after appending.
    QCOMPARE(scheme.AppendPlan(std::make_unique<XMLPlan>(100, "appended")), 0);
    QCOMPARE(scheme.GetPlanByName("appended")->GetId(), 2);
    QVERIFY(scheme.HasPlan("first"));
    QVERIFY(!scheme.HasPlan("First"));
    QCOMPARE(scheme.DeletePlanByName("first"), 0);
    QCOMPARE(scheme.DeletePlanByName("first"), -1);
    // Null counts as nothing to do and gives 0, while a name that is not found gives -1.
    QCOMPARE(scheme.DeletePlanByName(nullptr), 0);
}

void tst_MonitorSchemeModel::deletePlanRemovesItsTimetableItems()
{
    XMLMonitorScheme scheme;
    const int kept = scheme.AddPlan("kept")->GetId();
    const int deleted = scheme.AddPlan("deleted")->GetId();
    XMLProject* weekday = scheme.AddProject("weekday");
    weekday->AddItem(deleted, 0, 0);
    weekday->AddItem(kept, 480, 0);
    // The deleted plan has an item on each side of the kept one and another in a second project,
    // so removal has to go through every project and past the first match.
    weekday->AddItem(deleted, 1020, 0);
    scheme.AddProject("weekend")->AddItem(deleted, 600, 0);

    QCOMPARE(scheme.DeletePlan(deleted), 0);
    QVERIFY(!scheme.GetPlan(deleted));
    QList<uint32_t> begins;
    for (XMLProject* project = scheme.GetFirstProject(); project; project = scheme.GetNextProject()) {
        for (XMLItemTask* item = project->GetFirstItem(); item; item = project->GetNextItem())
            begins << item->beginTime;
    }
    QCOMPARE(begins, QList<uint32_t>({480}));
}

void tst_MonitorSchemeModel::projects()
{
    XMLMonitorScheme scheme;
    XMLProject* first = scheme.AddProject("day");
    // Project names need not be unique. Lookup returns the first match, and deleting by name
    // removes one project at a time, so "day" is still found after the first deletion.
    scheme.AddProject("day");
    QVERIFY(!scheme.AddProject(nullptr));
    QCOMPARE(scheme.GetProject("day"), first);
    // The results are the reverse of DeletePlanByName: an unknown name gives 0 here and null gives
    // -1.
    QCOMPARE(scheme.DeleteProject("none"), 0);
    QCOMPARE(scheme.DeleteProject(nullptr), -1);
    QCOMPARE(scheme.DeleteProject("day"), 0);
    QVERIFY(scheme.HasProject("day"));
    QCOMPARE(scheme.AppendProject(nullptr), -1);

    XMLProject project("p");
    project.AddItem(1, 60, 90);
    QVERIFY(project.HasItem(1, 60));
    QVERIFY(!project.HasItem(1, 61));
    XMLProject copy("other");
    copy.AddItem(2, 0, 0);
    QCOMPARE(copy.CopyFrom(&project), 0);
    QCOMPARE(copy.GetName(), QByteArray("p"));
    // CopyFrom takes over the name but adds the items to those already there, so 1 + 1 = 2. A
    // task's CopyFrom replaces its windows instead.
    QCOMPARE(copy.Items().Count(), 2);
    QCOMPARE(copy.GetItem(1, 60)->endTime, 90u);
    QCOMPARE(project.Clone()->Items().Count(), 1);
    QCOMPARE(copy.DeleteItem(1, 60), 0);
    QCOMPARE(copy.DeleteItem(1, 60), -1);
}

void tst_MonitorSchemeModel::namesAreCutBeforeASplitCharacter()
{
    // 62 ASCII bytes and a three-byte character: the character does not fit in 63 bytes.
    const QByteArray name = QByteArray(62, 'a') + "\xe6\x97\xa5";
    XMLPlan plan(1, name.constData());
    QCOMPARE(plan.GetName(), QByteArray(62, 'a'));
    // Exactly 63 bytes fit without a cut.
    XMLTask task(1, QByteArray(63, 'b').constData(), 4, 10);
    QCOMPARE(task.GetName(), QByteArray(63, 'b'));
    // 61 + 3 = 64 is one byte too many, so the whole character goes and 61 bytes remain, not 63
    // with a broken end.
    task.SetName((QByteArray(61, 'c') + "\xe6\x97\xa5").constData());
    QCOMPARE(task.GetName(), QByteArray(61, 'c'));
    // 60 + 3 = 63 just fits, so the character is kept.
    task.SetName((QByteArray(60, 'd') + "\xe6\x97\xa5").constData());
    QCOMPARE(task.GetName(), QByteArray(60, 'd') + "\xe6\x97\xa5");
}

QTEST_GUILESS_MAIN(tst_MonitorSchemeModel)
#include "tst_monitorschememodel.moc"

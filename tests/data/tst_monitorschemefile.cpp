// MonitorScheme.xml: what the reader takes from a file, failures, and what the writer writes.
#include "XMLMonitorScheme.h"
#include "XmlTestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

// Feeds small XML documents to XMLMonitorScheme and checks the model it builds, the error codes
// and texts it returns, and the file it writes back. The helpers below build the XML from the
// inside out, channels in windows, windows in tasks, tasks in plans, and WriteFile puts the result
// under a root element in the shared temporary directory. Load comes before Save because it also
// gives the scheme its path. Saved files are compared as outlines, with one line per element, two
// spaces per level and the attributes in written order.
class tst_MonitorSchemeFile : public QObject
{
    Q_OBJECT
private slots:
    void writesElementsAndAttributesInOrder();
    void writesBareRootWithoutPlansAndProjects();
    void sectionsAreOptional_data();
    void sectionsAreOptional();
    void taskIdsAreRenumberedOnReading();
    void windowNumbersOutsideTheTaskAreSkipped();
    void windowCountsAreClamped_data();
    void windowCountsAreClamped();
    void windowsBeyondTheCountKeepTheirChannels();
    void timetableSurvivesReload();
    void planIdTravelsAsSignedByte();
    void missingAttributeNamesIt_data();
    void missingAttributeNamesIt();
    void missingFileThenSaveWritesEmptyScheme();
    void failures();

private:
    QByteArray WriteFile(const QByteArray& inside);
    QTemporaryDir m_dir;
};

namespace {

// The name is made from the id, so Task(5, 4) is called "t5" and can still be recognised after the
// reader has given it another id.
QByteArray Task(int id, int windows, const QByteArray& inside = QByteArray())
{
    return "<Task id=\"" + QByteArray::number(id) + "\" name=\"t" + QByteArray::number(id) + "\" windows=\"" +
           QByteArray::number(windows) + "\" time=\"10\">" + inside + "</Task>";
}

// wndNO counts from 1 in the file, while GetWindow counts slots from 0. The channels share id 1
// and differ in no, which runs from 0 to channels - 1.
QByteArray Window(int wndNO, int channels)
{
    QByteArray window = "<Window wndNO=\"" + QByteArray::number(wndNO) + "\">";
    for (int no = 0; no < channels; ++no)
        window +=
            "<Channel id=\"1\" no=\"" + QByteArray::number(no) + "\" subStream=\"2\" timeSpan=\"5\" presetPos=\"-1\"/>";
    return window + "</Window>";
}

// idCreator is 3 whatever plan id is passed, so a test can tell the stored counter from one worked
// out from the plans read.
QByteArray Plans(const QByteArray& tasks, int idPlan = 1)
{
    return "<Plans idCreator=\"3\"><Plan idPlan=\"" + QByteArray::number(idPlan) + "\" name=\"plan\">" + tasks +
           "</Plan></Plans>";
}

// Windows holding channels, as "slot:channels".
QStringList UsedWindows(const XMLTask& task)
{
    QStringList used;
    // Goes over every slot and not just those below the task's window count, so channels kept
    // beyond the count show up too. A slot may be null as well as empty, and both are left out.
    for (int index = 0; index < XMLTask::kMaxWindows; ++index) {
        const XMLWindow* window = task.GetWindow(index);
        if (window && window->GetChannelCount() > 0)
            used << QStringLiteral("%1:%2").arg(index).arg(window->GetChannelCount());
    }
    return used;
}

} // namespace

// Returns the path as bytes, ready for Load. The name is the same on each call, so a test that
// needs two documents at once must choose another path for one of them.
QByteArray tst_MonitorSchemeFile::WriteFile(const QByteArray& inside)
{
    return XmlTestFiles::WriteDocument(m_dir.filePath(QStringLiteral("MonitorScheme.xml")), "MonitorScheme", inside);
}

void tst_MonitorSchemeFile::writesElementsAndAttributesInOrder()
{
    // The empty document is there to be loaded: without a Load the scheme has no path and Save
    // returns kNoPath.
    const QByteArray path = WriteFile("");
    XMLMonitorScheme scheme;
    QCOMPARE(scheme.Load(path.constData()), 0);
    // The & here and the < and > in the task name are markup in XML, so they come back unchanged
    // only if the writer escapes them.
    XMLPlan* plan = scheme.AddPlan("day & night");
    auto task = std::make_unique<XMLTask>(-1, "t<1>", 2, 30);
    // Slot 1 is written as wndNO=2. The arguments follow the order of the attributes: id, no,
    // subStream, timeSpan, presetPos.
    task->GetWindow(1)->AddChannel(7, 3, 1, 15, 0);
    plan->AddTask(std::move(task));
    scheme.AddProject("week")->AddItem(plan->GetId(), 480, 30);
    QCOMPARE(scheme.Save(), 0);

    // Window 1 is written although it is empty, because it lies within the count of 2. The empty
    // windows the task holds beyond the count are not written. The task was made with id -1 and
    // got id 1 from the plan.
    QCOMPARE(XmlTestFiles::Outline(path), QStringList({
                                              XmlTestFiles::kDeclaration,
                                              "MonitorScheme",
                                              "  Plans idCreator=1",
                                              "    Plan idPlan=1 name=day & night",
                                              "      Task id=1 name=t<1> windows=2 time=30",
                                              "        Window wndNO=1",
                                              "        Window wndNO=2",
                                              "          Channel id=7 no=3 subStream=1 timeSpan=15 presetPos=0",
                                              "  Projects",
                                              "    Project name=week",
                                              "      ITask id=1 beginTime=480 endTime=30",
                                          }));
}

void tst_MonitorSchemeFile::writesBareRootWithoutPlansAndProjects()
{
    const QByteArray path = WriteFile(Plans(Task(1, 4)) + "<Projects><Project name=\"p\"/></Projects>");
    XMLMonitorScheme scheme;
    QCOMPARE(scheme.Load(path.constData()), 0);
    scheme.ClearProjects();
    QCOMPARE(scheme.Save(), 0);
    QCOMPARE(XmlTestFiles::Outline(path).mid(1, 2), QStringList({"MonitorScheme", "  Plans idCreator=3"}));
    QVERIFY(!XmlTestFiles::Outline(path).join('\n').contains("Projects"));
    scheme.ClearPlans();
    QCOMPARE(scheme.Save(), 0);
    // With the last plan gone the Plans element is dropped as a whole, and idCreator with it.
    QCOMPARE(XmlTestFiles::Outline(path), QStringList({XmlTestFiles::kDeclaration, "MonitorScheme"}));
}

void tst_MonitorSchemeFile::sectionsAreOptional_data()
{
    QTest::addColumn<QByteArray>("inside");
    QTest::addColumn<int>("plans");
    QTest::addColumn<int>("projects");
    QTest::newRow("plans only") << Plans(Task(1, 4)) << 1 << 0;
    QTest::newRow("projects only") << QByteArray("<Projects><Project name=\"p\"/><Project name=\"q\"/></Projects>") << 0
                                   << 2;
    QTest::newRow("neither") << QByteArray() << 0 << 0;
}

void tst_MonitorSchemeFile::sectionsAreOptional()
{
    QFETCH(QByteArray, inside);
    XMLMonitorScheme scheme;
    QCOMPARE(scheme.Load(WriteFile(inside).constData()), 0);
    QTEST(scheme.Plans().Count(), "plans");
    QTEST(scheme.Projects().Count(), "projects");
}

void tst_MonitorSchemeFile::taskIdsAreRenumberedOnReading()
{
    XMLMonitorScheme scheme;
    // The ids 5, 9, 2 are neither in order nor without gaps. Tasks are numbered 1, 2, 3 in file
    // order, and the names show that the order itself was kept.
    QCOMPARE(scheme.Load(WriteFile(Plans(Task(5, 4) + Task(9, 4) + Task(2, 4))).constData()), 0);
    XMLPlan* plan = scheme.GetPlan(1);
    QList<int> ids;
    QByteArrayList names;
    for (XMLTask* task = plan->GetFirstTask(); task; task = plan->GetNextTask()) {
        ids << task->GetId();
        names << task->GetName();
    }
    QCOMPARE(ids, QList<int>({1, 2, 3}));
    QCOMPARE(names, QByteArrayList({"t5", "t9", "t2"}));
    QCOMPARE(plan->NextTaskId(), 4);
}

void tst_MonitorSchemeFile::windowNumbersOutsideTheTaskAreSkipped()
{
    // Numbers 1 and 4 land in slots 0 and 3. 65 would need slot 64, one past the last, and 0 and
    // -3 would need negative slots; these are dropped without making Load fail.
    const QByteArray windows = Window(1, 1) + Window(4, 2) + Window(65, 1) + Window(0, 1) + Window(-3, 1);
    XMLMonitorScheme scheme;
    QCOMPARE(scheme.Load(WriteFile(Plans(Task(1, 4, windows))).constData()), 0);
    const XMLTask* task = scheme.GetPlan(1)->Tasks().At(0);
    QCOMPARE(UsedWindows(*task), QStringList({"0:1", "3:2"}));
}

void tst_MonitorSchemeFile::windowCountsAreClamped_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("read");
    // The reader brings a count into the range 1 to 64, whereas SetWindowCount refuses 65 with -1
    // and keeps the old count.
    QTest::newRow("65") << 65 << 64;
    QTest::newRow("64") << 64 << 64;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-2") << -2 << 1;
}

void tst_MonitorSchemeFile::windowCountsAreClamped()
{
    QFETCH(int, written);
    XMLMonitorScheme scheme;
    QCOMPARE(scheme.Load(WriteFile(Plans(Task(1, written))).constData()), 0);
    const XMLTask* task = scheme.GetPlan(1)->Tasks().At(0);
    QTEST(task->GetWindowCount(), "read");
    // Each slot below the clamped count must hold a window, so code that loops up to the count
    // need not expect null.
    for (int index = 0; index < task->GetWindowCount(); ++index)
        QVERIFY(task->GetWindow(index));
}

void tst_MonitorSchemeFile::windowsBeyondTheCountKeepTheirChannels()
{
    // Window 10 lies beyond the count of 4 but within the 64 slots, so it is read into slot 9. The
    // count does not limit which windows are taken.
    const QByteArray path = WriteFile(Plans(Task(1, 4, Window(2, 1) + Window(10, 2))));
    XMLMonitorScheme scheme;
    QCOMPARE(scheme.Load(path.constData()), 0);
    QCOMPARE(UsedWindows(*scheme.GetPlan(1)->Tasks().At(0)), QStringList({"1:1", "9:2"}));
    QCOMPARE(scheme.Save(), 0);
    const QStringList windows = XmlTestFiles::Outline(path).filter(QStringLiteral("Window"));
    // The four windows within the count plus window 10, which has channels; the empty slots 4 to 8
    // leave no gap lines. The filter is case-sensitive, so the task's windows attribute is not
    // caught by it.
    QCOMPARE(windows.size(), 5);
    QCOMPARE(windows.last().trimmed(), QStringLiteral("Window wndNO=10"));

    // A second scheme is used so that the channels can only have come from the saved file.
    XMLMonitorScheme reloaded;
    QCOMPARE(reloaded.Load(path.constData()), 0);
    QCOMPARE(UsedWindows(*reloaded.GetPlan(1)->Tasks().At(0)), QStringList({"1:1", "9:2"}));
}

void tst_MonitorSchemeFile::timetableSurvivesReload()
{
    // The second item has no endTime, which is read as 0; a missing beginTime makes Load fail
    // instead. The file has no plans, and items naming plans 1 and 2 are accepted all the same.
    const QByteArray items = "<ITask id=\"1\" beginTime=\"60\" endTime=\"30\"/><ITask id=\"2\" beginTime=\"120\"/>";
    const QByteArray path = WriteFile("<Projects><Project name=\"p\">" + items + "</Project></Projects>");
    XMLMonitorScheme scheme;
    QCOMPARE(scheme.Load(path.constData()), 0);
    XMLProject* project = scheme.GetProject("p");
    // An item is found by plan id and begin time together, since a plan may stand in the timetable
    // more than once.
    QCOMPARE(project->GetItem(1, 60)->endTime, 30u);
    QCOMPARE(project->GetItem(2, 120)->endTime, 0u);
    QCOMPARE(scheme.Save(), 0);
    QVERIFY(XmlTestFiles::Outline(path).contains(QStringLiteral("      ITask id=1 beginTime=60 endTime=30")));
}

void tst_MonitorSchemeFile::planIdTravelsAsSignedByte()
{
    // 200 does not fit a signed byte and becomes 200 - 256 = -56. The plan is found under that id
    // and also saved with it.
    const QByteArray path = WriteFile(Plans("", 200));
    XMLMonitorScheme scheme;
    QCOMPARE(scheme.Load(path.constData()), 0);
    QVERIFY(scheme.GetPlan(-56));
    QCOMPARE(scheme.Save(), 0);
    QVERIFY(XmlTestFiles::Outline(path).contains(QStringLiteral("    Plan idPlan=-56 name=plan")));
    // The counter read from the file goes on; it does not restart below the plans read.
    QCOMPARE(scheme.AddPlan("next")->GetId(), 4);
}

void tst_MonitorSchemeFile::missingAttributeNamesIt_data()
{
    QTest::addColumn<QByteArray>("inside");
    QTest::addColumn<QByteArray>("attribute");
    // What was read before the failure stays in the model, and this column says how far the reader
    // got.
    QTest::addColumn<int>("tasksRead");
    const QByteArray channel =
        "<Window wndNO=\"1\"><Channel id=\"1\" no=\"0\" subStream=\"2\" timeSpan=\"5\"/></Window>";
    // Task 2 counts although its channel is at fault, so a task joins the plan before its windows
    // are complete. Task 3 is no longer reached.
    QTest::newRow("channel without presetPos")
        << Plans(Task(1, 4) + Task(2, 4, channel) + Task(3, 4)) << QByteArray("presetPos") << 2;
    // The counter is read before the plans, so plan 1 does not exist afterwards and the test takes
    // the count as 0.
    QTest::newRow("plans without idCreator")
        << QByteArray("<Plans><Plan idPlan=\"1\" name=\"p\"/></Plans>") << QByteArray("idCreator") << 0;
    // Here the fault is in the task's own attributes, so task 2 is not added and just task 1
    // remains.
    QTest::newRow("task without windows")
        << Plans(Task(1, 4) + "<Task id=\"2\" name=\"t\" time=\"10\"/>") << QByteArray("windows") << 1;
    // Plans are read before projects, so the plan and its task are already there when the
    // timetable fails.
    QTest::newRow("timetable item without beginTime")
        << Plans(Task(1, 4)) + "<Projects><Project name=\"p\"><ITask id=\"1\"/></Project></Projects>"
        << QByteArray("beginTime") << 1;
}

void tst_MonitorSchemeFile::missingAttributeNamesIt()
{
    QFETCH(QByteArray, inside);
    XMLMonitorScheme scheme;
    QCOMPARE(scheme.Load(WriteFile(inside).constData()), XMLMonitorScheme::kMissingAttribute);
    QFETCH(QByteArray, attribute);
    QCOMPARE(scheme.GetLastError(), "Not Found Attribute=[" + attribute + "]");
    const XMLPlan* plan = scheme.GetPlan(1);
    QTEST(plan ? plan->Tasks().Count() : 0, "tasksRead");
}

void tst_MonitorSchemeFile::missingFileThenSaveWritesEmptyScheme()
{
    const QString path = m_dir.filePath(QStringLiteral("new/MonitorScheme.xml"));
    // The directory has to exist, because Save does not create it; the failures test covers an
    // absent one.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("new")));
    XMLMonitorScheme scheme;
    QCOMPARE(scheme.Load(path.toUtf8().constData()), XMLMonitorScheme::kFileError);
    QCOMPARE(scheme.GetLastError(), QByteArray("Load File Failed"));
    QVERIFY(!scheme.GetFirstPlan());
    // The path is kept even though Load failed, which lets a first start without a file end in a
    // valid empty document.
    QCOMPARE(scheme.Save(), 0);
    QCOMPARE(XmlTestFiles::Outline(path.toUtf8()), QStringList({XmlTestFiles::kDeclaration, "MonitorScheme"}));
}

void tst_MonitorSchemeFile::failures()
{
    XMLMonitorScheme scheme;
    QCOMPARE(scheme.Save(), XMLMonitorScheme::kNoPath);
    QCOMPARE(scheme.GetLastError(), QByteArray("Invalid Param"));

    QCOMPARE(scheme.Load(WriteFile(Plans(Task(1, 4))).constData()), 0);
    // A null path is refused before anything is cleared, so plan 1 from the previous Load is still
    // there.
    QCOMPARE(scheme.Load(nullptr), XMLMonitorScheme::kNoPath);
    QVERIFY(scheme.GetPlan(1));

    const QString noRoot = m_dir.filePath(QStringLiteral("noroot.xml"));
    QFile file(noRoot);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // This is well-formed XML with another root element, which must be told apart from a file that
    // cannot be read.
    file.write("<?xml version=\"1.0\"?><Schemes/>");
    file.close();
    QCOMPARE(scheme.Load(noRoot.toUtf8().constData()), XMLMonitorScheme::kNoRoot);
    QCOMPARE(scheme.GetLastError(), QByteArray("Not Found Root Node"));

    const QByteArray unwritable = m_dir.filePath(QStringLiteral("absent/MonitorScheme.xml")).toUtf8();
    // Load and Save share the code kFileError, so only the text from GetLastError tells which of
    // them failed.
    QCOMPARE(scheme.Load(unwritable.constData()), XMLMonitorScheme::kFileError);
    scheme.AddPlan("p");
    QCOMPARE(scheme.Save(), XMLMonitorScheme::kFileError);
    QCOMPARE(scheme.GetLastError(), QByteArray("Save File Failed"));
    // A failed Save must not cost the caller the plans held in memory.
    QVERIFY(scheme.GetPlan(1));
}

QTEST_GUILESS_MAIN(tst_MonitorSchemeFile)
#include "tst_monitorschemefile.moc"

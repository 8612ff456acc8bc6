// The record plan page in the main window, as the page factory builds it, against the backup
// stand-in the window's controller starts on a free loopback port: the Run button by state, the
// restart question after a save, and the operation-log row the window's pump files.
#include "BackupCommands.h"
#include "BackupStatusFile.h"
#include "CBackupStatusList.h"
#include "CChannelWidget.h"
#include "CDataCenter.h"
#include "CGuiCenter.h"
#include "CIconButton.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CRecordPlanWidget.h"
#include "CRecordTimeWidget.h"
#include "MainWindowRig.h"
#include "ModalAnswer.h"
#include "PageFactories.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

// The operation-log text of a saved plan. It is matched whole, so a change of wording in the
// English translation shows up here as a missing row.
const QString kEdited = QStringLiteral("Record plan edited");

// The main window with the record plan page open and the stand-in's journal kept in records/.
class PageFixture
{
public:
    // Writes the configuration and creates the records folder before the tab is opened, so the
    // page and the backup program started from it find both in place. The rights are widened first
    // as well. Opening the tab builds the page, which needs the page factories registered
    // beforehand.
    PageFixture()
    {
        rig.Tree().WriteConfig("[System]\nLanguage=English\n[Storage]\nBackupRecordPath=" +
                               (rig.Tree().Root() + QStringLiteral("/records")).toUtf8() + "\n");
        QDir(rig.Tree().Root()).mkpath(QStringLiteral("records"));
        rig.Context()->m_nUserRights = 0xFFFF;
        rig.Window()->slot_TabOpen(TAB_RECORDPLAN, 1);
        // Null if the centre holds no page of this type; opensOnTheChannelTab checks for that, the
        // other tests rely on it.
        page = qobject_cast<CRecordPlanWidget*>(CGuiCenter::GetInstance()->GetRecordPlanWidget());
    }
    // The environment belongs to the whole test process, so a fault set by one test would
    // otherwise reach the program started by the next.
    ~PageFixture() { qunsetenv("VAULTIX3_FAULT"); }

    QPushButton* Run() const { return page->findChild<QPushButton*>(QStringLiteral("btnRun")); }
    QString RunLabel() const { return page->findChild<QLabel*>(QStringLiteral("labRun"))->text(); }
    // The state is held in an atomic, so each call takes a fresh reading and can be polled while
    // the program's replies arrive.
    int State() const { return rig.Context()->m_nBackupState.load(); }
    // The stand-in's journal, without the time stamps.
    QStringList Journal() const
    {
        // The file is read anew on every call, which lets the waiting checks see lines as the
        // program adds them.
        QStringList lines;
        for (const QByteArray& line : rig.Tree().ReadFile(QStringLiteral("records/Vaultix3.log")).split('\n'))
            if (!line.isEmpty())
                lines << QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
        // Each line has lost everything up to its first space, so "<stamp> command x" is returned
        // as "command x". A line without a space is kept whole, as the search gives -1 and the cut
        // then starts at 0.
        return lines;
    }
    // Counts whole lines that equal the text, unlike PlanReads, which counts lines that merely
    // contain its text.
    int JournalCount(const QString& line) const { return int(Journal().count(line)); }
    int PlanReads() const { return int(Journal().filter(QStringLiteral("plan channels=")).size()); }
    // Clicks Run with the stand-in not running and waits until it listens.
    bool StartByRun()
    {
        Run()->click();
        // Any "listening" line satisfies the wait, so this only proves a start when the journal
        // has none yet: call it once per fixture, before other use of Run.
        return QTest::qWaitFor([this] { return !Journal().filter(QStringLiteral("listening")).isEmpty(); }, 20000);
    }
    QList<QByteArray> LogTexts() const { return MainWindowRig::OperationLogTexts(); }
    int LogRows(const QString& text) const { return int(LogTexts().count(text.toUtf8())); }
    // With no rows the index is -1 and value() returns an empty array, so polling before the first
    // row arrives is harmless.
    QByteArray LastLogRow() const { return LogTexts().value(LogTexts().size() - 1); }

    MainWindowRig rig;
    CRecordPlanWidget* page = nullptr;
};

} // namespace

class tst_RecordPlanPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void opensOnTheChannelTab();
    void runStartsPausesAndContinues();
    void buttonMovesOnlyOnTheReply();
    void saveAsksForARestart_data();
    void saveAsksForARestart();
    void longTranslationIsCutAtACharacter();
    void showsWhatTheProgramSaysOfEachChannel();
    void showsWhatTheProgramTellsOverItsPort_data();
    void showsWhatTheProgramTellsOverItsPort();
};

// Runs once before the tests, because each PageFixture opens its page through the registered
// factories.
void tst_RecordPlanPage::initTestCase()
{
    RegisterPageFactories();
}

void tst_RecordPlanPage::opensOnTheChannelTab()
{
    PageFixture fixture;
    QVERIFY(fixture.page);
    auto* channels = fixture.page->findChild<CIconButton*>(QStringLiteral("btnChannelManagement"));
    auto* schedule = fixture.page->findChild<CIconButton*>(QStringLiteral("btnRecordPlan"));
    auto* stack = fixture.page->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    QVERIFY(channels->isChecked());
    QCOMPARE(stack->currentIndex(), 0);
    // Clicking the tab that is already chosen must not uncheck it, or neither tab would be marked.
    channels->click();
    QVERIFY(channels->isChecked());
    schedule->click();
    QVERIFY(schedule->isChecked());
    QVERIFY(!channels->isChecked());
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(fixture.RunLabel(), QStringLiteral("Stopped"));
    QVERIFY(!fixture.Run()->isChecked());
}

void tst_RecordPlanPage::runStartsPausesAndContinues()
{
    PageFixture fixture;
    // Even with an empty plan, Run starts the program, recording.
    QVERIFY(fixture.StartByRun());
    // In these tests state 2 goes with the label "Running" and a checked button, and state 3,
    // after a pause, with "Stopped" and an unchecked one.
    QCOMPARE(fixture.State(), 2);
    QVERIFY(fixture.Run()->isChecked());
    QCOMPARE(fixture.RunLabel(), QStringLiteral("Running"));

    fixture.Run()->click();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.State(), 3, 20000);
    // The doubled backslash stands for a backslash and an n in the journal: the command's closing
    // line break is written out as two characters, so each command stays on one journal line.
    QCOMPARE(fixture.JournalCount(QStringLiteral("command qprocess::pause\\n")), 1);
    // The button is waited for separately, since the state may change a moment before the page
    // catches up with it.
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.Run()->isChecked(), 20000);
    QCOMPARE(fixture.RunLabel(), QStringLiteral("Stopped"));

    fixture.Run()->click();
    QTRY_COMPARE_WITH_TIMEOUT(fixture.State(), 2, 20000);
    // Run on a paused program sends it a start command and is journalled by the program already
    // running.
    QCOMPARE(fixture.JournalCount(QStringLiteral("command qprocess::start\\n")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(fixture.Run()->isChecked(), 20000);
    QCOMPARE(fixture.RunLabel(), QStringLiteral("Running"));
}

void tst_RecordPlanPage::buttonMovesOnlyOnTheReply()
{
    PageFixture fixture;
    // A program that takes commands but never answers them.
    qputenv("VAULTIX3_FAULT", "silent");
    // The fault has to be in the environment before this call, since a child process receives its
    // environment when it is launched.
    QVERIFY(fixture.StartByRun());
    fixture.Run()->click();
    // Once the command is in the journal it has surely arrived, so an unchanged button below is
    // due to the missing reply and not to a command still on its way.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.JournalCount(QStringLiteral("command qprocess::pause\\n")), 1, 20000);
    // Let every event the command raised run: without a reply nothing moves.
    QCoreApplication::processEvents();
    QCOMPARE(fixture.State(), 2);
    // The click on its own must not toggle the button: it still shows the last confirmed state.
    QVERIFY(fixture.Run()->isChecked());
    QCOMPARE(fixture.RunLabel(), QStringLiteral("Running"));
}

// Crosses the two ways to save, the channel list and the weekly schedule, with the two answers to
// the question.
void tst_RecordPlanPage::saveAsksForARestart_data()
{
    QTest::addColumn<bool>("schedule");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("channel list, OK") << false << true;
    QTest::newRow("channel list, Cancel") << false << false;
    QTest::newRow("week, OK") << true << true;
    QTest::newRow("week, Cancel") << true << false;
}

void tst_RecordPlanPage::saveAsksForARestart()
{
    QFETCH(bool, schedule);
    QFETCH(bool, confirm);
    PageFixture fixture;
    QVERIFY(fixture.StartByRun());
    // The program reads the plan once when it starts. This is waited for before saving, so a
    // second read can only come from a restart.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.PlanReads(), 1, 20000);
    QStringList questions;
    // In place before the save, because the question is modal and the save does not return until
    // it is answered. The text is kept so the check below sees both the wording and how often it
    // was asked.
    ModalAnswer<CInformation> answer([&](CInformation* box) {
        questions << box->findChild<QLabel*>(QStringLiteral("labtext"))->text();
        confirm ? box->btnOk_click() : box->btnCancel_click();
    });
    // The week is saved by calling its slot directly, the channel list through its button; both
    // must lead to the same question and log row.
    if (schedule)
        fixture.page->TimeWidget()->slot_btnSaveclick();
    else
        fixture.page->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    QCOMPARE(questions, QStringList{"Restart the backup program to use the new record plan?"});
    // The row is due for either answer: the plan has been saved even when the restart is declined.
    // It is filed later by the window's pump, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.LogRows(kEdited), 1, 20000);
    if (confirm) {
        QTRY_COMPARE_WITH_TIMEOUT(fixture.JournalCount(QStringLiteral("command qprocess::restart\\n")), 1, 20000);
        // A restarted program reads the plan again, taking the count from 1 to 2.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.PlanReads(), 2, 20000);
    } else {
        // A later command arrives after anything the save could have sent.
        fixture.Run()->click();
        QTRY_COMPARE_WITH_TIMEOUT(fixture.JournalCount(QStringLiteral("command qprocess::pause\\n")), 1, 20000);
        QCOMPARE(fixture.JournalCount(QStringLiteral("command qprocess::restart\\n")), 0);
        QCOMPARE(fixture.PlanReads(), 1);
    }
    // Counted again at the end, after the later command has gone through, to catch a second row
    // filed by the restart or by the pause.
    QCOMPARE(fixture.LogRows(kEdited), 1);
}

void tst_RecordPlanPage::longTranslationIsCutAtACharacter()
{
    PageFixture fixture;
    // 150 two-byte characters: 300 bytes of UTF-8.
    const QString longText(150, QChar(0x00E9));
    const QByteArray key = "RecordPlan.Edit backup configure!=";
    QByteArray english = fixture.rig.Tree().ReadFile(QStringLiteral("Language/English.ini"));
    // The replacement runs from the key to the end of its line, so the old translation goes
    // entirely and the other entries stay as they are.
    const qsizetype at = english.indexOf(key);
    QVERIFY(at >= 0);
    english.replace(at, english.indexOf('\n', at) - at, key + longText.toUtf8());
    fixture.rig.Tree().WriteFile(QStringLiteral("Language/English.ini"), english);
    // The translations are already in memory, so the changed file has no effect until it is loaded
    // again; the next check proves that it was.
    CInitLanguage::GetInstance()->Load(fixture.rig.Tree().OrgFolder() + QStringLiteral("/Config.ini"));
    QCOMPARE(TranslateKey(QStringLiteral("RecordPlan.Edit backup configure!")), longText);

    MessageBoxAnswer boxes;
    fixture.page->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    // These two bytes are the UTF-8 form of the repeated letter, so the wait ends on the row with
    // the long text and not on an earlier one.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.LastLogRow().startsWith("\xC3\xA9"), 20000);
    const QByteArray stored = fixture.LastLogRow();
    QVERIFY(stored.size() <= 255);
    // The limit of 255 bytes is odd and each character takes two: 127 whole characters make 254
    // bytes, and a 255th would be half a character. The row must therefore stop one byte short of
    // the limit.
    QCOMPARE(stored.size(), 254);
    QCOMPARE(QString::fromUtf8(stored), longText.left(127));
}

void tst_RecordPlanPage::showsWhatTheProgramSaysOfEachChannel()
{
    PageFixture fixture;
    CBackupStatusList* list = fixture.page->BackupStatusList();
    const QString statusFile = BackupStatusFilePath(fixture.rig.Context()->m_strBackupRecordPath);
    const QString file = QStringLiteral("/records/20261217/00_Demo DVR_1_20261217_101500.mp4");
    QVERIFY(WriteBackupStatus(statusFile, {{1, 0, QStringLiteral("Demo DVR:1"), kBackupStateRecording, file},
                                           {3, 0, QStringLiteral("Demo IPC:1"), kBackupStateLost, QString()}}));
    // The program does not run: what the file says is old news.
    fixture.page->slot_ChangeBackUpBtn();
    // The file already names two channels, so the empty list comes from the program's state and
    // not from missing data.
    QCOMPARE(list->count(), 0);

    // The state is set by hand and no program is started, so the status file stays just as the
    // test wrote it.
    fixture.rig.Context()->m_nBackupState = kBackupRecording;
    fixture.page->slot_ChangeBackUpBtn();
    QCOMPARE(list->count(), 2);
    // Each entry is the channel's name, a line break and its state in words; the path of the file
    // being recorded appears only as the tool tip.
    QCOMPARE(list->item(0)->text(), QStringLiteral("Demo DVR:1\nrecording"));
    QCOMPARE(list->item(0)->toolTip(), file);
    QCOMPARE(list->item(1)->text(), QStringLiteral("Demo IPC:1\ndevice lost, retrying"));

    // The page follows the file while it is shown.
    QVERIFY(WriteBackupStatus(statusFile, {{1, 0, QStringLiteral("Demo DVR:1"), kBackupStatePaused, QString()}}));
    fixture.rig.Window()->show();
    QVERIFY(fixture.page->isVisible());
    // Nothing calls the slot this time: the page has to notice the rewritten file by itself, and
    // the entry that is no longer in it must disappear.
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 10000);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Demo DVR:1\npaused"));

    fixture.rig.Context()->m_nBackupState = kBackupNotRunning;
    fixture.page->slot_ChangeBackUpBtn();
    // The file still lists a paused channel; going back to not running is enough to empty the
    // list.
    QCOMPARE(list->count(), 0);
}

// Each row gives the file to be blocked and the opening words of the note it should cause. The
// path and the reason follow those words and are added in the test.
void tst_RecordPlanPage::showsWhatTheProgramTellsOverItsPort_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("shown");
    QTest::newRow("its status file cannot be written")
        << "Vaultix3.status"
        << "The backup program cannot write its status file, so the channels below may be out of date: ";
    QTest::newRow("its journal cannot be written")
        << "Vaultix3.log" << "The backup program cannot write its journal: ";
}

void tst_RecordPlanPage::showsWhatTheProgramTellsOverItsPort()
{
    QFETCH(QString, file);
    QFETCH(QString, shown);
    PageFixture fixture;
    QVERIFY(fixture.StartByRun());
    fixture.rig.Window()->show();
    QVERIFY(fixture.page->isVisible());
    auto* notes = fixture.page->findChild<QLabel*>(QStringLiteral("labBackupNotes"));
    // Hidden beforehand, so that its appearance can be put down to the blocked file.
    QVERIFY(notes && !notes->isVisible());
    // A folder in the file's place: the program says so over its port, and the page shows it.
    const QString path = fixture.rig.Tree().Root() + QStringLiteral("/records/") + file;
    // Removal succeeds only if the program has already created the file. A folder of the same name
    // then stops it from being opened for writing, even for a user whom file permissions would not
    // hold back.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    QTRY_VERIFY_WITH_TIMEOUT(notes->isVisible(), 20000);
    QVERIFY2(notes->text().startsWith(shown + path + QStringLiteral(" cannot be written")), qPrintable(notes->text()));
    // The note must stay on one line, with no line break in it.
    QVERIFY(!notes->text().contains(QLatin1String("\n")));
    // Mended: the note goes.
    QVERIFY(QDir(path).removeRecursively());
    // The program has to find by itself that it can write again and report it; no restart or
    // command helps it along.
    QTRY_VERIFY_WITH_TIMEOUT(!notes->isVisible(), 20000);
    QVERIFY(notes->text().isEmpty());
}

QTEST_MAIN(tst_RecordPlanPage)
#include "tst_recordplanpage.moc"

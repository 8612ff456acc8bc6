// The configuration screen stand-in as a host sees it: its exports, the calls its buttons make
// through the callbacks with buffers of the sizes ConfigureTypes.h gives, its texts and its log.
#include "ConfigureApi.h"
#include "ConfigureTypes.h"

#include <QtTest>
#include <QtWidgets>

#include <algorithm>
#include <thread>

#include <cstring>
#include <vector>

namespace {

// One call the screen made into the host. Both callbacks append to the same list, so the tests can
// check the order of reads and writes as well as their contents.
struct CallbackCall
{
    bool get = false;
    int type = 0;
    int channel = 0;
    unsigned long user = 0;
    QByteArray bytes; // what the screen handed in (set) or the buffer's first bytes (get)
    bool dataNull = true;
    // The set callback's data pointer was the bare value 1 rather than an address. The preview
    // passes it when the frame counter is unticked.
    bool dataOne = false;
    QByteArray text; // an upgrade's firmware path
};

// Global because the callbacks are plain functions with no test object to reach. Tests clear it
// midway to look just at the calls of the next step.
std::vector<CallbackCall> g_calls;
// What both callbacks return: 0 is success, and a test sets -1 to play a host without a device or
// one that refuses.
int g_result = 0;

// Records the call before answering, so a refused read is still seen. The buffer is filled only on
// success and only for the summary and the options; for other types it stays as the screen passed
// it.
int GetCallback(int type, int channel, int, void* buffer, unsigned long user, int)
{
    g_calls.push_back({true, type, channel, user, {}, true, false});
    if (g_result == 0 && type == CONFIGURE_SUMMARY) {
        // The first word is the channel count, which the summary has to show as "Channels: 4".
        const int words[12] = {4, 2, 1, 0, 0, 0, 0, 7, 0, 0, 0, 0};
        std::memcpy(buffer, words, sizeof(words));
    } else if (g_result == 0 && type == CONFIGURE_OPTIONS) {
        // The values of option1 to option4 in turn. They never change, whatever was saved, so
        // seeing 22 in option2 again after an edit shows that the screen read the device anew.
        const int words[4] = {11, 22, 33, 44};
        std::memcpy(buffer, words, sizeof(words));
    }
    return g_result;
}

int SetCallback(int type, int channel, void* target, unsigned long user, char* data)
{
    CallbackCall call{false, type, channel, user, {}, data == nullptr, data == reinterpret_cast<char*>(1)};
    // The size for this type decides how much of the target is copied. Copying keeps the record
    // valid once the screen's buffer is gone.
    const int bytes = ConfigureSetBytes(type);
    if (bytes > 0 && target)
        call.bytes = QByteArray(static_cast<const char*>(target), bytes);
    // Only an upgrade's data may be read as text. A preview can pass the value 1 here, and reading
    // a string from that address would crash.
    if (type == CONFIGURE_UPGRADE && data)
        call.text = QByteArray(data);
    g_calls.push_back(call);
    return g_result;
}

// Searches the host's descendants by object name and type, and returns null when none fits.
// Callers use the result unchecked, so the names here must stay equal to the screen's object
// names.
template <class T>
T* Find(QWidget* host, const char* name)
{
    return host->findChild<T*>(QLatin1String(name));
}

} // namespace

// Each test gets a fresh screen from init() and loses it in cleanup(). The slots run in the order
// declared, which matters for the language test near the end.
class tst_ConfigureScreen : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void exportsOnlyTheEightFunctions();
    void refreshReadsTheSummary_data();
    void refreshReadsTheSummary();
    void settingsReadWhenShownAndSavedBySave();
    void editedValueIsNotSaved();
    void changeNotSavedStaysWithItsDevice_data();
    void changeNotSavedStaysWithItsDevice();
    void previewStateLine_data();
    void previewStateLine();
    void previewStartAndStop_data();
    void previewStartAndStop();
    void upgradeAndRelogin();
    void upgradeStateLine_data();
    void upgradeStateLine();
    void textsComeFromTheLanguageFile();
    void logNamesEachCallAndItsThread();

private:
    QTemporaryDir m_dir;
    QWidget* m_pHost = nullptr;
};

// Builds the screen inside a new host widget and registers the callbacks. Calls and result are
// reset first, so nothing carries over from the test before. The 77 is the user value that has to
// come back in the callbacks.
void tst_ConfigureScreen::init()
{
    g_calls.clear();
    g_result = 0;
    m_pHost = new QWidget;
    m_pHost->resize(600, 400);
    QVERIFY(Configure_Init(m_pHost));
    QVERIFY(Configure_SetCallbackFunc(reinterpret_cast<void*>(&GetCallback), reinterpret_cast<void*>(&SetCallback),
                                      77));
}

// The screen goes before the host: its widgets are the host's children, and deleting the host
// first would delete them under the library.
void tst_ConfigureScreen::cleanup()
{
    Configure_UnInit();
    delete m_pHost;
    m_pHost = nullptr;
}

// Lists the library's dynamic symbols with nm and compares the sorted names, so one export too
// many fails just as a missing one does. The library is looked up relative to the test program's
// own directory.
void tst_ConfigureScreen::exportsOnlyTheEightFunctions()
{
    QProcess nm;
    const QString library = QCoreApplication::applicationDirPath() + "/../../dist/bin/libConfigure.so";
    nm.start("nm", {"-D", "--defined-only", library});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    QStringList names;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        // The output ends with a line feed, so the last piece of the split is empty. On the others
        // the symbol name follows the last space.
        if (!line.trimmed().isEmpty())
            names << QString::fromLatin1(line.split(' ').last());
    }
    names.sort();
    QCOMPARE(names, QStringList({"Configure_IP", "Configure_Init", "Configure_Language", "Configure_MoveWindow",
                                 "Configure_Refresh", "Configure_SetCallbackFunc", "Configure_UnInit",
                                 "Configure_UpgradePos"}));
}

void tst_ConfigureScreen::refreshReadsTheSummary_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("shown");
    QTest::newRow("device") << 0 << "Channels: 4";
    QTest::newRow("no device") << -1 << "No device";
}

// A refresh asks for the summary exactly once, also when the host refuses. The refresh itself
// still succeeds then, and the text says "No device".
void tst_ConfigureScreen::refreshReadsTheSummary()
{
    QFETCH(int, result);
    QFETCH(QString, shown);
    g_result = result;
    Configure_IP(0, "127.0.0.1");
    QVERIFY(Configure_Refresh());
    QCOMPARE(g_calls.size(), size_t(1));
    QVERIFY(g_calls[0].get);
    QCOMPARE(g_calls[0].type, int(CONFIGURE_SUMMARY));
    QCOMPARE(g_calls[0].user, 77ul);
    QVERIFY(Find<QLabel>(m_pHost, "summaryText")->text().contains(shown));
    QVERIFY(Find<QLabel>(m_pHost, "deviceAddress")->text().contains("127.0.0.1"));
}

void tst_ConfigureScreen::settingsReadWhenShownAndSavedBySave()
{
    auto* tabs = Find<QTabWidget>(m_pHost, "configureTabs");
    // Showing the settings tab is what makes the screen read: first the options, then the network
    // settings, with no refresh needed.
    tabs->setCurrentIndex(1);
    QCOMPARE(g_calls.size(), size_t(2));
    QCOMPARE(g_calls[0].type, int(CONFIGURE_OPTIONS));
    QCOMPARE(g_calls[0].channel, -1);
    QCOMPARE(g_calls[1].type, int(CONFIGURE_NETWORK));
    QCOMPARE(Find<QSpinBox>(m_pHost, "option3")->value(), 33);

    // One option is edited, but Save sends the whole block: 1234 goes out together with the 22, 33
    // and 44 read earlier. An unread block would overwrite the other options.
    Find<QSpinBox>(m_pHost, "option1")->setValue(1234);
    g_calls.clear();
    Find<QPushButton>(m_pHost, "btnSave")->click();
    QCOMPARE(g_calls.size(), size_t(1));
    QVERIFY(!g_calls[0].get);
    QCOMPARE(g_calls[0].type, int(CONFIGURE_OPTIONS));
    const int words[4] = {1234, 22, 33, 44};
    QCOMPARE(g_calls[0].bytes, QByteArray(reinterpret_cast<const char*>(words), sizeof(words)));
    QCOMPARE(Find<QLabel>(m_pHost, "settingsState")->text(), QString("Saved"));

    // The click reaches the callback as before; only its return value changes, and the line has to
    // follow that value.
    g_result = -1;
    Find<QPushButton>(m_pHost, "btnSave")->click();
    QCOMPARE(Find<QLabel>(m_pHost, "settingsState")->text(), QString("Save failed"));
}

// The settings line never calls a value read or saved that was edited since: the device does not
// hold it.
void tst_ConfigureScreen::editedValueIsNotSaved()
{
    auto* state = Find<QLabel>(m_pHost, "settingsState");
    Find<QTabWidget>(m_pHost, "configureTabs")->setCurrentIndex(1);
    QCOMPARE(state->text(), QString("Read"));
    auto* option = Find<QSpinBox>(m_pHost, "option2");
    option->setValue(5);
    QCOMPARE(state->text(), QString("Not saved yet"));
    Find<QPushButton>(m_pHost, "btnSave")->click();
    QCOMPARE(state->text(), QString("Saved"));
    option->setValue(6);
    QCOMPARE(state->text(), QString("Not saved yet"));
    g_result = -1;
    Find<QPushButton>(m_pHost, "btnSave")->click();
    QCOMPARE(state->text(), QString("Save failed"));
    // Read again: what is shown is the device's.
    g_result = 0;
    // The edited 6 is dropped here. The callback still answers 22, so that value can only come
    // from a new read, not from the earlier save of 5.
    Find<QPushButton>(m_pHost, "btnRefresh")->click();
    QCOMPARE(state->text(), QString("Read"));
    QCOMPARE(option->value(), 22);
}

// What happens to a change not saved yet when the settings are shown or the device refreshed: it
// stays with the device it was made to, and goes, as the device's own values are shown, only
// when asked for by Refresh or when another device is named.
enum ChangeFate { Kept, Replaced, Cleared };

// Each row is one step taken while option2 holds an unsaved 5, with the fate of that 5 and the
// line shown afterwards.
void tst_ConfigureScreen::changeNotSavedStaysWithItsDevice_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("fate");
    // The settings line afterwards.
    QTest::addColumn<QString>("state");
    QTest::newRow("the tab shown again") << "tab" << int(Kept) << "Not saved yet";
    QTest::newRow("the same device refreshed") << "refresh" << int(Kept) << "Change kept";
    QTest::newRow("Refresh clicked") << "button" << int(Replaced) << "Read";
    QTest::newRow("a device named, then refreshed") << "named" << int(Replaced) << "Read";
    QTest::newRow("no device named, then refreshed") << "none" << int(Cleared) << "";
}

// The device is named and refreshed before the edit, so the change belongs to a known device. A
// kept change is then saved and refreshed once more to show that it no longer counts as pending.
void tst_ConfigureScreen::changeNotSavedStaysWithItsDevice()
{
    QFETCH(QString, step);
    QFETCH(int, fate);
    QFETCH(QString, state);
    auto* tabs = Find<QTabWidget>(m_pHost, "configureTabs");
    Configure_IP(0, "127.0.0.1");
    Configure_Refresh();
    tabs->setCurrentIndex(1);
    auto* option = Find<QSpinBox>(m_pHost, "option2");
    QCOMPARE(option->value(), 22);
    option->setValue(5);
    // Drops the reads made while setting up, so that the check for an options read below covers
    // the step alone.
    g_calls.clear();
    if (step == "tab") {
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
    } else if (step == "refresh") {
        QVERIFY(Configure_Refresh());
    } else if (step == "button") {
        Find<QPushButton>(m_pHost, "btnRefresh")->click();
    } else if (step == "named") {
        // The same address is given again, and the change is still dropped: naming a device is
        // enough, whether or not the address differs.
        Configure_IP(0, "127.0.0.1");
        QVERIFY(Configure_Refresh());
    } else {
        // With no device named the host refuses reads as well, so the options have no values to
        // show and fall to 0.
        g_result = -1;
        Configure_IP(0, QString());
        QVERIFY(Configure_Refresh());
    }
    // Kept leaves the edited 5, Replaced brings back the device's 22, and Cleared leaves 0.
    QCOMPARE(option->value(), fate == Kept ? 5 : fate == Replaced ? 22 : 0);
    QCOMPARE(Find<QLabel>(m_pHost, "settingsState")->text(), state);
    // A kept change asked the device for nothing that would replace it.
    const bool optionsRead = std::any_of(g_calls.begin(), g_calls.end(),
                                         [](const CallbackCall& call) { return call.type == CONFIGURE_OPTIONS; });
    // Cleared must not read the options either: with no device named there is nothing to read them
    // from.
    QCOMPARE(optionsRead, fate == Replaced);
    if (fate != Kept)
        return;
    // Saved as it stands.
    g_calls.clear();
    Find<QPushButton>(m_pHost, "btnSave")->click();
    QCOMPARE(g_calls.size(), size_t(1));
    // The kept 5 sits in the second place between values read before the edit, so the rest of the
    // block survived the step too.
    const int words[4] = {11, 5, 33, 44};
    QCOMPARE(g_calls[0].bytes, QByteArray(reinterpret_cast<const char*>(words), sizeof(words)));
    QCOMPARE(Find<QLabel>(m_pHost, "settingsState")->text(), QString("Saved"));
    // Saved, it is the device's: the next refresh reads the device again.
    g_calls.clear();
    QVERIFY(Configure_Refresh());
    QCOMPARE(Find<QLabel>(m_pHost, "settingsState")->text(), QString("Read"));
}

void tst_ConfigureScreen::previewStateLine_data()
{
    QTest::addColumn<int>("hostResult");
    QTest::addColumn<QString>("line");
    QTest::newRow("opened") << 0 << "Started";
    QTest::newRow("nothing opened") << -1 << "Not started";
}

// The preview says whether pictures are to come, and a screen greyed while its preview runs stops
// it, its Stop button being greyed with it.
void tst_ConfigureScreen::previewStateLine()
{
    QFETCH(int, hostResult);
    QFETCH(QString, line);
    auto* state = Find<QLabel>(m_pHost, "previewState");
    g_result = hostResult;
    Find<QPushButton>(m_pHost, "btnPreviewStart")->click();
    QCOMPARE(state->text(), line);
    g_calls.clear();
    // The host accepts calls again, so a stop wrongly sent for a preview that never started would
    // show up as a recorded call.
    g_result = 0;
    // Disabling the host disables its child widgets too, which is how the screen learns that it
    // was greyed.
    m_pHost->setEnabled(false);
    if (hostResult == 0) {
        QCOMPARE(g_calls.size(), size_t(1));
        QVERIFY(g_calls[0].dataNull);
        QCOMPARE(state->text(), QString("Stopped"));
    } else {
        QCOMPARE(g_calls.size(), size_t(0));
        QCOMPARE(state->text(), line);
    }
}

void tst_ConfigureScreen::previewStartAndStop_data()
{
    QTest::addColumn<bool>("counter");
    QTest::newRow("with the frame counter") << true;
    QTest::newRow("without") << false;
}

// The data pointer carries the whole request: null stops, 1 starts without the frame counter, and
// another non-null value starts with it.
void tst_ConfigureScreen::previewStartAndStop()
{
    QFETCH(bool, counter);
    Find<QCheckBox>(m_pHost, "previewCounter")->setChecked(counter);
    Find<QPushButton>(m_pHost, "btnPreviewStart")->click();
    Find<QPushButton>(m_pHost, "btnPreviewStop")->click();
    QCOMPARE(g_calls.size(), size_t(2));
    QCOMPARE(g_calls[0].type, int(CONFIGURE_PREVIEW));
    QCOMPARE(g_calls[0].dataNull, false);
    QCOMPARE(g_calls[0].dataOne, !counter);
    QCOMPARE(g_calls[1].type, int(CONFIGURE_PREVIEW));
    QVERIFY(g_calls[1].dataNull);
}

// The target word tells the two upgrades apart: 0 for a file, whose path is in the data, and 1 for
// the server, with null data.
void tst_ConfigureScreen::upgradeAndRelogin()
{
    Find<QPushButton>(m_pHost, "btnRelogin")->click();
    Find<QLineEdit>(m_pHost, "firmwarePath")->setText("/tmp/firmware.bin");
    Find<QPushButton>(m_pHost, "btnUpgradeFile")->click();
    Find<QPushButton>(m_pHost, "btnUpgradeServer")->click();
    QCOMPARE(g_calls.size(), size_t(3));
    QCOMPARE(g_calls[0].type, int(CONFIGURE_RELOGIN));
    QCOMPARE(g_calls[1].type, int(CONFIGURE_UPGRADE));
    QCOMPARE(g_calls[1].text, QByteArray("/tmp/firmware.bin"));
    QCOMPARE(g_calls[1].bytes, QByteArray(4, '\0'));
    QCOMPARE(g_calls[2].type, int(CONFIGURE_UPGRADE));
    QVERIFY(g_calls[2].dataNull);
    // The int 1 as its four bytes in little-endian order, lowest byte first.
    QCOMPARE(g_calls[2].bytes, QByteArray("\x01\0\0\0", 4));

    auto* progress = Find<QProgressBar>(m_pHost, "upgradeProgress");
    Configure_UpgradePos(40, 0);
    QCOMPARE(progress->value(), 40);
    Configure_UpgradePos(100, 1);
    QCOMPARE(progress->value(), 100);
    QCOMPARE(Find<QLabel>(m_pHost, "upgradeState")->text(), QString("Upgrade done"));
}

// The last two rows are values outside the named states. Both -7 and 9 have to end as a plain
// failure, so an unexpected report can't leave the line on "Upgrading".
void tst_ConfigureScreen::upgradeStateLine_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("line"); // the key's tail: no language file is loaded
    QTest::newRow("running") << 0 << "Upgrading";
    QTest::newRow("done") << 1 << "Upgrade done";
    QTest::newRow("nothing to do") << 2 << "Latest firmware";
    QTest::newRow("failed") << -1 << "Upgrade failed";
    QTest::newRow("not supported") << -2 << "Upgrade not supported";
    QTest::newRow("unknown failure") << -7 << "Upgrade failed";
    QTest::newRow("unknown state") << 9 << "Upgrade failed";
}

// Every state ends "Upgrading" but the running one.
void tst_ConfigureScreen::upgradeStateLine()
{
    QFETCH(int, state);
    QFETCH(QString, line);
    Find<QPushButton>(m_pHost, "btnUpgradeServer")->click();
    // The line changes at the click, before any progress is reported. The state sent next
    // therefore has to replace it.
    QCOMPARE(Find<QLabel>(m_pHost, "upgradeState")->text(), QString("Upgrading"));
    Configure_UpgradePos(0, state);
    QCOMPARE(Find<QLabel>(m_pHost, "upgradeState")->text(), line);
}

// The language is loaded between cleanup() and init(), so the new screen is built with it. Tests
// that expect the built-in texts are declared earlier; the log test that follows checks no screen
// text.
void tst_ConfigureScreen::textsComeFromTheLanguageFile()
{
    cleanup();
    const QString path = m_dir.filePath("Test.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Info]\nLanguage=Test\n[String]\nConfigure.Summary=Overview\n");
    file.close();
    QVERIFY(Configure_Language(path));
    init();
    QCOMPARE(Find<QTabWidget>(m_pHost, "configureTabs")->tabText(0), QString("Overview"));
    // The file has no entry for this tab, so the text falls back to the tail of its key.
    QCOMPARE(Find<QTabWidget>(m_pHost, "configureTabs")->tabText(1), QString("Settings"));
    QVERIFY(!Configure_Language(m_dir.filePath("missing.ini")));
}

// The variable is set after init() and removed before cleanup(), so their calls stay out of the
// log and exactly two lines are expected. Each names the thread, and the upgrade line adds its
// position and state.
void tst_ConfigureScreen::logNamesEachCallAndItsThread()
{
    const QString log = m_dir.filePath("configure.log");
    qputenv("NY_CONFIGURE_LOG", log.toLocal8Bit());
    Configure_Refresh();
    std::thread other([] { Configure_UpgradePos(5, 0); });
    // Waiting for the thread before reading makes sure its line is written, and fixes the order of
    // the two lines.
    other.join();
    qunsetenv("NY_CONFIGURE_LOG");
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QString("Configure_Refresh gui\nConfigure_UpgradePos other 5 0\n"));
}

// With QtWidgets included, this main creates a QApplication, which the widgets need.
QTEST_MAIN(tst_ConfigureScreen)
#include "tst_configurescreen.moc"

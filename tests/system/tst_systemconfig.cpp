// The settings dialog over a real Config.ini and language files: what it shows, its enabling
// rules, the alarm sounds, the bar and the scrolled page, the save with its auto-run entry and
// restart question, and the backup and restore.
#include "AutoStartEntry.h"
#include "StoredSecret.h"
#include "SystemConfigFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

#include <cmath>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_systemconfig {

// Drives the settings dialog through its named child widgets and compares what it leaves in the
// settings file, the context, the host's counters and the notices on screen. A test starts from a
// fixture holding its own settings text, a host that counts the dialog's requests and a dialog
// built over both; it then changes controls, clicks a button and reads the results. The fixture
// and host are declared before the dialog, so they are destroyed after it. The tests share one
// process and one auto-run folder, so a test of the auto-run entry first clears what an earlier
// save left there.
class tst_SystemConfig : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name and runs them in this order: this one once before the
    // tests, and a slot ending in _data before its namesake, to supply the rows.
    void initTestCase();
    void loading_data();
    void loading();
    void textsTranslated();
    void deviceDefaultsFollowTheBox();
    void checkTimeControlsFollowTheBox();
    void soundPathsPerType();
    void soundButtonPlays();
    void barScrollsToGroup();
    void barOnShortRangeKeepsTheClickedGroup();
    void wheelMovesSelection();
    void wheelOverASettingScrollsThePage_data();
    void wheelOverASettingScrollsThePage();
    void saveWritesExpectedFile();
    void saveTakesContextButDeviceDefaults();
    void autoStartEntry_data();
    void autoStartEntry();
    void anAutoStartEntryThatCannotBeWrittenIsTold();
    void autoStartExecQuoting_data();
    void autoStartExecQuoting();
    void restartOnlyForNewLanguage_data();
    void restartOnlyForNewLanguage();
    void checkTimeButtonSyncsNow();
    void unwritableConfigGivesFailure();
    void saveButtonClosesApplyKeepsOpen();
    void backupRestoreRoundTrip();
    void backupFileForms();
    void restoreMapping_data();
    void restoreMapping();
    void restoreRefusesWrongMarker_data();
    void restoreRefusesWrongMarker();
    void restoreMarkerOnly();
    void cancelledChoosers();

private:
    // Holds the auto-run entry for the whole run. The folder is removed when the test object is
    // destroyed.
    QTemporaryDir m_xdg;
};

namespace {

// Finds a child by object name and by type, so a control that keeps its name but changes its class
// is not found either. The callers use the result without a check, so the warning is what names
// the culprit when a form has changed.
template <class T>
T* Child(const QWidget& dialog, const char* name)
{
    T* child = dialog.findChild<T*>(QLatin1String(name));
    if (!child)
        qWarning("no child %s", name);
    return child;
}

// Uses click() and not a mouse event, so the dialog need not be shown. The button's handler has
// run when this returns, and a disabled button does nothing.
void Click(const QWidget& dialog, const char* name)
{
    Child<QPushButton>(dialog, name)->click();
}

// Every key of a settings file, as QSettings reads it.
QMap<QString, QString> Keys(const QString& path)
{
    QSettings file(path, QSettings::IniFormat);
    QMap<QString, QString> keys;
    // allKeys() gives keys with their group, such as "Basic/ReplayTime", which is the form the
    // expected maps are written in.
    for (const QString& key : file.allKeys())
        keys.insert(key, file.value(key).toString());
    return keys;
}

// The selection is visible in the style sheet alone, so the picture and the white text are looked
// for as one run of characters. A change in the order or spacing of that style breaks each test
// that asks for the selected button.
bool IsSelected(const QWidget& dialog, const char* button)
{
    return Child<QPushButton>(dialog, button)->styleSheet().contains(QStringLiteral("itemcheck.png);color:#ffffff"));
}

// One second of a 440 Hz tone, 16-bit mono PCM at 8 kHz, in a RIFF wave file.
QByteArray SineWav()
{
    constexpr int rate = 8000;
    QByteArray samples;
    QDataStream pcm(&samples, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while a RIFF file holds its numbers
    // little-endian.
    pcm.setByteOrder(QDataStream::LittleEndian);
    // 8000 samples make one second. The peak of 8000 stays well inside the 16-bit limit of 32767.
    for (int i = 0; i < rate; ++i)
        pcm << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // writeRawData() puts down the bare characters; the stream operator would put a length before
    // them and spoil the header.
    out.writeRawData("RIFF", 4);
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36. With 8000 samples of 2 bytes the field holds 36 + 16000 =
    // 16036.
    out << quint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    // The format chunk in order: its length 16, format 1 for PCM, one channel, the sample rate,
    // 16000 bytes a second, 2 bytes a sample frame and 16 bits a sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples.size());
    out.writeRawData(samples.constData(), int(samples.size()));
    return file;
}

// Runs parallel to kGroups: button i scrolls to group i. The tests use the bare index, for
// instance 5 for the logs, so both lists must keep the same order and the order of the page.
const char* const kBarButtons[] = {"btnBasic",  "btnAlarm", "btnDeviceManager", "btnSystemAndLanguage",
                                   "btnRecord", "btnLogs",  "btnBuckOrRe"};
// The order from the top of the page down, on which GroupTop() relies when it adds up heights.
const char* const kGroups[] = {"grbBasic",  "grbAlarm", "grbDeviceManager", "grbSystemAndLanguage",
                               "grbRecord", "grbLogs",  "grbBuckOrRe"};

// Gives the index of the one selected button, -1 when none is selected and -2 when several are. A
// third selected button leaves -2 in place, so comparing with an index also proves that no other
// button is selected.
int SelectedButton(const QWidget& dialog)
{
    int selected = -1;
    for (int i = 0; i < 7; ++i) {
        if (IsSelected(dialog, kBarButtons[i]))
            selected = selected == -1 ? i : -2;
    }
    return selected;
}

// Top of group box `index` counted in group heights.
int GroupTop(const QWidget& dialog, int index)
{
    // Adds the heights of the groups before this one, so group 0 starts at 0 and group 2 starts at
    // the height of groups 0 and 1 together. The heights are final after the layout has run, so
    // call this once the dialog is shown.
    int top = 0;
    for (int i = 0; i < index; ++i)
        top += Child<QWidget>(dialog, kGroups[i])->height();
    return top;
}

// Resizes before showing, so that the first layout already has the wanted height and the scroll
// range follows from it. QVERIFY leaves this helper alone: on a failure the calling test is marked
// as failed but runs on.
void ShowDialog(QWidget& dialog, QSize size)
{
    dialog.resize(size);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
}

// The scroll bar's value is the page's offset in pixels, the same measure that GroupTop() gives.
QScrollBar* PageBar(const QWidget& dialog)
{
    return Child<QScrollArea>(dialog, "scrollArea")->verticalScrollBar();
}

// Gives the tests known values to find changed or kept. Several tests depend on details here:
// isCheck=true enables the check time controls, the password is in plain text, and Login/Remember,
// Basic/Disableltcloud and tarko/ServerIP must come through a save unchanged. Change a value and
// the expected maps below change with it.
const QByteArray kFullConfig = "[Login]\nAutoLogin=true\nRemember=1\n"
                               "[Basic]\nInit=1\nAutoPower=false\nStartRecordPlan=true\nRecoverPreview=false\n"
                               "ReplayTime=15\nDisableltcloud=yes\n"
                               "[Alarm]\nPopDialog=true\nPopEmap=false\nAcceptAll=true\nEventDialog=false\n"
                               "Alarm_Motion=/snd/motion.wav\nAlarm_SoundDetect=/snd/sound.wav\nAlarm_Sys=/snd/sys.wav\n"
                               "[Device]\nAutoFill=true\nPort=37777\nUserName=admin\nPassWord=plainpw\n"
                               "[System]\nisCheck=true\nCheckDate=2\nCheckTime=03:30\nLanguage=English\nMaxtype=true\n"
                               "[Storage]\nPicturePath=/pics\nHandleRecordPath=/hand\nRemoteRecordPath=/remote\n"
                               "BackupRecordPath=/backup\nPicture=1\nRecord=2\nMiniLimitSpace=20\n"
                               "HandlePackInterval=30\nTimePackInterval=60\nisCover=true\n"
                               "[Logs]\nAlarmLogSaveTime=30\nSystemLogSaveTime=60\n"
                               "[tarko]\nServerIP=127.0.0.9\n";

} // namespace

void tst_SystemConfig::initTestCase()
{
    // Without a valid folder the path set below would be unusable, so this is checked first.
    QVERIFY(m_xdg.isValid());
    // The auto-run entry goes into this folder, never into the user's own.
    qputenv("XDG_CONFIG_HOME", m_xdg.path().toUtf8());
}

void tst_SystemConfig::loading_data()
{
    // Each row names a control and one of its Qt properties, so a single test body can check combo
    // boxes, radio buttons, spin boxes and text fields alike.
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");
    // Minutes between two entries select the lower one: 29 gives index 3, the entry for 15
    // minutes, because the next one stands for 30. Values above the list take index 5 here, and
    // zero or negative ones the first entry.
    for (const auto& [minutes, index] : {std::pair{0, 0}, {7, 1}, {29, 3}, {90, 5}, {-3, 0}})
        QTest::addRow("replay %d", minutes) << "[Basic]\nReplayTime=" + QByteArray::number(minutes) << "cmbReplayTime"
                                           << QByteArray("currentIndex") << QVariant(index);
    // When the dialog loads, a day outside the list falls back to the first entry. A restore
    // treats the same value differently: it keeps the entry that was selected, as restoreMapping()
    // shows.
    QTest::newRow("check date 9") << QByteArray("[System]\nCheckDate=9") << "cmbCheckTime" << QByteArray("currentIndex")
                                  << QVariant(0);
    QTest::newRow("check date -1") << QByteArray("[System]\nCheckDate=-1") << "cmbCheckTime"
                                   << QByteArray("currentIndex") << QVariant(0);
    // A day inside the list is the index itself, with no shift.
    QTest::newRow("check date 6") << QByteArray("[System]\nCheckDate=6") << "cmbCheckTime"
                                  << QByteArray("currentIndex") << QVariant(6);
    // The spin box ends at 99, so a larger number from the file is cut to that.
    QTest::newRow("free space 150") << QByteArray("[Storage]\nMiniLimitSpace=150") << "spbMinLimitSpace"
                                    << QByteArray("value") << QVariant(99);
    // Picture 0 is JPEG and 1 is BMP. A number that stands for neither must leave both buttons
    // unchecked, hence one row for each button.
    QTest::newRow("picture 2, no JPEG") << QByteArray("[Storage]\nPicture=2") << "rdbJPEG" << QByteArray("checked")
                                        << QVariant(false);
    QTest::newRow("picture 2, no BMP") << QByteArray("[Storage]\nPicture=2") << "rdbBMP" << QByteArray("checked")
                                       << QVariant(false);
    // Record 0 to 2 stand for these three buttons in this order, so 3 is the first number that
    // selects none of them.
    for (const char* radio : {"rdbH264", "rdbAVi", "rdbMP4"})
        QTest::addRow("record 3, no %s", radio)
            << QByteArray("[Storage]\nRecord=3") << radio << QByteArray("checked") << QVariant(false);
    QTest::newRow("record 1 is AVI") << QByteArray("[Storage]\nRecord=1") << "rdbAVi" << QByteArray("checked")
                                     << QVariant(true);
    // A language without a file of its own selects the first entry.
    QTest::newRow("unknown language") << QByteArray("[System]\nLanguage=Klingon") << "cmbLanguage"
                                      << QByteArray("currentIndex") << QVariant(0);
    // Text that is no time shows as midnight.
    QTest::newRow("check time x") << QByteArray("[System]\nCheckTime=x") << "timeeditCheckTime" << QByteArray("time")
                                  << QVariant(QTime(0, 0));
    QTest::newRow("check time 07:05") << QByteArray("[System]\nCheckTime=07:05") << "timeeditCheckTime"
                                      << QByteArray("time") << QVariant(QTime(7, 5));
    // The list of alarm types starts with type 1 and not with type 0, so the path first shown is
    // the one of Alarm_Motion. Both keys are given, so that mixing up type number and list
    // position would show.
    QTest::newRow("sound of type 1") << QByteArray("[Alarm]\nAlarm_Alarm=/snd/zero.wav\nAlarm_Motion=/snd/one.wav")
                                     << "lineSoundPath" << QByteArray("text") << QVariant(QString("/snd/one.wav"));
    QTest::newRow("full screen") << QByteArray("[System]\nMaxtype=true") << "rdbFullScreen" << QByteArray("checked")
                                 << QVariant(true);
    // The word "true" is what selects full screen; "yes" counts as not true and gives the
    // maximised window.
    QTest::newRow("max window") << QByteArray("[System]\nMaxtype=yes") << "rdbMaxWindow" << QByteArray("checked")
                                << QVariant(true);
    // The file holds the encoded form, and the field must show the decoded text.
    QTest::newRow("password") << QByteArray("[Device]\nPassWord=") + EncodeStoredSecret("s3cret").toLatin1()
                              << "linePassWord" << QByteArray("text") << QVariant(QString("s3cret"));
}

void tst_SystemConfig::loading()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, control);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);
    // The rows leave out the final line end, so it is added here.
    SystemConfigFixture fixture(config + "\n");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    // Looked up as a plain QObject because the rows name controls of different classes. The null
    // check matters here, since the next line uses the pointer.
    QObject* widget = dialog.findChild<QObject*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->property(property.constData()), expected);
}

void tst_SystemConfig::textsTranslated()
{
    // Picks a language other than the first entry's fallback case, so that the selection checked
    // below comes from the file.
    SystemConfigFixture fixture("[System]\nLanguage=Deutsch\n");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    // The bar button and the title of its group take their text from the same key, so they must be
    // equal in any language.
    QCOMPARE(Child<QPushButton>(dialog, "btnLogs")->text(), TranslateKey("Main.Logs Config"));
    QCOMPARE(Child<QGroupBox>(dialog, "grbLogs")->title(), TranslateKey("Main.Logs Config"));
    // This text is fixed and does not follow the control's name.
    QCOMPARE(Child<QRadioButton>(dialog, "rdbH264")->text(), QString("H26X"));
    // One entry per language file, the context's selected; each carries its name.
    QComboBox* languages = Child<QComboBox>(dialog, "cmbLanguage");
    QCOMPARE(languages->count(), 2);
    QCOMPARE(languages->currentData().toString(), QString("Deutsch"));
    QComboBox* types = Child<QComboBox>(dialog, "cmbAlarmType");
    QList<int> numbers;
    for (int i = 0; i < types->count(); ++i)
        numbers << types->itemData(i).toInt();
    // The type number travels as the entry's data, because the list order differs from it: type 0
    // stands seventh. Types 6, 9 and 10 have no entry, and soundPathsPerType() checks that their
    // paths survive all the same.
    QCOMPARE(numbers, (QList<int>{1, 2, 3, 8, 11, 12, 0, 4, 5, 7}));
    // No placeholder of a form is left.
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        // Searching by QAbstractButton covers push buttons, check boxes and radio buttons in one
        // pass. The object name is printed, as the text alone would not tell which button was
        // missed.
        QVERIFY2(!button->text().contains("PushButton") && !button->text().contains("CheckBox"),
                 qPrintable(button->objectName()));
    }
}

void tst_SystemConfig::deviceDefaultsFollowTheBox()
{
    SystemConfigFixture fixture("[Device]\nAutoFill=false\n");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    const char* const controls[] = {"labPort", "linePort", "labUserName", "lineUserName", "labPassWord", "linePassWord"};
    QCheckBox* box = Child<QCheckBox>(dialog, "ckbAutoFill");
    // The box starts unchecked, yet the fields start enabled: loading a false value does not
    // disable them, only a later change of the box does.
    QVERIFY(!box->isChecked());
    for (const char* name : controls)
        QVERIFY2(Child<QWidget>(dialog, name)->isEnabled(), name);
    box->setChecked(true);
    for (const char* name : controls)
        QVERIFY2(Child<QWidget>(dialog, name)->isEnabled(), name);
    // Going from checked to unchecked gives a real change of state. Calling setChecked(false) at
    // the start would have changed nothing and sent no signal.
    box->setChecked(false);
    for (const char* name : controls)
        QVERIFY2(!Child<QWidget>(dialog, name)->isEnabled(), name);
}

void tst_SystemConfig::checkTimeControlsFollowTheBox()
{
    SystemConfigFixture fixture("[System]\nisCheck=false\n");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    const char* const controls[] = {"labCheckTime", "cmbCheckTime", "timeeditCheckTime"};
    // Unlike the device fields, these controls follow the box from the moment the dialog has
    // loaded.
    for (const char* name : controls)
        QVERIFY2(!Child<QWidget>(dialog, name)->isEnabled(), name);
    Child<QCheckBox>(dialog, "ckbCheckTime")->setChecked(true);
    for (const char* name : controls)
        QVERIFY2(Child<QWidget>(dialog, name)->isEnabled(), name);
}

void tst_SystemConfig::soundPathsPerType()
{
    SystemConfigFixture fixture("[Alarm]\nAlarm_Motion=/snd/motion.wav\nAlarm_SoundDetect=/snd/six.wav\n"
                                "Alarm_Sys=/snd/ten.wav\n");
    // Set in the context directly and before the dialog is built, since the dialog takes the paths
    // over at that time.
    fixture.Context().m_strAlarmSound[9] = QStringLiteral("/snd/nine.wav");
    const auto before = fixture.Context().m_strAlarmSound;
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    QComboBox* types = Child<QComboBox>(dialog, "cmbAlarmType");
    QLineEdit* path = Child<QLineEdit>(dialog, "lineSoundPath");
    // findData() turns the type number into a list position. Using 11 as the index would be wrong,
    // because the list has ten entries.
    types->setCurrentIndex(types->findData(11));
    QCOMPARE(path->text(), QString());
    path->setText(QStringLiteral("/snd/face.wav"));
    // Leaving type 11 and coming back to it proves that the typed path is kept per type and not
    // lost when the field shows another one.
    types->setCurrentIndex(types->findData(1));
    QCOMPARE(path->text(), QString("/snd/motion.wav"));
    types->setCurrentIndex(types->findData(11));
    QCOMPARE(path->text(), QString("/snd/face.wav"));
    QCOMPARE(dialog.SoundPaths()[11], QString("/snd/face.wav"));
    // These slots have no entry in the list, so nothing on the page can show them; the dialog must
    // carry them along unchanged, or a save would wipe them.
    for (int slot : {6, 9, 10})
        QCOMPARE(dialog.SoundPaths()[slot], before[slot]);
    // The dialog edits its own copy of the paths, so Cancel leaves the context as it was.
    Click(dialog, "btnCancel");
    QVERIFY(fixture.Context().m_strAlarmSound == before);
}

void tst_SystemConfig::soundButtonPlays()
{
    // Playing needs an audio server, so the test is skipped and not failed where the variable is
    // unset or empty.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        QSKIP("no test audio server (scripts/test-audio-server.sh starts one)");
    SystemConfigFixture fixture("");
    // The space in the name checks that the path is turned into a file URL properly, which the
    // comparison with fromLocalFile() below confirms.
    const QString wav = fixture.Path("motion detect.wav");
    fixture.Tree().WriteFile("motion detect.wav", SineWav());
    // Slot 1 belongs to the type selected when the dialog opens, so the button plays it without a
    // choice in the list.
    fixture.Context().m_strAlarmSound[1] = wav;
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    Click(dialog, "btnSound");
    // Read through its properties: the test need not compile against Qt Multimedia.
    QObject* sound = nullptr;
    // The class name from the meta-object replaces a cast, which would need the Qt Multimedia
    // header.
    for (QObject* child : dialog.findChildren<QObject*>()) {
        if (qstrcmp(child->metaObject()->className(), "QSoundEffect") == 0)
            sound = child;
    }
    QVERIFY(sound);
    QCOMPARE(sound->property("source").toUrl(), QUrl::fromLocalFile(wav));
    // The sound is loaded in the background, so it is not yet playing when the click returns. The
    // tone lasts a second, which gives the repeated check time to catch it.
    QTRY_VERIFY_WITH_TIMEOUT(sound->property("playing").toBool(), 20000);
}

void tst_SystemConfig::barScrollsToGroup()
{
    SystemConfigFixture fixture("");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    // Low enough for the page to scroll to the logs group's top.
    ShowDialog(dialog, QSize(800, 450));
    QVERIFY(IsSelected(dialog, "btnBasic"));
    // Measured after the dialog is shown, as the group heights come from the layout.
    const int logsTop = GroupTop(dialog, 5);
    // A precondition of the test: if the range ended above the group's top, the page would stop at
    // the range's end and the comparisons below would say nothing about the target.
    QVERIFY2(logsTop <= PageBar(dialog)->maximum(), "the page must reach the logs group");
    Click(dialog, "btnLogs");
    // The click has set up the animation by the time it returns, so its length and target can be
    // read while it still runs.
    QCOMPARE(dialog.ScrollAnimation()->duration(), 300);
    QCOMPARE(dialog.ScrollAnimation()->endValue().toInt(), logsTop);
    // The page's offset is final once the animation has stopped; reading it earlier would give
    // some value on the way.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.ScrollAnimation()->state(), QAbstractAnimation::Stopped, 20000);
    QCOMPARE(PageBar(dialog)->value(), logsTop);
    QCOMPARE(SelectedButton(dialog), 5);
    Click(dialog, "btnBasic");
    QTRY_COMPARE_WITH_TIMEOUT(PageBar(dialog)->value(), 0, 20000);
    QCOMPARE(SelectedButton(dialog), 0);
}

// The last group's top lies beyond the page's range: its button, clicked, stays the one selected
// (the page shows that group at its bottom), and the next scroll of the operator's selects by the
// page's top again.
void tst_SystemConfig::barOnShortRangeKeepsTheClickedGroup()
{
    SystemConfigFixture fixture("", 2);
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    // A tall dialog shows most of the page, so the last group's top lies beyond the range.
    ShowDialog(dialog, QSize(800, 1000));
    // Read after the dialog is shown, since the range depends on how much of the page fits into
    // the window.
    const int maximum = PageBar(dialog)->maximum();
    // Makes sure that this really is the short-range case. If the page grew enough to reach its
    // last group, the test would lose its point.
    QVERIFY(GroupTop(dialog, 6) > maximum);
    Click(dialog, "btnBuckOrRe");
    QTRY_COMPARE_WITH_TIMEOUT(dialog.ScrollAnimation()->state(), QAbstractAnimation::Stopped, 20000);
    // The scroll bar cuts the group's top to its own maximum, so the page rests there.
    QCOMPARE(PageBar(dialog)->value(), maximum);
    QCOMPARE(SelectedButton(dialog), 6);
    // A button under the pointer does not take the selected button's picture.
    QVERIFY(!Child<QPushButton>(dialog, "btnBasic")->styleSheet().contains("hover{border-image"));
    // The light skin's unselected text colour.
    QVERIFY(Child<QPushButton>(dialog, "btnBasic")->styleSheet().contains("color:#787878"));
    // A change of the value outside the animation counts as the operator's own scroll. At 0 the
    // first group is at the top again, so the clicked button gives up its selection.
    PageBar(dialog)->setValue(0);
    QCOMPARE(SelectedButton(dialog), 0);
}

void tst_SystemConfig::wheelMovesSelection()
{
    SystemConfigFixture fixture("");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    ShowDialog(dialog, QSize(800, 600));
    QScrollBar* bar = PageBar(dialog);
    const int deviceTop = GroupTop(dialog, 2);
    // One pixel above the device group, the alarm group is still the one at the page's top, so
    // button 1 must be selected.
    bar->setValue(deviceTop - 1);
    QCOMPARE(SelectedButton(dialog), 1);
    QWidget* viewport = Child<QScrollArea>(dialog, "scrollArea")->viewport();
    const QPoint centre = viewport->rect().center();
    // An angle of -120 is one notch of an ordinary wheel towards the user, which scrolls the page
    // down.
    QWheelEvent down(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    // One notch must carry the top past the edge of the device group but not as far as the next
    // group; otherwise the expected button 2 would not follow from the position.
    QVERIFY(bar->value() > deviceTop);
    QVERIFY(bar->value() < GroupTop(dialog, 3));
    QCOMPARE(SelectedButton(dialog), 2);
    QWheelEvent up(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &up);
    // A notch back covers the same distance as the notch before, so the page returns to exactly
    // the pixel where it started and the selection goes back with it.
    QCOMPARE(bar->value(), deviceTop - 1);
    QCOMPARE(SelectedButton(dialog), 1);
}

void tst_SystemConfig::wheelOverASettingScrollsThePage_data()
{
    // One row for each kind of control that would change its own value on a wheel event.
    QTest::addColumn<QByteArray>("control");
    QTest::newRow("spin box") << QByteArray("spbHandlePackInterval");
    QTest::newRow("combo box") << QByteArray("cmbReplayTime");
    QTest::newRow("combo box beside a time edit") << QByteArray("cmbCheckTime");
    QTest::newRow("time edit") << QByteArray("timeeditCheckTime");
}

// A setting the pointer passes over while the page scrolls keeps its value; once the operator
// clicked into it, the wheel changes it and the page stays.
void tst_SystemConfig::wheelOverASettingScrollsThePage()
{
    QFETCH(QByteArray, control);
    // The full settings are needed here: isCheck=true enables the two check time controls, and the
    // stored values leave room for the upward step at the end.
    SystemConfigFixture fixture(kFullConfig);
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    ShowDialog(dialog, QSize(800, 450));
    // A widget has the keyboard focus only inside the active window, so hasFocus() below would
    // fail without this.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* scrollArea = Child<QScrollArea>(dialog, "scrollArea");
    QWidget* setting = Child<QWidget>(dialog, control.constData());
    // A disabled control would not react to the wheel in any case, and its row would prove
    // nothing.
    QVERIFY(setting->isEnabled());
    scrollArea->ensureWidgetVisible(setting);
    QScrollBar* bar = PageBar(dialog);
    // Room to scroll either way.
    bar->setValue(qBound(bar->minimum() + 200, bar->value(), bar->maximum() - 200));
    // The line before may have moved the control out of view, so it is brought back, this time
    // without a margin to move the page as little as possible.
    scrollArea->ensureWidgetVisible(setting, 0, 0);
    // The user property is what a control is mainly there to edit: the value of a spin box, the
    // current text of a combo box, the time of a time edit. One reader therefore serves all the
    // rows.
    const auto value = [setting] { return setting->metaObject()->userProperty().read(setting); };
    const QVariant before = value();

    // What lies under the pointer (a spin box's editor, say) gets the wheel as from the mouse: only
    // such an event goes on to the parents when it is not taken.
    const QPoint inside = setting->rect().center();
    // childAt() gives null where no child lies at the point; then the control itself receives the
    // event.
    QWidget* under = setting->childAt(inside) ? setting->childAt(inside) : setting;
    const auto wheel = [&](int delta) {
        // The position must be in the receiver's own coordinates, which differ from the setting's
        // when a child editor takes the event.
        const QPoint at = under->mapFrom(setting, inside);
        QWheelEvent event(at, under->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As QTest sends its key events: sendEvent() would take the mark off again.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(under, &event);
    };
    // The first half tests a control without the focus, and showing the dialog may have given it
    // to this one.
    setting->clearFocus();
    const int top = bar->value();
    wheel(-120);
    QVERIFY2(bar->value() > top, "the page scrolls down");
    QCOMPARE(value(), before);
    // Passing over a control must not give it the focus either, or the next notch would change its
    // value.
    QVERIFY(!setting->hasFocus());
    wheel(120);
    QCOMPARE(bar->value(), top);
    QCOMPARE(value(), before);

    // Stands for the operator's click into the control.
    setting->setFocus(Qt::MouseFocusReason);
    QVERIFY(setting->hasFocus());
    // Upward, because each value has room that way: a combo box goes to the entry before, from
    // index 3 or 2 with these settings, while the spin box and the time edit count up.
    wheel(120);
    QVERIFY2(value() != before, qPrintable(value().toString()));
    // The page still stands where it was, so the control has used up the event and not passed it
    // on.
    QCOMPARE(bar->value(), top);
}

void tst_SystemConfig::saveWritesExpectedFile()
{
    SystemConfigFixture fixture(kFullConfig);
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    Child<QTimeEdit>(dialog, "timeeditCheckTime")->setTime(QTime(7, 5));
    // Index 4 is the entry for 30 minutes, the number expected in the file.
    Child<QComboBox>(dialog, "cmbReplayTime")->setCurrentIndex(4);
    Child<QLineEdit>(dialog, "linePassWord")->setText("n3w pass");
    Child<QRadioButton>(dialog, "rdbJPEG")->setChecked(true);
    Child<QRadioButton>(dialog, "rdbAVi")->setChecked(true);
    Child<QCheckBox>(dialog, "ckbAutoLogin")->setChecked(false);
    Child<QSpinBox>(dialog, "spbSysLogSV")->setValue(7);
    // This button saves and leaves the dialog open.
    Click(dialog, "btnApple");

    QMap<QString, QString> keys = Keys(fixture.ConfigPath());
    // Taken out of the map because the stored form differs from save to save; it is checked by
    // decoding it, and the rest can then be compared as a whole.
    const QString stored = keys.take("Device/PassWord");
    QVERIFY(stored != "n3w pass");
    QCOMPARE(DecodeStoredSecret(stored), QString("n3w pass"));
    // The whole file is compared, so a lost key shows as well as an extra one. Alarm keys missing
    // from kFullConfig are written with empty values, while keys the dialog has no control for,
    // such as tarko/ServerIP, keep theirs. The radio buttons become numbers: JPEG is 0 and AVI is
    // 1.
    const QMap<QString, QString> expected = {
        {"style/style", "1"},
        {"Login/AutoLogin", "false"},
        {"Login/Remember", "1"},
        {"Basic/Init", "1"},
        {"Basic/AutoPower", "false"},
        {"Basic/StartRecordPlan", "true"},
        {"Basic/RecoverPreview", "false"},
        {"Basic/ReplayTime", "30"},
        {"Basic/Disableltcloud", "yes"},
        {"Alarm/PopDialog", "true"},
        {"Alarm/PopEmap", "false"},
        {"Alarm/AcceptAll", "true"},
        {"Alarm/EventDialog", "false"},
        {"Alarm/Alarm_Alarm", ""},
        {"Alarm/Alarm_Motion", "/snd/motion.wav"},
        {"Alarm/Alarm_Shelter", ""},
        {"Alarm/Alarm_Lost", ""},
        {"Alarm/Alarm_DiskFul", ""},
        {"Alarm/Alarm_DiskError", ""},
        {"Alarm/Alarm_SoundDetect", "/snd/sound.wav"},
        {"Alarm/Alarm_Disconnect", ""},
        {"Alarm/Alarm_Analyze", ""},
        {"Alarm/Alarm_Sys", "/snd/sys.wav"},
        {"Alarm/Alarm_VideoFace", ""},
        {"Alarm/Alarm_VideoHuman", ""},
        {"Device/AutoFill", "true"},
        {"Device/Port", "37777"},
        {"Device/UserName", "admin"},
        {"System/isCheck", "true"},
        {"System/CheckDate", "2"},
        {"System/CheckTime", "07:05"},
        {"System/Language", "English"},
        {"System/Maxtype", "true"},
        {"Storage/PicturePath", "/pics"},
        {"Storage/HandleRecordPath", "/hand"},
        {"Storage/RemoteRecordPath", "/remote"},
        {"Storage/BackupRecordPath", "/backup"},
        {"Storage/Picture", "0"},
        {"Storage/Record", "1"},
        {"Storage/MiniLimitSpace", "20"},
        {"Storage/HandlePackInterval", "30"},
        {"Storage/TimePackInterval", "60"},
        {"Storage/isCover", "true"},
        {"Logs/AlarmLogSaveTime", "30"},
        {"Logs/SystemLogSaveTime", "7"},
        {"tarko/ServerIP", "127.0.0.9"},
    };
    QCOMPARE(keys, expected);
    QCOMPARE(SystemConfigFixture::HintTexts(), QStringList{TranslateKey("Main.System config is saved successfully.")});
}

void tst_SystemConfig::saveTakesContextButDeviceDefaults()
{
    SystemConfigFixture fixture(kFullConfig);
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    // All three device fields are changed, so that the unchanged context values checked at the end
    // cannot come from unchanged controls.
    Child<QLineEdit>(dialog, "linePort")->setText("8000");
    Child<QLineEdit>(dialog, "lineUserName")->setText("operator");
    Child<QLineEdit>(dialog, "linePassWord")->setText("other");
    Child<QLineEdit>(dialog, "linePicturePath")->setText("/new/pics");
    Child<QCheckBox>(dialog, "ckbEventDialog")->setChecked(true);
    Child<QComboBox>(dialog, "cmbCheckTime")->setCurrentIndex(7);
    Child<QRadioButton>(dialog, "rdbMaxWindow")->setChecked(true);
    Child<QSpinBox>(dialog, "spbMinLimitSpace")->setValue(5);
    QComboBox* types = Child<QComboBox>(dialog, "cmbAlarmType");
    types->setCurrentIndex(types->findData(12));
    // The list stays on type 12 after this, so the save must pick up the path on show without a
    // change of type to trigger it.
    Child<QLineEdit>(dialog, "lineSoundPath")->setText("/snd/human.wav");
    QVERIFY(dialog.SaveConfig());

    const CGlobalContext& context = fixture.Context();
    QCOMPARE(context.m_strPicturePath, QString("/new/pics"));
    QVERIFY(context.m_bEventDialog);
    QCOMPARE(context.m_nCheckDate, 7);
    QVERIFY(!context.m_bMaxtype);
    QCOMPARE(context.m_nMiniLimitSpace, 5);
    QCOMPARE(context.m_strAlarmSound[12], QString("/snd/human.wav"));
    // The path of a slot without an entry in the list comes through the save.
    QCOMPARE(context.m_strAlarmSound[10], QString("/snd/sys.wav"));
    // Controls left alone give back what was loaded: 15 minutes sits exactly on an entry, so no
    // rounding takes place.
    QCOMPARE(context.m_nReplayTime, 15);
    QCOMPARE(context.m_strCheckTime, QString("03:30"));
    // The device defaults act from the next start only.
    QCOMPARE(context.m_strPort, QString("37777"));
    QCOMPARE(context.m_strUserName, QString("admin"));
    QCOMPARE(context.m_strPassWord, QString("plainpw"));
    // One save tells the host once about the event dialog. The language is the same, so no restart
    // is asked for.
    QCOMPARE(host.eventDialogUpdates, 1);
    QCOMPARE(host.restarts, 0);
}

void tst_SystemConfig::autoStartEntry_data()
{
    QTest::addColumn<bool>("entryBefore");
    QTest::addColumn<bool>("checked");
    // The four rows pair an entry that is there or not with a box that is checked or not; in each
    // case the box alone decides whether the file exists afterwards.
    QTest::newRow("checked writes it") << false << true;
    QTest::newRow("checked rewrites it") << true << true;
    QTest::newRow("unchecked removes it") << true << false;
    QTest::newRow("unchecked without one") << false << false;
}

void tst_SystemConfig::autoStartEntry()
{
    QFETCH(bool, entryBefore);
    QFETCH(bool, checked);
    const QString entry = m_xdg.path() + "/autostart/Welo.desktop";
    QCOMPARE(AutoStartEntryPath(), entry);
    // An earlier row or test may have left an entry, so each row starts from none and then makes
    // its own if it needs one.
    QFile::remove(entry);
    if (entryBefore)
        QVERIFY(WriteAutoStartEntry("/old/Welo"));
    // The file starts with the opposite of the wanted state, so the box really changes and the
    // value in the context can only come from the save.
    SystemConfigFixture fixture("[Basic]\nAutoPower=" + QByteArray(checked ? "false" : "true") + "\n");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    Child<QCheckBox>(dialog, "ckbAutoStart")->setChecked(checked);
    QVERIFY(dialog.SaveConfig());
    QCOMPARE(fixture.Context().m_bAutoPower, checked);
    QCOMPARE(QFile::exists(entry), checked);
    if (checked) {
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nType=Application\n"));
        // Expects the running test's own path within quotes. The path is compared as it is, so the
        // build folder must not contain characters that the entry has to escape.
        QVERIFY2(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"), text);
    }
}

// The settings are saved all the same; the notice says the entry is not as asked.
void tst_SystemConfig::anAutoStartEntryThatCannotBeWrittenIsTold()
{
    const QString entry = m_xdg.path() + "/autostart/Welo.desktop";
    QFile::remove(entry);
    // Puts a folder where the file should go. It is not empty, so it cannot simply be replaced or
    // removed as an empty folder.
    QVERIFY(QDir().mkpath(entry + "/inside"));
    SystemConfigFixture fixture("[Basic]\nAutoPower=false\n");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    Child<QCheckBox>(dialog, "ckbAutoStart")->setChecked(true);
    // Must be set before the save that prints the warning. It also counts as a check: Qt Test
    // reports a failure if the message does not come.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("The autostart entry .*Welo.desktop cannot be written \\(.+\\)"));
    QVERIFY(dialog.SaveConfig());
    // The wish is kept in the context although the entry could not be written.
    QVERIFY(fixture.Context().m_bAutoPower);
    QVERIFY(QFileInfo(entry + "/inside").isDir());
    QVERIFY2(SystemConfigFixture::HintTexts().contains(TranslateKey("Main.Start with the system could not be set.")),
             qPrintable(SystemConfigFixture::HintTexts().join('|')));
    // Clears the way for later tests, whose saves write or remove the entry at this same path.
    QVERIFY(QDir(entry).removeRecursively());
}

void tst_SystemConfig::autoStartExecQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("exec");
    QTest::newRow("plain") << "/opt/welo/bin/Welo" << QByteArray("Exec=\"/opt/welo/bin/Welo\"");
    QTest::newRow("space") << "/opt/my welo/Welo" << QByteArray("Exec=\"/opt/my welo/Welo\"");
    // Two layers of escaping meet here. Quoting puts one backslash before the quote or dollar, and
    // the escaping of the value then doubles it, so the file holds two backslashes before each of
    // them.
    QTest::newRow("quote and dollar") << "/opt/a\"b$c/Welo" << QByteArray("Exec=\"/opt/a\\\\\"b\\\\$c/Welo\"");
    // One backslash becomes two by quoting, and each of these is doubled again, which gives four
    // in the file.
    QTest::newRow("backslash") << "/opt/a\\b/Welo" << QByteArray("Exec=\"/opt/a\\\\\\\\b/Welo\"");
    // A percent sign starts a field code in an Exec line, so a literal one is doubled. The back
    // quote is treated like the quote and dollar above.
    QTest::newRow("percent and back quote") << "/opt/100%`x`/Welo"
                                            << QByteArray("Exec=\"/opt/100%%\\\\`x\\\\`/Welo\"");
    // The break is written as a backslash and the letter n, with one backslash, so the entry stays
    // on one line.
    QTest::newRow("line break") << "/opt/a\nb/Welo" << QByteArray("Exec=\"/opt/a\\nb/Welo\"");
}

void tst_SystemConfig::autoStartExecQuoting()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, exec);
    const QList<QByteArray> lines = AutoStartEntryText(program).split('\n');
    QCOMPARE(lines.count(exec), 1);
    // The number of lines is the same for every row, so no character of a program's path can split
    // a line or add another one.
    QCOMPARE(lines.count(), 7);
}

void tst_SystemConfig::restartOnlyForNewLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("restarts");
    // Saving the selected language again must not ask for a restart; a different one asks once.
    QTest::newRow("same language") << "English" << 0;
    QTest::newRow("new language") << "Deutsch" << 1;
}

void tst_SystemConfig::restartOnlyForNewLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, restarts);
    SystemConfigFixture fixture("[System]\nLanguage=English\n");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    QComboBox* languages = Child<QComboBox>(dialog, "cmbLanguage");
    languages->setCurrentIndex(languages->findData(language));
    Click(dialog, "btnApple");
    QCOMPARE(host.restarts, restarts);
    // The file holds the new language before the question is asked.
    QCOMPARE(QSettings(fixture.ConfigPath(), QSettings::IniFormat).value("System/Language").toString(), language);
    // The context takes the new language together with the file, even though the texts on screen
    // wait for the restart.
    QCOMPARE(fixture.Context().m_strLanguage, language);
}

void tst_SystemConfig::checkTimeButtonSyncsNow()
{
    SystemConfigFixture fixture("");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    Click(dialog, "btnCheckTime");
    QCOMPARE(host.timeSyncs, 1);
    // A save would have told the host about the event dialog, so 0 shows that the button
    // synchronises the time without saving.
    QCOMPARE(host.eventDialogUpdates, 0);
}

void tst_SystemConfig::unwritableConfigGivesFailure()
{
    SystemConfigFixture fixture(kFullConfig);
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    ShowDialog(dialog, QSize(800, 600));
    // A folder in the file's place: no one can replace it with the saved file, root included.
    QVERIFY(QFile::remove(fixture.ConfigPath()));
    QVERIFY(QDir().mkpath(fixture.ConfigPath()));
    Child<QLineEdit>(dialog, "linePicturePath")->setText("/new/pics");
    QComboBox* languages = Child<QComboBox>(dialog, "cmbLanguage");
    // A new language would bring the restart question after a successful save. Its absence below
    // therefore shows that the failure stops what follows a save.
    languages->setCurrentIndex(languages->findData("Deutsch"));
    Click(dialog, "btnSave");
    const QStringList hints = SystemConfigFixture::HintTexts();
    QCOMPARE(hints, QStringList{TranslateKey("Main.System config could not be saved.")});
    // The context is left at the old value, so it does not run ahead of what is stored.
    QCOMPARE(fixture.Context().m_strPicturePath, QString("/pics"));
    QCOMPARE(host.restarts, 0);
    QCOMPARE(host.eventDialogUpdates, 0);
    // After a success this button closes the dialog; after a failure it stays open with the
    // entered values.
    QVERIFY(dialog.isVisible());
}

void tst_SystemConfig::saveButtonClosesApplyKeepsOpen()
{
    SystemConfigFixture fixture("");
    RecordingSettingsHost host;
    // Held by pointer, so that the test can destroy the dialog before it looks at the notices.
    auto dialog = std::make_unique<TestSystemConfig>(nullptr, fixture.Context(), host);
    ShowDialog(*dialog, QSize(800, 600));
    Click(*dialog, "btnApple");
    QVERIFY(dialog->isVisible());
    Click(*dialog, "btnSave");
    QVERIFY(!dialog->isVisible());
    dialog.reset();
    // The Apply notice went with the dialog; the Save notice stays on screen.
    QCOMPARE(SystemConfigFixture::HintTexts(), QStringList{TranslateKey("Main.System config is saved successfully.")});
}

void tst_SystemConfig::backupRestoreRoundTrip()
{
    // The backup must outlive the first fixture, so it lies outside the fixture's folder. The
    // process number keeps test runs at the same time apart.
    const QString backup = QDir::tempPath() + "/welo-settings-roundtrip-" + QString::number(QCoreApplication::applicationPid());
    // A backup keeps the keys it finds in an existing file, so a leftover would mix into the
    // result.
    QFile::remove(backup + ".ini");
    QMap<QString, QString> saved;
    {
        SystemConfigFixture fixture(kFullConfig);
        RecordingSettingsHost host;
        TestSystemConfig dialog(nullptr, fixture.Context(), host);
        QComboBox* types = Child<QComboBox>(dialog, "cmbAlarmType");
        // Sound, time and language are changed before the backup, to show that it holds what the
        // dialog shows and not what was last saved.
        types->setCurrentIndex(types->findData(3));
        Child<QLineEdit>(dialog, "lineSoundPath")->setText("/snd/lost.wav");
        Child<QTimeEdit>(dialog, "timeeditCheckTime")->setTime(QTime(22, 15));
        QComboBox* languages = Child<QComboBox>(dialog, "cmbLanguage");
        languages->setCurrentIndex(languages->findData("Deutsch"));
        // Typed without a suffix: the backup still gets ".ini".
        dialog.answers << backup;
        Click(dialog, "btnBackup");
        QCOMPARE(dialog.asked, QStringList{TranslateKey("Buckup") + "|SystemConfig|" + TranslateKey("XML Files (*.ini)")});
        QVERIFY(SystemConfigFixture::HintTexts().contains(TranslateKey("Main.System config is buckup successfully.")));
        // The backup leaves Config.ini and the context as they were.
        QCOMPARE(fixture.Context().m_strLanguage, QString("English"));
        QCOMPARE(QSettings(fixture.ConfigPath(), QSettings::IniFormat).value("System/CheckTime").toString(),
                 QString("03:30"));
        // Saves the same state that was backed up, which gives the map the restored settings are
        // compared with.
        QVERIFY(dialog.SaveConfig());
        saved = Keys(fixture.ConfigPath());
        QCOMPARE(host.restarts, 1);
    }
    QVERIFY(QFile::exists(backup + ".ini"));
    // The second set of settings starts almost empty, so the matching values must come from the
    // backup. The server address is given because a backup does not carry it, yet the final
    // comparison covers it.
    SystemConfigFixture fixture("[System]\nLanguage=English\n[tarko]\nServerIP=127.0.0.9\n");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    ShowDialog(dialog, QSize(800, 600));
    dialog.answers << backup + ".ini";
    Click(dialog, "btnRestore");
    QCOMPARE(dialog.asked, QStringList{"Restore|Config File(*.ini)"});
    // Deleted before the checks, since a failed check leaves the test at once and the file would
    // stay behind.
    QFile::remove(backup + ".ini");
    QMap<QString, QString> restored = Keys(fixture.ConfigPath());
    // The password is enciphered anew each time; what it stands for is the same.
    QCOMPARE(DecodeStoredSecret(restored.take("Device/PassWord")), DecodeStoredSecret(saved.take("Device/PassWord")));
    // A backup does not carry these two keys, and the second settings file had none, so they are
    // taken out of the expectation.
    saved.remove("Login/Remember");
    saved.remove("Basic/Disableltcloud");
    QCOMPARE(restored, saved);
    // The language changes from English to Deutsch, so a restore asks for a restart just as a save
    // does.
    QCOMPARE(host.restarts, 1);
    QVERIFY(!dialog.isVisible());
    QVERIFY(SystemConfigFixture::HintTexts().contains(TranslateKey("Main.System config is restore successfully.")));
}

void tst_SystemConfig::backupFileForms()
{
    SystemConfigFixture fixture(kFullConfig);
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    const QString backup = fixture.Path("backup.ini");
    // Another program's keys in the chosen file stay.
    fixture.Tree().WriteFile("backup.ini", "[Other]\nkey=kept\n");
    dialog.answers << backup;
    Click(dialog, "btnBackup");
    const QMap<QString, QString> keys = Keys(backup);
    QCOMPARE(keys.value("Welo/ConfigType"), QString("SystemConfig"));
    QCOMPARE(keys.value("Other/key"), QString("kept"));
    // The settings hold this password in plain text; the backup must not copy it that way but
    // store it encoded.
    QVERIFY(keys.value("Device/PassWord") != "plainpw");
    QCOMPARE(DecodeStoredSecret(keys.value("Device/PassWord")), QString("plainpw"));
    QCOMPARE(keys.value("System/CheckTime"), QString("03:30"));
    QCOMPARE(keys.value("Basic/ReplayTime"), QString("15"));
    // The server address and Disableltcloud are not settings of this dialog. A save leaves them in
    // place, while a backup does not take them along.
    QVERIFY(!keys.contains("tarko/ServerIP"));
    QVERIFY(!keys.contains("Basic/Disableltcloud"));
}

void tst_SystemConfig::restoreMapping_data()
{
    QTest::addColumn<QByteArray>("backup");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("saved");
    // A restore rounds as loading does: 7 minutes selects the entry for 5, and that is what gets
    // saved.
    QTest::newRow("replay 7 saves 5") << QByteArray("[Basic]\nReplayTime=7") << "Basic/ReplayTime" << "5";
    QTest::newRow("replay 45 saves 30") << QByteArray("[Basic]\nReplayTime=45") << "Basic/ReplayTime" << "30";
    // A number without a button keeps the current choice, here 1 from kFullConfig. Loading the
    // dialog behaves differently and leaves both buttons unchecked.
    QTest::newRow("picture 2 keeps BMP") << QByteArray("[Storage]\nPicture=2") << "Storage/Picture" << "1";
    QTest::newRow("record 7 keeps MP4") << QByteArray("[Storage]\nRecord=7") << "Storage/Record" << "2";
    QTest::newRow("init 5 keeps the entry") << QByteArray("[Basic]\nInit=5") << "Basic/Init" << "1";
    QTest::newRow("init -1 keeps the entry") << QByteArray("[Basic]\nInit=-1") << "Basic/Init" << "1";
    QTest::newRow("check date 9 keeps the entry") << QByteArray("[System]\nCheckDate=9") << "System/CheckDate" << "2";
    // The leading digits count, so "5x" is read as 5.
    QTest::newRow("check date leading digits") << QByteArray("[System]\nCheckDate=5x") << "System/CheckDate" << "5";
    // A password in plain text is accepted and comes out as the same text after decoding.
    QTest::newRow("plain password") << QByteArray("[Device]\nPassWord=typed") << "Device/PassWord" << "typed";
    QTest::newRow("free space 150") << QByteArray("[Storage]\nMiniLimitSpace=150") << "Storage/MiniLimitSpace"
                                    << "99";
    QTest::newRow("unknown language kept") << QByteArray("[System]\nLanguage=Klingon") << "System/Language"
                                           << "English";
    // A time that cannot be read keeps the one shown, 03:30, where loading would show midnight.
    QTest::newRow("bad time kept") << QByteArray("[System]\nCheckTime=25:99") << "System/CheckTime" << "03:30";
}

void tst_SystemConfig::restoreMapping()
{
    QFETCH(QByteArray, backup);
    QFETCH(QString, key);
    QFETCH(QString, saved);
    SystemConfigFixture fixture(kFullConfig);
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    // The marker must be there or the restore refuses the file. The row's own key is the only
    // setting in it.
    fixture.Tree().WriteFile("backup.ini", "[Welo]\nConfigType=SystemConfig\n" + backup + "\n");
    dialog.answers << fixture.Path("backup.ini");
    Click(dialog, "btnRestore");
    QString value = QSettings(fixture.ConfigPath(), QSettings::IniFormat).value(key).toString();
    // The stored form differs each time, so the decoded text is compared.
    if (key == "Device/PassWord")
        value = DecodeStoredSecret(value);
    QCOMPARE(value, saved);
}

void tst_SystemConfig::restoreRefusesWrongMarker_data()
{
    QTest::addColumn<QByteArray>("marker");
    // The marker is compared exactly: the case, the group and the full value must all match.
    QTest::newRow("lower case") << QByteArray("[Welo]\nConfigType=systemconfig\n");
    QTest::newRow("absent") << QByteArray("[Other]\nConfigType=SystemConfig\n");
    QTest::newRow("other value") << QByteArray("[Welo]\nConfigType=SystemConfig2\n");
}

void tst_SystemConfig::restoreRefusesWrongMarker()
{
    QFETCH(QByteArray, marker);
    SystemConfigFixture fixture(kFullConfig);
    const QByteArray before = fixture.Tree().ReadFile("Organization/Config.ini");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    ShowDialog(dialog, QSize(800, 600));
    // Valid settings follow the wrong marker, so the values checked below would change if the file
    // were applied in spite of it.
    fixture.Tree().WriteFile("backup.ini", marker + "[Basic]\nReplayTime=60\n[Storage]\nPicturePath=/elsewhere\n");
    dialog.answers << fixture.Path("backup.ini");
    Click(dialog, "btnRestore");
    QCOMPARE(SystemConfigFixture::HintTexts(), QStringList{TranslateKey("Main.System config is restore failed.")});
    // Compares the raw bytes, so even rewriting the file with the same settings in another layout
    // would show.
    QCOMPARE(fixture.Tree().ReadFile("Organization/Config.ini"), before);
    QCOMPARE(Child<QLineEdit>(dialog, "linePicturePath")->text(), QString("/pics"));
    // Index 3 is the entry for 15 minutes from kFullConfig; the backup's 60 has not reached the
    // control.
    QCOMPARE(Child<QComboBox>(dialog, "cmbReplayTime")->currentIndex(), 3);
    QCOMPARE(host.eventDialogUpdates, 0);
    QVERIFY(dialog.isVisible());
}

void tst_SystemConfig::restoreMarkerOnly()
{
    SystemConfigFixture fixture(kFullConfig);
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    fixture.Tree().WriteFile("backup.ini", "[Welo]\nConfigType=SystemConfig\n");
    dialog.answers << fixture.Path("backup.ini");
    Click(dialog, "btnRestore");
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
        // A spin box contains an editor of its own, which the search finds too. The prefix limits
        // the check to the fields of the form.
        if (edit->objectName().startsWith("line"))
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    }
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
    // A missing key goes back to the first choice, whereas an unusable number keeps the current
    // one, as restoreMapping() shows.
    for (const char* radio : {"rdbMaxWindow", "rdbJPEG", "rdbH264"})
        QVERIFY2(Child<QRadioButton>(dialog, radio)->isChecked(), radio);
    for (const char* combo : {"cmbInit", "cmbReplayTime", "cmbCheckTime"})
        QCOMPARE(Child<QComboBox>(dialog, combo)->currentIndex(), 0);
    for (QSpinBox* spin : dialog.findChildren<QSpinBox*>())
        QCOMPARE(spin->value(), 0);
    // Language and check time are the exceptions: without a key of their own they keep what was
    // shown. An empty language could not be selected anyway.
    QCOMPARE(Child<QComboBox>(dialog, "cmbLanguage")->currentData().toString(), QString("English"));
    QCOMPARE(Child<QTimeEdit>(dialog, "timeeditCheckTime")->time(), QTime(3, 30));
    // Covers the slots without an entry in the list as well, so no old path stays hidden behind
    // the page.
    for (const QString& sound : dialog.SoundPaths())
        QVERIFY(sound.isEmpty());
    // Then saved.
    const CGlobalContext& context = fixture.Context();
    QCOMPARE(context.m_strPicturePath, QString());
    // The first entry of the list is stored as 1 minute, so an index of 0 does not become 0 in the
    // context.
    QCOMPARE(context.m_nReplayTime, 1);
    QVERIFY(!context.m_bIsCover);
    QCOMPARE(QSettings(fixture.ConfigPath(), QSettings::IniFormat).value("Alarm/Alarm_Sys").toString(), QString());
    QCOMPARE(host.restarts, 0);
}

void tst_SystemConfig::cancelledChoosers()
{
    SystemConfigFixture fixture(kFullConfig);
    const QByteArray before = fixture.Tree().ReadFile("Organization/Config.ini");
    RecordingSettingsHost host;
    TestSystemConfig dialog(nullptr, fixture.Context(), host);
    ShowDialog(dialog, QSize(800, 600));
    // No answers are queued, which stands for an operator who closes the choosers without picking
    // a file.
    Click(dialog, "btnBackup");
    Click(dialog, "btnRestore");
    QStringList hints = SystemConfigFixture::HintTexts();
    // Both lists are sorted, because the order in which the notices are found does not matter
    // here.
    hints.sort();
    QStringList expected = {TranslateKey("Main.System config is buckup failed."),
                            TranslateKey("Main.System config is restore failed.")};
    expected.sort();
    QCOMPARE(hints, expected);
    QCOMPARE(fixture.Tree().ReadFile("Organization/Config.ini"), before);
    // Neither cancelled action closes the dialog, while a successful restore does.
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(tst_SystemConfig)
}  // namespace tst_systemconfig

#include "tst_systemconfig.moc"

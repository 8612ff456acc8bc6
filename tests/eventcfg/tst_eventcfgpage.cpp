// The alarm-linkage page: sources and the kinds they offer, the working copy, toggles and marks,
// the record option, Save with its round trip through alarmlink.xml, a failing Save, and Saves
// while the alarm handler copies the same linkage on its thread.
#include "AlarmEvent.h"
#include "CAlarmHandle.h"
#include "CHandleRegistry.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "EventCfgFixture.h"
#include "InnerMsg.h"
#include "ModalAnswer.h"
#include "NotifyMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <set>

namespace {

// Tests the whole page against a real store and a real alarmlink.xml in a throw-away folder.
// Picking a source gives the page a working copy of its alarm kinds; the widgets edit that copy,
// and Save carries it to the store and on to the file. The tests look at each of these stages
// separately to see how far a change got. The last test adds the alarm handler, whose copies of
// the stored linkage must not mix two saves.
constexpr int kDvr = 1;
constexpr int kMotion = ALARM_MOTION;
constexpr int kShelter = ALARM_VIDEO_BLIND;
constexpr int kFace = ALARM_FACE;

// The records are placed under device 1, channel 0, so a test has to pick exactly that channel to
// see them.
QByteArray LinkFile(const QByteArray& alarms)
{
    return "<?xml version=\"1.0\"?>\n<AlarmLink>\n<AlarmDevice DevID=\"1\" Channel=\"0\" ChannelType=\"0\">\n" + alarms +
           "</AlarmDevice>\n</AlarmLink>\n";
}

// Builds one kind without schedule or links: Kind("VideoShelter", 60, 1) is a switched-on record
// with 60 seconds after the alarm. The other attributes are fixed.
QByteArray Kind(const char* element, int timeAfter, int open = 0)
{
    return QByteArray("<") + element + " AlarmRecord=\"0\" TimeBefore=\"10\" TimeAfter=\"" +
           QByteArray::number(timeAfter) + "\" Emap=\"0\" Capture=\"0\" Sound=\"0\" WndCount=\"4\" Open=\"" +
           QByteArray::number(open) + "\"/>\n";
}

// Reads the kind codes from the items' user role, which makes the comparison independent of the
// interface language.
QList<int> Codes(const QListWidget* list)
{
    QList<int> codes;
    for (int row = 0; row < list->count(); ++row)
        codes << list->item(row)->data(Qt::UserRole).toInt();
    return codes;
}

bool MarkShown(const QListWidget* list, int row)
{
    const QWidget* cell = list->itemWidget(list->item(row));
    const auto* mark = cell ? cell->findChild<QPushButton*>(QStringLiteral("btnChoose")) : nullptr;
    // Asks isHidden and not isVisible: the page is not shown in these tests, so isVisible would be
    // false even for a mark that is switched on.
    return mark && !mark->isHidden();
}

} // namespace

class tst_EventCfgPage : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void createdDisabled();
    void selection_data();
    void selection();
    void newKindDefaults();
    void timeAfterOutsideTheList_data();
    void timeAfterOutsideTheList();
    void openMark();
    void toggleAndRecordFields();
    void saveRoundTrip();
    void saveFailureIsShownAndKeepsEdits();
    void savesWhileTheAlarmHandlerCopies();

private:
    // The widgets are found by object name and the result is not checked, so renaming one in the
    // form makes these tests use a null pointer.
    QListWidget* List() const { return m_fixture->Page().findChild<QListWidget*>(QStringLiteral("listWidget")); }
    QWidget* Child(const char* name) const { return m_fixture->Page().findChild<QWidget*>(QLatin1String(name)); }
    QPushButton* Button(const char* name) const
    {
        return m_fixture->Page().findChild<QPushButton*>(QLatin1String(name));
    }

    std::unique_ptr<EventCfgFixture> m_fixture;
};

// The order matters: the alarm handler goes first because it works on the store and context, then
// the events still waiting, and last the fixture, which releases both of those. The context is
// tested for null as there may be none left to clear.
void tst_EventCfgPage::cleanup()
{
    CAlarmHandle::ReleaseInstance();
    if (CGlobalContext* context = CGlobalContext::GetInstance())
        context->ClearAlarmEvents();
    m_fixture.reset();
}

void tst_EventCfgPage::createdDisabled()
{
    m_fixture = std::make_unique<EventCfgFixture>();
    QVERIFY(!Child("listWnd")->isEnabled());
    QVERIFY(!Child("eventWnd")->isEnabled());
    QVERIFY(!m_fixture->Page().CurrentAlarm());
    // With no source picked the list holds the kinds of all three sources in one: six for a
    // channel, one for an alarm input, three for a device.
    QCOMPARE(Codes(List()), (QList<int>{1, 2, 3, 8, 11, 12, 0, 4, 5, 7}));
    QCOMPARE(m_fixture->Page().Grid()->PageWndCount(), 4);
    // Save before any source does nothing.
    Button("btnSave")->click();
    QVERIFY(!QFile::exists(m_fixture->AlarmLinkPath()));
}

void tst_EventCfgPage::selection_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("devId");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("video channel") << int(TREE_NODE_CHANNEL) << 2 << kDvr << QList<int>{1, 2, 3, 8, 11, 12} << true;
    QTest::newRow("alarm input") << int(TREE_NODE_ALARM) << 1 << kDvr << QList<int>{0} << true;
    QTest::newRow("device") << int(TREE_NODE_DEVICE) << kDvr << -1 << QList<int>{4, 5, 7} << true;
    // The list of the channel picked before stays, disabled.
    QTest::newRow("organisation") << int(TREE_NODE_ORG) << 5 << -1 << QList<int>{1, 2, 3, 8, 11, 12} << false;
    // Kind -1 makes Pick clear the current item, as when the selection is lost.
    QTest::newRow("none") << -1 << 0 << -1 << QList<int>{1, 2, 3, 8, 11, 12} << false;
}

void tst_EventCfgPage::selection()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(int, devId);
    QFETCH(QList<int>, codes);
    QFETCH(bool, enabled);
    m_fixture = std::make_unique<EventCfgFixture>();
    // Gives every row a valid earlier selection, so the rows without a usable source can show that
    // it is kept.
    m_fixture->PickChannel(kDvr, 0);
    const CAlarmLinkChannel* before = m_fixture->Page().CurrentAlarm();
    QVERIFY(before);

    m_fixture->Pick(kind, id, devId);
    QCOMPARE(Codes(List()), codes);
    QCOMPARE(Child("listWnd")->isEnabled(), enabled);
    QCOMPARE(Child("eventWnd")->isEnabled(), enabled);
    QCOMPARE(Button("btnSave")->isEnabled(), enabled);
    QCOMPARE(List()->currentRow(), 0);
    const CAlarmLinkChannel* current = m_fixture->Page().CurrentAlarm();
    QVERIFY(current);
    QCOMPARE(current->GetKind(), codes.first());
    QCOMPARE(m_fixture->Page().findChild<QLabel*>(QStringLiteral("labAlarmType"))->text(), List()->item(0)->text());
    // The very same record must stay in use. In the other rows the old pointer may be out of date,
    // which is why it is compared only here and not read.
    if (!enabled)
        QCOMPARE(current, before);
}

void tst_EventCfgPage::newKindDefaults()
{
    m_fixture = std::make_unique<EventCfgFixture>();
    QVERIFY(!m_fixture->Store()->HasAlarmLinkDevice(kDvr, 3, 0));
    m_fixture->PickChannel(kDvr, 3);

    for (const char* toggle : {"btnOpen", "btnEmap", "btnPicture", "btnSound"})
        QVERIFY2(!Button(toggle)->isChecked(), toggle);
    QVERIFY(!m_fixture->Page().RecordCheck()->isChecked());
    QCOMPARE(m_fixture->Page().RecordTimeCombo()->currentText(), QStringLiteral("60"));
    QCOMPARE(m_fixture->Page().Grid()->PageWndCount(), 4);
    const CAlarmLinkChannel* alarm = m_fixture->Page().CurrentAlarm();
    QCOMPARE(alarm->GetKind(), kMotion);
    for (int day = 0; day < kScheduleDays; ++day) {
        // The week is one flat array, so a day starts at day * kSectionsPerDay.
        const Time_Section_t* periods = alarm->week + day * kSectionsPerDay;
        QCOMPARE(periods[0].BeginSeconds(), 0);
        // 24 x 3600 - 1 = 86399 is 23:59:59: the first period covers the whole day and the others
        // are empty.
        QCOMPARE(periods[0].EndSeconds(), 24 * 3600 - 1);
        for (int period = 1; period < kSectionsPerDay; ++period)
            QVERIFY(periods[period].IsEmpty());
    }
    // Picking the source added an empty record to the store; nothing was written.
    QVERIFY(m_fixture->Store()->HasAlarmLinkDevice(kDvr, 3, 0));
    QVERIFY(!m_fixture->Store()->GetAlarmLinkManager()->GetAlarmDevice(kDvr, 3, 0)->HasAlarm(kMotion));
    QVERIFY(!QFile::exists(m_fixture->AlarmLinkPath()));
}

void tst_EventCfgPage::timeAfterOutsideTheList_data()
{
    QTest::addColumn<int>("motionSeconds");
    QTest::addColumn<int>("shelterSeconds");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("kept");
    // Going from 60 to an unlisted 30 clears the combo box, and that change writes its empty text
    // into the record as 0.
    QTest::newRow("from a listed value") << 60 << 30 << QString() << 0;
    // Here the box was already clear for the first kind, so it reports no change and the 30
    // survives.
    QTest::newRow("from an unlisted value") << 30 << 30 << QString() << 30;
    QTest::newRow("listed") << 60 << 120 << QStringLiteral("120") << 120;
}

void tst_EventCfgPage::timeAfterOutsideTheList()
{
    QFETCH(int, motionSeconds);
    QFETCH(int, shelterSeconds);
    QFETCH(QString, shown);
    QFETCH(int, kept);
    m_fixture = std::make_unique<EventCfgFixture>(
        LinkFile(Kind("MotionDetecet", motionSeconds) + Kind("VideoShelter", shelterSeconds)));
    m_fixture->PickChannel(kDvr, 0);
    // Row 1 is the shelter kind; moving there from motion is the step under test, as the combo box
    // still holds the first kind's value.
    List()->setCurrentRow(1);
    QCOMPARE(m_fixture->Page().CurrentAlarm()->GetKind(), kShelter);
    QCOMPARE(m_fixture->Page().RecordTimeCombo()->currentText(), shown);
    QCOMPARE(int(m_fixture->Page().CurrentAlarm()->TimeAfter), kept);
    // Only the working copy changed.
    QCOMPARE(int(m_fixture->Store()->GetAlarmLinkManager()->GetAlarmDevice(kDvr, 0, 0)->GetAlarm(kShelter)->TimeAfter),
             shelterSeconds);
}

void tst_EventCfgPage::openMark()
{
    m_fixture = std::make_unique<EventCfgFixture>(LinkFile(Kind("VideoShelter", 60, 1)));
    m_fixture->PickChannel(kDvr, 0);
    // The stored Open of the second kind shows its mark.
    QVERIFY(!MarkShown(List(), 0));
    QVERIFY(MarkShown(List(), 1));

    Button("btnOpen")->click();
    QCOMPARE(int(m_fixture->Page().CurrentAlarm()->Open), 1);
    QVERIFY(MarkShown(List(), 0));
    // Visits a kind that is off and returns, so the button's state has to come from each kind's
    // record rather than remain from the last click.
    List()->setCurrentRow(2);
    QVERIFY(!Button("btnOpen")->isChecked());
    List()->setCurrentRow(0);
    QVERIFY(Button("btnOpen")->isChecked());
    QVERIFY(MarkShown(List(), 0));

    // Picked again without a save: the edit is gone.
    m_fixture->PickChannel(kDvr, 1);
    // The detour over channel 1 is needed: choosing the item that is already current raises no
    // change and would not load the channel again.
    m_fixture->PickChannel(kDvr, 0);
    QVERIFY(!MarkShown(List(), 0));
    QVERIFY(!Button("btnOpen")->isChecked());
    QCOMPARE(int(m_fixture->Page().CurrentAlarm()->Open), 0);

    // Switched off again, the mark goes.
    List()->setCurrentRow(1);
    // The stored state is on, so this single click switches it off.
    Button("btnOpen")->click();
    QVERIFY(!MarkShown(List(), 1));
    QCOMPARE(int(m_fixture->Page().CurrentAlarm()->Open), 0);
}

void tst_EventCfgPage::toggleAndRecordFields()
{
    m_fixture = std::make_unique<EventCfgFixture>();
    m_fixture->PickChannel(kDvr, 0);
    // Stays valid for the whole test because neither the source nor the kind changes after this.
    CAlarmLinkChannel* alarm = m_fixture->Page().CurrentAlarm();
    Button("btnEmap")->click();
    Button("btnSound")->click();
    QCOMPARE(int(alarm->Emap), 1);
    QCOMPARE(int(alarm->Capture), 0);
    QCOMPARE(int(alarm->Sound), 1);
    Button("btnPicture")->click();
    // The second click takes the sound back to 0, while the map setting from the first round must
    // remain.
    Button("btnSound")->click();
    QCOMPARE(int(alarm->Capture), 1);
    QCOMPARE(int(alarm->Sound), 0);
    m_fixture->Page().RecordCheck()->setChecked(true);
    QCOMPARE(int(alarm->AlarmRecord), 1);
    // Index 4 is the entry for 100 seconds, so reordering the list breaks this check.
    m_fixture->Page().RecordTimeCombo()->setCurrentIndex(4);
    QCOMPARE(int(alarm->TimeAfter), 100);
    emit m_fixture->Page().Grid()->sig_wndNumberChanged(9);
    QCOMPARE(alarm->WndCount, 9);
    // None of it shows in the marks.
    QVERIFY(!MarkShown(List(), 0));
}

void tst_EventCfgPage::saveRoundTrip()
{
    m_fixture = std::make_unique<EventCfgFixture>();
    CEventCfg& page = m_fixture->Page();
    m_fixture->PickChannel(kDvr, 0);
    Button("btnOpen")->click();
    Button("btnSound")->click();
    emit page.Grid()->sig_DragEvent(m_fixture->ChannelItem(kDvr, 0), 2);
    // Dropped second but on the lower window, so the saved order can be told from the window
    // order: the first saved link must be the one on window 2.
    emit page.Grid()->sig_DragEvent(m_fixture->ChannelItem(3, 0), 0);
    // The first period of day 1 still ends at minute 59 and second 59, so it becomes 12:59:59, or
    // 46799 seconds.
    page.CurrentAlarm()->week[1 * kSectionsPerDay].EndHour = 12;
    List()->setCurrentRow(4);
    QCOMPARE(page.CurrentAlarm()->GetKind(), kFace);
    Button("btnOpen")->click();
    Button("btnEmap")->click();
    page.RecordCheck()->setChecked(true);
    page.RecordTimeCombo()->setCurrentIndex(0);
    // Comes before the drop below, which needs a window numbered 15.
    emit page.Grid()->sig_wndNumberChanged(16);
    emit page.Grid()->sig_DragEvent(m_fixture->ChannelItem(kDvr, 3), 15);
    page.CurrentAlarm()->week[6 * kSectionsPerDay + 1] = Time_Section_t{0, 0, 0, 0, 0, 0};
    // 17:30 is 17 x 3600 + 30 x 60 = 63000 seconds, the end checked after loading. The period
    // after it is set to zeros, which counts as empty.
    page.CurrentAlarm()->week[6 * kSectionsPerDay] = Time_Section_t{8, 0, 0, 17, 30, 0};

    Button("btnSave")->click();
    QCOMPARE(page.findChildren<CHintDialog*>().size(), qsizetype(1));

    // A separate manager reads the file from disk, so the comparison does not merely look at the
    // store's memory twice.
    CAlarmLinkManager fresh;
    QCOMPARE(fresh.Load(m_fixture->AlarmLinkPath().toUtf8().constData()), 0);
    const CAlarmLinkDevice* saved = fresh.GetAlarmDevice(kDvr, 0, 0);
    const CAlarmLinkDevice* stored = m_fixture->Store()->GetAlarmLinkManager()->GetAlarmDevice(kDvr, 0, 0);
    QVERIFY(saved && stored);
    for (int kind : {kMotion, kFace}) {
        QVERIFY(saved->GetAlarm(kind) && stored->GetAlarm(kind));
        // The file and the store must agree in settings, schedule and links, for a kind edited
        // first and for one edited later.
        QVERIFY2(SameAlarm(*saved->GetAlarm(kind), *stored->GetAlarm(kind)), qPrintable(QString::number(kind)));
    }
    const CAlarmLinkChannel* face = saved->GetAlarm(kFace);
    QCOMPARE(face->WndCount, 16);
    QCOMPARE(int(face->TimeAfter), 20);
    QCOMPARE(int(face->AlarmRecord), 1);
    QCOMPARE(face->week[6 * kSectionsPerDay].EndSeconds(), 17 * 3600 + 30 * 60);
    const CAlarmLinkChannel* motion = saved->GetAlarm(kMotion);
    QCOMPARE(motion->Links().Count(), 2);
    QCOMPARE(int(motion->Links().At(0)->window), 2);
    QCOMPARE(motion->Links().At(0)->stayTime, 20);
    QCOMPARE(motion->Links().At(0)->Stream, 2);
    QCOMPARE(int(motion->Links().At(0)->DecoderChanner), -1);
    QCOMPARE(motion->week[kSectionsPerDay].EndSeconds(), 12 * 3600 + 59 * 60 + 59);
    // Kinds never shown have no record.
    QVERIFY(!saved->HasAlarm(kShelter));
}

void tst_EventCfgPage::saveFailureIsShownAndKeepsEdits()
{
    m_fixture = std::make_unique<EventCfgFixture>();
    // A folder that already has the file's name makes the write fail whatever rights the user
    // running the test has.
    QVERIFY(QDir(m_fixture->Tree().OrgFolder()).mkdir(QStringLiteral("alarmlink.xml")));
    m_fixture->PickChannel(kDvr, 0);
    Button("btnOpen")->click();
    // Has to exist before the click: the message box is modal and would otherwise wait for an
    // operator.
    MessageBoxAnswer answer;
    Button("btnSave")->click();
    QCOMPARE(answer.texts, QStringList{TranslateKey("EventCfg.Failed to save the alarm scheme!")});
    QVERIFY(m_fixture->Page().findChildren<CHintDialog*>().isEmpty());
    QCOMPARE(int(m_fixture->Page().CurrentAlarm()->Open), 1);
    // The store has taken the edit although the file could not be written, so the two differ until
    // a later Save succeeds.
    QCOMPARE(int(m_fixture->Store()->GetAlarmLinkManager()->GetAlarmDevice(kDvr, 0, 0)->GetAlarm(kMotion)->Open), 1);
    QVERIFY(QFileInfo(m_fixture->AlarmLinkPath()).isDir());
}

// Save i gives the motion record WndCount i, Sound i % 2 and its link stay time i, so a copy
// made halfway through a save would show mixed values.
void tst_EventCfgPage::savesWhileTheAlarmHandlerCopies()
{
    constexpr int kSaves = 100;
    m_fixture = std::make_unique<EventCfgFixture>();
    CEventCfg& page = m_fixture->Page();
    m_fixture->PickChannel(kDvr, 0);
    Button("btnOpen")->click();
    emit page.Grid()->sig_DragEvent(m_fixture->ChannelItem(kDvr, 1), 0);
    ALARMLINKITEM link;
    // Ties three values to one number: round 7 gives 7 windows, sound 1 and a stay of 7. The link
    // is fetched first so that its other settings are kept.
    auto setRound = [&](int round) {
        CAlarmLinkChannel* alarm = page.CurrentAlarm();
        alarm->WndCount = round;
        alarm->Sound = static_cast<int16_t>(round % 2);
        QCOMPARE(alarm->GetLink(kDvr, 1, link), 0);
        link.stayTime = round;
        alarm->UpdateLink(kDvr, 1, link);
    };
    // Round 1 is saved before the handler gets its first alarm, so even the earliest copy finds a
    // complete record.
    setRound(1);
    Button("btnSave")->click();

    CAlarmHandle* handle = CAlarmHandle::GetInstance();
    Inner_Msg_t alarm{};
    alarm.nMsgId = MSG_NOTIFY_DEVICE_ALARM;
    alarm.nMsgType = INNER_MSG_NOTIFY;
    WriteMsg(DeviceAlarmMsg{0, kMotion, 1, kDvr, static_cast<int32_t>(QDateTime::currentSecsSinceEpoch())}, alarm);
    for (int round = 2; round <= kSaves; ++round) {
        // Pushed just ahead of the save so that the handler is busy copying while the save writes.
        // Rounds 2 to 100 with five alarms each make 495.
        for (int burst = 0; burst < 5; ++burst)
            handle->PushMsg(alarm);
        setRound(round);
        Button("btnSave")->click();
    }

    std::set<int> seen;
    int copies = 0;
    Inner_Msg_t message{};
    QDeadlineTimer deadline(30000);
    // The time limit turns a lost message into a failed count instead of an endless loop.
    while (copies < 5 * (kSaves - 1) && !deadline.hasExpired()) {
        // A non-zero result means that nothing is waiting yet; the short sleep leaves the handler
        // time to run.
        if (CGlobalContext::GetInstance()->PopGuiMsg(message) != 0) {
            QThread::msleep(1);
            continue;
        }
        // Other messages may share the queue and must not count as copies.
        if (message.nMsgId != MSG_NOTIFY_ALARM_LINK)
            continue;
        ++copies;
        Alarm_Event_t event{};
        // The message carries only a key; the event behind it is taken from the context with that
        // key.
        QCOMPARE(CGlobalContext::GetInstance()->TakeAlarmEvent(ReadMsg<AlarmLinkMsg>(message).eventKey, event), 0);
        const auto* copy = CHandleRegistry::Resolve<CAlarmLinkChannel>(event.nLinkageKey);
        QVERIFY(copy);
        const int round = copy->WndCount;
        // Which round a copy shows depends on timing, so any saved round will do. What matters is
        // that the checks below find the same round in every field.
        QVERIFY2(round >= 1 && round <= kSaves, qPrintable(QString::number(round)));
        QCOMPARE(int(copy->Sound), round % 2);
        QCOMPARE(copy->Links().Count(), 1);
        QCOMPARE(copy->Links().At(0)->stayTime, round);
        seen.insert(round);
        // Each copy is held by the registry under its key until it is released, so leaving this
        // out would pile up 495 of them.
        CHandleRegistry::Release(event.nLinkageKey);
    }
    QCOMPARE(copies, 5 * (kSaves - 1));
    QVERIFY(!seen.empty());
}

// Creates the application object before any test runs, which widgets need. The include after it
// brings in the meta-object code of a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(tst_EventCfgPage)
#include "tst_eventcfgpage.moc"

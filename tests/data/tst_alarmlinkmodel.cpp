// The alarm linkage model: records keyed by source, kind records, links and copies.
#include "AlarmEvent.h"
#include "AlarmLinkKinds.h"
#include "CAlarmLinkManager.h"

#include <QtTest>

// Checks the linkage model at its three levels, with a manager holding device records, a device
// holding kind records and a kind record holding links. Each test builds its own objects, changes
// them through one level and reads them back, directly or through the walk helpers WalkKeys() and
// LinkWindows(). The walks keep their position outside the caller, so a First call has to come
// before the Next calls that continue it. Where calls report by number, 0 is success and -1 means
// not found, end of walk or nothing to copy from.
class tst_AlarmLinkModel : public QObject
{
    Q_OBJECT
private slots:
    void keysAreOrderedByBytes();
    void walkOfEmptyModelAndPastTheEnd();
    void walkSurvivesDeletingItsRecord();
    void addReplacesAndDeleteReports();
    void setStoresUnderItsOwnFields();
    // Qt Test pairs this slot by name with channelTypeOfKind() and runs that test once for each
    // row added here.
    void channelTypeOfKind_data();
    void channelTypeOfKind();
    void newKindRecordDefaults();
    void resetScheduleArmsEveryDayAllDay();
    void duplicateLinksActOnTheFirst();
    void linksMatchChannelIn16Bits();
    void linkWalkEnds();
    void windowAndDecoderTakenByOtherSources();
    void channelCopyTakesEverything();
    void deviceCopyKeepsChannelType();
    void cloneIsDeepAndOwned();
    void managerCopyReplacesRecords();
    void copyFromNullOrSelf();
};

namespace {

// Channel, window and decoder channel are narrowed to 16 bits here, before the model sees them,
// while both device ids keep their full width. Fields not set here, such as Stream, keep the
// item's own defaults.
ALARMLINKITEM Link(int devId, int channel, int window, int decoder = 0, int decoderChannel = 0)
{
    ALARMLINKITEM link;
    link.DevID = devId;
    link.Channel = static_cast<int16_t>(channel);
    link.window = static_cast<int16_t>(window);
    link.Decoder = decoder;
    link.DecoderChanner = static_cast<int16_t>(decoderChannel);
    return link;
}

// GetNextDevice() takes no position, so a call of this helper also moves any walk the caller has
// under way on the same model.
QStringList WalkKeys(CAlarmLinkManager& model)
{
    QStringList keys;
    for (CAlarmLinkDevice* device = model.GetFirstDevice(); device; device = model.GetNextDevice())
        keys << QStringLiteral("%1:%2:%3")
                    .arg(device->GetDevID())
                    .arg(device->GetChannel())
                    .arg(device->GetChannelType());
    return keys;
}

// The window number serves as a label: links with the same device and channel can still be told
// apart, and the list shows their order.
QList<int> LinkWindows(CAlarmLinkChannel& alarm)
{
    QList<int> windows;
    ALARMLINKITEM link;
    for (int result = alarm.GetFirstLink(link); result == 0; result = alarm.GetNextLink(link))
        windows << link.window;
    return windows;
}

} // namespace

// Keys sort as text, not as numbers: '-' comes before the digits and "10" before "2" because '1'
// is below '2'. Within device 10, channel 0 comes before channel 1 although it was added later.
void tst_AlarmLinkModel::keysAreOrderedByBytes()
{
    CAlarmLinkManager model;
    model.AddAlarmDevice(2, 0, 0);
    model.AddAlarmDevice(10, 1, 0);
    model.AddAlarmDevice(10, 0, 2);
    model.AddAlarmDevice(-3, 0, 0);
    QCOMPARE(WalkKeys(model), QStringList({"-3:0:0", "10:0:2", "10:1:0", "2:0:0"}));
}

// Asking for the next record is allowed before any walk has begun and again after the end; both
// answer null, so a loop needs no extra guard.
void tst_AlarmLinkModel::walkOfEmptyModelAndPastTheEnd()
{
    CAlarmLinkManager model;
    QVERIFY(!model.GetFirstDevice());
    QVERIFY(!model.GetNextDevice());
    model.AddAlarmDevice(1, 0, 0);
    QVERIFY(model.GetFirstDevice());
    QVERIFY(!model.GetNextDevice());
    QVERIFY(!model.GetNextDevice());
}

// The walk stands on record 1 when that record goes. The next step must still find 2, so the
// position may not depend on the deleted record being there.
void tst_AlarmLinkModel::walkSurvivesDeletingItsRecord()
{
    CAlarmLinkManager model;
    for (int devId : {1, 2, 3})
        model.AddAlarmDevice(devId, 0, 0);
    QCOMPARE(model.GetFirstDevice()->GetDevID(), 1);
    QCOMPARE(model.DeleteAlarmDevice(1, 0, 0), 0);
    QCOMPARE(model.GetNextDevice()->GetDevID(), 2);
}

void tst_AlarmLinkModel::addReplacesAndDeleteReports()
{
    CAlarmLinkManager model;
    model.AddAlarmDevice(5, 1, 0)->AddAlarm(ALARM_MOTION);
    QVERIFY(model.HasAlarmDevice(5, 1, 0));
    QVERIFY(!model.HasAlarmDevice(5, 1, 1));
    // Adding under a key in use gives a record without the earlier kinds. It is no lookup: to keep
    // what is there, call GetAlarmDevice() first.
    CAlarmLinkDevice* replaced = model.AddAlarmDevice(5, 1, 0);
    QCOMPARE(model.GetAlarmDevice(5, 1, 0), replaced);
    QVERIFY(!replaced->HasAlarm(ALARM_MOTION));
    QCOMPARE(model.DeleteAlarmDevice(5, 1, 0), 0);
    QCOMPARE(model.DeleteAlarmDevice(5, 1, 0), -1);
    QVERIFY(!model.GetAlarmDevice(5, 1, 0));
}

void tst_AlarmLinkModel::setStoresUnderItsOwnFields()
{
    CAlarmLinkManager model;
    auto device = std::make_unique<CAlarmLinkDevice>(7, 3, 1);
    // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
    CAlarmLinkDevice* stored = device.get();
    model.SetAlarmDevice(std::move(device));
    QCOMPARE(model.GetAlarmDevice(7, 3, 1), stored);
    // A null record is ignored: the walk below still finds just the one stored before.
    model.SetAlarmDevice(nullptr);
    QCOMPARE(WalkKeys(model), QStringList({"7:3:1"}));
}

void tst_AlarmLinkModel::channelTypeOfKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("channelType");
    // The int() conversions match the column type, which Qt Test checks as the values are streamed
    // in.
    QTest::newRow("alarm input") << int(ALARM_INPUT) << 1;
    QTest::newRow("motion") << int(ALARM_MOTION) << 0;
    QTest::newRow("video loss") << int(ALARM_VIDEO_LOSS) << 0;
    QTest::newRow("disk full") << int(ALARM_DISK_FULL) << 2;
    QTest::newRow("disk error") << int(ALARM_DISK_ERROR) << 2;
    QTest::newRow("disconnect") << int(ALARM_DISCONNECT) << 2;
    QTest::newRow("analysis") << int(ALARM_VIDEO_ANALYSIS) << 0;
    QTest::newRow("face") << int(ALARM_FACE) << 0;
}

void tst_AlarmLinkModel::channelTypeOfKind()
{
    QFETCH(int, kind);
    QTEST(AlarmLinkChannelType(kind), "channelType");
}

void tst_AlarmLinkModel::newKindRecordDefaults()
{
    CAlarmLinkDevice device(1, 0, 0);
    CAlarmLinkChannel* alarm = device.AddAlarm(ALARM_FACE);
    QCOMPARE(alarm->GetKind(), int(ALARM_FACE));
    QCOMPARE(alarm->Open, 0);
    QCOMPARE(alarm->TimeBefore, 10);
    QCOMPARE(alarm->TimeAfter, 60);
    QCOMPARE(alarm->WndCount, 4);
    QVERIFY(alarm->IsLinkListEmpty());
    for (const Time_Section_t& period : alarm->week)
        QVERIFY(period.IsEmpty());
    // Link() leaves Stream alone, so the links built in these tests carry this default of 2.
    const ALARMLINKITEM link;
    QCOMPARE(link.Stream, 2);
    QCOMPARE(link.DecoderChanner, 0);
}

void tst_AlarmLinkModel::resetScheduleArmsEveryDayAllDay()
{
    CAlarmLinkChannel alarm(ALARM_MOTION);
    // The week is one flat array with kSectionsPerDay entries per day, so index 1 belongs to day
    // 0.
    alarm.week[1].BeginHour = 5; // a stray second period of Sunday
    alarm.ResetSchedule();
    for (int day = 0; day < kScheduleDays; ++day) {
        const Time_Section_t* periods = alarm.week + day * kSectionsPerDay;
        QCOMPARE(periods[0].BeginSeconds(), 0);
        // 86399 is 24 * 3600 - 1, the last second of the day, so the end of a period is given as
        // 23:59:59.
        QCOMPARE(periods[0].EndSeconds(), 86399);
        for (int index = 1; index < kSectionsPerDay; ++index)
            QCOMPARE(periods[index].EndHour + periods[index].BeginHour, 0);
    }
}

// Links are not unique by device and channel. Lookup, update and delete take the first match, so
// windows 3, 4 become 9, 4 after the update, in the same place, and 4 after the delete.
void tst_AlarmLinkModel::duplicateLinksActOnTheFirst()
{
    CAlarmLinkChannel alarm(ALARM_MOTION);
    alarm.AddLink(Link(1, 0, 3));
    alarm.AddLink(Link(1, 0, 4));
    QCOMPARE(LinkWindows(alarm), QList<int>({3, 4}));

    ALARMLINKITEM found;
    QCOMPARE(alarm.GetLink(1, 0, found), 0);
    QCOMPARE(found.window, 3);
    QCOMPARE(alarm.UpdateLink(1, 0, Link(1, 0, 9)), 0);
    QCOMPARE(LinkWindows(alarm), QList<int>({9, 4}));
    QCOMPARE(alarm.DeleteLink(1, 0), 0);
    QCOMPARE(LinkWindows(alarm), QList<int>({4}));

    // The marker value 77 shows that a failed lookup leaves the caller's item as it was.
    found.window = 77;
    QCOMPARE(alarm.GetLink(2, 0, found), -1);
    QCOMPARE(found.window, 77);
    QCOMPARE(alarm.UpdateLink(2, 0, Link(2, 0, 1)), -1);
    QCOMPARE(alarm.DeleteLink(2, 0), -1);
}

void tst_AlarmLinkModel::linksMatchChannelIn16Bits()
{
    CAlarmLinkChannel alarm(ALARM_MOTION);
    alarm.AddLink(Link(1, 2, 0));
    // 2 + 65536 is 65538, which narrows to 2 in 16 bits and so matches the stored channel. The
    // device id is compared in full, so 65537 is not 1.
    QVERIFY(alarm.HasLink(1, 2 + 65536));
    QVERIFY(!alarm.HasLink(1 + 65536, 2));
}

void tst_AlarmLinkModel::linkWalkEnds()
{
    CAlarmLinkChannel alarm(ALARM_MOTION);
    ALARMLINKITEM link;
    QCOMPARE(alarm.GetFirstLink(link), -1);
    alarm.AddLink(Link(1, 0, 0));
    QCOMPARE(alarm.GetFirstLink(link), 0);
    QCOMPARE(alarm.GetNextLink(link), -1);
    QCOMPARE(alarm.GetNextLink(link), -1);
    alarm.ClearLinks();
    QVERIFY(alarm.IsLinkListEmpty());
}

void tst_AlarmLinkModel::windowAndDecoderTakenByOtherSources()
{
    CAlarmLinkChannel alarm(ALARM_MOTION);
    alarm.AddLink(Link(1, 0, 2, 40, 3));
    // A source is device and channel together, so channel 1 of the same device counts as another
    // one. The link's own source, asked next, does not find its window taken and can keep it while
    // being edited.
    QVERIFY(alarm.IsWindowTaken(1, 1, 2));
    QVERIFY(!alarm.IsWindowTaken(1, 0, 2));
    QVERIFY(!alarm.IsWindowTaken(2, 0, 5));
    QVERIFY(alarm.IsDecoderChannelTaken(2, 0, 40, 3));
    QVERIFY(!alarm.IsDecoderChannelTaken(1, 0, 40, 3));
    QVERIFY(!alarm.IsDecoderChannelTaken(2, 0, 40, 4));
}

void tst_AlarmLinkModel::channelCopyTakesEverything()
{
    CAlarmLinkChannel source(ALARM_VIDEO_LOSS);
    source.Open = 1;
    source.Emap = 1;
    source.Capture = 1;
    source.Sound = 1;
    source.AlarmRecord = 1;
    source.TimeBefore = 3;
    source.TimeAfter = 100;
    source.WndCount = 9;
    source.week[41].EndHour = 2;
    source.AddLink(Link(4, 1, 0));

    CAlarmLinkChannel target(ALARM_MOTION);
    // The target starts with another kind and a link of its own, so anything left over from before
    // the copy would show.
    target.AddLink(Link(8, 8, 8));
    QCOMPARE(target.CopyFrom(&source), 0);
    QCOMPARE(target.GetKind(), int(ALARM_VIDEO_LOSS));
    QCOMPARE(LinkWindows(target), QList<int>({0}));
    QVERIFY(target.HasLink(4, 1));
    // Five flags of 1 add up to 5; one that was not copied would lower the sum.
    QCOMPARE(target.Open + target.Emap + target.Capture + target.Sound + target.AlarmRecord, 5);
    QCOMPARE(target.TimeBefore, 3);
    QCOMPARE(target.TimeAfter, 100);
    QCOMPARE(target.WndCount, 9);
    QCOMPARE(target.week[41].EndHour, 2);
}

void tst_AlarmLinkModel::deviceCopyKeepsChannelType()
{
    CAlarmLinkDevice source(3, 2, 1);
    source.AddAlarm(ALARM_INPUT)->Open = 1;
    CAlarmLinkDevice target(9, 9, 0);
    target.AddAlarm(ALARM_MOTION);
    QCOMPARE(target.CopyFrom(&source), 0);
    QCOMPARE(target.GetDevID(), 3);
    QCOMPARE(target.GetChannel(), 2);
    // CopyFrom() takes over device id and channel but not the channel type: the target keeps its 0
    // although the source has 1. Clone(), tested below, does carry the type.
    QCOMPARE(target.GetChannelType(), 0);
    QVERIFY(!target.HasAlarm(ALARM_MOTION));
    QCOMPARE(target.GetAlarm(ALARM_INPUT)->Open, 1);
    QVERIFY(target.GetAlarm(ALARM_INPUT) != source.GetAlarm(ALARM_INPUT));
    QCOMPARE(target.DeleteAlarm(ALARM_INPUT), 0);
    QCOMPARE(target.DeleteAlarm(ALARM_INPUT), -1);
}

void tst_AlarmLinkModel::cloneIsDeepAndOwned()
{
    CAlarmLinkDevice source(3, 2, 1);
    source.AddAlarm(ALARM_INPUT)->AddLink(Link(5, 0, 1));
    std::unique_ptr<CAlarmLinkDevice> clone = source.Clone();
    QCOMPARE(clone->GetChannelType(), 1);
    source.GetAlarm(ALARM_INPUT)->ClearLinks();
    QVERIFY(clone->GetAlarm(ALARM_INPUT)->HasLink(5, 0));

    std::unique_ptr<CAlarmLinkChannel> alarmClone = clone->GetAlarm(ALARM_INPUT)->Clone();
    // The kind record's clone must outlive the device it was cloned from, so it may not point into
    // it.
    clone.reset();
    QVERIFY(alarmClone->HasLink(5, 0));
}

void tst_AlarmLinkModel::managerCopyReplacesRecords()
{
    CAlarmLinkManager source;
    source.AddAlarmDevice(1, 0, 0)->AddAlarm(ALARM_MOTION)->Open = 1;
    CAlarmLinkManager target;
    target.AddAlarmDevice(2, 0, 0);
    QCOMPARE(target.CopyFrom(&source), 0);
    QCOMPARE(WalkKeys(target), QStringList({"1:0:0"}));
    // Changing the source after the copy shows that the target holds kind records of its own.
    source.GetAlarmDevice(1, 0, 0)->GetAlarm(ALARM_MOTION)->Open = 0;
    QCOMPARE(target.GetAlarmDevice(1, 0, 0)->GetAlarm(ALARM_MOTION)->Open, 1);

    std::unique_ptr<CAlarmLinkManager> clone = target.Clone();
    target.ClearDevices();
    QCOMPARE(WalkKeys(*clone), QStringList({"1:0:0"}));
}

// A copy onto itself must not empty the record before reading it.
void tst_AlarmLinkModel::copyFromNullOrSelf()
{
    CAlarmLinkManager model;
    CAlarmLinkDevice* device = model.AddAlarmDevice(1, 0, 0);
    CAlarmLinkChannel* alarm = device->AddAlarm(ALARM_MOTION);
    alarm->AddLink(Link(2, 0, 0));
    QCOMPARE(model.CopyFrom(nullptr), -1);
    QCOMPARE(device->CopyFrom(nullptr), -1);
    QCOMPARE(alarm->CopyFrom(nullptr), -1);
    QCOMPARE(model.CopyFrom(&model), 0);
    QCOMPARE(device->CopyFrom(device), 0);
    QCOMPARE(alarm->CopyFrom(alarm), 0);
    // Comparing pointers, not contents, shows that a copy onto itself leaves the records in place.
    // A rebuild would strand pointers such as device and alarm.
    QCOMPARE(model.GetAlarmDevice(1, 0, 0), device);
    QCOMPARE(device->GetAlarm(ALARM_MOTION), alarm);
    QVERIFY(alarm->HasLink(2, 0));
}

QTEST_GUILESS_MAIN(tst_AlarmLinkModel)
#include "tst_alarmlinkmodel.moc"

// alarmlink.xml: reading with its period merge, failures, and writing.
#include "AlarmEvent.h"
#include "CAlarmLinkManager.h"
#include "XmlTestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_alarmlinkfile {

// Each test makes its own CAlarmLinkManager and checks it from one side: the loading tests write
// XML put together by the helpers below and look at the model, the writing test fills a model and
// looks at the file, and the round trip does both. Qt Test runs the private slots, and a slot
// ending in _data supplies the rows for the one it is named after.
class tst_AlarmLinkFile : public QObject
{
    Q_OBJECT
private slots:
    void periodsMerge_data();
    void periodsMerge();
    void periodOfNoDayIsSkipped();
    void missingAttributeKeepsWhatWasRead_data();
    void missingAttributeKeepsWhatWasRead();
    void loadFailures();
    void emptyRootGivesEmptyModel();
    void writesElementsAndAttributesInOrder();
    void reloadKeepsWhatTheWriterWrote();
    void numbersKeepTheirLow16Bits();
    void saveFailures();

private:
    QString WriteFile(const QByteArray& devices);
    QTemporaryDir m_dir;
};

namespace {

// Both times must have three parts separated by colons, since b and e are indexed without a check.
// The day is written as given, so tests can pass days that do not exist.
QByteArray Time(int day, const char* begin, const char* end)
{
    const QList<QByteArray> b = QByteArray(begin).split(':');
    const QList<QByteArray> e = QByteArray(end).split(':');
    return "<Time Week=\"" + QByteArray::number(day) + "\" BeginHour=\"" + b[0] + "\" BeginMin=\"" + b[1] +
           "\" BeginSec=\"" + b[2] + "\" EndHour=\"" + e[0] + "\" EndMin=\"" + e[1] + "\" EndSec=\"" + e[2] + "\"/>";
}

// WndCount is 9 because a new alarm has 4, as the writing test shows; a 9 in the model therefore
// must have come from the file.
const QByteArray kSettings =
    "AlarmRecord=\"1\" TimeBefore=\"5\" TimeAfter=\"30\" Emap=\"1\" Capture=\"0\" Sound=\"1\" WndCount=\"9\"";

// The attributes can be replaced as a whole, to leave one out or to give an odd number.
QByteArray Device(int devId, const QByteArray& inside, const QByteArray& attributes = "Channel=\"0\" ChannelType=\"0\"")
{
    return "<AlarmDevice DevID=\"" + QByteArray::number(devId) + "\" " + attributes + ">" + inside + "</AlarmDevice>";
}

// Passing an empty open drops the attribute. The element's spelling is the one the file uses, so
// it must stay as it is.
QByteArray Motion(const QByteArray& inside, const QByteArray& open = " Open=\"1\"")
{
    return "<MotionDetecet " + kSettings + open + ">" + inside + "</MotionDetecet>";
}

// Gives the same form as the test rows, such as "08:00:00-12:00:00", so that periods can be
// compared as text.
QString Text(const Time_Section_t& period)
{
    return QString::asprintf("%02d:%02d:%02d-%02d:%02d:%02d", period.BeginHour, period.BeginMin, period.BeginSec,
                             period.EndHour, period.EndMin, period.EndSec);
}

// The used periods of a day, in slot order; empty slots between used ones show as "empty".
QStringList DayPeriods(const CAlarmLinkChannel& alarm, int day)
{
    // The week is one flat array with the slots of a day side by side. The first pass finds the
    // last used slot, so trailing empty ones are cut off; a day without periods keeps lastUsed at
    // -1 and gives an empty list.
    QStringList periods;
    int lastUsed = -1;
    for (int index = 0; index < kSectionsPerDay; ++index) {
        if (!alarm.week[day * kSectionsPerDay + index].IsEmpty())
            lastUsed = index;
    }
    for (int index = 0; index <= lastUsed; ++index) {
        const Time_Section_t& period = alarm.week[day * kSectionsPerDay + index];
        periods << (period.IsEmpty() ? QStringLiteral("empty") : Text(period));
    }
    return periods;
}

// Prepoint and Stream are left as the item starts out; the writing test expects them in the file
// as 0 and 2. The other numbers are narrowed to 16 bits, except the device id, stayTime and
// Decoder.
ALARMLINKITEM Link(int devId, int channel, int window, int decoderChannel)
{
    ALARMLINKITEM link;
    link.DevID = devId;
    link.Channel = static_cast<int16_t>(channel);
    link.window = static_cast<int16_t>(window);
    link.stayTime = 20;
    link.Decoder = 0;
    link.DecoderChanner = static_cast<int16_t>(decoderChannel);
    return link;
}

} // namespace

// Uses one file name, so a second call in the same test folder replaces the first file. The path
// comes back empty when the file cannot be written, and Load then fails in the calling test.
QString tst_AlarmLinkFile::WriteFile(const QByteArray& devices)
{
    return QString::fromUtf8(
        XmlTestFiles::WriteDocument(m_dir.filePath(QStringLiteral("alarmlink.xml")), "AlarmLink", devices));
}

// The periods in "read" are loaded in the order given, and "periods" is what the day must hold
// afterwards. Order matters, because each new period is compared with what the earlier ones have
// left.
void tst_AlarmLinkFile::periodsMerge_data()
{
    QTest::addColumn<QStringList>("read");
    QTest::addColumn<QStringList>("periods");
    const QString morning = QStringLiteral("08:00:00-12:00:00");
    // 07:00-09:00 begins before the stored period and ends inside it, so only the begin moves.
    QTest::newRow("earlier begin extends the begin")
        << QStringList{morning, "07:00:00-09:00:00"} << QStringList{"07:00:00-12:00:00"};
    QTest::newRow("same begin extends the end")
        << QStringList{morning, "08:00:00-14:00:00"} << QStringList{"08:00:00-14:00:00"};
    QTest::newRow("inside is covered") << QStringList{morning, "09:00:00-10:00:00"} << QStringList{morning};
    QTest::newRow("around replaces") << QStringList{morning, "06:00:00-13:00:00"} << QStringList{"06:00:00-13:00:00"};
    // A period that begins inside the stored one and ends after it is not merged: both stay,
    // overlapping from 10:00 to 12:00.
    QTest::newRow("overlapping the end is a period of its own")
        << QStringList{morning, "10:00:00-14:00:00"} << QStringList{morning, "10:00:00-14:00:00"};
    QTest::newRow("touching the begin extends it")
        << QStringList{morning, "06:00:00-08:00:00"} << QStringList{"06:00:00-12:00:00"};
    // The second period turns the first into 06:00-12:00. The third begins exactly at that end and
    // still gets its own slot, so touching merges at the begin but not at the end.
    QTest::newRow("touching the end is a period of its own")
        << QStringList{morning, "06:00:00-08:00:00", "12:00:00-14:00:00"}
        << QStringList{"06:00:00-12:00:00", "12:00:00-14:00:00"};
    // Half-hour periods with half-hour gaps, 01:00-01:30 up to 07:00-07:30, so that none can merge
    // and each needs a slot. A day has six.
    QStringList seven;
    for (int hour = 1; hour <= 7; ++hour)
        seven << QString::asprintf("%02d:00:00-%02d:30:00", hour, hour);
    QTest::newRow("a seventh period is dropped") << seven << seven.mid(0, 6);
}

void tst_AlarmLinkFile::periodsMerge()
{
    QFETCH(QStringList, read);
    QByteArray times;
    for (const QString& period : read) {
        const QStringList ends = period.split(QLatin1Char('-'));
        // All periods go to day 3; the check of day 2 at the end shows that none slipped into the
        // day before.
        times += Time(3, ends[0].toLatin1().constData(), ends[1].toLatin1().constData());
    }
    CAlarmLinkManager model;
    // The result is 0 in the row with seven periods too: a dropped period is no load error.
    QCOMPARE(model.Load(WriteFile(Device(1, Motion(times))).toUtf8().constData()), 0);
    const CAlarmLinkChannel* alarm = model.GetAlarmDevice(1, 0, 0)->GetAlarm(ALARM_MOTION);
    QTEST(DayPeriods(*alarm, 3), "periods");
    QVERIFY(DayPeriods(*alarm, 2).isEmpty());
}

void tst_AlarmLinkFile::periodOfNoDayIsSkipped()
{
    // Valid days are 0 to 6. The good period comes last, so finding it shows that the two bad ones
    // were passed over without ending the load.
    const QByteArray times =
        Time(7, "01:00:00", "02:00:00") + Time(-1, "01:00:00", "02:00:00") + Time(6, "03:00:00", "04:00:00");
    CAlarmLinkManager model;
    QCOMPARE(model.Load(WriteFile(Device(1, Motion(times))).toUtf8().constData()), 0);
    const CAlarmLinkChannel* alarm = model.GetAlarmDevice(1, 0, 0)->GetAlarm(ALARM_MOTION);
    for (int day = 0; day < 6; ++day)
        QVERIFY(DayPeriods(*alarm, day).isEmpty());
    QCOMPARE(DayPeriods(*alarm, 6), QStringList{"03:00:00-04:00:00"});
}

// Each row leaves out one attribute of device 2. partialRecord tells whether the device is in the
// model afterwards: without ChannelType it is not, while a gap further inside comes after the
// device was added.
void tst_AlarmLinkFile::missingAttributeKeepsWhatWasRead_data()
{
    QTest::addColumn<QByteArray>("broken");
    QTest::addColumn<bool>("partialRecord");
    QTest::newRow("device without ChannelType") << Device(2, Motion(""), "Channel=\"0\"") << false;
    QTest::newRow("kind without Open") << Device(2, Motion("", "")) << true;
    // Cuts the attribute out of a complete period, so the missing Week is the sole difference.
    QTest::newRow("period without Week") << Device(2, Motion(Time(1, "01:00:00", "02:00:00").replace("Week=\"1\"", "")))
                                         << true;
    // DecoderChanner is missing as well, but that one is optional, as numbersKeepTheirLow16Bits
    // shows; the failure comes from Stream.
    QTest::newRow("link without Stream")
        << Device(
               2,
               Motion("<Policy DevID=\"4\" Channel=\"0\" window=\"0\" Prepoint=\"0\" stayTime=\"20\" Decoder=\"0\"/>"))
        << true;
}

void tst_AlarmLinkFile::missingAttributeKeepsWhatWasRead()
{
    QFETCH(QByteArray, broken);
    const QByteArray complete = Device(1, Motion(Time(0, "01:00:00", "02:00:00")));
    CAlarmLinkManager model;
    // The broken device stands between two complete ones. Device 1 must survive and device 3 must
    // be absent, which shows that loading stops at the gap and does not undo what came before.
    QCOMPARE(model.Load(WriteFile(complete + broken + Device(3, Motion(""))).toUtf8().constData()),
             CAlarmLinkManager::kMissingAttribute);
    QCOMPARE(model.GetAlarmDevice(1, 0, 0)->GetAlarm(ALARM_MOTION)->Open, 1);
    QVERIFY(!model.HasAlarmDevice(3, 0, 0));
    // The record of the failing element stays with the attributes read before the gap.
    QFETCH(bool, partialRecord);
    const CAlarmLinkDevice* partial = model.GetAlarmDevice(2, 0, 0);
    QCOMPARE(partial != nullptr, partialRecord);
    if (partial) {
        const CAlarmLinkChannel* alarm = partial->GetAlarm(ALARM_MOTION);
        QVERIFY(alarm);
        // 9 is the value from the file and not the starting 4, so the attributes ahead of the gap
        // were taken over.
        QCOMPARE(alarm->WndCount, 9);
        // Holds for the row with a Policy too: an incomplete link is not added.
        QVERIFY(alarm->IsLinkListEmpty());
    }
}

void tst_AlarmLinkFile::loadFailures()
{
    CAlarmLinkManager model;
    // Device 5 is a marker that shows whether a failed load has touched the model.
    model.AddAlarmDevice(5, 0, 0);
    QCOMPARE(model.Load(nullptr), CAlarmLinkManager::kNoPath);
    QCOMPARE(model.Load(m_dir.filePath(QStringLiteral("absent.xml")).toUtf8().constData()),
             CAlarmLinkManager::kFileError);
    const QString broken = m_dir.filePath(QStringLiteral("broken.xml"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<AlarmLink><AlarmDevice");
    // Closing writes out the buffered bytes; before that Load could find an empty file.
    file.close();
    QCOMPARE(model.Load(broken.toUtf8().constData()), CAlarmLinkManager::kFileError);
    // A null path, an absent file and text that does not parse all leave the old model in place.
    QVERIFY(model.HasAlarmDevice(5, 0, 0));

    QFile other(broken);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("<?xml version=\"1.0\"?><Other/>");
    other.close();
    QCOMPARE(model.Load(broken.toUtf8().constData()), CAlarmLinkManager::kNoRoot);
    // This file parses but has the wrong root. The load fails as well, yet the marker is gone:
    // here the model is already cleared when the error is found.
    QVERIFY(!model.GetFirstDevice());
}

void tst_AlarmLinkFile::emptyRootGivesEmptyModel()
{
    CAlarmLinkManager model;
    // The device added beforehand must vanish, since a load replaces the model and does not add to
    // it.
    model.AddAlarmDevice(5, 0, 0);
    QCOMPARE(model.Load(WriteFile("").toUtf8().constData()), 0);
    QVERIFY(!model.GetFirstDevice());
}

void tst_AlarmLinkFile::writesElementsAndAttributesInOrder()
{
    CAlarmLinkManager model;
    CAlarmLinkDevice* two = model.AddAlarmDevice(2, 1, 0);
    CAlarmLinkChannel* motion = two->AddAlarm(ALARM_MOTION);
    // Slot 7 is day 1, slot 1, at six slots a day, and so comes out as Week=1. The values are
    // begin hour, minute, second, then the end; the file puts the seconds before the minutes.
    motion->week[7] = Time_Section_t{1, 2, 3, 4, 5, 6};
    motion->week[8] = Time_Section_t{9, 0, 0, 9, 0, 0};  // empty: not written
    motion->week[9] = Time_Section_t{10, 0, 0, 8, 0, 0}; // begins after its end: not written
    motion->AddLink(Link(7, 3, 1, -1));
    two->AddAlarm(ALARM_FACE);
    two->AddAlarm(ALARM_VIDEO_LOSS);
    two->AddAlarm(ALARM_SOUND); // a kind the file has no element for
    model.AddAlarmDevice(10, 0, 2)->AddAlarm(ALARM_DISCONNECT);

    const QByteArray path = m_dir.filePath(QStringLiteral("written.xml")).toUtf8();
    QCOMPARE(model.Save(path.constData()), 0);
    // What an alarm starts with when nothing has been set on it.
    const QString settings =
        QStringLiteral("AlarmRecord=0 TimeBefore=10 TimeAfter=60 Emap=0 Capture=0 Sound=0 WndCount=4 Open=0");
    // The order of adding does not decide the order in the file: device 10 comes before device 2,
    // and VideoLost before FaceDetect, though both were added later. The sound alarm has no line.
    QCOMPARE(XmlTestFiles::Outline(path),
             QStringList({
                 XmlTestFiles::kDeclaration,
                 "AlarmLink",
                 "  AlarmDevice DevID=10 Channel=0 ChannelType=2",
                 "    Disconnect " + settings,
                 "  AlarmDevice DevID=2 Channel=1 ChannelType=0",
                 "    MotionDetecet " + settings,
                 "      Time Week=1 BeginHour=1 BeginSec=3 BeginMin=2 EndHour=4 EndSec=6 EndMin=5",
                 "      Policy DevID=7 Channel=3 window=1 Prepoint=0 stayTime=20 Decoder=0 DecoderChanner=-1 Stream=2",
                 "    VideoLost " + settings,
                 "    FaceDetect " + settings,
             }));
}

void tst_AlarmLinkFile::reloadKeepsWhatTheWriterWrote()
{
    CAlarmLinkManager model;
    CAlarmLinkDevice* device = model.AddAlarmDevice(3, 0, 0);
    CAlarmLinkChannel* human = device->AddAlarm(ALARM_HUMAN);
    human->Open = 1;
    human->ResetSchedule();
    human->AddLink(Link(8, 1, 2, -1));
    // Has no element in the file, so it is lost in the save and must be absent after the reload.
    device->AddAlarm(ALARM_SOUND);
    const QByteArray path = m_dir.filePath(QStringLiteral("roundtrip.xml")).toUtf8();
    QCOMPARE(model.Save(path.constData()), 0);

    CAlarmLinkManager reloaded;
    QCOMPARE(reloaded.Load(path.constData()), 0);
    const CAlarmLinkDevice* read = reloaded.GetAlarmDevice(3, 0, 0);
    QVERIFY(!read->HasAlarm(ALARM_SOUND));
    CAlarmLinkChannel* readHuman = read->GetAlarm(ALARM_HUMAN);
    QVERIFY(readHuman);
    QCOMPARE(readHuman->Open, 1);
    // ResetSchedule filled the week with whole days; day 4 stands for the rest.
    QCOMPARE(DayPeriods(*readHuman, 4), QStringList{"00:00:00-23:59:59"});
    ALARMLINKITEM link;
    // The link is looked up by device and channel; 0 means it was found and copied into link.
    QCOMPARE(readHuman->GetLink(8, 1, link), 0);
    // -1 must come back as -1, so the sign survives writing and reading.
    QCOMPARE(link.DecoderChanner, -1);
    QCOMPARE(link.window, 2);
    QCOMPARE(link.stayTime, 20);
    // Link() does not set Stream, so this is the item's starting value after the round trip.
    QCOMPARE(link.Stream, 2);
}

void tst_AlarmLinkFile::numbersKeepTheirLow16Bits()
{
    // 65538 is 65536 + 2, so its low 16 bits give channel 2, under which GetLink finds it below.
    // The device's 65537 becomes channel 1 in the same way, and its leading space does no harm.
    const QByteArray policy = "<Policy DevID=\"4\" Channel=\"65538\" window=\"1\" Prepoint=\"0\" stayTime=\"20\" "
                              "Decoder=\"0\" Stream=\"1\"/>";
    CAlarmLinkManager model;
    QCOMPARE(
        model.Load(WriteFile(Device(1, Motion(policy), "Channel=\" 65537\" ChannelType=\"0\"")).toUtf8().constData()),
        0);
    const CAlarmLinkDevice* device = model.GetAlarmDevice(1, 1, 0);
    QVERIFY(device);
    ALARMLINKITEM link;
    QCOMPARE(device->GetAlarm(ALARM_MOTION)->GetLink(4, 2, link), 0);
    // The policy text has no DecoderChanner. It reads as 0 and, unlike a missing Stream, does not
    // fail the load.
    QCOMPARE(link.DecoderChanner, 0);
    QCOMPARE(link.Stream, 1);
}

void tst_AlarmLinkFile::saveFailures()
{
    CAlarmLinkManager model;
    QCOMPARE(model.Save(nullptr), CAlarmLinkManager::kNoPath);
    // Save does not create missing folders, so such a path gives a file error.
    QCOMPARE(model.Save(m_dir.filePath(QStringLiteral("no/such/folder/alarmlink.xml")).toUtf8().constData()),
             CAlarmLinkManager::kFileError);
}

QTEST_GUILESS_MAIN(tst_AlarmLinkFile)
}  // namespace tst_alarmlinkfile

#include "tst_alarmlinkfile.moc"

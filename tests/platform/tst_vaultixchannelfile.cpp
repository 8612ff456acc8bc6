// The backup program's channel recording: a stream cut into MP4 files of the packet length,
// each starting at a key frame and playing whole, whatever the stream's shape; a write that
// fails (a full disk, made with a file-size limit) ends the file at its last whole fragment.

#include "FileSizeLimit.h"
#include "MediaFileProbe.h"
#include "NyTestStream.h"
#include "OutsidePlayerVerdict.h"
#include "VaultixChannelFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_vaultixchannelfile {

using Frames = std::vector<std::vector<uint8_t>>;

Frames Encode(int codec, int frames, int keyInterval, int64_t start_ms)
{
    NyTestStreamSpec spec;
    spec.codec = codec;
    spec.frames = frames;
    spec.keyInterval = keyInterval;
    spec.start_ms = start_ms;
    return NyTestStream::EncodeFrames(spec);
}

// A channel file in a temporary folder that numbers its files and keeps the journal and the
// files it said were finished.
struct Fixture
{
    explicit Fixture(int64_t packet_ms)
        : file([this] { return dir.filePath(QStringLiteral("f%1.mp4").arg(++made, 2, 10, QLatin1Char('0'))); },
               packet_ms, [this](const QString& line) { journal << line; },
               [this](const QString& path) { finished << QFileInfo(path).fileName(); })
    {
    }
    void Feed(const Frames& frames)
    {
        for (const auto& frame : frames)
            file.Take(frame.data(), frame.size());
    }
    QStringList Files() const { return QDir(dir.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    int made = 0;
    QStringList journal;
    QStringList finished;
    VaultixChannelFile file;
};

class tst_VaultixChannelFile : public QObject
{
    Q_OBJECT
private slots:
    void filesOfThePacketLength_data();
    void filesOfThePacketLength();
    void closedBeforeAnyKeyFrameLeavesNoFile();
    void streamInAnyChunking();
    void aFileLeftOpenPlaysToItsLastFragment();
    void aNewPacketLengthEndsTheOpenFileByIt();
    void aFailedWriteEndsTheFileAtItsLastWholeFragment_data();
    void aFailedWriteEndsTheFileAtItsLastWholeFragment();
};

void tst_VaultixChannelFile::filesOfThePacketLength_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("leadingPictures"); // P frames of a stream joined mid-group
    QTest::addColumn<int64_t>("jump_ms");     // how far the time jumps at the 21st picture (a key frame)
    QTest::addColumn<bool>("withSound");
    QTest::addColumn<QList<int>>("pictures"); // per file

    // 150 pictures at 25 a second, a key frame every 10, packets of 2 s: files start at the
    // first key frame at or after 2 s from their start.
    QTest::newRow("H.264") << 1 << 0 << int64_t(0) << false << QList<int>{50, 50, 50};
    QTest::newRow("H.265") << 2 << 0 << int64_t(0) << false << QList<int>{50, 50, 50};
    QTest::newRow("joined mid-group: starts at the key frame")
        << 1 << 4 << int64_t(0) << false << QList<int>{50, 50, 50};
    QTest::newRow("sound between pictures is not recorded") << 1 << 0 << int64_t(0) << true << QList<int>{50, 50, 50};
    QTest::newRow("time jumps back: a new file at once")
        << 1 << 0 << int64_t(-600000) << false << QList<int>{20, 50, 50, 30};
    QTest::newRow("time jumps forward: a new file at once")
        << 1 << 0 << int64_t(3600000) << false << QList<int>{20, 50, 50, 30};
    // 1 s more between pictures 20 and 21: the packet's 2 s are reached 1 s early.
    QTest::newRow("short jump forward stays in the file")
        << 1 << 0 << int64_t(1000) << false << QList<int>{30, 50, 50, 20};
}

void tst_VaultixChannelFile::filesOfThePacketLength()
{
    QFETCH(int, codec);
    QFETCH(int, leadingPictures);
    QFETCH(int64_t, jump_ms);
    QFETCH(bool, withSound);
    QFETCH(QList<int>, pictures);

    constexpr int64_t kStart_ms = 1600000000000;
    Frames frames = Encode(codec, 150, 10, kStart_ms);
    QVERIFY(!frames.empty());
    if (jump_ms != 0) {
        // Every frame from the 21st on moves by the jump, as a device clock set mid-stream.
        for (size_t i = 20; i < frames.size(); ++i)
            reinterpret_cast<NyFrameHeader*>(frames[i].data())->pts_ms += uint64_t(jump_ms);
    }
    Frames stream;
    // A stream joined mid-group starts with the last P frames of the group before.
    const Frames before = Encode(codec, 10, 10, kStart_ms - 400);
    for (int i = 10 - leadingPictures; i < 10; ++i)
        stream.push_back(before[size_t(i)]);
    for (size_t i = 0; i < frames.size(); ++i) {
        stream.push_back(frames[i]);
        if (withSound)
            stream.push_back(NyTestStream::AudioFrame(int64_t(kStart_ms + 40 * int64_t(i)), 320));
    }

    Fixture fixture(2000);
    fixture.Feed(stream);
    fixture.file.Close(QStringLiteral("stop"));

    const QStringList files = fixture.Files();
    QCOMPARE(files.size(), pictures.size());
    for (int i = 0; i < files.size(); ++i) {
        const MediaFileProbe probe = MediaFileProbe::Decode(fixture.dir.filePath(files[i]));
        QVERIFY2(probe.opened, qPrintable(files[i]));
        QVERIFY2(probe.first_is_key, qPrintable(files[i]));
        QCOMPARE(probe.pictures, pictures[i]);
    }
    QCOMPARE(fixture.file.FilesFinished(), pictures.size());
    QCOMPARE(fixture.journal.filter(QStringLiteral(" closed (")).size(), pictures.size());
    // Each told once, as it was finished: the disk's rules count on every one.
    QCOMPARE(fixture.finished, files);
    QVERIFY(fixture.file.CurrentFile().isEmpty());
}

void tst_VaultixChannelFile::closedBeforeAnyKeyFrameLeavesNoFile()
{
    const Frames group = Encode(1, 10, 10, 1600000000000);
    Fixture fixture(2000);
    for (size_t i = 1; i < group.size(); ++i)
        fixture.file.Take(group[i].data(), group[i].size());
    fixture.file.Close(QStringLiteral("link lost"));
    QVERIFY(fixture.Files().isEmpty());
    QVERIFY(fixture.finished.isEmpty());
    QCOMPARE(fixture.file.FilesFinished(), 0);
    QCOMPARE(fixture.file.FramesTaken(), 9);
}

void tst_VaultixChannelFile::streamInAnyChunking()
{
    // The device library hands whole frames; bytes cut anywhere must record the same.
    const std::vector<uint8_t> bytes = NyTestStream::Concatenate(Encode(1, 60, 10, 1600000000000));
    Fixture fixture(60000);
    for (size_t at = 0; at < bytes.size(); at += 777)
        fixture.file.Take(bytes.data() + at, std::min<size_t>(777, bytes.size() - at));
    fixture.file.Close(QStringLiteral("stop"));
    QCOMPARE(fixture.Files().size(), 1);
    QCOMPARE(MediaFileProbe::Decode(fixture.dir.filePath(fixture.Files().constFirst())).pictures, 60);
}

void tst_VaultixChannelFile::aFileLeftOpenPlaysToItsLastFragment()
{
    // As a killed program or a power cut leaves it: what is on the disk while the file is open.
    Fixture fixture(60000);
    fixture.Feed(Encode(1, 75, 10, 1600000000000));
    const QString open = fixture.file.CurrentFile();
    QVERIFY(!open.isEmpty());
    const QString copy = fixture.dir.filePath(QStringLiteral("left.mp4.copy"));
    QVERIFY(QFile::copy(open, copy));
    const MediaFileProbe probe = MediaFileProbe::Decode(copy);
    QVERIFY(probe.opened);
    QVERIFY(probe.first_is_key);
    // Every group but the one still being written: 7 of 8 groups of 10 (the last has 5).
    QVERIFY2(probe.pictures >= 70, qPrintable(QString::number(probe.pictures)));
    fixture.file.Close(QStringLiteral("stop"));
    QCOMPARE(MediaFileProbe::Decode(open).pictures, 75);
}

void tst_VaultixChannelFile::aNewPacketLengthEndsTheOpenFileByIt()
{
    const Frames frames = Encode(1, 150, 10, 1600000000000);
    Fixture fixture(60000);
    fixture.Feed(Frames(frames.begin(), frames.begin() + 50));
    // Plan read again with packets of 1 s: the file open for 2 s ends at the next key frame,
    // the next ones at the first key frame 1 s after their start.
    fixture.file.SetPacketLength(1000);
    fixture.Feed(Frames(frames.begin() + 50, frames.end()));
    fixture.file.Close(QStringLiteral("stop"));
    QList<int> pictures;
    for (const QString& file : fixture.Files())
        pictures << MediaFileProbe::Decode(fixture.dir.filePath(file)).pictures;
    QCOMPARE(pictures, (QList<int>{50, 30, 30, 30, 10}));
}

void tst_VaultixChannelFile::aFailedWriteEndsTheFileAtItsLastWholeFragment_data()
{
    // Where the file's writes begin to fail, as a share of the whole recording's size (its
    // 75 pictures in groups of 10); 0 for a limit inside its header.
    QTest::addColumn<double>("limitShare");
    QTest::newRow("in the header") << 0.0;
    QTest::newRow("in the middle") << 0.5;
    QTest::newRow("in its last fragment, written as it closes") << 0.97;
}

void tst_VaultixChannelFile::aFailedWriteEndsTheFileAtItsLastWholeFragment()
{
    QFETCH(double, limitShare);
    const Frames frames = Encode(1, 75, 10, 1600000000000);
    qint64 whole_bytes = 0;
    {
        Fixture whole(60000);
        whole.Feed(frames);
        whole.file.Close(QStringLiteral("stop"));
        QCOMPARE(whole.Files().size(), 1);
        whole_bytes = QFileInfo(whole.dir.filePath(whole.Files().constFirst())).size();
    }

    Fixture fixture(60000);
    {
        const FileSizeLimit limit(limitShare > 0 ? rlim_t(double(whole_bytes) * limitShare) : 64);
        fixture.Feed(frames);
        fixture.file.Close(QStringLiteral("stop"));
    }
    const QStringList cut = fixture.journal.filter(QStringLiteral(" cut at its last whole fragment ("));
    if (limitShare == 0) {
        // Nothing plays: no file is left, and a disk that stays full is said once, however
        // many key frames try a new file.
        QVERIFY(fixture.Files().isEmpty());
        QVERIFY(fixture.finished.isEmpty());
        QVERIFY(cut.isEmpty());
        QCOMPARE(fixture.journal.filter(QStringLiteral(" cannot be written (write failed, File too large)")).size(), 1);
        return;
    }
    QVERIFY2(!cut.isEmpty(), qPrintable(fixture.journal.join(QLatin1Char('\n'))));
    // A cut file plays clean to its end, as many pictures as the journal says, whole groups.
    static const QRegularExpression kCut(QStringLiteral("^file (.*) cut at .*: (\\d+) pictures, ([0-9.]+) s$"));
    for (const QString& line : cut) {
        const QRegularExpressionMatch m = kCut.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        QVERIFY2(line.contains(QLatin1String(", File too large)")), qPrintable(line));
        const OutsidePlayerVerdict verdict = OutsidePlayerVerdict::Of(m.captured(1));
        QVERIFY2(verdict.Accepted(), qPrintable(line + QLatin1Char('\n') + verdict.errors));
        const MediaFileProbe probe = MediaFileProbe::Decode(m.captured(1));
        QVERIFY(probe.first_is_key);
        QCOMPARE(probe.pictures, m.captured(2).toInt());
        QCOMPARE(probe.pictures % 10, 0);
        QCOMPARE(m.captured(3).toDouble(), probe.pictures * 0.04);
    }
    // The next key frame begins a new file, which is cut too or, smaller, ends whole.
    for (const QString& file : fixture.Files()) {
        const OutsidePlayerVerdict verdict = OutsidePlayerVerdict::Of(fixture.dir.filePath(file));
        QVERIFY2(verdict.Accepted(), qPrintable(file + QLatin1Char('\n') + verdict.errors));
    }
    const MediaFileProbe first = MediaFileProbe::Decode(fixture.dir.filePath(fixture.Files().constFirst()));
    if (limitShare > 0.9)
        QCOMPARE(first.pictures, 70);
    else
        QVERIFY2(first.pictures > 0 && first.pictures < 70, qPrintable(QString::number(first.pictures)));
    QCOMPARE(fixture.finished, fixture.Files());
}

QTEST_GUILESS_MAIN(tst_VaultixChannelFile)
} // namespace tst_vaultixchannelfile

#include "tst_vaultixchannelfile.moc"

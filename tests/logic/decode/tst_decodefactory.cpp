// Which play SDK a decode channel opens a stream or a file with: the decode table of the SDK
// description, the fall-back to the play SDK of the same id, and the client's own stream files.
#include "CDecodeSoftChannel.h"
#include "DecodeSdkRig.h"
#include "NyTestStream.h"
#include "PlayFileRules.h"

#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_decodefactory {

using namespace DecodeTest;

namespace {

constexpr int kPort = 11;
// Whether the open succeeded is not part of the case.
constexpr int kAnyResult = -1;

enum FileContent {
    OWN_STREAM_FILE,    // "264DV" header and stream frames
    OWN_HEADER_ONLY,    // the 1036-byte header and nothing else
    OWN_HEADER_AND_ONE, // the header and one byte
    RAW_H264,           // an Annex-B elementary stream
};

std::vector<uint8_t> Content(int kind)
{
    NyTestStreamSpec spec;
    spec.frames = 10;
    const auto frames = NyTestStream::EncodeFrames(spec);
    std::vector<uint8_t> bytes;
    if (kind == RAW_H264) {
        constexpr size_t kHeader_bytes = 32;
        for (const auto& frame : frames)
            bytes.insert(bytes.end(), frame.begin() + kHeader_bytes, frame.end());
        return bytes;
    }
    bytes = NyTestStream::OwnFileHeader(spec);
    if (kind == OWN_STREAM_FILE) {
        const auto stream = NyTestStream::Concatenate(frames);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
    } else if (kind == OWN_HEADER_AND_ONE) {
        bytes.push_back(0);
    }
    return bytes;
}

} // namespace

class tst_DecodeFactory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stream_data();
    void stream();
    void file_data();
    void file();
    void ownStreamFileBoundary();

private:
    std::unique_ptr<DecodeSdkRig> m_rig;
};

void tst_DecodeFactory::initTestCase()
{
    m_rig = std::make_unique<DecodeSdkRig>();
    QVERIFY(m_rig->IsReady());
}

void tst_DecodeFactory::stream_data()
{
    QTest::addColumn<int>("fac");
    QTest::addColumn<int>("playFac");
    QTest::addColumn<bool>("opened");
    QTest::newRow("decode table: same id") << 0 << 0 << true;
    QTest::newRow("decode table: another id") << 6 << 3 << true;
    QTest::newRow("no entry: the play SDK of the same id") << 5 << 5 << true;
    QTest::newRow("named play SDK not loaded") << 3 << 4 << false;
}

void tst_DecodeFactory::stream()
{
    QFETCH(int, fac);
    QFETCH(int, playFac);
    QFETCH(bool, opened);
    CDecodeSoftChannel channel(kPort, &m_rig->Manager());
    if (!opened)
        QTest::ignoreMessage(QtDebugMsg, "playsdk NULLL");
    QCOMPARE(channel.OpenStreamEx(kPort, fac, true), opened);
    QCOMPARE(channel.GetPlayFactory(), playFac);
    QCOMPARE(bool(channel.m_bOpen), opened);
    if (opened)
        QVERIFY(channel.CloseStream(kPort));
}

void tst_DecodeFactory::file_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("playFac");
    QTest::addColumn<int>("opened");
    // Network 3 names play SDK 4, which is not loaded: only play SDK 0 can open these.
    QTest::newRow("own file named for another play SDK") << "3_cam_1.264" << int(OWN_STREAM_FILE) << 0 << 1;
    QTest::newRow("raw stream named for another play SDK") << "3_cam_1.h264" << int(RAW_H264) << 4 << 0;
    QTest::newRow("name number through the decode table") << "6_cam_1.h264" << int(RAW_H264) << 3 << 1;
    QTest::newRow("name number without entry") << "5_cam_1.h264" << int(RAW_H264) << 5 << 1;
    QTest::newRow("no number in the name") << "cam_1.h264" << int(RAW_H264) << 0 << 1;
    QTest::newRow("mp4 whatever the name") << "3_cam_1.mp4" << int(RAW_H264) << 0 << kAnyResult;
    QTest::newRow("avi whatever the name") << "6_cam_1.avi" << int(RAW_H264) << 0 << kAnyResult;
    QTest::newRow("extension compared exactly") << "3_cam_1.MP4" << int(RAW_H264) << 4 << 0;
    QTest::newRow("number beyond the int range") << "99999999999_cam.h264" << int(RAW_H264) << 2147483647 << 0;
}

void tst_DecodeFactory::file()
{
    QFETCH(QString, name);
    QFETCH(int, content);
    QFETCH(int, playFac);
    QFETCH(int, opened);
    const QString path = m_rig->Fixture().Root() + QStringLiteral("/records/") + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(NyTestStream::WriteFile(path.toStdString(), Content(content)));
    CDecodeSoftChannel channel(kPort, &m_rig->Manager());
    const bool result = channel.OpenFileEx(kPort, 0, path.toUtf8().constData());
    QCOMPARE(channel.GetPlayFactory(), playFac);
    QCOMPARE(bool(channel.m_bOpen), result);
    if (opened != kAnyResult)
        QCOMPARE(int(result), opened);
    if (result)
        QVERIFY(channel.CloseFile(kPort));
    QVERIFY(!channel.m_bOpen);
}

void tst_DecodeFactory::ownStreamFileBoundary()
{
    const QString folder = m_rig->Fixture().Root() + QStringLiteral("/own/");
    QDir().mkpath(folder);
    const struct
    {
        const char* name;
        int content;
        bool own;
    } cases[] = {{"header.264", OWN_HEADER_ONLY, false},
                 {"header-and-one.264", OWN_HEADER_AND_ONE, true},
                 {"raw.264", RAW_H264, false}};
    for (const auto& each : cases) {
        const QString path = folder + QLatin1String(each.name);
        const std::vector<uint8_t> bytes = Content(each.content);
        QVERIFY(NyTestStream::WriteFile(path.toStdString(), bytes));
        if (each.content == OWN_HEADER_ONLY)
            QCOMPARE(qint64(bytes.size()), PlayFileRules::kOwnFileHeader_bytes);
        QCOMPARE(PlayFileRules::IsOwnStreamFile(path.toUtf8()), each.own);
    }
    QVERIFY(!PlayFileRules::IsOwnStreamFile((folder + QStringLiteral("missing.264")).toUtf8()));

    // Just at the boundary the file is taken for the play SDK its name names.
    CDecodeSoftChannel channel(kPort, &m_rig->Manager());
    const QString renamed = folder + QStringLiteral("3_header.264");
    QVERIFY(QFile::copy(folder + QStringLiteral("header.264"), renamed));
    QVERIFY(!channel.OpenFileEx(kPort, 0, renamed.toUtf8().constData()));
    QCOMPARE(channel.GetPlayFactory(), 4);
    const QString oneMore = folder + QStringLiteral("3_header-and-one.264");
    QVERIFY(QFile::copy(folder + QStringLiteral("header-and-one.264"), oneMore));
    channel.OpenFileEx(kPort, 0, oneMore.toUtf8().constData()); // no picture in it: refused
    QCOMPARE(channel.GetPlayFactory(), 0);
}

QTEST_MAIN(tst_DecodeFactory)
}  // namespace tst_decodefactory

#include "tst_decodefactory.moc"

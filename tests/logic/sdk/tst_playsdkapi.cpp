// The play SDK binder: defaults without a library or an export, nothing on standard output,
// and the real play SDK driven through it by name.
#include "CPlaySdkApi.h"
#include "FakeNetSdkControl.h"
#include "NyTestStream.h"
#include "SdkFolderFixture.h"
#include "StdoutCapture.h"

#include <QMutex>
#include <QtTest>

#include <functional>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_playsdkapi {

namespace {

using Operation = std::function<QVariant(CPlaySdkApi&)>;

// Scratch memory behind the pointer arguments of the rows. The lambdas made by OP capture nothing,
// so they can name g_buffer and g_outValues only because both have static storage.
char g_buffer[1028] = {};
int g_outValues[4] = {};

// Makes one row named after the export. The call is wrapped in a lambda and runs later, in the
// test function, with the binder that test has built. The variadic part becomes the argument list,
// so it may be empty, as for PlayApi_StopSound. The fallback is written in the type the operation
// returns: false, 0 or 0.0f.
#define OP(export_name, fallback, ...)                                                                                 \
    QTest::newRow(#export_name) << Operation([](CPlaySdkApi& api) { return QVariant(api.export_name(__VA_ARGS__)); })  \
                                << QVariant(fallback)

// Every operation of the binder with the default it gives when it cannot call the library.
void AddOperationRows()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QVariant>("fallback");
    OP(PlayApi_InitDDraw, false, 0);
    OP(PlayApi_SetStreamOpenMode, false, 99, 0);
    OP(PlayApi_OpenStream, false, 99, nullptr, 0, 1024000);
    OP(PlayApi_OpenStreamEx, false, 3, 7680000, 0, nullptr, true, nullptr);
    OP(PlayApi_CloseStream, false, 3);
    OP(PlayApi_OpenFile, false, 3, "/tmp/none.mp4");
    OP(PlayApi_OpenFileEx, false, 3, "/tmp/none.mp4", nullptr, nullptr, nullptr);
    OP(PlayApi_CloseFile, false, 3);
    OP(PlayApi_StartPlay, false, 3, 0);
    OP(PlayApi_StopPlay, false, 3);
    OP(PlayApi_InputData, false, 3, reinterpret_cast<const unsigned char*>(g_buffer), 4, 0);
    OP(PlayApi_PlaySound, false, 3);
    OP(PlayApi_StopSoundShare, false, 3);
    OP(PlayApi_StopSound, false);
    OP(PlayApi_PlayFast, false, 3);
    OP(PlayApi_PlaySlow, false, 3);
    OP(PlayApi_PlayPause, false, 3, true);
    OP(PlayApi_PlayOneByOneForhead, false, 3);
    OP(PlayApi_PlayOneByOneBack, false, 3);
    // The one operation here with a floating point default, hence 0.0f and not 0.
    OP(PlayApi_GetPlayPos, 0.0f, 3);
    OP(PlayApi_SetPlayPos, false, 3, 0.5f);
    OP(PlayApi_CatchPic, false, 3, "/tmp/none.jpg", 0);
    OP(PlayApi_SetColor, false, 3, 0, 64, 64, 64, 64);
    OP(PlayApi_GetColor, false, 3, 0, &g_outValues[0], &g_outValues[1], &g_outValues[2], &g_outValues[3]);
    OP(PlayApi_GetBufferValue, 0, 3, 1);
    OP(PlayApi_GetSourceBufferRemain, 0, 3);
    OP(PlayApi_ResetBuffer, false, 3, 3);
    OP(PlayApi_ResetSourceBuffer, false, 3);
    OP(PlayApi_RefreshPlay, false, 3);
    OP(PlayApi_QueryInfo, false, 3, 1, g_buffer, 24, &g_outValues[0]);
    OP(PlayApi_GetH265, false, 3);
    OP(PlayApi_StartDataRecord, false, 3, "/tmp/none.264", 0);
    OP(PlayApi_StopDataRecord, false, 3);
    OP(PlayApi_SetVolume, false, 3, 6553);
    OP(PlayApi_GetVolume, 0, 3);
    OP(PlayApi_SetParam, false, 3, 10, g_buffer);
    OP(PlayApi_SetFileEndCallBack, false, 3, nullptr, nullptr);
    OP(PlayApi_SetFileRefCallBack, false, 3, nullptr, nullptr);
    OP(PlayApi_SetDisplayCallBack, false, 3, nullptr, nullptr);
    OP(PlayApi_SetDisplayBuf, false, 99, 6);
    OP(PlayApi_SetNeedDecodePasswordCallbackFun, false, 3, nullptr, nullptr);
    OP(PlayApi_OpenAudioRecord, false, nullptr, 16, 8000, 640, 0, nullptr);
    OP(PlayApi_CloseAudioRecord, false);
}
#undef OP

// Runs one operation while standard output is captured, then checks its result and that no byte
// was written. A failing QCOMPARE leaves just this helper, but the failure still counts for the
// running row; the callers do nothing after it.
void CallSilently(const Operation& operation, CPlaySdkApi& api, const QVariant& fallback)
{
    QVariant result;
    // WrittenBy gives back the captured bytes, so the operation's own result leaves the lambda
    // through the reference to result.
    const QByteArray written = StdoutCapture::WrittenBy([&] { result = operation(api); });
    QCOMPARE(result, fallback);
    QCOMPARE(written, QByteArray());
}

// What the display callback handed out, read as a copy from the test thread.
class PictureCollector
{
public:
    struct Pictures
    {
        int count = 0;
        // Stays -1 until the first picture, so a port that was never reported cannot pass for
        // kPort.
        int port = -1;
        QSize size;
        // Starts true and can only fall to false. With no picture at all it is still true, so it
        // means something only once count has been checked.
        bool wellFormed = true;
    };

    // A static function, because the binder takes a plain function pointer. The collector comes
    // back through user, the last argument given to PlayApi_OpenStreamEx.
    static void OnPicture(int port, char* data, int length, int width, int height, int, int, void* user)
    {
        auto* collector = static_cast<PictureCollector*>(user);
        QMutexLocker locker(&collector->m_mutex);
        Pictures& seen = collector->m_seen;
        ++seen.count;
        seen.port = port;
        seen.size = QSize(width, height);
        // One bad picture spoils the result for good. The length is that of 8-bit 4:2:0: a full
        // luma plane plus two quarter-size chroma planes, so 352 x 288 needs 101376 * 3 / 2 =
        // 152064 bytes.
        seen.wellFormed = seen.wellFormed && data && length == width * height * 3 / 2;
    }

    // Copies the whole record under the lock, so count, port, size and wellFormed belong to the
    // same moment even while pictures are still coming in.
    Pictures Seen() const
    {
        QMutexLocker locker(&m_mutex);
        return m_seen;
    }

private:
    // Mutable so that the const Seen can lock it.
    mutable QMutex m_mutex;
    Pictures m_seen;
};

// Gives null when the library cannot be loaded. The binder then has no module, which the callers
// notice through HasModule or through a default in place of a real value.
std::unique_ptr<QLibrary> LoadLibrary(const QString& path)
{
    auto library = std::make_unique<QLibrary>(path);
    return library->load() ? std::move(library) : nullptr;
}

} // namespace
}  // namespace tst_playsdkapi

// Lets QTest::addColumn and QFETCH carry the std::function. The macro specialises a Qt template
// and has to stand at global scope, which is why the namespace is closed before it and opened
// again after it.
Q_DECLARE_METATYPE(tst_playsdkapi::Operation)

namespace tst_playsdkapi {

class tst_PlaySdkApi : public QObject
{
    Q_OBJECT
private slots:
    void nullModuleGivesDefaultsSilently_data() { AddOperationRows(); }
    void nullModuleGivesDefaultsSilently();
    void libraryWithoutPlayExportsGivesDefaults_data() { AddOperationRows(); }
    void libraryWithoutPlayExportsGivesDefaults();
    void streamDecodesThroughBinder();
    void valuesComeBackThroughBinder();
};

void tst_PlaySdkApi::nullModuleGivesDefaultsSilently()
{
    QFETCH(Operation, operation);
    QFETCH(QVariant, fallback);
    CPlaySdkApi api(0, nullptr);
    QVERIFY(!api.HasModule());
    CallSilently(operation, api, fallback);
}

// A network SDK named as a play SDK: it loads, but has none of the PlayApi_ exports.
void tst_PlaySdkApi::libraryWithoutPlayExportsGivesDefaults()
{
    QFETCH(Operation, operation);
    QFETCH(QVariant, fallback);
    CPlaySdkApi api(
        4, LoadLibrary(FakeNetSdkControl::BuildFolder() + QLatin1Char('/') + FakeNetSdkControl::FileName("full")));
    // The module is there, so the defaults that follow come from names that cannot be resolved and
    // not from an absent library.
    QVERIFY(api.HasModule());
    CallSilently(operation, api, fallback);
}

void tst_PlaySdkApi::streamDecodesThroughBinder()
{
    CPlaySdkApi api(0, LoadLibrary(SdkFolderFixture::RunTreePlaySdk()));
    QVERIFY(api.HasModule());
    constexpr int kPort = 7;
    NyTestStreamSpec spec;
    spec.frames = 12;
    const std::vector<uint8_t> stream = NyTestStream::Concatenate(NyTestStream::EncodeFrames(spec));
    // Without encoded data the wait for pictures below could only run into its timeout.
    QVERIFY(!stream.empty());

    PictureCollector collector;
    QVERIFY(api.PlayApi_OpenStreamEx(kPort, 7680000, 0, &PictureCollector::OnPicture, true, &collector));
    QVERIFY(api.PlayApi_StartPlay(kPort, 0));
    QVERIFY(api.PlayApi_InputData(kPort, stream.data(), static_cast<int>(stream.size()), 0));
    // Pictures may still be on their way when PlayApi_InputData returns, so this asks for a fresh
    // copy until all 12 have come or 20 seconds have passed.
    QTRY_COMPARE_WITH_TIMEOUT(collector.Seen().count, spec.frames, 20000);
    const PictureCollector::Pictures seen = collector.Seen();
    QCOMPARE(seen.size, QSize(spec.width, spec.height));
    QCOMPARE(seen.port, kPort);
    QVERIFY(seen.wellFormed);

    // Six ints, 24 bytes in all, which is the size PlayApi_QueryInfo must report back.
    int time[6] = {};
    int returned = 0;
    QVERIFY(api.PlayApi_QueryInfo(kPort, 1, reinterpret_cast<char*>(time), sizeof time, &returned));
    QCOMPARE(returned, 24);
    // The first value is the year, in local time, of the last frame: index 11 of 12.
    QCOMPARE(time[0], QDateTime::fromMSecsSinceEpoch(NyTestStream::FrameTime_ms(spec, spec.frames - 1)).date().year());
    QVERIFY(!api.PlayApi_GetH265(kPort));

    QVERIFY(api.PlayApi_StopPlay(kPort));
    QVERIFY(api.PlayApi_CloseStream(kPort));
    // Closing a port that is already closed is refused.
    QVERIFY(!api.PlayApi_CloseStream(kPort));
}

void tst_PlaySdkApi::valuesComeBackThroughBinder()
{
    CPlaySdkApi api(0, LoadLibrary(SdkFolderFixture::RunTreePlaySdk()));
    constexpr int kPort = 8;
    // The binder's own default is 0, so 65535 can only have come from the library. No stream was
    // opened on this port before.
    QCOMPARE(api.PlayApi_GetVolume(kPort), 65535);
    // Four different values, so that two arguments swapped on the way in or out would show in the
    // comparison.
    QVERIFY(api.PlayApi_SetColor(kPort, 0, 10, 20, 30, 40));
    int brightness = 0, contrast = 0, saturation = 0, hue = 0;
    QVERIFY(api.PlayApi_GetColor(kPort, 0, &brightness, &contrast, &saturation, &hue));
    QCOMPARE(QList<int>({brightness, contrast, saturation, hue}), QList<int>({10, 20, 30, 40}));
}

QTEST_GUILESS_MAIN(tst_PlaySdkApi)
}  // namespace tst_playsdkapi

#include "tst_playsdkapi.moc"

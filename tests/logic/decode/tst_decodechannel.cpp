// A decode channel's windows: the window map and the entries' references, pictures of the real
// play SDK reaching every window once, size notices, detaching at StopPlay, and windows coming
// and going while the decoding thread hands pictures out.
#include "CDecodeSoftChannel.h"
#include "DecodeParam.h"
#include "DecodeSdkRig.h"
#include "NewPlayer.h"
#include "VideoWindow.h"
#include "WndEntry_t.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

using namespace DecodeTest;

namespace {

constexpr int kPort = 7;
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kWait_ms = 20000;

// A channel whose window entries the test may look at while no decoding thread runs.
class ProbedChannel : public CDecodeSoftChannel
{
public:
    using CDecodeSoftChannel::CDecodeSoftChannel;

    WndEntry_t* Entry(QWidget* window) const { return FindEntryLocked(window); }
};

// A channel that keeps the parameters handed to its play SDK port: the mode as a number, the
// password block as its bytes.
class ParamChannel : public ProbedChannel
{
public:
    using ProbedChannel::ProbedChannel;

    bool SetParam(int port, int parameter, void* value) override
    {
        if (parameter == DecodeParam::kParamMode)
            params.append({parameter, QByteArray::number(*static_cast<int*>(value))});
        else
            params.append({parameter, QByteArray(static_cast<const char*>(value), DecodeParam::kPasswordBlock_bytes)});
        return CDecodeSoftChannel::SetParam(port, parameter, value);
    }

    QList<QPair<int, QByteArray>> params;
};

using Notices = QList<QList<QVariant>>;

Notices SizeNotices(std::initializer_list<QSize> sizes)
{
    Notices notices;
    for (const QSize& size : sizes)
        notices.append({size.width(), size.height()});
    return notices;
}

// Carries out the frame player's queued window requests.
void RunPlayerRequests()
{
    QCoreApplication::sendPostedEvents();
}

Notices Of(const QSignalSpy& spy)
{
    return spy;
}

// Runs a call on a thread of its own, as a stream worker makes it: the frame player's window
// requests then queue to this (the GUI) thread.
void OnWorker(const std::function<void()>& call)
{
    std::thread worker(call);
    worker.join();
}

} // namespace

class tst_DecodeChannel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowMapAndReferences();
    void drawingRequestsOnlyForAttachedWindows();
    void everyWindowGetsEveryPictureOnce();
    void sizeNotices();
    void stopPlayDetachesEveryWindow();
    void reopeningAnOpenStreamKeepsIt();
    void withoutPlaySdkEverythingFails();
    void windowsComeAndGoWhileDecoding();
    void channelGoneWhileDecoding();
    void decodeParams_data();
    void decodeParams();

private:
    std::unique_ptr<DecodeSdkRig> m_rig;
};

void tst_DecodeChannel::initTestCase()
{
    m_rig = std::make_unique<DecodeSdkRig>();
    QVERIFY(m_rig->IsReady());
    NewPlayer::GetInstance(); // the player belongs to this (the GUI) thread
}

void tst_DecodeChannel::windowMapAndReferences()
{
    ProbedChannel channel(kPort, &m_rig->Manager());
    VideoWindow first;
    VideoWindow second;
    OnWorker([&]() { channel.AddWindow(&first, 0, 1); });
    WndEntry_t* const entry = channel.Entry(&first);
    QVERIFY(entry);
    QCOMPARE(entry->window, &first);
    QCOMPARE(entry->reserved, 0);
    QCOMPARE(entry->kind, 1);
    // The channel's own reference and one for each queued add and play request.
    QCOMPARE(entry->refCount.load(), 3);
    RunPlayerRequests();
    QCOMPARE(entry->refCount.load(), 1);
    QVERIFY(NewPlayer::GetInstance()->HasWindow(entry));

    channel.AddWindow(&first, 0, 4); // already attached: nothing changes
    QCOMPARE(channel.Entry(&first), entry);
    QCOMPARE(entry->kind, 1);
    QCOMPARE(entry->refCount.load(), 1);
    channel.AddWindow(&second, 0, 4);
    QCOMPARE(channel.GetWindowCount(), 2);
    QVERIFY(channel.HasWindow(&first) && channel.HasWindow(&second));

    // A detached window's entry lives on for the requests queued for it, and goes with the last.
    WndEntryAddRef(entry);
    int windowsLeft = -1;
    OnWorker([&]() { windowsLeft = channel.RemoveWindow(&first, 0); });
    QCOMPARE(windowsLeft, 1);
    QVERIFY(!channel.HasWindow(&first));
    QCOMPARE(entry->refCount.load(), 2);
    RunPlayerRequests();
    QCOMPARE(entry->refCount.load(), 1);
    QVERIFY(!NewPlayer::GetInstance()->HasWindow(entry));
    WndEntryRelease(entry);

    QCOMPARE(channel.RemoveWindow(&first, 0), 1); // never attached (any more): only the count
    QCOMPARE(channel.RemoveWindow(&second, 0), 0);
    QCOMPARE(channel.GetWindowCount(), 0);
    RunPlayerRequests();
}

void tst_DecodeChannel::drawingRequestsOnlyForAttachedWindows()
{
    ProbedChannel channel(kPort, &m_rig->Manager());
    VideoWindow attached;
    VideoWindow other;
    channel.AddWindow(&attached, 0, 1);
    RunPlayerRequests();
    QSignalSpy drawBacks(NewPlayer::GetInstance(), &NewPlayer::sig_setDrawBack);
    channel.SetDrawBack(&other, std::make_unique<DrawBackPair>(DrawBackPair{&DrawCounter::OnDraw, 3}));
    channel.SetDrawBack(&attached, nullptr);
    QCOMPARE(drawBacks.size(), 0);
    channel.SetDrawBack(&attached, std::make_unique<DrawBackPair>(DrawBackPair{&DrawCounter::OnDraw, 3}));
    QCOMPARE(drawBacks.size(), 1);
    QCOMPARE(drawBacks.at(0).at(0).value<void*>(), static_cast<void*>(channel.Entry(&attached)));
    QCOMPARE(drawBacks.at(0).at(2).value<long>(), 3L);
    channel.RemoveAllWindows();
    RunPlayerRequests();
}

void tst_DecodeChannel::everyWindowGetsEveryPictureOnce()
{
    constexpr int kWindows = 9;
    constexpr int kPictures = 12;
    const auto frames = BarFrames(kWidth, kHeight, kPictures);
    QCOMPARE(int(frames.size()), kPictures);
    DrawCounter::Reset();
    CDecodeSoftChannel channel(kPort, &m_rig->Manager());
    std::vector<std::unique_ptr<VideoWindow>> windows;
    for (int slot = 0; slot < kWindows; ++slot) {
        windows.push_back(std::make_unique<VideoWindow>());
        VideoWindow& window = *windows.back();
        window.resize(64, 48);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The last is a configuration preview, served all the same.
        channel.AddWindow(&window, 0, slot == kWindows - 1 ? WND_KIND_CONFIG_PREVIEW : 1);
    }
    RunPlayerRequests();
    for (int slot = 0; slot < kWindows; ++slot)
        channel.SetDrawBack(windows[size_t(slot)].get(),
                            std::make_unique<DrawBackPair>(DrawBackPair{&DrawCounter::OnDraw, slot}));
    RunPlayerRequests();

    QVERIFY(channel.OpenStreamEx(kPort, 0, true));
    QVERIFY(channel.StartPlay(kPort, 0));
    QVERIFY(Feed(channel, frames));
    for (int slot = 0; slot < kWindows; ++slot)
        QTRY_COMPARE_WITH_TIMEOUT(DrawCounter::Drawn(slot), kPictures, kWait_ms);
    // Stopping waits for the decoding thread, so the counts are final.
    QVERIFY(channel.StopPlay(kPort, 0));
    QVERIFY(channel.CloseStream(kPort));
    for (int slot = 0; slot < kWindows; ++slot)
        QCOMPARE(DrawCounter::Drawn(slot), kPictures);
    RunPlayerRequests();
}

void tst_DecodeChannel::sizeNotices()
{
    CDecodeSoftChannel channel(kPort, &m_rig->Manager());
    VideoWindow live;
    VideoWindow preview;
    VideoWindow later;
    QSignalSpy liveNotices(&live, &VideoWindow::sig_VideoResize);
    QSignalSpy previewNotices(&preview, &VideoWindow::sig_VideoResize);
    QSignalSpy laterNotices(&later, &VideoWindow::sig_VideoResize);
    channel.AddWindow(&live, 0, 1);
    channel.AddWindow(&preview, 0, WND_KIND_CONFIG_PREVIEW);
    RunPlayerRequests();
    QVERIFY(channel.OpenStreamEx(kPort, 0, true));
    QVERIFY(channel.StartPlay(kPort, 0));

    QVERIFY(Feed(channel, BarFrames(kWidth, kHeight, 3)));
    QTRY_COMPARE_WITH_TIMEOUT(Of(liveNotices), SizeNotices({QSize(kWidth, kHeight)}), kWait_ms);
    // A window attached later learns the size with the next picture; the others hear it again.
    channel.AddWindow(&later, 0, 1);
    RunPlayerRequests();
    QVERIFY(Feed(channel, BarFrames(kWidth, kHeight, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(Of(laterNotices), SizeNotices({QSize(kWidth, kHeight)}), kWait_ms);
    QVERIFY(Feed(channel, BarFrames(176, 144, 2)));
    QTRY_COMPARE_WITH_TIMEOUT(Of(laterNotices), SizeNotices({QSize(kWidth, kHeight), QSize(176, 144)}), kWait_ms);

    QCOMPARE(channel.RemoveWindow(&later, 0), 2);
    QCOMPARE(channel.RemoveWindow(&preview, 0), 1);
    QTRY_COMPARE(Of(laterNotices), SizeNotices({QSize(kWidth, kHeight), QSize(176, 144), QSize(0, 0)}));
    QTRY_COMPARE(Of(liveNotices), SizeNotices({QSize(kWidth, kHeight), QSize(kWidth, kHeight), QSize(176, 144)}));
    QVERIFY(channel.StopPlay(kPort, 0));
    QVERIFY(channel.CloseStream(kPort));
    QTRY_COMPARE(liveNotices.size(), 4);
    QCOMPARE(liveNotices.last(), (QList<QVariant>{0, 0}));
    QCOMPARE(previewNotices.size(), 0);
    RunPlayerRequests();
}

void tst_DecodeChannel::stopPlayDetachesEveryWindow()
{
    DrawCounter::Reset();
    CDecodeSoftChannel channel(kPort, &m_rig->Manager());
    VideoWindow window;
    window.resize(64, 48);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    channel.AddWindow(&window, 0, 1);
    RunPlayerRequests();
    channel.SetDrawBack(&window, std::make_unique<DrawBackPair>(DrawBackPair{&DrawCounter::OnDraw, 0}));
    QVERIFY(channel.OpenStreamEx(kPort, 0, true));
    QVERIFY(channel.StartPlay(kPort, 0));
    QVERIFY(channel.PlayPause(kPort, true));
    QCOMPARE(channel.GetPauseState(), 1);
    QVERIFY(channel.StopPlay(kPort, 0));
    QCOMPARE(channel.GetWindowCount(), 0);
    QCOMPARE(channel.GetPauseState(), 0);
    RunPlayerRequests();

    // Playing again draws nowhere until a window is attached again.
    QVERIFY(channel.StartPlay(kPort, 0));
    QVERIFY(Feed(channel, BarFrames(kWidth, kHeight, 3)));
    QTRY_COMPARE_WITH_TIMEOUT(channel.GetBufferValue(kPort, 1), 0, kWait_ms);
    QVERIFY(channel.StopPlay(kPort, 0));
    QCOMPARE(DrawCounter::Drawn(0), 0);
    QVERIFY(channel.CloseStream(kPort));
    QVERIFY(!channel.m_bOpen);
}

void tst_DecodeChannel::reopeningAnOpenStreamKeepsIt()
{
    CDecodeSoftChannel channel(kPort, &m_rig->Manager());
    QVERIFY(channel.OpenStreamEx(kPort, 0, true));
    QCOMPARE(channel.GetPlayFactory(), 0);
    // Network factory 6 decodes on play SDK 3; the stream open on the port stays as it is.
    QVERIFY(channel.OpenStreamEx(kPort, 6, false));
    QCOMPARE(channel.GetPlayFactory(), 3);
    QVERIFY(channel.m_bOpen);
    QVERIFY(channel.CloseStream(kPort));
    QVERIFY(!channel.m_bOpen);
    QVERIFY(channel.CloseStream(kPort)); // not open: nothing to do
}

void tst_DecodeChannel::withoutPlaySdkEverythingFails()
{
    CDecodeSoftChannel channel(kPort, &m_rig->Manager());
    QTest::ignoreMessage(QtDebugMsg, "playsdk NULLL");
    QVERIFY(!channel.OpenStreamEx(kPort, 1, true)); // network 1 decodes on play SDK 2: not loaded
    QCOMPARE(channel.GetPlayFactory(), 2);
    QVERIFY(!channel.m_bOpen);
    int brightness = 7;
    int contrast = 7;
    QVERIFY(!channel.GetColor(kPort, &brightness, &contrast, nullptr, nullptr));
    QCOMPARE(brightness, 7); // untouched: the play SDK was never asked
    QVERIFY(!channel.StartPlay(kPort, 0));
    QVERIFY(!channel.CloseStream(kPort));
    QCOMPARE(channel.GetPlayPos(kPort), 0.0f);
    QCOMPARE(channel.GetVolume(kPort), 0);
    QCOMPARE(channel.GetBufferValue(kPort, 1), 0);
    QVERIFY(!channel.ResetBuffer(kPort));
    // Network factory ids lie in 0-9.
    QVERIFY(!channel.OpenStreamEx(kPort, 10, true));
    QVERIFY(!channel.OpenStreamEx(kPort, -1, true));
    QCOMPARE(channel.GetPlayFactory(), 2);
}

void tst_DecodeChannel::windowsComeAndGoWhileDecoding()
{
    constexpr int kRounds = 40;
    CDecodeSoftChannel channel(kPort, &m_rig->Manager());
    QVERIFY(channel.OpenStreamEx(kPort, 0, true));
    QVERIFY(channel.StartPlay(kPort, 0));
    std::atomic<bool> done{false};
    std::atomic<bool> fed{true};
    const auto frames = BarFrames(176, 144, 20);
    std::thread feeder([&]() {
        while (!done)
            fed = fed && Feed(channel, frames);
    });
    VideoWindow windows[3];
    for (VideoWindow& window : windows) {
        window.resize(32, 24);
        window.show();
    }
    for (int round = 0; round < kRounds; ++round) {
        VideoWindow& window = windows[round % 3];
        const int kind = round % 3 ? 1 : WND_KIND_EMAP;
        // From a stream worker the frame player's requests queue up behind the detach.
        if (round % 2) {
            OnWorker([&]() {
                channel.AddWindow(&window, 0, kind);
                QThread::msleep(5);
                channel.RemoveWindow(&window, 0);
            });
        } else {
            channel.AddWindow(&window, 0, kind);
            QTest::qWait(5);
            channel.RemoveWindow(&window, 0);
        }
        RunPlayerRequests();
    }
    done = true;
    feeder.join();
    QVERIFY(fed);
    QVERIFY(channel.StopPlay(kPort, 0));
    QVERIFY(channel.CloseStream(kPort));
    QCOMPARE(channel.GetWindowCount(), 0);
    RunPlayerRequests();
}

void tst_DecodeChannel::channelGoneWhileDecoding()
{
    VideoWindow window;
    {
        CDecodeSoftChannel channel(kPort, &m_rig->Manager());
        channel.AddWindow(&window, 0, 1);
        QVERIFY(channel.OpenStreamEx(kPort, 0, true));
        QVERIFY(channel.StartPlay(kPort, 0));
        QVERIFY(Feed(channel, BarFrames(kWidth, kHeight, 25)));
    }
    RunPlayerRequests();
    // The port was closed with the channel, so no picture reaches it any more and it opens anew.
    CDecodeSoftChannel next(kPort, &m_rig->Manager());
    QVERIFY(next.OpenStreamEx(kPort, 0, true));
    QVERIFY(next.CloseStream(kPort));
}

void tst_DecodeChannel::decodeParams_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("playSdkMode");
    QTest::addColumn<bool>("withPassword");
    QTest::newRow("mode 0") << 0 << 0 << true;
    QTest::newRow("mode 2 is the SDK's 1") << 2 << 1 << true;
    QTest::newRow("mode 3 is the SDK's 2") << 3 << 2 << false;
    QTest::newRow("mode 1 is the SDK's 0") << 1 << 0 << false;
    QTest::newRow("an unknown mode is the SDK's 0") << 9 << 0 << true;
}

void tst_DecodeChannel::decodeParams()
{
    QFETCH(int, mode);
    QFETCH(int, playSdkMode);
    QFETCH(bool, withPassword);
    ParamChannel channel(kPort, &m_rig->Manager());
    VideoWindow window;
    QByteArray password(DecodeParam::kPassword_bytes, '\0');
    for (int i = 0; i < password.size(); ++i)
        password[i] = static_cast<char>('a' + i % 26);

    // A widget with a handle is attached first.
    DecodeParam::Apply(channel, mode, withPassword ? password.constData() : nullptr, &window, window.winId());
    QVERIFY(channel.HasWindow(&window));
    QCOMPARE(channel.params.size(), 2);
    QCOMPARE(channel.params.at(0).first, DecodeParam::kParamMode);
    QCOMPARE(channel.params.at(0).second, QByteArray::number(playSdkMode));
    QCOMPARE(channel.params.at(1).first, DecodeParam::kParamPassword);
    QByteArray expected(DecodeParam::kPasswordBlock_bytes, '\0');
    if (withPassword)
        expected.replace(DecodeParam::kPasswordOffset_bytes, password.size(), password);
    QCOMPARE(channel.params.at(1).second, expected);

    // Without a handle the widget is detached; without a widget the windows stay.
    DecodeParam::Apply(channel, mode, nullptr, &window, 0);
    QVERIFY(!channel.HasWindow(&window));
    DecodeParam::Apply(channel, mode, nullptr, &window, window.winId());
    DecodeParam::Apply(channel, mode, nullptr, nullptr, 0);
    QVERIFY(channel.HasWindow(&window));
    QCOMPARE(channel.params.size(), 8);
    channel.RemoveAllWindows();
}

QTEST_MAIN(tst_DecodeChannel)
#include "tst_decodechannel.moc"

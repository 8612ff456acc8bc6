#include "NewPlayer.h"
#include "QtVideoRender.h"
#include "VideoTestSupport.h"
#include "WndEntry_t.h"

#include <QThreadPool>
#include <QtTest>

#include <atomic>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_newplayer {

using namespace VideoTest;

namespace {

constexpr int kPauseRedraw_ms = 20;
constexpr int kRenderRetry_ms = 20;
const ColourBars::Rgb kGreen{0, 255, 0};
const ColourBars::Rgb kYellow{255, 255, 0};

// The player as one decode channel drives it for one window.
class PlayerWindow
{
public:
    PlayerWindow(QWidget* widget, int kind)
        : entry(new WndEntry_t(widget, kind))
    {
        NewPlayer::GetInstance()->AddWindow(entry);
    }
    ~PlayerWindow()
    {
        NewPlayer::GetInstance()->StopWindow(entry);
        NewPlayer::GetInstance()->RemoveWindow(entry);
        WndEntryRelease(entry);
    }

    void Play() { NewPlayer::GetInstance()->PlayWindow(entry); }
    void Pause() { NewPlayer::GetInstance()->PauseWindow(entry, true); }

    // One decoded picture handed in from a decoding thread, as the channel does.
    int Feed(const std::vector<uchar>& picture, int width, int height)
    {
        int result = -2;
        OnOtherThread([&]() {
            NewPlayer* const player = NewPlayer::GetInstance();
            if (player->CheckFrameSize(entry, width, height) == 0)
                result = player->InputData(entry, picture.data(), static_cast<int>(picture.size()));
        });
        return result;
    }
    int FeedBars(int width, int height) { return Feed(ColourBarPicture(width, height), width, height); }

    WndEntry_t* const entry;
};

// An e-map window whose image renderer hands its pictures to a sink.
struct ImageWindow
{
    ImageSink sink;
    PlayerWindow window{&sink, WND_KIND_EMAP};

    // Plays and waits for the first colour-bar picture.
    bool Start()
    {
        window.Play();
        return window.FeedBars(352, 288) == 0 && QTest::qWaitFor([this]() { return sink.images.size() == 1; });
    }
};

// Waits until the pictures converted on the pool have been handed out.
void SettleConversions()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

std::atomic<int> g_drawnPictures{0};

void CountDrawn(QPainter*, long)
{
    ++g_drawnPictures;
}

std::atomic<int> g_retryTraces{0};
QtMessageHandler g_previousHandler = nullptr;

void CountRetryTraces(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("1"))
        ++g_retryTraces;
    g_previousHandler(type, context, message);
}

} // namespace

class tst_NewPlayer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void windowTable();
    void framesBeforePlayAreKeptButNotDrawn();
    void pausedWindowRedrawsOnItsTimer();
    void pauseOfAStoppedWindowDoesNothing();
    void frameSizeChange_data();
    void frameSizeChange();
    void shortPictureIsNotDrawn();
    void regionAndRectangle();
    void regionInWindowPixels();
    void failedRendererIsRetriedWithoutBlocking();
    void windowRemovedWhileDecoding();
    void drawCallbackRightAfterAnAddFromAStreamThread();
};

void tst_NewPlayer::init()
{
    NewPlayer::GetInstance()->SetPeriods(kPauseRedraw_ms, kRenderRetry_ms);
}

void tst_NewPlayer::windowTable()
{
    ImageSink sink;
    NewPlayer* const player = NewPlayer::GetInstance();
    {
        PlayerWindow window(&sink, WND_KIND_EMAP);
        QVERIFY(player->HasWindow(window.entry));
        window.Play();
        QCOMPARE(window.FeedBars(64, 48), 0);
        // A second add keeps the playing window rather than a new stopped one.
        player->AddWindow(window.entry);
        QCOMPARE(window.FeedBars(64, 48), 0);
        QTRY_COMPARE(sink.images.size(), 2);
    }
    WndEntry_t* const unknown = new WndEntry_t(&sink, WND_KIND_EMAP);
    QCOMPARE(player->StopWindow(unknown), -1);
    player->RemoveWindow(unknown); // nothing to remove; the request's reference is dropped
    QCOMPARE(unknown->refCount.load(), 1);
    QCOMPARE(player->InputData(unknown, nullptr, 0), 1);
    QCOMPARE(player->CheckFrameSize(unknown, 64, 48), 0);
    WndEntryRelease(unknown);
}

void tst_NewPlayer::framesBeforePlayAreKeptButNotDrawn()
{
    ImageSink sink;
    PlayerWindow window(&sink, WND_KIND_EMAP);
    QCOMPARE(window.FeedBars(352, 288), 1);
    window.Play();
    SettleConversions();
    QVERIFY(sink.images.isEmpty());
    // The kept copy is what a paused window shows.
    window.Pause();
    QTRY_VERIFY(!sink.images.isEmpty());
    QVERIFY(ShowsColourBars(sink.images.last()));
}

void tst_NewPlayer::pausedWindowRedrawsOnItsTimer()
{
    ImageWindow playing;
    QVERIFY(playing.Start());
    ImageSink& sink = playing.sink;
    PlayerWindow& window = playing.window;
    window.Pause();
    QTRY_VERIFY(sink.images.size() >= 4);
    window.Pause(); // a second pause resumes
    SettleConversions();
    const qsizetype afterResume = sink.images.size();
    QTest::qWait(10 * kPauseRedraw_ms);
    SettleConversions();
    QCOMPARE(sink.images.size(), afterResume);
    NewPlayer::GetInstance()->PauseWindow(window.entry, false); // the channel draws itself: no toggle
    QCOMPARE(window.FeedBars(352, 288), 0);
    QTRY_COMPARE(sink.images.size(), afterResume + 1);
}

void tst_NewPlayer::pauseOfAStoppedWindowDoesNothing()
{
    ImageSink sink;
    PlayerWindow window(&sink, WND_KIND_EMAP);
    window.Play();
    QCOMPARE(NewPlayer::GetInstance()->StopWindow(window.entry), 0);
    window.Pause();
    QCOMPARE(window.FeedBars(352, 288), 0);
    QTest::qWait(10 * kPauseRedraw_ms);
    SettleConversions();
    QVERIFY(sink.images.isEmpty());
}

void tst_NewPlayer::frameSizeChange_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("playing takes the new size") << false << QSize(704, 576);
    QTest::newRow("paused keeps its size") << true << QSize(352, 288);
}

void tst_NewPlayer::frameSizeChange()
{
    QFETCH(bool, paused);
    QFETCH(QSize, shown);
    ImageWindow playing;
    QVERIFY(playing.Start());
    ImageSink& sink = playing.sink;
    PlayerWindow& window = playing.window;
    if (paused) {
        window.Pause();
        QTRY_VERIFY(sink.images.size() > 1);
    }
    QCOMPARE(window.FeedBars(704, 576), 0);
    QTRY_COMPARE(sink.images.last().size(), shown);
    if (!paused)
        QVERIFY(ShowsColourBars(sink.images.last()));
}

void tst_NewPlayer::shortPictureIsNotDrawn()
{
    NewPlayer::GetInstance()->SetPeriods(60000, kRenderRetry_ms); // no redraw during this test
    ImageWindow playing;
    QVERIFY(playing.Start());
    ImageSink& sink = playing.sink;
    PlayerWindow& window = playing.window;
    window.Pause();
    // A paused window keeps 352x288; a smaller picture reaching it would be read past its end.
    const std::vector<uchar> small = ColourBarPicture(176, 144);
    int result = -2;
    OnOtherThread([&]() {
        result = NewPlayer::GetInstance()->InputData(window.entry, small.data(), static_cast<int>(small.size()));
    });
    QCOMPARE(result, 0);
    SettleConversions();
    QCOMPARE(sink.images.size(), 1);
}

void tst_NewPlayer::regionAndRectangle()
{
    NewPlayer* const player = NewPlayer::GetInstance();
    ImageWindow playing;
    QVERIFY(playing.Start());
    ImageSink& sink = playing.sink;
    PlayerWindow& window = playing.window;

    // The image renderer's output is the picture itself, so window pixels are picture pixels.
    player->SetDisplayRegion(window.entry, QPoint(48, 8), QPoint(84, 136), true);
    QCOMPARE(window.FeedBars(352, 288), 0);
    QTRY_COMPARE(sink.images.size(), 2);
    QVERIFY(IsColour(sink.images.last(), 2, 2, kYellow));
    QVERIFY(IsColour(sink.images.last(), 349, 285, kYellow));

    player->SetDisplayRegion(window.entry, QPoint(48, 8), QPoint(84, 136), true); // back to whole
    QCOMPARE(window.FeedBars(352, 288), 0);
    QTRY_COMPARE(sink.images.size(), 3);
    QVERIFY(ShowsColourBars(sink.images.last()));

    player->SetDisplayRegion(window.entry, QPoint(48, 8), QPoint(-5, -5), true); // clamped: none
    player->DrawRect(window.entry, QPoint(10, 20), QPoint(120, 100));
    QCOMPARE(window.FeedBars(352, 288), 0);
    QTRY_COMPARE(sink.images.size(), 4);
    QVERIFY(IsColour(sink.images.last(), 10, 60, kGreen));
    QVERIFY(ShowsColourBars(sink.images.last()));

    player->SetDisplayRegion(window.entry, QPoint(48, 8), QPoint(84, 136), true);
    player->SetDisplayRegion(window.entry, QPoint(0, 0), QPoint(0, 0), false); // always clears
    player->DrawRect(window.entry, QPoint(10, 20), QPoint(10, 20));            // equal points: off
    QCOMPARE(window.FeedBars(352, 288), 0);
    QTRY_COMPARE(sink.images.size(), 5);
    QVERIFY(ShowsColourBars(sink.images.last()));
    QVERIFY(!IsColour(sink.images.last(), 10, 60, kGreen));
}

void tst_NewPlayer::regionInWindowPixels()
{
    QWidget target;
    QVERIFY(ShowWindow(target, QSize(704, 576)));
    PlayerWindow window(&target, 1);
    window.Play();
    QCOMPARE(window.FeedBars(352, 288), 0);
    QTRY_VERIFY(ShowsColourBars(target.grab().toImage()));
    // The yellow bar's inside, in the pixels of a window twice the picture's size.
    NewPlayer::GetInstance()->SetDisplayRegion(window.entry, QPoint(96, 16), QPoint(168, 272), true);
    QCOMPARE(window.FeedBars(352, 288), 0);
    QTRY_VERIFY(IsColour(target.grab().toImage(), 4, 4, kYellow));
    QVERIFY(IsColour(target.grab().toImage(), 700, 572, kYellow));
}

void tst_NewPlayer::failedRendererIsRetriedWithoutBlocking()
{
    g_retryTraces = 0;
    g_previousHandler = qInstallMessageHandler(CountRetryTraces);
    {
        PlayerWindow window(nullptr, 1); // no window to draw into: the renderer cannot bind
        window.Play();
        QCOMPARE(window.FeedBars(64, 48), 1);
        // Each failed try is traced; the tries come from a timer, so the event loop keeps running.
        QTRY_VERIFY(g_retryTraces >= 3);
        QCOMPARE(window.FeedBars(64, 48), 1);
    }
    qInstallMessageHandler(g_previousHandler);
}

void tst_NewPlayer::windowRemovedWhileDecoding()
{
    QWidget target;
    QVERIFY(ShowWindow(target, QSize(176, 144)));
    NewPlayer* const player = NewPlayer::GetInstance();
    auto* const entry = new WndEntry_t(&target, 1);
    player->AddWindow(entry);
    player->PlayWindow(entry);
    const std::vector<uchar> picture = ColourBarPicture(176, 144);
    std::atomic<bool> removed{false};
    std::atomic<int> drawn{0};
    WndEntryAddRef(entry); // the decoding thread's own reference, as the channel's lock gives it
    std::thread decoder([&]() {
        while (!removed) {
            if (player->CheckFrameSize(entry, 176, 144) == 0 &&
                player->InputData(entry, picture.data(), static_cast<int>(picture.size())) == 0)
                ++drawn;
        }
        QCOMPARE(player->InputData(entry, picture.data(), static_cast<int>(picture.size())), 1);
        WndEntryRelease(entry);
    });
    QTRY_VERIFY(drawn > 10);
    player->StopWindow(entry);
    player->RemoveWindow(entry);
    WndEntryRelease(entry);
    QVERIFY(!player->HasWindow(entry));
    removed = true;
    decoder.join();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_NewPlayer::drawCallbackRightAfterAnAddFromAStreamThread()
{
    ImageSink sink;
    NewPlayer* const player = NewPlayer::GetInstance();
    auto* const entry = new WndEntry_t(&sink, WND_KIND_EMAP);
    // A stream's thread attaches the window: its add and play wait in the player's queue while
    // the GUI thread asks for a drawing callback at once.
    OnOtherThread([&]() {
        player->AddWindow(entry);
        player->PlayWindow(entry);
    });
    g_drawnPictures = 0;
    player->SetDrawBack(entry, &CountDrawn, 0);
    QTRY_VERIFY(player->HasWindow(entry));
    QCoreApplication::processEvents();

    const std::vector<uchar> picture = ColourBarPicture(64, 48);
    OnOtherThread([&]() {
        QCOMPARE(player->CheckFrameSize(entry, 64, 48), 0);
        QCOMPARE(player->InputData(entry, picture.data(), static_cast<int>(picture.size())), 0);
    });
    QTRY_COMPARE(sink.images.size(), 1);
    QCOMPARE(g_drawnPictures.load(), 1);

    player->StopWindow(entry);
    player->RemoveWindow(entry);
    WndEntryRelease(entry);
}

QTEST_MAIN(tst_NewPlayer)
}  // namespace tst_newplayer

#include "tst_newplayer.moc"

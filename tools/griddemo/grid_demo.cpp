// grid_demo [--seconds N] [--fps N] [--screenshot file.png]: the program's live-view grid of 75
// windows at 16 a page, each visible window fed a moving test picture the way decoded video
// reaches it: a decoding thread per window hands I420 pictures to the frame player, whose Qt
// renderer draws them into the window's video label. Prints the time to build the grid, to lay
// it out at 64 cells, and the pictures each window drew a second. Runs offscreen or under Xvfb.
#include "CMosaiq.h"
#include "CMosaiqSkin.h"
#include "MovingPattern.h"
#include "NewPlayer.h"
#include "SkinInstallation.h"
#include "TranslateText.h"
#include "WndEntry_t.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QTextStream>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int WINDOWS = 75;
constexpr int VISIBLE = 16;
constexpr int PICTURE_WIDTH = 352;
constexpr int PICTURE_HEIGHT = 288;
constexpr int BUILD_ROUNDS = 5;
constexpr int RELAYOUT_ROUNDS = 20;
constexpr int FRAME_OFFSET = 9;
constexpr int STILL_GAP_ms = 200;

// Counts the paints of the video labels that show a picture.
class PaintCounter : public QObject
{
public:
    void Watch(QWidget* label)
    {
        m_paints[label] = 0;
        label->installEventFilter(this);
    }
    void Reset()
    {
        for (auto& entry : m_paints)
            entry.second = 0;
    }
    int Total() const
    {
        int total = 0;
        for (const auto& entry : m_paints)
            total += entry.second;
        return total;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints[watched];
        return false;
    }

private:
    std::map<QObject*, int> m_paints;
};

// One decoding thread per window: a picture every 1/fps seconds into the frame player.
class PatternFeeder
{
public:
    PatternFeeder(WndEntry_t* entry, int tint, int fps)
        : m_pEntry(entry)
        , m_nFirstFrame(tint * FRAME_OFFSET)
        , m_pattern(PICTURE_WIDTH, PICTURE_HEIGHT, tint)
        , m_period(std::chrono::microseconds(1000000 / fps))
    {
    }
    ~PatternFeeder() { Stop(); }

    void Start()
    {
        m_thread = std::thread([this]() { Run(); });
    }
    void Stop()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    int Fed() const { return m_nFed; }
    void ResetFed() { m_nFed = 0; }

private:
    void Run()
    {
        NewPlayer* player = NewPlayer::GetInstance();
        auto next = std::chrono::steady_clock::now();
        // Each window starts elsewhere in the pattern's motion, so neighbours differ in a still.
        for (int frame = m_nFirstFrame; !m_bStop; ++frame) {
            const QByteArray& picture = m_pattern.Frame(frame);
            if (player->CheckFrameSize(m_pEntry, m_pattern.Width(), m_pattern.Height()) == 0 &&
                player->InputData(m_pEntry, reinterpret_cast<const uchar*>(picture.constData()), picture.size()) == 0)
                ++m_nFed;
            next += m_period;
            std::this_thread::sleep_until(next);
        }
    }

    WndEntry_t* const m_pEntry;
    const int m_nFirstFrame;
    MovingPattern m_pattern;
    const std::chrono::microseconds m_period;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nFed{0};
    std::thread m_thread;
};

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

double Elapsed_ms(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Seconds of video."),
                                           QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption fpsOption(QStringLiteral("fps"), QStringLiteral("Pictures a second per window."),
                                       QStringLiteral("N"), QStringLiteral("25"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("PNG of the grid at the end."), QStringLiteral("file"));
    parser.addOptions({secondsOption, fpsOption, screenshotOption});
    parser.process(app);
    const int seconds = std::max(1, parser.value(secondsOption).toInt());
    const int fps = std::max(1, parser.value(fpsOption).toInt());

    const QString resources = qEnvironmentVariable("WELO_RESOURCES_DIR", QStringLiteral(WELO_RESOURCES_DIR));
    SkinInstallation installation(resources, 1);
    CMosaiqSkin* skin = CMosaiqSkin::CreateInstance(installation.ProgramFolder());
    CMosaiq::SetLanguageFile(resources + QStringLiteral("/Language/English.ini"));
    app.setStyleSheet(skin->ReadStyleSheet(QStringLiteral("mystylesheet.qss")));
    QTextStream out(stdout);

    // Building: the first grid also reads the skin's sheets; later ones show the steady cost.
    QElapsedTimer timer;
    double build_ms = 0;
    double firstBuild_ms = 0;
    for (int round = 0; round < BUILD_ROUNDS; ++round) {
        timer.start();
        auto grid = std::make_unique<CMosaiq>(nullptr, WND_TYPE_LIVEVIEW, WINDOWS);
        const double round_ms = Elapsed_ms(timer);
        (round == 0 ? firstBuild_ms : build_ms) += round_ms;
    }
    out << QStringLiteral("build a 75-window grid: %1 ms (first %2 ms)\n")
               .arg(build_ms / (BUILD_ROUNDS - 1), 0, 'f', 2)
               .arg(firstBuild_ms, 0, 'f', 2);

    CMosaiq grid(nullptr, WND_TYPE_LIVEVIEW, WINDOWS);
    grid.setWindowTitle(QStringLiteral("grid_demo"));
    grid.resize(1280, 770);
    grid.show();
    grid.SetShowWndNo(VISIBLE);
    Settle();

    double relayout_ms = 0;
    double relayoutPainted_ms = 0;
    for (int round = 0; round < RELAYOUT_ROUNDS; ++round) {
        timer.start();
        grid.SetShowWndNo(64);
        relayout_ms += Elapsed_ms(timer);
        Settle();
        relayoutPainted_ms += Elapsed_ms(timer);
        grid.SetShowWndNo(VISIBLE);
        Settle();
    }
    out << QStringLiteral("relayout at 64 cells: %1 ms (%2 ms with painting)\n")
               .arg(relayout_ms / RELAYOUT_ROUNDS, 0, 'f', 2)
               .arg(relayoutPainted_ms / RELAYOUT_ROUNDS, 0, 'f', 2);

    // The visible windows, bound to the frame player as the decode channels bind them.
    NewPlayer* player = NewPlayer::GetInstance();
    std::vector<WndEntry_t*> entries;
    for (int wnd = 0; wnd < VISIBLE; ++wnd) {
        auto* label = static_cast<QWidget*>(grid.GetHWND(wnd));
        grid.SetTitle(wnd, QStringLiteral("Camera %1").arg(wnd + 1));
        grid.EnableRefresh(wnd, false);
        auto* entry = new WndEntry_t(label, 0);
        player->AddWindow(entry);
        player->PlayWindow(entry);
        entries.push_back(entry);
    }
    Settle();
    // After the renderers' own filters, so this one sees each paint first.
    PaintCounter paints;
    for (int wnd = 0; wnd < VISIBLE; ++wnd)
        paints.Watch(static_cast<QWidget*>(grid.GetHWND(wnd)));

    std::vector<std::unique_ptr<PatternFeeder>> feeders;
    for (int wnd = 0; wnd < VISIBLE; ++wnd) {
        feeders.push_back(std::make_unique<PatternFeeder>(entries[wnd], wnd, fps));
        feeders.back()->Start();
    }
    // One second to warm up, then the measured span.
    // A loop of its own: quitting the application would close the grid's window.
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, [&]() {
        paints.Reset();
        for (auto& feeder : feeders)
            feeder->ResetFed();
        timer.start();
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    });
    loop.exec();
    const double measured_s = Elapsed_ms(timer) / 1000.0;
    int fed = 0;
    for (auto& feeder : feeders)
        fed += feeder->Fed();
    out << QStringLiteral(
               "16 visible windows at %1 fps for %2 s: %3 pictures drawn per window per second (%4 handed in)\n")
               .arg(fps)
               .arg(measured_s, 0, 'f', 1)
               .arg(paints.Total() / measured_s / VISIBLE, 0, 'f', 1)
               .arg(fed / measured_s / VISIBLE, 0, 'f', 1);

    // Two stills a moment apart differ when the pictures move.
    const QImage still = grid.grab().toImage();
    QElapsedTimer gap;
    gap.start();
    while (gap.elapsed() < STILL_GAP_ms)
        QApplication::processEvents(QEventLoop::AllEvents, STILL_GAP_ms);
    const QImage later = grid.grab().toImage();
    out << (still == later ? QStringLiteral("the pictures stand still\n") : QStringLiteral("the pictures move\n"));
    if (parser.isSet(screenshotOption)) {
        const QString path = parser.value(screenshotOption);
        out << (later.save(path) ? path : QStringLiteral("cannot write ") + path) << '\n';
    }

    for (auto& feeder : feeders)
        feeder->Stop();
    for (WndEntry_t* entry : entries) {
        player->StopWindow(entry);
        player->RemoveWindow(entry);
        WndEntryRelease(entry);
    }
    Settle();
    return 0;
}

// CPU per video window with the hardware renderer and with the software one, side by side:
// 16 windows showing 704x576 pictures at 352x288, and 64 windows showing 352x288 pictures at
// 176x144, each fed 25 pictures a second from four decoding-like threads, on a private Xvfb.
// Without graphics hardware Mesa draws in software (llvmpipe), so the hardware renderer's figure
// here counts Mesa's drawing as CPU: it shows the path works and what it costs on this machine,
// not the gain of real hardware, where conversion and stretch leave the processor: when the
// OpenGL renderer is a software rasteriser, a goal missed says "no graphics hardware" instead
// (a goal met even so stays met), and the figures are printed all the same.
// Usage: bench_gpurender [seconds per run, default 5]
#include "BenchGoal.h"
#include "BenchTiming.h"
#include "GLVideoRender.h"
#include "GraphicsHardware.h"
#include "I420Picture.h"
#include "QtVideoRender.h"
#include "TestPictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

// Last: Xlib's macros would clash with Qt's names.
#include "TestXServer.h"

namespace {

constexpr int kFeeders = 4;
constexpr int kPictureRate = 25;
constexpr double kWarmUp_ms = 8000;
// Software drawing's share of bare decoding measured on the live grid (1.54 times decoding in
// all); the hardware renderer's goal leaves it 0.15 times decoding.
constexpr double kSoftwareDrawShare = 0.54;
constexpr double kGoalDrawShare = 0.15;

// Goals set for graphics hardware: a software rasteriser's miss is not the hardware's.
void PrintGraphicsGoal(const QString& name, double value, const char* unit, const char* comparison, double target,
                       bool met, bool softwareRasteriser)
{
    const char* result = met ? kGoalMet : softwareRasteriser ? kGoalNoGraphicsHardware : kGoalMissed;
    PrintGoalResult(qPrintable(name), value, unit, comparison, target, result);
}

struct Scenario
{
    const char* name;
    int windows;
    int columns;
    QSize picture;
    QSize window;
};

// Counts the paints of the windows the software renderer draws into.
class PaintCounter : public QObject
{
public:
    std::atomic<quint64> paints{0};

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Result
{
    double cpuPerWindow_percent = 0;
    double picturesPerWindow_fps = 0;
};

Result Run(const Scenario& scenario, bool hardware, double seconds)
{
    QWidget top;
    auto* grid = new QGridLayout(&top);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    std::vector<QWidget*> cells;
    for (int i = 0; i < scenario.windows; ++i) {
        auto* cell = new QWidget;
        cell->setFixedSize(scenario.window);
        grid->addWidget(cell, i / scenario.columns, i % scenario.columns);
        cells.push_back(cell);
    }
    top.show();
    for (QWidget* cell : cells)
        cell->winId();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    PaintCounter counter;
    std::vector<std::unique_ptr<VideoRender>> renders;
    for (QWidget* cell : cells) {
        std::unique_ptr<VideoRender> render;
        if (hardware)
            render = std::make_unique<GLVideoRender>();
        else
            render = std::make_unique<QtVideoRender>();
        if (render->Init(0, cell, scenario.picture.width(), scenario.picture.height(), true) != 0) {
            std::printf("  renderer could not bind\n");
            return Result();
        }
        if (!hardware)
            cell->installEventFilter(&counter);
        renders.push_back(std::move(render));
    }
    const std::vector<uint8_t> bars = TestColourBars::I420(scenario.picture.width(), scenario.picture.height());
    const I420Picture picture =
        I420Picture::FromPacked(bars.data(), scenario.picture.width(), scenario.picture.height());

    std::atomic<bool> stop{false};
    std::vector<QThread*> feeders;
    for (int f = 0; f < kFeeders; ++f) {
        feeders.push_back(QThread::create([&, f]() {
            const auto period = std::chrono::microseconds(1000000 / kPictureRate);
            auto next = BenchClock::now();
            while (!stop) {
                for (size_t i = f; i < renders.size(); i += kFeeders)
                    renders[i]->Render(picture.y, picture.u, picture.v, picture.width, picture.height, nullptr);
                next += period;
                std::this_thread::sleep_until(next);
            }
        }));
    }
    auto drawnSoFar = [&]() {
        if (!hardware)
            return quint64(counter.paints);
        quint64 drawn = 0;
        for (const auto& render : renders)
            drawn += static_cast<GLVideoRender*>(render.get())->DrawnPictures();
        return drawn;
    };
    auto everyWindowDrew = [&]() {
        if (!hardware)
            return counter.paints >= quint64(renders.size());
        for (const auto& render : renders)
            if (static_cast<GLVideoRender*>(render.get())->DrawnPictures() == 0)
                return false;
        return true;
    };
    for (QThread* feeder : feeders)
        feeder->start();
    // Warm-up, not measured: each context's first picture compiles its shaders (Mesa compiles
    // them on the processor), and the first paints lay out the windows.
    const auto warmUp = BenchClock::now();
    while (!everyWindowDrew() && MillisecondsSince(warmUp) < kWarmUp_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const quint64 drawnBefore = drawnSoFar();
    const double cpuBefore = ProcessCpuSeconds();
    const auto start = BenchClock::now();
    while (MillisecondsSince(start) < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const quint64 drawn = drawnSoFar();
    const double cpu_s = ProcessCpuSeconds() - cpuBefore;
    const double elapsed_s = MillisecondsSince(start) / 1000;
    stop = true;
    for (QThread* feeder : feeders) {
        feeder->wait();
        delete feeder;
    }
    Result result;
    result.cpuPerWindow_percent = 100 * cpu_s / elapsed_s / scenario.windows;
    result.picturesPerWindow_fps = double(drawn - drawnBefore) / elapsed_s / scenario.windows;
    renders.clear();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    TestXServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "%s\n", server.error().c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const Scenario scenarios[] = {
        {"16x704x576", 16, 4, QSize(704, 576), QSize(352, 288)},
        {"64x352x288", 64, 8, QSize(352, 288), QSize(176, 144)},
    };
    std::printf("Pictures at %d a second per window, %d feeding threads, %.0f s per run\n", kPictureRate, kFeeders,
                seconds);
    const QString renderer = OpenGLRendererName();
    const bool softwareRasteriser = IsSoftwareRasteriser(renderer);
    std::printf("OpenGL renderer: %s\n", renderer.isEmpty() ? "none" : qPrintable(renderer));
    if (softwareRasteriser)
        std::printf("Mesa draws in software here: the hardware renderer's CPU includes the drawing itself, and the "
                    "goals set for graphics hardware cannot be measured.\n");
    for (const Scenario& scenario : scenarios) {
        const Result software = Run(scenario, false, seconds);
        const Result hardware = Run(scenario, true, seconds);
        std::printf("%s: software %.1f %%core/window (%.1f fps), hardware %.1f %%core/window (%.1f fps)\n",
                    scenario.name, software.cpuPerWindow_percent, software.picturesPerWindow_fps,
                    hardware.cpuPerWindow_percent, hardware.picturesPerWindow_fps);
        // The drawing's share of decoding left by the hardware renderer, from the software one's.
        const double ratio =
            software.cpuPerWindow_percent > 0 ? hardware.cpuPerWindow_percent / software.cpuPerWindow_percent : 0;
        const double share = ratio * kSoftwareDrawShare;
        PrintGraphicsGoal(QStringLiteral("gpu_draw_share_") + QLatin1String(scenario.name), share, "xdecode", "<=",
                          kGoalDrawShare, share <= kGoalDrawShare, softwareRasteriser);
        PrintGraphicsGoal(QStringLiteral("gpu_rate_") + QLatin1String(scenario.name), hardware.picturesPerWindow_fps,
                          "fps", ">=", kPictureRate, hardware.picturesPerWindow_fps >= kPictureRate * 0.95,
                          softwareRasteriser);
    }
    return 0;
}

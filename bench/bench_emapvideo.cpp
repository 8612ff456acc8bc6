// E-map figures against the device simulator, headless, with the login and live-view modules, the
// main window's pump and the viewer dialog over two maps of 400 x 300 (tests/emap/EmapSimRig.h):
// - a camera label's live video in the map view's pop-up (704 x 576 at 25 frames a second from
//   the simulator, through the play SDK and the image renderer): new pictures the pop-up painted
//   per second and the CPU seconds the client spent per second (getrusage, all threads) over 10 s
//   (goal: 20 pictures a second or more);
// - 100 alarm start/end pairs handed to the viewer as its queued signal delivers them, each start
//   switching maps and each pair repainted: the time per pair (goal: under 100 ms);
// - a save of a map file of 10,000 labels (10 maps of 1,000): the median of 5 (goal: under 300 ms).
//
//   bench_emapvideo

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CMapDocument.h"
#include "CViewDialog.h"
#include "EmapSimRig.h"
#include "MapFile.h"
#include "PopupPictureCounter.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <vector>

namespace {

constexpr int kWait_ms = 60000;
constexpr int kWarmUp_ms = 2000;
constexpr int kMeasure_ms = 10000;
constexpr int kPairs = 100;
constexpr int kSaveMaps = 10;
constexpr int kSaveLabelsPerMap = 1000;
constexpr int kSaveRounds = 5;
constexpr int kGroundMap = EmapSimRig::kGroundMap;
constexpr int kFirstMap = EmapSimRig::kFirstMap;

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "Demo DVR", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 4,
     "main_stream": "704x576", "sub_stream": "704x576"}
  ]
})";

class Bench
{
public:
    bool Start();
    bool AlarmPairs();
    bool LabelVideo();
    void Stop() { m_rig.Stop(); }

private:
    CMapView* View() const { return m_rig.View(); }

    EmapSimRig m_rig;
};

bool Bench::Start()
{
    if (!m_rig.Start(kSimConfig, kWait_ms)) {
        std::fprintf(stderr, "the simulator, the SDKs, the device's login or the viewer's maps failed\n");
        return false;
    }
    m_rig.Viewer()->show();
    if (!QTest::qWaitForWindowExposed(m_rig.Viewer())) {
        std::fprintf(stderr, "the viewer did not show\n");
        return false;
    }
    View()->showScene(kGroundMap);
    return true;
}

bool Bench::AlarmPairs()
{
    QApplication::processEvents();
    const BenchClock::time_point start = BenchClock::now();
    for (int pair = 0; pair < kPairs; ++pair) {
        // Alternately a camera of the other map: every start brings its map into view.
        const int channel = pair % 2 == 0 ? 0 : 3;
        m_rig.Viewer()->onEmapAlarm(m_rig.DeviceId(), channel, 1, 1);
        QApplication::processEvents();
        m_rig.Viewer()->onEmapAlarm(m_rig.DeviceId(), channel, 1, 0);
        QApplication::processEvents();
    }
    const double total_ms = MillisecondsSince(start);
    const bool switched = View()->currentScene() && View()->currentScene()->mapId() == kGroundMap;
    const bool stopped = m_rig.Camera(kFirstMap, 0)->timerId() == 0 && m_rig.Camera(kGroundMap, 3)->timerId() == 0;
    std::printf("%d alarm start/end pairs through the viewer, each start switching maps, repainted: %.3f ms a pair "
                "(goal under 100 ms)\n",
                kPairs, total_ms / kPairs);
    PrintGoalBelow("emap_alarm_pair", total_ms / kPairs, "ms", 100);
    if (!switched || !stopped)
        std::fprintf(stderr, "the pairs did not end on the ground floor with no label blinking\n");
    return switched && stopped;
}

bool Bench::LabelVideo()
{
    View()->showScene(kFirstMap);
    QApplication::processEvents();
    CViewDialog* popup = View()->popup();
    PopupPictureCounter pictures(popup);
    const QPoint at = m_rig.LabelPoint(m_rig.Camera(kFirstMap, 0));
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, at);
    if (!QTest::qWaitFor([&] { return pictures.Count() > 0; }, kWait_ms)) {
        std::fprintf(stderr, "the pop-up showed no picture\n");
        return false;
    }
    QTest::qWait(kWarmUp_ms);
    const QSize size = popup->image().size();
    const int before = pictures.Count();
    const double cpuBefore = ProcessCpuSeconds();
    const BenchClock::time_point start = BenchClock::now();
    QTest::qWait(kMeasure_ms);
    const double elapsed_s = MillisecondsSince(start) / 1000;
    const double fps = (pictures.Count() - before) / elapsed_s;
    const double cpu = (ProcessCpuSeconds() - cpuBefore) / elapsed_s;
    std::printf("label video %dx%d in the pop-up: %.1f new pictures painted per second (goal 20 or more), "
                "%.2f CPU s/s over %.0f s\n",
                size.width(), size.height(), fps, cpu, elapsed_s);
    PrintGoalAtLeast("emap_popup_video_rate", fps, "fps", 20);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, at);
    return QTest::qWaitFor([&] { return !m_rig.Sim().Draws(popup); }, kWait_ms);
}

// A map file of 10 maps of 1,000 device labels each, written by the document as the editor's
// Save writes it.
bool SaveTenThousandLabels()
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    CMapDocument document(folder.path() + QStringLiteral("/"));
    document.Load();
    tinyxml2::XMLDocument& xml = document.Document();
    for (int map = 0; map < kSaveMaps; ++map) {
        tinyxml2::XMLElement* image = xml.NewElement("IMG");
        image->SetAttribute("id", kMapFirstGlobalId + 1 + map);
        image->SetAttribute("name", QStringLiteral("Floor %1").arg(map).toUtf8().constData());
        image->SetAttribute("image", QStringLiteral("floor%1.png").arg(map).toUtf8().constData());
        image->SetAttribute("desc", "");
        image->SetAttribute("parentid", 0);
        document.ImgInfo()->InsertEndChild(image);
        tinyxml2::XMLElement* scene = xml.NewElement("SCENE");
        scene->SetAttribute("id", kMapFirstGlobalId + 1 + map);
        for (int label = 0; label < kSaveLabelsPerMap; ++label) {
            tinyxml2::XMLElement* device = xml.NewElement("IDEV");
            device->SetAttribute("id", static_cast<unsigned>(1 + label / 10));
            device->SetAttribute("channel", label % 10);
            device->SetAttribute("channelType", 1);
            device->SetAttribute("posx", (label % 40) * 25);
            device->SetAttribute("posy", (label / 40) * 25);
            scene->InsertEndChild(device);
        }
        document.MapInfo()->InsertEndChild(scene);
    }
    std::vector<double> times_ms;
    for (int round = 0; round < kSaveRounds; ++round) {
        const BenchClock::time_point start = BenchClock::now();
        if (!document.Save())
            return false;
        times_ms.push_back(MillisecondsSince(start));
    }
    std::printf("save of a map file of %d labels (%lld bytes): median %.1f ms of %d (goal under 300 ms)\n",
                kSaveMaps * kSaveLabelsPerMap,
                static_cast<long long>(QFileInfo(folder.path() + QStringLiteral("/map.info")).size()), Median(times_ms),
                kSaveRounds);
    PrintGoalBelow("emap_save_10000_labels", Median(times_ms), "ms", 300);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench bench;
    bool ok = bench.Start() && bench.AlarmPairs() && bench.LabelVideo();
    bench.Stop();
    ok = SaveTenThousandLabels() && ok;
    return ok ? 0 : 1;
}

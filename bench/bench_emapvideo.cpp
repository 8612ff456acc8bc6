// E-map figures against the device simulator, headless, with the login and live-view modules, the
// main window's pump and the viewer dialog over two maps of 400 x 300:
// - a camera label's live video in the map view's pop-up (704 x 576 at 25 frames a second from
//   the simulator, through the play SDK and the image renderer): new pictures the pop-up painted
//   per second and the CPU seconds the client spent per second (getrusage, all threads) over 10 s
//   (goal: 20 pictures a second or more);
// - 100 alarm start/end pairs handed to the viewer as its queued signal delivers them, each start
//   switching maps and each pair repainted: the time per pair (goal: under 100 ms);
// - a save of a map file of 10,000 labels (10 maps of 1,000): the median of 5 (goal: under 300 ms).
//
//   bench_emapvideo

#include "BenchTiming.h"
#include "CAlarmVideoDlg.h"
#include "CDataCenter.h"
#include "CEMapDlg.h"
#include "CMapDocument.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "CViewDialog.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"
#include "MapFile.h"
#include "PopupPictureCounter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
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
constexpr int kGroundMap = 10002;
constexpr int kFirstMap = 10003;

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "Demo DVR", "port": 0, "user": "admin", "password": "demo", "class": 0, "analog_channels": 4,
     "main_stream": "704x576", "sub_stream": "704x576"}
  ]
})";

bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

class Bench
{
public:
    bool Start();
    bool AlarmPairs();
    bool LabelVideo();
    void Stop();

private:
    CMapView* View() const { return m_viewer->view(); }
    CMapLabelItem* Camera(int mapId, int channel) const
    {
        return static_cast<CMapLabelItem*>(
            View()->scenes().value(mapId)->labels().value(MapLabelKey(m_dvr, 1, channel)));
    }

    LivePageSimRig m_sim;
    CEMapDlg* m_viewer = nullptr;
    int m_dvr = 0;
};

bool Bench::Start()
{
    MainWindowParts parts;
    parts.alarmVideoDialog = [](QWidget* window) -> IAlarmVideoDialog* { return new CAlarmVideoDlg(window); };
    parts.emapDialog = [this](QWidget* window) -> IEMapDialog* {
        m_viewer = new CEMapDlg(window);
        return m_viewer;
    };
    if (!m_sim.Start(kSimConfig, parts) || !m_viewer) {
        std::fprintf(stderr, "the simulator, the SDKs or the viewer did not start\n");
        return false;
    }
    m_dvr = m_sim.AddDevice("Demo DVR", 1, "demo");
    if (m_dvr == 0 ||
        !QTest::qWaitFor([this] { return CDataCenter::GetInstance()->GetDeviceStatus(m_dvr) == DEVICE_LOGGED_IN; },
                         kWait_ms)) {
        std::fprintf(stderr, "the device did not log in\n");
        return false;
    }
    // Camera 1 on the ground floor, camera 0 on the first floor.
    QDir().mkpath(MapsFolder());
    for (int id : {kGroundMap, kFirstMap}) {
        QImage plan(400, 300, QImage::Format_RGB32);
        plan.fill(QColor(230, 230, 220));
        plan.save(MapsFolder() + QStringLiteral("map%1.png").arg(id));
    }
    const QString mapInfo = QStringLiteral(R"(<EMAPDATA><GlobalID id="10003"/><IMGINFO>
<IMG id="10002" name="Ground" image="map10002.png" desc="" parentid="0"/>
<IMG id="10003" name="First" image="map10003.png" desc="" parentid="0"/></IMGINFO><MAPINFO>
<SCENE id="10002"><IDEV id="%1" channel="1" channelType="1" posx="80" posy="80"/></SCENE>
<SCENE id="10003"><IDEV id="%1" channel="0" channelType="1" posx="300" posy="200"/></SCENE>
</MAPINFO></EMAPDATA>
)")
                                .arg(m_dvr);
    if (!WriteFile(MapsFolder() + QStringLiteral("map.info"), mapInfo.toUtf8())) {
        std::fprintf(stderr, "map.info could not be written\n");
        return false;
    }
    m_viewer->onUpdateMap();
    m_viewer->show();
    if (!View() || !QTest::qWaitForWindowExposed(m_viewer) || !Camera(kGroundMap, 1) || !Camera(kFirstMap, 0)) {
        std::fprintf(stderr, "the viewer did not show the maps\n");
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
        const int channel = pair % 2 == 0 ? 0 : 1;
        m_viewer->onEmapAlarm(m_dvr, channel, 1, 1);
        QApplication::processEvents();
        m_viewer->onEmapAlarm(m_dvr, channel, 1, 0);
        QApplication::processEvents();
    }
    const double total_ms = MillisecondsSince(start);
    const bool switched = View()->currentScene() && View()->currentScene()->mapId() == kGroundMap;
    const bool stopped = Camera(kFirstMap, 0)->timerId() == 0 && Camera(kGroundMap, 1)->timerId() == 0;
    std::printf("%d alarm start/end pairs through the viewer, each start switching maps, repainted: %.3f ms a pair "
                "(goal under 100 ms)\n",
                kPairs, total_ms / kPairs);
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
    const QPoint at = View()->mapFromScene(Camera(kFirstMap, 0)->sceneBoundingRect().center());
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
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, at);
    return QTest::qWaitFor([&] { return !m_sim.Draws(popup); }, kWait_ms);
}

void Bench::Stop()
{
    m_sim.Stop();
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

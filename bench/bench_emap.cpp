// E-map figures: building 20 maps of 500 labels from the document, one zoom step of a map of
// 1,000 labels with the repaint the operator waits for, and one thumbnail update of 1,000 labels.

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CMapDocument.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "CThumbnail.h"
#include "MapFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using Clock = BenchClock;

constexpr int kMaps = 20;
constexpr int kLabelsPerMap = 500;
constexpr int kBigMapLabels = 1000;
// 50 devices of 10 channels give 500 distinct channels, exactly the labels of one ordinary map.
// The big map of 1,000 needs each channel twice, once as a camera and once as an alarm input.
constexpr int kDevices = 50;
constexpr int kChannels = 10;
constexpr int kRounds = 21;
const QSize kPlanSize(1600, 1200);

// Creates the parent folders first, because QFile does not create them when it opens a file for
// writing.
void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

// Device ids run from 1 to 50, the range MakeScene computes for its labels. AlarmChannel equals
// TotalChannel so that the alarm labels name inputs the device really has.
QByteArray DataFile()
{
    QByteArray devices;
    for (int d = 1; d <= kDevices; ++d) {
        devices += "<Device ID=\"" + QByteArray::number(d) + "\" bIp=\"0\" MAC=\"\" DevName=\"Camera block " +
                   QByteArray::number(d) + "\" Adress=\"127.0.1." + QByteArray::number(d) +
                   "\" Port=\"80\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"" + QByteArray::number(kChannels) +
                   "\" DigitChannel=\"0\" AlarmChannel=\"" + QByteArray::number(kChannels) +
                   "\" DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"100\"/>\n<OrgInfo>\n"
           "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n<DeviceInfo>\n" +
           devices + "</DeviceInfo>\n";
}

void WritePlan(const QString& path, int index)
{
    QImage plan(kPlanSize, QImage::Format_RGB32);
    // The hue moves 17 degrees per map: index 20 gives 340, so the 21 plans all differ in colour
    // without wrapping round.
    plan.fill(QColor::fromHsv(index * 17 % 360, 30, 235));
    QPainter painter(&plan);
    painter.setPen(QPen(Qt::darkGray, 6));
    for (int x = 0; x < kPlanSize.width(); x += 200)
        painter.drawLine(x, 0, x, kPlanSize.height());
    for (int y = 0; y < kPlanSize.height(); y += 150)
        painter.drawLine(0, y, kPlanSize.width(), y);
    // Painting has to end before the image is saved, while the painter still refers to it.
    painter.end();
    plan.save(path, "PNG");
}

// Links a picture entry to its map by id: the SCENE for the map carries the same number. The file
// name must match the one main passes to WritePlan, for example plan10001.png for map 10001.
void AddPicture(CMapDocument& document, int mapId)
{
    tinyxml2::XMLElement* image = document.Document().NewElement("IMG");
    image->SetAttribute("id", mapId);
    image->SetAttribute("name", QByteArray("Floor " + QByteArray::number(mapId)).constData());
    image->SetAttribute("image", QByteArray("plan" + QByteArray::number(mapId) + ".png").constData());
    document.ImgInfo()->InsertEndChild(image);
}

// A SCENE, not yet linked, of `labels` device labels spread over the plan: cameras, then alarm
// inputs.
tinyxml2::XMLElement* MakeScene(CMapDocument& document, int mapId, int labels)
{
    tinyxml2::XMLElement* scene = document.Document().NewElement("SCENE");
    scene->SetAttribute("id", mapId);
    for (int i = 0; i < labels; ++i) {
        tinyxml2::XMLElement* label = document.Document().NewElement("IDEV");
        // The slot wraps after 500 labels. Label 537 gets slot 37, which is device 4, channel 7,
        // and being past the first 500 it becomes an alarm input (channelType 0).
        const int slot = i % (kDevices * kChannels);
        label->SetAttribute("id", 1 + slot / kChannels);
        label->SetAttribute("channel", slot % kChannels);
        label->SetAttribute("channelType", i < kDevices * kChannels ? 1 : 0);
        // Steps of 97 and 61 scatter the labels while the remainder keeps them at least 40 pixels
        // inside the plan. Label 537 lands at x 449, y 317.
        label->SetAttribute("posx", 40 + (i * 97) % (kPlanSize.width() - 80));
        label->SetAttribute("posy", 40 + (i * 61) % (kPlanSize.height() - 80));
        scene->InsertEndChild(label);
    }
    return scene;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so the variable
    // must be set before that. An existing display or an explicit platform choice is left alone.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    // The configuration, the device data and the icons go beside the bin folder, whose path the
    // context receives, and are written before the context is created and the store loads.
    WriteFile(root.filePath(QStringLiteral("Organization/Config.ini")), "[style]\nstyle=1\n");
    WriteFile(root.filePath(QStringLiteral("Organization/data.xml")), DataFile());
    // The skin's label icons, as the client has them.
    for (const char* icon : {"ResourcesBlank/Emap/map_camera.png", "ResourcesBlank/Emap/map_Alarm.png"}) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::yellow);
        QDir().mkpath(QFileInfo(root.filePath(QLatin1String(icon))).absolutePath());
        picture.save(root.filePath(QLatin1String(icon)));
    }
    CGlobalContext::CreateInstance(root.filePath(QStringLiteral("bin")));
    CDataCenter::GetInstance()->LoadAll();

    QDir().mkpath(MapsFolder());
    CMapDocument document(MapsFolder());
    document.Load();
    // The loop runs to kMaps inclusive: 21 plans and picture entries, ids 10001 to 10021. The last
    // one belongs to the big map.
    for (int m = 0; m <= kMaps; ++m) {
        WritePlan(MapsFolder() + QStringLiteral("plan%1.png").arg(10001 + m), m);
        AddPicture(document, 10001 + m);
    }
    // Only the first 20 maps get a linked scene, so setMapInfo builds those and the big map stays
    // out of the build figure.
    for (int m = 0; m < kMaps; ++m)
        document.MapInfo()->InsertEndChild(MakeScene(document, 10001 + m, kLabelsPerMap));

    CMapView view(false);
    view.resize(1280, 800);
    view.show();
    // Lets the window appear before any timing starts, so that its first showing does not count
    // towards the build.
    QApplication::processEvents();

    std::vector<double> build_ms;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        view.setMapInfo(document.MapInfo(), document.ImgInfo());
        build_ms.push_back(MillisecondsSince(start));
    }
    // Taken after five builds from the same document, so the comparison with kMaps also catches a
    // rebuild that adds to the old scenes instead of replacing them.
    const int built = static_cast<int>(view.scenes().size());

    // The map of 1,000 labels is built and shown on its own.
    view.switchMapScene(MakeScene(document, 10001 + kMaps, kBigMapLabels));
    // The build count and the big map are checked together, before any figure is printed; a
    // failure ends with exit code 1.
    if (built != kMaps || !view.currentScene()) {
        std::fprintf(stderr, "the maps could not be built in %s\n", qPrintable(MapsFolder()));
        return 1;
    }
    // The first paint of the big map happens here, outside the zoom timings.
    view.viewport()->repaint();

    std::vector<double> zoom_ms;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        // Alternating the direction keeps the scale near where it began instead of running towards
        // a limit. The 21 rounds make 11 steps larger and 10 smaller.
        if (i % 2 == 0)
            view.on_zoomLarger();
        else
            view.on_zoomSmaller();
        // repaint paints at once, whereas update would only schedule it and leave the painting out
        // of the measured time.
        view.viewport()->repaint();
        zoom_ms.push_back(MillisecondsSince(start));
    }

    CThumbnail* thumbnail = view.thumbnail();
    // The thumbnail is shown before the timing, because a hidden widget would not paint on
    // repaint.
    thumbnail->showHide(true);
    std::vector<double> thumbnail_ms;
    for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        thumbnail->updateItems(view.currentScene()->labels());
        thumbnail->repaint();
        thumbnail_ms.push_back(MillisecondsSince(start));
    }

    // The label count comes from the scene itself, not from kBigMapLabels, so labels lost while
    // building would show in the report.
    std::printf("e-map: %d maps x %d labels built, a map of %d labels shown at 1280 x 800\n", built, kLabelsPerMap,
                static_cast<int>(view.currentScene()->labels().size()));
    std::printf("  build of all maps (setMapInfo): %8.1f ms (median of 5; goal under 2000)\n", Median(build_ms));
    std::printf("  zoom step with repaint:         %8.2f ms (median of %d; goal under 30)\n", Median(zoom_ms), kRounds);
    std::printf("  thumbnail update with repaint:  %8.2f ms (median of %d)\n", Median(thumbnail_ms), kRounds);
    // Only the build and the zoom step have goals; the thumbnail figure is printed for
    // information.
    PrintGoalBelow("emap_build_20x500", Median(build_ms), "ms", 2000);
    PrintGoalBelow("emap_zoom_step_1000", Median(zoom_ms), "ms", 30);

    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
    return 0;
}

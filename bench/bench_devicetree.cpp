// Organisation tree figures: building the tree of 500 logged-in devices of 64 channels each
// from the store, and one keystroke of the search filter over it (with the relayout the
// operator waits for).

#include "BenchOrganisation.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalContext.h"
#include "CLoginDeviceTree.h"
#include "CSearchEdit.h"
#include "DeviceRef.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Clock = BenchClock;

constexpr int kGroups = 10;
constexpr int kDevices = 500;
constexpr int kChannels = 64;
constexpr int kKeystrokeRounds = 7;

// data.xml with a root of kGroups groups holding kDevices devices between them.
QByteArray DataFile()
{
    QByteArray groups;
    for (int g = 0; g < kGroups; ++g)
        groups += "<Org ID=\"" + QByteArray::number(1 + g) + "\" OrgID=\"0\" OrgName=\"Site " + QByteArray::number(g) +
                  "\" OrgType=\"0\"></Org>\n";
    QByteArray devices;
    for (int d = 0; d < kDevices; ++d) {
        const QByteArray id = QByteArray::number(100 + d);
        devices += "<Device ID=\"" + id + "\" bIp=\"0\" MAC=\"\" DevName=\"NVR " + id + "\" Adress=\"127.0.1." +
                   QByteArray::number(d % 250) + "\" Port=\"" + QByteArray::number(10000 + d) +
                   "\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"" + QByteArray::number(kChannels) +
                   "\" DigitChannel=\"0\" AlarmChannel=\"4\" DevFac=\"0\" DevType=\"4\" OrgID=\"" +
                   QByteArray::number(1 + d % kGroups) + "\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"1000\"/>\n<OrgInfo>\n"
           "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\">" +
           groups + "</Org>\n</OrgInfo>\n<DeviceInfo>\n" + devices + "</DeviceInfo>\n";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir root;
    CGlobalContext::CreateInstance(WriteBenchOrganisation(root, DataFile()))->LoadImages();
    CDataCenter* store = CDataCenter::GetInstance();
    store->LoadAll();
    for (int d = 0; d < kDevices; ++d)
        DeviceRef(store->GetDevice(100 + d))->LoginHandle = 1;

    const auto buildStart = Clock::now();
    auto* tree = new CLoginDeviceTree(nullptr, 0);
    const double build_ms = MillisecondsSince(buildStart);
    tree->resize(260, 800);
    tree->show();
    QApplication::processEvents();

    int items = 0;
    for (QTreeWidgetItemIterator it(tree->TreeWidget()); *it; ++it)
        ++items;

    // One keystroke: "NVR 4" to "NVR 42" narrows to a few devices, the backspace widens again.
    // Repeated, and the median printed, because other work on the machine disturbs single runs.
    tree->SearchEdit()->setText(QStringLiteral("NVR 4"));
    QApplication::processEvents();
    std::vector<double> narrow_ms;
    std::vector<double> widen_ms;
    for (int i = 0; i < kKeystrokeRounds; ++i) {
        const auto narrowStart = Clock::now();
        tree->SearchEdit()->insert(QStringLiteral("2"));
        QApplication::processEvents();
        narrow_ms.push_back(MillisecondsSince(narrowStart));
        const auto widenStart = Clock::now();
        tree->SearchEdit()->backspace();
        QApplication::processEvents();
        widen_ms.push_back(MillisecondsSince(widenStart));
    }

    std::printf("organisation tree: %d devices x %d channels, %d items\n", kDevices, kChannels, items);
    std::printf("  build from the store:            %8.1f ms\n", build_ms);
    std::printf("  keystroke narrowing the filter:  %8.1f ms (median of %d)\n", Median(narrow_ms), kKeystrokeRounds);
    std::printf("  keystroke widening the filter:   %8.1f ms (median of %d)\n", Median(widen_ms), kKeystrokeRounds);

    delete tree;
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
    return 0;
}

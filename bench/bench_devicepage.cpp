// Device page figures over 1,000 and 5,000 devices in three groups, of mixed address kinds: the
// full refresh, one row updated by the main window's device broadcast, a sort of the device
// table by address and one paint of the page.

#include "BenchGoal.h"
#include "BenchOrganisation.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CDevicesWidget.h"
#include "CGlobalContext.h"
#include "DeviceRef.h"

#include <QApplication>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kRefreshRounds = 5;
constexpr int kUpdateRounds = 50;
constexpr int kSortRounds = 6;
constexpr int kPaintRounds = 5;
constexpr int kFirstId = 100;

// Mostly IP devices; some domain names, Danale and Ali Cloud devices; three groups.
QByteArray DataFile(int devices)
{
    QByteArray rows;
    for (int d = 0; d < devices; ++d) {
        const QByteArray id = QByteArray::number(kFirstId + d);
        const int kind = d % 25 == 0 ? 9 : d % 40 == 0 ? 16 : d % 10 == 0 ? 1 : 0;
        const QByteArray address = kind == 0 ? "10." + QByteArray::number(d / 250 % 250) + "." +
                                                   QByteArray::number(d % 250) + "." + QByteArray::number(d % 7 + 1)
                                             : "device-" + id;
        rows += "<Device ID=\"" + id + "\" bIp=\"" + QByteArray::number(kind) + "\" MAC=\"00:11:22:" + id +
                "\" DevName=\"Device " + id + "\" Adress=\"" + address + "\" Port=\"" +
                QByteArray::number(9000 + d % 1000) +
                "\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" "
                "DevFac=\"0\" DevType=\"" +
                QByteArray::number(d % 5 + 1) + "\" OrgID=\"" + QByteArray::number(d % 3) + "\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"" + QByteArray::number(kFirstId + devices) +
           "\"/>\n<OrgInfo>\n<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\">\n"
           "<Org ID=\"1\" OrgID=\"0\" OrgName=\"North\" OrgType=\"0\"/>\n"
           "<Org ID=\"2\" OrgID=\"0\" OrgName=\"South\" OrgType=\"0\"/>\n</Org>\n</OrgInfo>\n<DeviceInfo>\n" +
           rows + "</DeviceInfo>\n";
}

void Measure(const QTemporaryDir& root, int devices)
{
    QFile data(root.filePath(QStringLiteral("Organization/data.xml")));
    data.open(QIODevice::WriteOnly | QIODevice::Truncate);
    data.write(DataFile(devices));
    data.close();
    CDataCenter::ReleaseInstance();
    CDataCenter* const store = CDataCenter::GetInstance();
    store->LoadAll();
    // Every other device logged in, so the status column and the online count vary.
    for (int d = 0; d < devices; d += 2) {
        const DeviceRef device(store->GetDevice(kFirstId + d));
        device->LoginHandle = 1;
        device->ConnState = 11;
    }

    const auto buildStart = BenchClock::now();
    CDevicesWidget page;
    const double build_ms = MillisecondsSince(buildStart);
    page.resize(1280, 800);
    page.show();
    QApplication::processEvents();

    std::vector<double> refresh_ms;
    for (int round = 0; round < kRefreshRounds; ++round) {
        const auto start = BenchClock::now();
        QMetaObject::invokeMethod(&page, "updateLocalTableWidgetinfo");
        refresh_ms.push_back(MillisecondsSince(start));
    }

    // A device in the middle of the table changes its state back and forth.
    const int changed = kFirstId + devices / 2 + 1;
    std::vector<double> update_ms;
    for (int round = 0; round < kUpdateRounds; ++round) {
        DeviceRef(store->GetDevice(changed))->ConnState = round % 2 ? 11 : 3;
        const auto start = BenchClock::now();
        QMetaObject::invokeMethod(&page, "slot_UpdateDevice", Q_ARG(long, changed));
        update_ms.push_back(MillisecondsSince(start));
    }

    auto* table = page.findChild<QTableWidget*>(QStringLiteral("tableAll"));
    std::vector<double> sort_ms;
    for (int round = 0; round < kSortRounds; ++round) {
        const auto start = BenchClock::now();
        table->sortByColumn(2, round % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        sort_ms.push_back(MillisecondsSince(start));
    }

    std::vector<double> paint_ms;
    for (int round = 0; round < kPaintRounds; ++round) {
        table->viewport()->update();
        const auto start = BenchClock::now();
        page.grab();
        paint_ms.push_back(MillisecondsSince(start));
    }

    std::printf("%d devices (%d in the device table): page built in %.1f ms\n", devices, table->rowCount(), build_ms);
    std::printf("  full refresh %.1f ms, median of %d (goal for 1,000: under 1000 ms)\n", Median(refresh_ms),
                kRefreshRounds);
    std::printf("  one row update %.3f ms, median of %d (goal for 1,000: under 2 ms)\n", Median(update_ms),
                kUpdateRounds);
    std::printf("  sort by address %.1f ms, median of %d\n", Median(sort_ms), kSortRounds);
    std::printf("  paint of the page %.1f ms, median of %d\n", Median(paint_ms), kPaintRounds);
    if (devices == 1000) {
        PrintGoalBelow("device_page_1000_refresh", Median(refresh_ms), "ms", 1000);
        PrintGoalBelow("device_page_1000_row_update", Median(update_ms), "ms", 2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir root;
    CGlobalContext* const context = CGlobalContext::CreateInstance(WriteBenchOrganisation(root, DataFile(0)));
    context->m_nUserRights = 0xFFFF;
    for (int devices : {1000, 5000})
        Measure(root, devices);
    CDataCenter::ReleaseInstance();
    return 0;
}

// Device-list figures: the backup of 1,000 devices to a file, the import of that file into an
// empty store, and the search table filled from two SDKs' 100 results each.

#include "BenchGoal.h"
#include "BenchOrganisation.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CDeviceSearchDialog.h"
#include "CGlobalContext.h"
#include "DeviceListFile.h"
#include "DeviceRef.h"
#include "FixedText.h"

#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kDevices = 1000;
constexpr int kRounds = 5;
constexpr int kResultsPerSdk = 100;

QByteArray DataFile(int devices)
{
    QByteArray rows;
    for (int d = 0; d < devices; ++d) {
        const QByteArray id = QByteArray::number(d + 1);
        rows += "<Device ID=\"" + id + "\" bIp=\"0\" MAC=\"00:11:22:" + id + "\" DevName=\"Device " + id +
                "\" Adress=\"127.2." + QByteArray::number(d / 250) + "." + QByteArray::number(d % 250 + 1) +
                "\" Port=\"9000\" UserName=\"admin\" PassWord=\"secret\" TotalChannel=\"1\" DigitChannel=\"0\" "
                "AlarmChannel=\"0\" DevFac=\"0\" DevType=\"2\" OrgID=\"0\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"" + QByteArray::number(devices + 1) +
           "\"/>\n<OrgInfo>\n<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"/>\n</OrgInfo>\n<DeviceInfo>\n" +
           rows + "</DeviceInfo>\n";
}

void LoadStore(const QTemporaryDir& root, const QByteArray& data)
{
    QFile file(root.filePath(QStringLiteral("Organization/data.xml")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(data);
    file.close();
    CDataCenter::ReleaseInstance();
    CDataCenter::GetInstance()->LoadAll();
}

SEARCHDEVINFO Result(int index, int fac)
{
    SEARCHDEVINFO result{};
    CopyFixedText(result.szIp, "127.3." + QByteArray::number(index / 250) + "." + QByteArray::number(index % 250 + 1));
    CopyFixedText(result.szMac, "00:00:00:00:" + QByteArray::number(index));
    result.nPort = 9000;
    result.nDevType = 2;
    result.nDevFac = fac;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir root;
    CGlobalContext::CreateInstance(WriteBenchOrganisation(root, DataFile(0)));
    const QString path = root.filePath(QStringLiteral("devices.xml"));

    LoadStore(root, DataFile(kDevices));
    std::vector<double> backup_ms;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = BenchClock::now();
        WriteDeviceListFile(CDataCenter::GetInstance(), path);
        backup_ms.push_back(MillisecondsSince(start));
    }

    std::vector<double> import_ms;
    int imported = 0;
    for (int round = 0; round < kRounds; ++round) {
        LoadStore(root, DataFile(0));
        CDataCenter* store = CDataCenter::GetInstance();
        const auto start = BenchClock::now();
        imported = 0;
        for (const DEVICEFIELDS& fields : ReadDeviceListFile(path).devices) {
            DEVICEINFO device;
            static_cast<DEVICEFIELDS&>(device) = fields;
            imported += store->AddDevice(&device) > 0 ? 1 : 0;
        }
        import_ms.push_back(MillisecondsSince(start));
    }

    // Two SDKs report 100 devices each, half of them the same addresses.
    CDataCenter* store = CDataCenter::GetInstance();
    for (int i = 0; i < kResultsPerSdk; ++i) {
        store->AddSearchResults(Result(i, 0));
        store->AddSearchResults(Result(i + kResultsPerSdk / 2, 5));
    }
    std::vector<double> fill_ms;
    int rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        CDeviceSearchDialog dialog(nullptr);
        const auto start = BenchClock::now();
        dialog.slot_searchResult(0, 2, -1);
        dialog.slot_searchResult(0, 0, 0);
        dialog.slot_searchResult(0, 0, 5);
        fill_ms.push_back(MillisecondsSince(start));
        rows = dialog.findChild<QTableWidget*>(QStringLiteral("tableAuto"))->rowCount();
    }

    std::printf("backup of %d devices: %.1f ms, median of %d (goal: under 500 ms)\n", kDevices, Median(backup_ms),
                kRounds);
    std::printf("import of %d devices into an empty store: %.1f ms, median of %d (goal: under 5000 ms)\n", imported,
                Median(import_ms), kRounds);
    std::printf("search table from 2 x %d results (%d rows): %.1f ms, median of %d (goal: under 100 ms)\n",
                kResultsPerSdk, rows, Median(fill_ms), kRounds);
    PrintGoalBelow("device_list_backup_1000", Median(backup_ms), "ms", 500);
    PrintGoalBelow("device_list_import_1000", Median(import_ms), "ms", 5000);
    PrintGoalBelow("device_search_table_fill", Median(fill_ms), "ms", 100);
    CDataCenter::ReleaseInstance();
    return 0;
}

// Log page figures: a search with the filling of its (at most) 200 rows, over an alarm table of
// 100,000 and then 1,000,000 rows of 50 devices: the whole range, the last hour of the rows and
// one device in that hour.

#include "BenchAlarmRows.h"
#include "BenchOrganisation.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CLogWidget.h"
#include "CPortTable.h"
#include "CDeviceBroadcasts.h"
#include "DefDateTimeEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// Device IDs run from 1 to this number, and the one-device search in main asks for device 7, so
// the count must not fall below 7.
constexpr int kDevices = 50;
constexpr int kSearchRuns = 11;
// Keep these in ascending order: main grows one table from each size to the next, and takes the
// last entry as the largest when it places the rows in time.
const int kTableSizes[] = {100000, 1000000};

QByteArray DataFile()
{
    QByteArray rows;
    for (int d = 1; d <= kDevices; ++d) {
        const QByteArray id = QByteArray::number(d);
        rows += "<Device ID=\"" + id + "\" bIp=\"0\" MAC=\"\" DevName=\"Recorder " + id + "\" Adress=\"10.0.0." + id +
                "\" Port=\"9000\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"16\" DigitChannel=\"0\""
                " AlarmChannel=\"0\" DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"100\"/>\n<OrgInfo>\n"
           "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"/>\n</OrgInfo>\n<DeviceInfo>\n" +
           rows + "</DeviceInfo>\n";
}

// The median time of slot_btnSearchClick with the page's filters set, and the rows it showed.
void TimeSearch(CLogWidget& page, const char* name, qint64 start, qint64 end, int deviceId)
{
    // The filters are set before the clock starts, so their cost stays out of the figure.
    page.StartEdit()->setDateTime(QDateTime::fromSecsSinceEpoch(start));
    page.EndEdit()->setDateTime(QDateTime::fromSecsSinceEpoch(end));
    page.DeviceCombo()->setCurrentIndex(page.FindDeviceIndex(deviceId));
    std::vector<double> times;
    for (int run = 0; run < kSearchRuns; ++run) {
        const BenchClock::time_point begin = BenchClock::now();
        page.slot_btnSearchClick();
        times.push_back(MillisecondsSince(begin));
    }
    // The row count is the one left by the last run. The median damps a slow first run, which
    // still shows in the worst time.
    std::printf("  %-36s %4d rows  median %7.2f ms  worst %7.2f ms\n", name, page.Table()->rowCount(), Median(times),
                *std::max_element(times.begin(), times.end()));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this variable while QApplication is constructed, so it has to be set first. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    const QString programFolder = WriteBenchOrganisation(root, DataFile());
    // A retention longer than the rows' span, so the daily clean-up finds nothing to do.
    QFile config(root.filePath(QStringLiteral("Organization/Config.ini")));
    // Append mode keeps what is already in the configuration file and adds the section at its end.
    if (!config.open(QIODevice::Append) || config.write("[Logs]\nAlarmLogSaveTime=3650\n") < 0)
        return 1;
    config.close();
    CGlobalContext::CreateInstance(programFolder);
    CDataCenter* store = CDataCenter::GetInstance();
    store->m_strUserName = QStringLiteral("admin");
    store->LoadAll();

    CLogWidget page(nullptr, store, CDeviceBroadcasts::GetInstance());
    page.resize(1000, 640);
    page.LogTypeCombo()->setCurrentIndex(CLogWidget::ALARM_LOG);

    const QString dbPath = CGlobalContext::GetInstance()->m_strOrgPath + QStringLiteral("/ProcessInfo.db");
    const int largest = kTableSizes[std::size(kTableSizes) - 1];
    // Counting back from now by the largest size makes the full table end at about the present.
    // The cast makes the product 64-bit before it is subtracted.
    const qint64 firstTime = QDateTime::currentSecsSinceEpoch() - qint64(largest) * kBenchAlarmSpacing_s;
    int filled = 0;
    for (const int rows : kTableSizes) {
        // Only the missing rows are added: the first pass writes from 0 to 100,000, the second
        // from 100,000 to 1,000,000.
        if (!FillBenchAlarmRows(dbPath, QStringLiteral("alarmadmin"), filled, rows, firstTime)) {
            std::fprintf(stderr, "the table could not be filled\n");
            return 1;
        }
        filled = rows;
        // The end follows the rows present, not the clock. With 100,000 rows it lies 900,000
        // spacings before the start of the run, so a last hour counted from now could miss the
        // rows.
        const qint64 end = firstTime + qint64(rows) * kBenchAlarmSpacing_s;
        std::printf("search and fill, %d alarm rows (%d runs each):\n", rows, kSearchRuns);
        TimeSearch(page, "whole range", firstTime, end, 0);
        TimeSearch(page, "last hour (range at the end)", end - 3600, end, 0);
        TimeSearch(page, "one device, last hour", end - 3600, end, 7);
    }
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
    return 0;
}

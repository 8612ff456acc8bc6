// Loading a large data.xml into the central store and adding devices to it; prints the times.
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "FixedText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Must equal what OrgTree builds: 1 root + 7 groups + 7 * 6 subgroups = 50. GenerateDataXml uses
// it both as the modulus into the id list and as the first device id.
constexpr int kOrgCount = 50;
constexpr int kDeviceCount = 2000;
constexpr int kAssignmentsPerDevice = 2;
constexpr int kAddedDevices = 1000;
// Odd, so that after sorting the element at kLoadRuns / 2 (index 2 of 5) is the true median.
constexpr int kLoadRuns = 5;

// The root, 7 groups under it and 6 groups under each of those.
QByteArray OrgTree(QList<int>& orgIds)
{
    // The root element stays open until the return, so the groups nest inside it. Ids are handed
    // out depth first from one counter: the first group is 1 and its subgroups 2 to 7, the second
    // group is 8, and the last subgroup is 49.
    QByteArray tree = "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Device Group\" OrgType=\"0\">\n";
    orgIds << 0;
    int nextId = 1;
    for (int group = 0; group < 7; ++group) {
        const int groupId = nextId++;
        orgIds << groupId;
        tree += "  <Org ID=\"" + QByteArray::number(groupId) + "\" OrgID=\"0\" OrgName=\"Site " +
                QByteArray::number(group) + "\" OrgType=\"0\">\n";
        for (int sub = 0; sub < 6; ++sub) {
            const int subId = nextId++;
            orgIds << subId;
            tree += "    <Org ID=\"" + QByteArray::number(subId) + "\" OrgID=\"" + QByteArray::number(groupId) +
                    "\" OrgName=\"Floor " + QByteArray::number(sub) + "\" OrgType=\"0\"/>\n";
        }
        tree += "  </Org>\n";
    }
    return tree + "</Org>\n";
}

QByteArray GenerateDataXml()
{
    QList<int> orgIds;
    const QByteArray orgs = OrgTree(orgIds);
    Q_ASSERT(orgIds.size() == kOrgCount);
    // Organisations hold ids 0 to 49, so devices take 50 to 2049 and the two ranges never overlap.
    const int firstDeviceId = kOrgCount;
    QByteArray devices;
    QByteArray videos;
    for (int i = 0; i < kDeviceCount; ++i) {
        const int id = firstDeviceId + i;
        // Deals the devices out in turn, 40 to each of the 50 organisations, the root included.
        const int orgId = orgIds.at(i % kOrgCount);
        devices += "<Device ID=\"" + QByteArray::number(id) + "\" bIp=\"0\" MAC=\"\" DevName=\"Camera " +
                   QByteArray::number(i) + "\" Adress=\"10." + QByteArray::number(i / 250) + "." +
                   QByteArray::number(i % 250) +
                   ".1\" Port=\"34567\""
                   " UserName=\"admin\" PassWord=\"admin123\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"4\""
                   " DevFac=\"0\" DevType=\"1\" OrgID=\"" +
                   QByteArray::number(orgId) + "\"/>\n";
        for (int channel = 0; channel < kAssignmentsPerDevice; ++channel)
            videos += "<Video ID=\"" + QByteArray::number(id) + "\" ChannelNo=\"" + QByteArray::number(channel) +
                      "\" OrgID=\"" + QByteArray::number(orgId) + "\"/>\n";
    }
    // GlobalID gets the first id not used by an organisation or device, here 50 + 2000 = 2050.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"" +
           QByteArray::number(firstDeviceId + kDeviceCount) + "\"/>\n<OrgInfo>\n" + orgs +
           "</OrgInfo>\n<DeviceInfo>\n" + devices + "</DeviceInfo>\n<VideoChannelInfo>\n" + videos +
           "</VideoChannelInfo>\n";
}

double Milliseconds(const QElapsedTimer& timer)
{
    // Taken from nanoseconds to keep fractions of a millisecond, which the per-call figure for
    // AddDevice needs.
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("bin"));
    QDir(root.path()).mkpath(QStringLiteral("Organization"));
    const QString dataPath = root.path() + QStringLiteral("/Organization/data.xml");
    const QByteArray dataXml = GenerateDataXml();
    {
        // The inner scope closes the file, and so flushes it, before the store loads it.
        QFile file(dataPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(dataXml) != dataXml.size())
            return 1;
    }
    CGlobalContext::CreateInstance(root.path() + QStringLiteral("/bin"));
    std::printf("data.xml: %d organisations, %d devices, %d channel assignments, %lld bytes\n", kOrgCount, kDeviceCount,
                kDeviceCount * kAssignmentsPerDevice, static_cast<long long>(dataXml.size()));

    QList<double> loads_ms;
    for (int run = 0; run < kLoadRuns; ++run) {
        CDataCenter* store = CDataCenter::GetInstance();
        QElapsedTimer timer;
        timer.start();
        store->LoadAll();
        loads_ms << Milliseconds(timer);
        // Each run loads into a newly obtained store. The last one is kept, because the adding and
        // saving below work on its loaded devices.
        if (run + 1 < kLoadRuns)
            CDataCenter::ReleaseInstance();
    }
    std::sort(loads_ms.begin(), loads_ms.end());
    std::printf("LoadAll: median %.1f ms, best %.1f ms, worst %.1f ms (%d runs)\n", loads_ms.at(kLoadRuns / 2),
                loads_ms.first(), loads_ms.last(), kLoadRuns);

    CDataCenter* store = CDataCenter::GetInstance();
    QElapsedTimer timer;
    timer.start();
    int added = 0;
    for (int i = 0; i < kAddedDevices; ++i) {
        DEVICEINFO device;
        // Cycles through ids 1 to 7, which in the generated tree are the first group and its six
        // subgroups.
        device.OrgID = 1 + i % 7;
        // All added devices share one address, so the port, 9000 to 9999, tells them apart.
        device.Port = 9000 + i;
        CopyFixedText(device.Adress, "127.0.0.1");
        CopyFixedText(device.PassWord, "admin123");
        added += store->AddDevice(&device) > 0 ? 1 : 0;
    }
    // Read before printing, so that console output is not counted.
    const double add_ms = Milliseconds(timer);
    std::printf("AddDevice: %d calls (%d added) in %.1f ms, %.3f ms per call\n", kAddedDevices, added, add_ms,
                add_ms / kAddedDevices);

    timer.restart();
    const int saved = store->SaveDeviceFile();
    std::printf("Save of %d devices: %.1f ms (result %d)\n", kDeviceCount + added, Milliseconds(timer), saved);

    timer.restart();
    // The store pointer must not be used from here on.
    CDataCenter::ReleaseInstance();
    std::printf("ReleaseInstance: %.1f ms\n", Milliseconds(timer));
    CGlobalContext::ReleaseInstance();
    return 0;
}

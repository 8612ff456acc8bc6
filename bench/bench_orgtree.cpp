// bench_orgtree: the organisation tree over 1,000 devices in 100 groups, 16 channels each, all
// logged in: the build of page 0's tree, and one login and one disconnect followed by the trees
// of all four pages.

#include "BenchGoal.h"
#include "BenchOrganisation.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CDeviceTreeWidget.h"
#include "COrganizationswnd.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "NotifyMessages.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// These numbers feed the ids and addresses below: 100 groups of 10 devices make 1,000 devices, and
// 16 channels each make 16,000 channels. The group number is also the third part of a device's
// address, so kGroups has to stay at 255 or less.
constexpr int kGroups = 100;
constexpr int kDevicesPerGroup = 10;
constexpr int kChannels = 16;
constexpr int kRounds = 5;

// Returns the text of the data file the store loads. The groups are nested inside the root's
// element, and each device names its group in OrgID, so group numbers in the two loops must run
// over the same range.
QByteArray Organisation()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"5000\"/>\n<OrgInfo>\n"
                     "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\">\n";
    for (int g = 1; g <= kGroups; ++g)
        xml += QStringLiteral("<Org ID=\"%1\" OrgID=\"0\" OrgName=\"group %1\" OrgType=\"0\"/>\n").arg(g).toUtf8();
    xml += "</Org>\n</OrgInfo>\n<DeviceInfo>\n";
    int id = 100;
    for (int g = 1; g <= kGroups; ++g) {
        for (int d = 0; d < kDevicesPerGroup; ++d, ++id) {
            // Each arg() call replaces every occurrence of the lowest marker still left, so the
            // calls below must follow the markers' order; the first one fills both the ID and the
            // number in DevName.
            xml += QStringLiteral("<Device ID=\"%1\" bIp=\"0\" MAC=\"\" DevName=\"device %1\" Adress=\"10.0.%2.%3\" "
                                  "Port=\"%4\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"%5\" DigitChannel=\"0\" "
                                  "AlarmChannel=\"0\" DevFac=\"0\" DevType=\"1\" OrgID=\"%6\"/>\n")
                       .arg(id)
                       .arg(g)
                       .arg(d + 1)
                       .arg(8000 + id)
                       .arg(kChannels)
                       .arg(g)
                       .toUtf8();
        }
    }
    xml += "</DeviceInfo>\n";
    return xml;
}

// Puts a device into either state without any network. The handle and the channel count are
// written before the status, so that whatever reacts to the status finds them in place. The id
// must be one the store has loaded.
void SetLoggedIn(CDataCenter* store, int devId, bool loggedIn)
{
    const DeviceRef device(store->GetDevice(devId));
    device->LoginHandle = loggedIn ? 1 : 0;
    // Set for a logged-out device too: the two states then differ in handle and status, not in the
    // number of channels.
    device->TotalChannel = kChannels;
    store->SetDeviceStatus(devId, loggedIn ? DEVICE_LOGGED_IN : DEVICE_LOGGED_OUT);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir root;
    CGlobalContext* const context = CGlobalContext::CreateInstance(WriteBenchOrganisation(root, Organisation()));
    context->currentUser = QStringLiteral("admin");
    context->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    CDataCenter* const store = CDataCenter::GetInstance();
    store->LoadAll();
    std::vector<int> devices;
    // The store keeps the position of this walk, and each device is released once its id is noted.
    // The states are changed in a loop of their own afterwards, from the ids, so nothing is
    // altered during the walk.
    for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
        devices.push_back(device->ID);
        device->Release();
    }
    // Done before the first tree exists, so the builds timed below meet devices that are already
    // logged in.
    for (int devId : devices)
        SetLoggedIn(store, devId, true);

    std::vector<double> builds;
    int items = 0;
    // Each round builds a fresh tree and stops the clock before the items are counted; the tree's
    // destruction at the end of the round is not timed either.
    for (int round = 0; round < kRounds; ++round) {
        const BenchClock::time_point start = BenchClock::now();
        COrganizationswnd tree(0, nullptr);
        builds.push_back(MillisecondsSince(start));
        items = 0;
        for (QTreeWidgetItemIterator it(tree.Tree()); *it; ++it)
            ++items;
    }
    std::printf("page-0 tree of %d devices in %d groups, %d channels each (%d items): %.1f ms, median of %d "
                "(goal under 2000 ms)\n",
                int(devices.size()), kGroups, kChannels, items, Median(builds), kRounds);
    PrintGoalBelow("org_tree_build_1000", Median(builds), "ms", 2000);

    // Made after the build rounds, so no other tree was alive while those were timed.
    std::vector<std::unique_ptr<COrganizationswnd>> trees;
    for (int page = 0; page < 4; ++page)
        trees.push_back(std::make_unique<COrganizationswnd>(page, nullptr));
    std::vector<double> logins;
    std::vector<double> losses;
    for (int round = 0; round < kRounds * 4; ++round) {
        // Starts in the middle of the list and moves on by 7: the 20 rounds use positions 500, 507
        // and so on up to 633, a different device each time. Fewer devices or more rounds must
        // keep the last position inside the list.
        const int devId = devices[devices.size() / 2 + size_t(round) * 7];
        // Both halves of the round send this same notice; what differs is the state put into the
        // store just before.
        Inner_Msg_t notice{};
        notice.nMsgId = MSG_NOTIFY_DEVICE_DISCONNECT;
        notice.nMsgType = INNER_MSG_NOTIFY;
        WriteMsg(DeviceDisconnectMsg{devId, 0}, notice);

        SetLoggedIn(store, devId, false);
        BenchClock::time_point start = BenchClock::now();
        // The slot is called directly, so the time covers the work done inside the four calls and
        // no wait in a message queue.
        for (auto& tree : trees)
            tree->slot_OnLogicMsgNotify(notice);
        losses.push_back(MillisecondsSince(start));

        // Besides setting up the second measurement, this leaves the device logged in, as the
        // round found it.
        SetLoggedIn(store, devId, true);
        start = BenchClock::now();
        for (auto& tree : trees)
            tree->slot_OnLogicMsgNotify(notice);
        logins.push_back(MillisecondsSince(start));
    }
    std::printf("one login through four trees: %.2f ms; one disconnect: %.2f ms, medians of %d (goal under 50 ms)\n",
                Median(logins), Median(losses), kRounds * 4);
    PrintGoalBelow("org_tree_login_four_trees", Median(logins), "ms", 50);
    PrintGoalBelow("org_tree_disconnect_four_trees", Median(losses), "ms", 50);
    // Taken down in the reverse order of creation: the trees first, then the store, then the
    // context, so that no widget outlives what it was built on.
    trees.clear();
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
    return 0;
}

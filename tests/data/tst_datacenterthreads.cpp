// Several threads reading, editing and saving the store at once while its save thread runs:
// built with -DSANITIZE=thread this must report nothing, and the file must end in step with
// the store.
#include "ChannelKey.h"
#include "DataXmlFixture.h"
#include "FixedText.h"

#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace DataXmlText;

// Runs seven threads against one store: adding, modifying and deleting devices, two readers, a
// writer of channel state and one that saves repeatedly. The adder passes ids to the deleter
// through an atomic; otherwise the threads meet only inside the store, and most return values are
// ignored because the outcome depends on timing. After all are joined, a last save is compared
// with the devices in memory.
class tst_DataCenterThreads : public QObject
{
    Q_OBJECT
private slots:
    void mixedReadsWritesAndSaves();
};

namespace {

constexpr int kRounds = 150;

QByteArray StartFile()
{
    QByteArray devices;
    for (int id = 1; id <= 20; ++id)
        devices += Device(id, id % 2 == 0 ? 2 : 0, QByteArray("10.1.0." + QByteArray::number(id)).constData(), 80);
    return File(100, Org(0, 0, "Root", Org(2, 0, "Half")), devices);
}

void AddDevices(CDataCenter* store, std::atomic<int>& lastAdded)
{
    for (int i = 0; i < kRounds; ++i) {
        DEVICEINFO device;
        device.OrgID = i % 3 == 0 ? 2 : 0;
        device.Port = 9000 + i;
        CopyFixedText(device.Adress, "127.0.0.1");
        CopyFixedText(device.PassWord, "admin123");
        const int id = store->AddDevice(&device);
        // Only positive ids are passed on. Each one overwrites the last, so the deleter may skip
        // some devices and many added ones survive to the final check.
        if (id > 0)
            lastAdded = id;
        if (i % 25 == 0) {
            ORGINFO org;
            CopyFixedText(org.OrgName, QByteArray("Group " + QByteArray::number(i)));
            store->AddOrg(&org);
        }
    }
}

void ModifyDevices(CDataCenter* store)
{
    for (int i = 0; i < kRounds; ++i) {
        DEVICEINFO device;
        // Cycles through ids 1 to 20, the devices of the start file: round 0 gives 1, round 19
        // gives 20, round 20 gives 1 again.
        const int id = 1 + i % 20;
        device.OrgID = 0;
        device.Port = 80 + i;
        CopyFixedText(device.Adress, QByteArray("10.1.0." + QByteArray::number(id)));
        store->ModifyDevice(id, &device);
    }
}

void DeleteDevices(CDataCenter* store, const std::atomic<int>& lastAdded)
{
    for (int i = 0; i < kRounds; ++i) {
        const int id = lastAdded.load();
        if (id > 0 && i % 2 == 0)
            store->DeleteDevice(id);
        // With 150 rounds this happens once, at round 75, while other threads may still be adding
        // devices to organisation 2.
        if (i == kRounds / 2)
            store->DeleteOrg(2, true);
        std::this_thread::yield();
    }
}

// Holders only take and give back references here: the fields of a handed-out record belong to
// its holders, without a lock.
void ReadStore(CDataCenter* store)
{
    for (int i = 0; i < kRounds; ++i) {
        // Each device handed out by the walk carries a reference, which must be given back before
        // moving on.
        for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice())
            device->Release();
        // This matches at the start, but ModifyDevices moves device 3 to port 82 in its round 2,
        // so a null result is normal later.
        if (DEVICEINFO* device = store->GetDeviceByIpPort("10.1.0.3:80"))
            device->Release();
        if (DEVICEINFO* device = store->GetDevice(1 + i % 20))
            device->Release();
        store->GetChannelDisplayName(1 + i % 20, 0);
        QList<DEVSTATUSINFO> tree;
        store->GetOrgTreeDevices(0, tree);
        ORGINFO org;
        for (int r = store->GetFirstOrg(&org); r == 0; r = store->GetNextOrg(&org)) {
        }
        store->GetOrgIdByName("Half");
        store->GetDeviceIdByAddress(QStringLiteral("127.0.0.1"));
    }
}

void WriteChannelState(CDataCenter* store)
{
    for (int i = 0; i < kRounds; ++i) {
        const int id = 1 + i % 20;
        // Channels run from 0 to 3, so the same keys come round again and updates hit existing
        // entries as well as new ones.
        const QString key = MakeChannelKey(id, i % 4);
        store->SetDeviceStatus(id, 2);
        store->SetChannelState(key, CHANNELSTATEINFO());
        store->SetDeviceChannelStates(id, CHANNELSTATEINFO());
        store->SetChannelRecording(key, i % 2 == 0);
        bool recording = false;
        QString walked;
        for (int r = store->GetFirstRecordingChannel(recording, walked); r == 0;
             r = store->GetNextRecordingChannel(recording, walked)) {
        }
        PRESETINFO preset = {};
        preset.byPresetNo = static_cast<unsigned char>(1 + i % 8);
        store->AddPreset(key, preset);
        store->RemovePresetFromTours(key, preset);
        SEARCHDEVINFO result = {};
        result.nDevFac = i % 3;
        CopyFixedText(result.szIp, QByteArray("192.168.0." + QByteArray::number(i % 50)));
        store->AddSearchResults(result);
        store->searchLocalIp = QStringLiteral("127.0.0.1");
    }
}

void SaveRepeatedly(CDataCenter* store)
{
    for (int i = 0; i < kRounds / 5; ++i) {
        // Saves on the calling thread, while the next line asks for a save through the device
        // file, so both routes overlap with the edits.
        store->SaveDeviceFile();
        store->DeviceFile().RequestSave();
        std::this_thread::yield();
    }
}

} // namespace

void tst_DataCenterThreads::mixedReadsWritesAndSaves()
{
    DataStoreFixture fixture(StartFile());
    CDataCenter* store = CDataCenter::GetInstance();
    // A tick of one millisecond, set before loading, makes background saves fall often among the
    // edits.
    store->DeviceFile().SetTickPeriod(std::chrono::milliseconds(1));
    store->LoadAll();

    std::atomic<int> lastAdded{0};
    std::vector<std::thread> threads;
    // std::thread copies its arguments, so std::ref is needed for the adder and the deleter to
    // share one atomic. It outlives them because they are joined below.
    threads.emplace_back(AddDevices, store, std::ref(lastAdded));
    threads.emplace_back(ModifyDevices, store);
    threads.emplace_back(DeleteDevices, store, std::cref(lastAdded));
    threads.emplace_back(ReadStore, store);
    threads.emplace_back(ReadStore, store);
    threads.emplace_back(WriteChannelState, store);
    threads.emplace_back(SaveRepeatedly, store);
    for (std::thread& thread : threads)
        thread.join();

    // No worker is left to change the store, so this save must hold its final state.
    QCOMPARE(store->SaveDeviceFile(), 0);
    const SavedDataXml saved(fixture.DataFile());
    QVERIFY(saved.IsValid());
    int stored = 0;
    for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
        QVERIFY2(saved.Find("Device", device->ID), qPrintable(QString::number(device->ID)));
        ++stored;
        device->Release();
    }
    // Each stored device was found in the file by id; equal counts then rule out extra ones, such
    // as a deleted device still being written.
    QCOMPARE(saved.Count("Device"), stored);
    // Organisation 2 was deleted midway, and no later add or save may bring it back.
    QVERIFY(!saved.Find("Org", 2));
}

QTEST_GUILESS_MAIN(tst_DataCenterThreads)
#include "tst_datacenterthreads.moc"

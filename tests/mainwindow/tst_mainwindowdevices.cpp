// The window's device and group operations on the real store, hub and device-login module,
// with logins counted by the device simulator.

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CHintDialog.h"
#include "CLoginDeviceMdl.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"
#include "MessageView.h"
#include "NotifyMessages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_mainwindowdevices {

namespace {

// The tests drive the window's device, group, log and tip operations and check each one from
// several sides: the signals it emits, the store, the notifications reaching the device-login
// module, and the logins the simulator counts. One simulator, rig and window serve the whole run,
// so what a test leaves in the store or the notification log is seen by later ones. AddLoggedIn
// and Store put devices in place, and Settle waits until the module has caught up, which must
// happen before a test claims that nothing was posted. Qt Test runs the slots in the order they
// are declared, and some rely on that.
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "one", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1},
    {"id": 2, "name": "two", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1},
    {"id": 3, "name": "three", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1},
    {"id": 4, "name": "four", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1},
    {"id": 5, "name": "five", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1},
    {"id": 6, "name": "six", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1},
    {"id": 7, "name": "seven", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 1}
  ]
})";

// An upper bound, not a delay: the waiting loops leave as soon as their condition holds.
constexpr int kWait_ms = 20000;

// Walks the store's list with its first/next calls. Each device handed out is released once inside
// the loop, so counting leaves no reference behind.
int DeviceCount()
{
    int count = 0;
    CDataCenter* store = CDataCenter::GetInstance();
    for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
        ++count;
        device->Release();
    }
    return count;
}

// One notification the user interface posted to the device-login module, and whether the probe
// held when the module took it.
struct Noted
{
    int msgId = 0;
    int deviceId = 0;
    bool probe = false;
};

// The real device-login module, noting every notification it is posted.
// Device ids seen by a connection made on the pump thread.
class LockedIds
{
public:
    // Runs on the thread that emits the signal, while the test thread asks Contains, hence the
    // lock in both.
    void Insert(long id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ids.insert(id);
    }
    bool Contains(long id) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids.count(id) != 0;
    }

private:
    // Mutable so that the const Contains can lock it.
    mutable std::mutex m_mutex;
    std::set<long> m_ids;
};

// Writes down each notification before the base class acts on it. The log and the probe are static
// because the rig creates the module and the tests hold no pointer to it. The log is never
// cleared, so a test either asks for a device id of its own or compares with a count taken
// beforehand.
class NotedLoginMdl : public CLoginDeviceMdl
{
public:
    using CLoginDeviceMdl::CLoginDeviceMdl;

    static std::vector<Noted> All()
    {
        // Returns a copy made under the lock, so the caller can walk it while the module's thread
        // goes on adding entries.
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_noted;
    }
    static std::vector<Noted> Of(int msgId, int deviceId)
    {
        std::vector<Noted> found;
        for (const Noted& noted : All()) {
            if (noted.msgId == msgId && noted.deviceId == deviceId)
                found.push_back(noted);
        }
        return found;
    }
    // Evaluated on the module's thread as each notification arrives.
    static void SetProbe(std::function<bool()> probe)
    {
        // OnNotify calls the probe with this same mutex held, and the mutex is not recursive. A
        // probe must therefore not call All, Of or SetProbe. An empty function switches probing
        // off.
        std::lock_guard<std::mutex> lock(s_mutex);
        s_probe = std::move(probe);
    }

protected:
    int OnNotify(const Inner_Msg_Envelope_t& notify) override
    {
        {
            // The inner block frees the lock before the base class handles the notification, so a
            // test can read the log while a login or logout is still under way. Noting first also
            // means that an entry exists before any effect of the notification can be seen.
            std::lock_guard<std::mutex> lock(s_mutex);
            // With no probe set, the empty function converts to false and is not called, so the
            // entry's probe is false.
            s_noted.push_back({notify.nMsgId, ReadMsg<DeviceMsg>(notify).deviceId, s_probe && s_probe()});
        }
        return CLoginDeviceMdl::OnNotify(notify);
    }

private:
    static std::mutex s_mutex;
    static std::vector<Noted> s_noted;
    static std::function<bool()> s_probe;
};

std::mutex NotedLoginMdl::s_mutex;
std::vector<Noted> NotedLoginMdl::s_noted;
std::function<bool()> NotedLoginMdl::s_probe;

} // namespace

// The simulated devices are shared out so that tests do not disturb each other's login counts: 1
// for the refused add, 2 for addLogsIn and updateRefused, 3 for deleting, 4 and 5 for
// updateLoggedIn, 6 and 7 for the group. Device 6 also serves updateRefused, which removes it
// again. A new test that logs a device in needs one with no open login, because AddLoggedIn waits
// for a count of exactly 1.
class TestMainWindowDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addRefused_data();
    void addRefused();
    void addLogsIn();
    void deleteLoggedOut();
    void deleteUnknown();
    void updateLoggedIn_data();
    void updateLoggedIn();
    void updateRefused();
    void updateUnknown();
    void addGroupNameTaken();
    void deleteGroupLogsOutAfterward();
    void operationLogCutAtCharacter();
    void loginRowWrittenByTheWindow();
    void alarmLogFiled();
    void tipShownOnlyWhenAsked();

private:
    DEVICEINFO SimDevice(int simDevice, int orgId = 0) const;
    // The simulator's count of the device's open logins; -1 when it cannot tell.
    int Logins(int simDevice) const;
    // Added through the window; its id once the store has it logged in, else 0.
    int AddLoggedIn(int simDevice, int orgId = 0);
    // Straight into the store, so nothing logs it in; its id.
    int Store(int simDevice, int orgId = 0);
    // Returns once the module has taken everything the window posted before: a notification
    // for no device travels behind them.
    bool Settle();
    // A copy of the stored device, or a default one when the store has none with this id;
    // deleteLoggedOut recognises the latter by its ID of 0.
    DEVICEINFO Stored(int deviceId) const;

    // Declared before the rig, so it is destroyed after it: the rig's login module works with this
    // environment's manager.
    LoginSdkEnvironment m_sdk;
    std::unique_ptr<MainWindowRig> m_rig;
    FatherTabWidget* m_window = nullptr;
    // Set by addLogsIn and needed by updateRefused, which fails when run by itself.
    int m_addedId = 0;
    // Barrier ids start far above the ids the tests expect from the store, and differ from the
    // made-up ids 987654 and 987655.
    int m_nextBarrierId = 900000;
};

DEVICEINFO TestMainWindowDevices::SimDevice(int simDevice, int orgId) const
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, "device");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "good");
    // The configuration gives port 0 for each device, so the port in use has to be asked for at
    // run time.
    device.Port = m_sdk.DevicePort(simDevice);
    device.OrgID = orgId;
    return device;
}

int TestMainWindowDevices::Logins(int simDevice) const
{
    // A reply containing "logins=2" gives 2. One without such a part gives -1, which cannot be
    // mistaken for a device with no logins.
    static const QRegularExpression logins(QStringLiteral("logins=(\\d+)"));
    const QRegularExpressionMatch match = logins.match(m_sdk.Control(QStringLiteral("sessions %1").arg(simDevice)));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Adds the device through the window, then polls until the store, the simulator and the window's
// update signal all report the login. A refused add returns 0 at once, without waiting.
int TestMainWindowDevices::AddLoggedIn(int simDevice, int orgId)
{
    // The login's own update notification reaches the window from the pump thread after the
    // store already says "logged in": wait for it too, so that a spy the caller makes next sees
    // only the caller's change.
    auto updatedIds = std::make_shared<LockedIds>();
    // Connected before the device is added, so that a fast login's update is not missed. The
    // direct connection records the id on the emitting thread, without waiting for this thread's
    // event loop. The lambda shares ownership of the set, so the set lives as long as either side
    // uses it.
    const QMetaObject::Connection updates = connect(
        m_window, &FatherTabWidget::sig_UpdateDevice, m_window, [updatedIds](long id) { updatedIds->Insert(id); },
        Qt::DirectConnection);
    QSignalSpy added(m_window, &FatherTabWidget::sig_AddDevice);
    const bool addedOne = m_window->AddDevice(SimDevice(simDevice, orgId)) == 0 && added.count() == 1;
    const int deviceId = addedOne ? static_cast<int>(added.at(0).at(0).toLongLong()) : 0;
    CDataCenter* store = CDataCenter::GetInstance();
    // The store's status alone is not enough: the simulator must count exactly one login, and the
    // update signal must have passed.
    const auto loggedIn = [&] {
        return store->GetDeviceStatus(deviceId) == DEVICE_LOGGED_IN && Logins(simDevice) == 1 &&
               updatedIds->Contains(deviceId);
    };
    QDeadlineTimer deadline(kWait_ms);
    // qWait keeps the event loop running between two looks, so work queued for the window's thread
    // goes on.
    while (addedOne && !loggedIn() && !deadline.hasExpired())
        QTest::qWait(20);
    disconnect(updates);
    return addedOne && loggedIn() ? deviceId : 0;
}

int TestMainWindowDevices::Store(int simDevice, int orgId)
{
    DEVICEINFO device = SimDevice(simDevice, orgId);
    // Returns the new id. No notification is posted this way, so the login module does not learn
    // of the device.
    return CDataCenter::GetInstance()->AddDevice(&device);
}

bool TestMainWindowDevices::Settle()
{
    // A fresh id for each call: the log keeps old entries, so a reused id would be found at once
    // and the wait would prove nothing. The barrier itself adds one entry to the log, which tests
    // comparing totals must allow for.
    const int barrierId = m_nextBarrierId++;
    CDeviceHandle::GetInstance()->NotifyDeviceAdded(barrierId);
    QDeadlineTimer deadline(kWait_ms);
    while (NotedLoginMdl::Of(MSG_LOGIN_ADD_DEVICE, barrierId).empty() && !deadline.hasExpired())
        QTest::qWait(10);
    // Looks once more, so a barrier that arrived just as the time ran out still counts.
    return !NotedLoginMdl::Of(MSG_LOGIN_ADD_DEVICE, barrierId).empty();
}

DEVICEINFO TestMainWindowDevices::Stored(int deviceId) const
{
    // The device is copied while the reference is held, so the result is a snapshot that later
    // changes in the store do not reach.
    const DeviceRef stored(CDataCenter::GetInstance()->GetDevice(deviceId));
    DEVICEINFO copy;
    if (stored)
        copy = *stored;
    return copy;
}

void TestMainWindowDevices::initTestCase()
{
    // Comes first, because the manager handed to the login module and the device ports belong to
    // the started simulator.
    QVERIFY(m_sdk.Start(kSimConfig));
    CSdkManager* manager = m_sdk.Manager();
    m_rig = std::make_unique<MainWindowRig>(
        MainWindowParts{}, MainWindowRig::Modules{{MODULE_LOGINDEVICE, [manager](CProcessBase* router) {
                                                       // Takes the place of the rig's own login module, so
                                                       // that what the window posts is noted and still
                                                       // handled for real.
                                                       return new NotedLoginMdl(router, manager, nullptr);
                                                   }}});
    m_window = m_rig->Window();
}

void TestMainWindowDevices::cleanupTestCase()
{
    // The window belongs to the rig, so the plain pointer is cleared before the rig goes.
    m_window = nullptr;
    m_rig.reset();
}

void TestMainWindowDevices::addRefused_data()
{
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<int>("orgId");
    QTest::addColumn<bool>("unwritable");
    QTest::addColumn<int>("result");
    // The same simulated device is put into the store first, so the window is offered an address
    // and port that are already there.
    QTest::newRow("equal device") << true << 0 << false << int(FatherTabWidget::kDeviceExists);
    QTest::newRow("unknown group") << false << 4242 << false << int(FatherTabWidget::kDeviceGroupMissing);
    // A folder in the file's place makes the write fail as a full disk would.
    QTest::newRow("data file cannot be written") << false << 0 << true << int(FatherTabWidget::kDeviceNotSaved);
}

void TestMainWindowDevices::addRefused()
{
    QFETCH(bool, storedBefore);
    QFETCH(int, orgId);
    QFETCH(bool, unwritable);
    QFETCH(int, result);
    // Stored before the counts below are taken, so the device is part of the starting state and
    // not of the change being checked.
    const int storedId = storedBefore ? Store(1) : 0;
    const QString dataFile = m_rig->Tree().OrgFolder() + QStringLiteral("/data.xml");
    if (unwritable) {
        // Removing the file must succeed, so this also checks that data.xml exists by now and the
        // folder really takes its place.
        QVERIFY(QFile::remove(dataFile));
        QVERIFY(QDir().mkdir(dataFile));
    }
    QSignalSpy added(m_window, &FatherTabWidget::sig_AddDevice);
    const size_t notedBefore = NotedLoginMdl::All().size();
    const int devicesBefore = DeviceCount();

    QCOMPARE(m_window->AddDevice(SimDevice(1, orgId)), result);
    QCOMPARE(added.count(), 0);
    // Nothing is kept that a quit would lose.
    QCOMPARE(DeviceCount(), devicesBefore);
    QVERIFY(Settle());
    // The one new entry is Settle's own barrier, so the refused add posted nothing to the login
    // module.
    QCOMPARE(NotedLoginMdl::All().size(), notedBefore + 1);
    if (storedId > 0)
        CDataCenter::GetInstance()->DeleteDevice(storedId);
    if (unwritable) {
        QVERIFY(QDir().rmdir(dataFile));
        // Writes the file again once the folder is gone, so the following tests find a store that
        // can be saved.
        QCOMPARE(CDataCenter::GetInstance()->SaveDeviceFile(), 0);
    }
}

void TestMainWindowDevices::addLogsIn()
{
    m_addedId = AddLoggedIn(2);
    QVERIFY(m_addedId > 0);
    // The log covers the whole run, so a second notification for the same device would show here
    // as 2.
    QCOMPARE(NotedLoginMdl::Of(MSG_LOGIN_ADD_DEVICE, m_addedId).size(), size_t(1));
    QVERIFY(Stored(m_addedId).LoginHandle != 0);
}

void TestMainWindowDevices::deleteLoggedOut()
{
    // Stored without a login, so the deletion has nothing to log out: the module must hear of the
    // deletion but get no logout request.
    const int deviceId = Store(3);
    QVERIFY(deviceId > 0);
    QSignalSpy treeItems(m_window, &FatherTabWidget::sig_DelDevTreeItem);
    QSignalSpy deleted(m_window, &FatherTabWidget::sig_DelDevice);
    DEVICEINFO device = SimDevice(3);
    device.ID = deviceId;

    QCOMPARE(m_window->DelDevice(device), 0);
    QCOMPARE(treeItems.count(), 1);
    QCOMPARE(treeItems.at(0).at(0).toLongLong(), qint64(deviceId));
    QCOMPARE(treeItems.at(0).at(1).toBool(), true);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.at(0).at(0).toLongLong(), qint64(deviceId));
    QCOMPARE(deleted.at(0).at(1).toLongLong(), qint64(0));
    QVERIFY(Stored(deviceId).ID == 0);
    QVERIFY(Settle());
    QCOMPARE(NotedLoginMdl::Of(MSG_LOGIN_DEL_DEVICE, deviceId).size(), size_t(1));
    QCOMPARE(NotedLoginMdl::Of(MSG_LOGOUT_DEVICE, deviceId).size(), size_t(0));
    QCOMPARE(Logins(3), 0);
}

void TestMainWindowDevices::deleteUnknown()
{
    QSignalSpy treeItems(m_window, &FatherTabWidget::sig_DelDevTreeItem);
    QSignalSpy deleted(m_window, &FatherTabWidget::sig_DelDevice);
    DEVICEINFO device = SimDevice(3);
    device.ID = 987654;

    QCOMPARE(m_window->DelDevice(device), -1);
    QCOMPARE(treeItems.count(), 0);
    QCOMPARE(deleted.count(), 0);
    QVERIFY(Settle());
    // Goes through the notifications of the whole run, so no other test may use this id;
    // updateUnknown takes 987655 instead.
    for (const Noted& noted : NotedLoginMdl::All())
        QVERIFY(noted.deviceId != device.ID);
}

void TestMainWindowDevices::updateLoggedIn_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("newLogin");
    // One logged-in device, changed row by row; the port moves it to the simulator's device 5.
    QTest::newRow("name") << "name" << false;
    QTest::newRow("DevFac") << "devfac" << false;
    QTest::newRow("port") << "port" << true;
}

void TestMainWindowDevices::updateLoggedIn()
{
    QFETCH(QString, change);
    QFETCH(bool, newLogin);
    // Static because Qt Test calls this function once for each row, and all rows work on the same
    // device. Changes add up: the name given in the first row is still there in the third.
    static int deviceId = 0;
    if (!deviceId)
        deviceId = AddLoggedIn(4);
    QVERIFY(deviceId > 0);
    DEVICEINFO device = Stored(deviceId);
    // A new login would be expected to bring another handle, so an unchanged one, together with
    // the count of 1, shows that the session was left alone.
    const int handleBefore = device.LoginHandle;
    QVERIFY(handleBefore != 0);
    // Counted beforehand because the log keeps the entries of earlier rows.
    const size_t relogins = NotedLoginMdl::Of(MSG_LOGIN_RELOGIN_DEVICE, deviceId).size();
    if (change == QLatin1String("name"))
        CopyFixedText(device.DevName, "renamed");
    else if (change == QLatin1String("devfac"))
        device.DevFac = 0;
    else
        device.Port = m_sdk.DevicePort(5);
    if (change == QLatin1String("devfac")) {
        // The stored factory moves away from 0 first, so that 0 is a change the login can use.
        DEVICEINFO moved = device;
        // Stored 3 against the 0 passed to UpdateDevice makes a real change. It goes straight into
        // the store and before the spy is made, so only the window's own update is counted.
        moved.DevFac = 3;
        QCOMPARE(CDataCenter::GetInstance()->ModifyDevice(deviceId, &moved), 0);
    }
    QSignalSpy updated(m_window, &FatherTabWidget::sig_UpdateDevice);

    QCOMPARE(m_window->UpdateDevice(device), 0);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.at(0).at(0).toLongLong(), qint64(deviceId));
    QCOMPARE(QByteArray(Stored(deviceId).DevName), QByteArray(device.DevName));
    QVERIFY(Settle());
    // The port row must stay last: it moves the device's login from simulated device 4 to 5, and
    // the other rows expect the login on 4.
    if (newLogin) {
        QCOMPARE(NotedLoginMdl::Of(MSG_LOGIN_RELOGIN_DEVICE, deviceId).size(), relogins + 1);
        // Settle only shows that the module has taken the request; the new login and the end of
        // the old one follow later, so both are polled.
        QTRY_COMPARE_WITH_TIMEOUT(Logins(5), 1, kWait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(Logins(4), 0, kWait_ms);
    } else {
        QCOMPARE(NotedLoginMdl::Of(MSG_LOGIN_RELOGIN_DEVICE, deviceId).size(), relogins);
        QCOMPARE(Stored(deviceId).LoginHandle, handleBefore);
        QCOMPARE(Logins(4), 1);
    }
}

void TestMainWindowDevices::updateRefused()
{
    QVERIFY(m_addedId > 0);
    // Only stored, never logged in: its address and port are all that is needed to make the update
    // below collide.
    const int otherId = Store(6);
    QVERIFY(otherId > 0);
    DEVICEINFO device = Stored(m_addedId);
    const int handleBefore = device.LoginHandle;
    // The address and port of another stored device.
    device.Port = m_sdk.DevicePort(6);
    QSignalSpy updated(m_window, &FatherTabWidget::sig_UpdateDevice);

    QCOMPARE(m_window->UpdateDevice(device), -1);
    QCOMPARE(updated.count(), 0);
    QVERIFY(Settle());
    // Expects no login renewal for this device in the whole run, so no earlier test may change its
    // connection.
    QCOMPARE(NotedLoginMdl::Of(MSG_LOGIN_RELOGIN_DEVICE, m_addedId).size(), size_t(0));
    QCOMPARE(Stored(m_addedId).Port, int(m_sdk.DevicePort(2)));
    QCOMPARE(Stored(m_addedId).LoginHandle, handleBefore);
    // deleteGroupLogsOutAfterward adds simulated device 6 through the window, which would refuse
    // it as existing if this entry stayed.
    CDataCenter::GetInstance()->DeleteDevice(otherId);
}

void TestMainWindowDevices::updateUnknown()
{
    DEVICEINFO device = SimDevice(3);
    device.ID = 987655;
    QSignalSpy updated(m_window, &FatherTabWidget::sig_UpdateDevice);
    QCOMPARE(m_window->UpdateDevice(device), -1);
    QCOMPARE(updated.count(), 0);
}

void TestMainWindowDevices::addGroupNameTaken()
{
    ORGINFO org;
    CopyFixedText(org.OrgName, "Lobby");
    QSignalSpy added(m_window, &FatherTabWidget::sig_AddGroupOrg);
    QCOMPARE(m_window->AddGroupOrg(org), 0);
    QCOMPARE(added.count(), 1);
    ORGINFO stored;
    QCOMPARE(CDataCenter::GetInstance()->GetOrg(static_cast<int>(added.at(0).at(0).toLongLong()), &stored), 0);
    QCOMPARE(QByteArray(stored.OrgName), QByteArray("Lobby"));

    // The same name again is refused, and the signal count stays at 1, so the views hear nothing
    // of it.
    QCOMPARE(m_window->AddGroupOrg(org), -1);
    QCOMPARE(added.count(), 1);
}

void TestMainWindowDevices::deleteGroupLogsOutAfterward()
{
    ORGINFO org;
    CopyFixedText(org.OrgName, "Branch");
    QSignalSpy added(m_window, &FatherTabWidget::sig_AddGroupOrg);
    QCOMPARE(m_window->AddGroupOrg(org), 0);
    // The id is read from the signal, since the deletion below must name the stored group.
    org.ID = static_cast<int>(added.at(0).at(0).toLongLong());
    const int first = AddLoggedIn(6, org.ID);
    const int second = AddLoggedIn(7, org.ID);
    QVERIFY(first > 0 && second > 0);
    const int groupId = org.ID;
    // True once the group can no longer be found. The module evaluates it as each logout arrives,
    // so a true value proves that the group left the store before its devices were told to log
    // out. It runs on the module's thread, hence the id captured by value.
    NotedLoginMdl::SetProbe([groupId] {
        ORGINFO stored;
        return CDataCenter::GetInstance()->GetOrg(groupId, &stored) != 0;
    });
    QSignalSpy deletedGroups(m_window, &FatherTabWidget::sig_DelGroupOrg);
    QSignalSpy deletedItems(m_window, &FatherTabWidget::sig_DelOrgItem);

    QCOMPARE(m_window->DelGroupOrg(org), 0);
    QCOMPARE(deletedGroups.count(), 1);
    QCOMPARE(deletedGroups.at(0).at(0).toLongLong(), qint64(groupId));
    // No tree showed the group.
    QCOMPARE(deletedItems.count(), 0);
    // Each logout is noted before it is carried out, so once the simulator counts 0 the entries
    // read below are already in the log.
    QTRY_COMPARE_WITH_TIMEOUT(Logins(6), 0, kWait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(Logins(7), 0, kWait_ms);
    for (int deviceId : {first, second}) {
        const std::vector<Noted> logouts = NotedLoginMdl::Of(MSG_LOGOUT_DEVICE, deviceId);
        QCOMPARE(logouts.size(), size_t(1));
        QVERIFY(logouts.front().probe);
    }
    NotedLoginMdl::SetProbe(nullptr);
}

void TestMainWindowDevices::operationLogCutAtCharacter()
{
    // "x" and 85 three-byte characters fill the whole text field, 256 bytes without an end; the
    // row keeps 255 bytes at most, which would split the last character.
    const QString text = QStringLiteral("x") + QString(85, QChar(0x20AC));
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(utf8.size(), 256);
    Inner_Msg_t message{};
    message.nMsgId = MSG_NOTIFY_LOG;
    message.nMsgType = INNER_MSG_NOTIFY;
    WriteMsg(OperationLogMsg{kOperationLogKind, 1700000000}, message);
    // Fills the field to its last byte with no terminating zero, so the reader has to stop at the
    // field's size. The size check above makes sure that the source holds the 256 bytes.
    memcpy(message.szText1, utf8.constData(), sizeof(message.szText1));
    QSignalSpy operations(m_window, &FatherTabWidget::sig_InsertOperateInfo);

    m_window->InsertOperateLog(message);
    QCOMPARE(operations.count(), 1);
    // The signal carries the text uncut; only the row in the database is shortened.
    QCOMPARE(operations.at(0).at(1).toString(), text);
    Alarm_Log_Entry_t entries[4] = {};
    Operate_Log_Record_t rows[4];
    // The query fills entries that the caller provides, so each record needs its pointer before
    // the call. Four slots leave room for an unexpected second row to show in the result.
    for (int i = 0; i < 4; ++i)
        rows[i].pEntry = &entries[i];
    Operate_Log_Query_t query;
    query.tStart = 1700000000;
    query.tEnd = 1700000001;
    query.pRecords = rows;
    query.nMax = 4;
    QCOMPARE(CDataCenter::GetInstance()->GetProcessInfoDb().QueryOperations(query), 1);
    // "x" and 84 characters take 1 + 84 * 3 = 253 bytes. The 2 bytes left of 255 cannot hold
    // another three-byte character, so it is dropped whole.
    QCOMPARE(QString::fromUtf8(rows[0].szDescription), QStringLiteral("x") + QString(84, QChar(0x20AC)));
}

void TestMainWindowDevices::loginRowWrittenByTheWindow()
{
    const QList<QByteArray> texts = MainWindowRig::OperationLogTexts();
    QCOMPARE(texts.size(), 1);
    // Only the end is compared, so whatever the row puts in front of it does not matter here.
    QVERIFY2(texts.first().endsWith("Login System"), texts.first().constData());
}

void TestMainWindowDevices::alarmLogFiled()
{
    Inner_Msg_t message{};
    message.nMsgId = MSG_NOTIFY_LOG;
    message.nMsgType = INNER_MSG_NOTIFY;
    AlarmLogMsg log;
    log.channel = 2;
    log.alarmKind = 3;
    log.deviceId = 77;
    log.time_s = 1700000100;
    WriteMsg(log, message);
    QSignalSpy alarms(m_window, &FatherTabWidget::sig_InsertAlarmInfo);

    m_window->InsertAlarmLog(message);
    QCOMPARE(alarms.count(), 1);
    Alarm_Log_Entry_t entry{};
    // The signal carries just a number; the entry behind it is looked up in the context. The query
    // further down checks the second place, the database.
    QVERIFY(CGlobalContext::GetInstance()->FindAlarmLogEntry(static_cast<int>(alarms.at(0).at(0).toLongLong()), entry));
    QCOMPARE(entry.nDevId, 77);
    QCOMPARE(int(entry.nChannel), 2);
    QCOMPARE(int(entry.nAlarmType), 3);
    QCOMPARE(int(entry.bActive), 1);
    QCOMPARE(entry.nAlarmTime, qint64(1700000100));
    Alarm_Log_Entry_t rows[4] = {};
    Alarm_Log_Query_t query;
    // The device id narrows the query to this test's alarm, so the type can be left open and
    // exactly one row is expected.
    query.nDevID = 77;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tStart = 1700000100;
    query.tEnd = 1700000101;
    query.nMax = 4;
    query.pRecords = rows;
    QCOMPARE(CDataCenter::GetInstance()->GetProcessInfoDb().QueryAlarms(query), 1);
    QCOMPARE(int(rows[0].nChannel), 2);
}

void TestMainWindowDevices::tipShownOnlyWhenAsked()
{
    // Gathers the texts of the buttons inside the window's tips, since that is where a tip shows
    // its message.
    const auto tips = [this] {
        QStringList texts;
        for (const CHintDialog* tip : m_window->findChildren<CHintDialog*>()) {
            for (const QPushButton* button : tip->findChildren<QPushButton*>())
                texts << button->text();
        }
        return texts;
    };
    // Earlier operations may have left tips on the window, so the checks compare with this count
    // rather than with 0.
    const int before = static_cast<int>(m_window->findChildren<CHintDialog*>().size());
    m_window->EmitShowTipMessage(QStringLiteral("Main.Login System"), false, 0);
    QCOMPARE(int(m_window->findChildren<CHintDialog*>().size()), before);

    m_window->EmitShowTipMessage(QStringLiteral("Main.Login System"), true, 0);
    QCOMPARE(int(m_window->findChildren<CHintDialog*>().size()), before + 1);
    // The key is shown translated; a text that is no key stays as it is.
    QVERIFY(tips().contains(QStringLiteral("Login System")));
    m_window->EmitShowTipMessage(QStringLiteral("Disk D: is full"), true, 0);
    QVERIFY(tips().contains(QStringLiteral("Disk D: is full")));
}

QTEST_MAIN(TestMainWindowDevices)
}  // namespace tst_mainwindowdevices

#include "tst_mainwindowdevices.moc"

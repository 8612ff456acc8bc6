// Every menu right against every door it governs: a user holding all rights but one finds each
// door of that right shut, however it is reached, and every other door open.
#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CDeviceTreeWidget.h"
#include "CDevicesWidget.h"
#include "CGuiCenter.h"
#include "CLiveViewWidget.h"
#include "CNewtab.h"
#include "COrganizationswnd.h"
#include "CPictureToolButton.h"
#include "CProjectCommandHandler.h"
#include "CMosaiq.h"
#include "CSystemConfig.h"
#include "CTitleFrame.h"
#include "ChannelKey.h"
#include "ChildTabWidget.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "DeviceTableRoles.h"
#include "FixedText.h"
#include "ISystemConfigHost.h"
#include "MainWindowRig.h"
#include "MonitorSchemeLock.h"
#include "PageKinds.h"
#include "RealPlayMessages.h"
#include "TestModules.h"
#include "UserRights.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <functional>
#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_menurights {

namespace {

// Each data row takes one right out of ALL_MENU_RIGHTS, and the single test hands the resulting
// mask to ten static checks. A check builds its own Session, tries its doors through the real
// window, page or handler, and returns the names of those it found shut. The collected names must
// equal the row's list exactly, so a door left open without its right fails the row just as a door
// shut by an unrelated right does. Those names are the only link between checks and table, so a
// wording changed in one place has to change in the other. The page factories must be registered
// before any session opens a tab.
struct PageDoor
{
    // Handed to slot_TabOpen and also printed as a number inside the door names.
    tab_type kind;
    // Object name of the tile's button on the start page. It must match the widget's own spelling,
    // because a name that is not found counts as a shut tile.
    const char* tile;
};

// Four checks walk this table, so a kind added here also needs its names in the expected lists of
// the data function. The order is free, as the results are sorted before they are compared.
const PageDoor kPageDoors[] = {
    {TAB_LIVEVIEW, "LiveView"},
    {TAB_EVENT, "Event"},
    {TAB_PLAYBACK, "Playback"},
    {TAB_EMAP, "E_Map"},
    {TAB_LOG, "Log"},
    {TAB_DEVICECFG, "DevideCFG"},
    {TAB_USER, "User"},
    {TAB_DEVICES, "Device"},
    {TAB_TOURTASK, "TourTask"},
    {TAB_EVENTCFG, "EventConfig"},
    {TAB_RECORDPLAN, "RecordPlan"},
};

void RegisterTestPages()
{
    // Bare widgets replace the real pages. That is enough because HoldsPage looks at tab names and
    // never at what a tab contains.
    for (const PageDoor& door : kPageDoors)
        CGuiCenter::SetPageFactory(door.kind, [](int) { return new QWidget; });
}

QString Title(tab_type kind)
{
    // The live view has a title function of its own that takes an index, so only the live view
    // with index 0 is recognised.
    return kind == TAB_LIVEVIEW ? LiveViewTitle(0) : PageTitle(kind);
}

bool HoldsPage(const CPageTabWindow* window, tab_type kind)
{
    // With bare widgets as pages, the tab name is the one thing that tells the kinds apart. A
    // window without tabs holds nothing and gives false.
    for (int i = 0; i < window->count(); ++i) {
        if (window->TabName(i) == Title(kind))
            return true;
    }
    return false;
}

// CSystemConfig needs a host. This one ignores its requests, so trying to save the settings cannot
// restart the test program.
class QuietHost : public ISystemConfigHost
{
public:
    void RestartApplication() override {}
    void SetEventDialogVisible() override {}
    void SyncDeviceTimes() override {}
};

// The e-map viewer of the window: it only shows and hides.
class MapViewer : public QWidget, public IEMapDialog
{
public:
    // Qt::Window keeps the viewer a window of its own although its parent owns and deletes it. It
    // starts hidden, so a viewer that is no longer hidden proves that some door showed it.
    explicit MapViewer(QWidget* window)
        : QWidget(window, Qt::Window)
    {
    }
    QWidget* Widget() override { return this; }
    void Alarm(long, int, int, int) override {}
    void AlarmClear(long) override {}
};

// A recorder logged in on a plain link, whose configuration every door can reach.
int AddLoggedInRecorder()
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, "door");
    CopyFixedText(device.Adress, "127.0.0.1");
    device.Port = 17999;
    CDataCenter* const store = CDataCenter::GetInstance();
    const int devId = store->AddDevice(&device);
    if (devId <= 0)
        return 0;
    // The login state below is set on the device the store returns for the id, not on the local
    // structure that was passed in.
    const DeviceRef stored(store->GetDevice(devId));
    stored->DevType = 1;
    // One channel only, numbered 0. The channel right below is keyed to it, and the replay check
    // uses 9 as a channel that is certainly another one.
    stored->TotalChannel = 1;
    stored->LoginHandle = 7;
    store->SetDeviceStatus(devId, DEVICE_LOGGED_IN);
    // Every channel right on it, so the organisation tree shows it.
    CGlobalContext::GetInstance()->userChannelRights.insert(MakeChannelKey(devId, 0), QStringLiteral("31"));
    return devId;
}

// The data value of the live window menu's instant playback entry.
constexpr int kInstantPlaybackEntry = 413;

bool Offers(const QMenu* menu, int code)
{
    // A null menu gives an empty list and so offers nothing. An action without data reads as 0,
    // which means a code of 0 would match it; the codes looked for must differ from 0.
    for (const QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (action->data().toInt() == code)
            return true;
    }
    return false;
}

// A user of the test: every right but the one of the row.
class Session
{
public:
    // The optional parts and modules let a check put its own dialog, viewer or module into the
    // window while the rig builds it.
    explicit Session(int rights, const MainWindowParts& parts = {}, MainWindowRig::Modules modules = {})
        : m_rig(std::make_unique<MainWindowRig>(parts, std::move(modules), 1))
    {
        // The context is reached through the rig, so the rights can only be set once the rig is
        // complete. Pages, trees and menus made after the session see the reduced rights.
        m_rig->Context()->m_nUserRights = rights;
        m_rig->Context()->m_bRecoverPreview = false;
    }
    MainWindowRig& Rig() { return *m_rig; }
    FatherTabWidget* Window() { return m_rig->Window(); }

private:
    // Checks declare their session before their pages and trees. Locals are destroyed in reverse
    // order, so those widgets go while the window and the context still exist.
    std::unique_ptr<MainWindowRig> m_rig;
};

} // namespace

// The checks are static and share one signature so that the test can run them from an array of
// plain function pointers. Nothing is carried from one to the next, as each makes and drops its
// own session.
class tst_MenuRights : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyDoorOfEveryRight_data();
    void everyDoorOfEveryRight();

private:
    // Each check names the doors it found shut.
    static QStringList ShutTiles(int rights);
    static QStringList ShutMainWindowTabs(int rights);
    static QStringList ShutTearOffTabs(int rights);
    static QStringList ShutRestoredTabs(int rights);
    static QStringList ShutSettings(int rights);
    static QStringList ShutRemoteConfiguration(int rights);
    static QStringList ShutOrganisationTree(int rights);
    static QStringList ShutDeviceRows(int rights);
    static QStringList ShutLiveView(int rights);
    static QStringList ShutInstantReplay(int rights);
};

// Qt Test calls this once, before the first data row.
void tst_MenuRights::initTestCase()
{
    RegisterTestPages();
}

QStringList tst_MenuRights::ShutTiles(int rights)
{
    Session session(rights);
    CNewtab page;
    QStringList shut;
    for (const PageDoor& door : kPageDoors) {
        auto* tile = page.findChild<CPictureToolButton*>(QLatin1String(door.tile));
        // The page is never shown, so isVisible() would be false for every tile. isVisibleTo()
        // asks whether the tile would appear if the page did.
        if (!tile || !tile->isVisibleTo(&page))
            shut << QStringLiteral("tile %1").arg(door.kind);
    }
    return shut;
}

QStringList tst_MenuRights::ShutMainWindowTabs(int rights)
{
    Session session(rights);
    FatherTabWidget* window = session.Window();
    window->AddNewTab();
    QStringList shut;
    for (const PageDoor& door : kPageDoors) {
        window->slot_TabOpen(door.kind, 1);
        // The slot gives no result, so a door counts as open only when a tab with the right title
        // has turned up.
        if (!HoldsPage(window, door.kind))
            shut << QStringLiteral("tab %1").arg(door.kind);
    }
    return shut;
}

QStringList tst_MenuRights::ShutTearOffTabs(int rights)
{
    Session session(rights);
    ChildTabWidget* tearOff = session.Window()->TearOffWindow(0);
    tearOff->AddNewTab();
    QStringList shut;
    for (const PageDoor& door : kPageDoors) {
        // The tear-off window is asked directly through its own slot, so a right checked only on
        // the main window's path would show up here as an open door.
        tearOff->slot_TabOpen(door.kind);
        if (!HoldsPage(tearOff, door.kind))
            shut << QStringLiteral("tear-off tab %1").arg(door.kind);
    }
    return shut;
}

// An administrator's lastPage.xml, read by whoever logs in next: every page kind in the main
// window and again in a tear-off window.
QStringList tst_MenuRights::ShutRestoredTabs(int rights)
{
    Session session(rights);
    session.Rig().Context()->m_nInitPage = 2;
    QByteArray mainTabs;
    QByteArray tearOffTabs;
    // Each kind is written to one window only: the live view and kinds up to TAB_EMAP go to the
    // main window, the rest to the tear-off window. The map, kind 8, lands in the first group and
    // the users page, kind 11, in the second.
    for (const PageDoor& door : kPageDoors) {
        // The device configuration is never reopened, whoever logs in.
        if (door.kind == TAB_DEVICECFG)
            continue;
        (door.kind == TAB_LIVEVIEW || door.kind <= TAB_EMAP ? mainTabs : tearOffTabs) +=
            "<Tab tabType=\"" + QByteArray::number(door.kind) + "\"/>";
    }
    QFile file(session.Rig().Context()->m_strOrgPath + QStringLiteral("/lastPage.xml"));
    // No row expects this name, so a failed setup fails the comparison instead of passing for a
    // shut door. The other early returns of this kind work the same way.
    if (!file.open(QIODevice::WriteOnly))
        return {QStringLiteral("no lastPage.xml")};
    // Page number -1 stands for the main window and 2 for the tear-off window that is looked up by
    // the same number below.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LastPage><Page No=\"-1\" Current=\"0\" X=\"0\" Y=\"0\">" +
               mainTabs + "</Page><Page No=\"2\" Current=\"0\" X=\"0\" Y=\"0\">" + tearOffTabs + "</Page></LastPage>");
    // Closing flushes the buffered text to disk, which has to happen before LoadPreview reads the
    // file.
    file.close();
    session.Window()->LoadPreview();
    QStringList shut;
    for (const PageDoor& door : kPageDoors) {
        // Without this the kind left out of the file would be reported as shut in every row, even
        // the one with all rights.
        if (door.kind == TAB_DEVICECFG)
            continue;
        // The same split as when the file was written; the two conditions must stay alike or pages
        // are sought in the wrong window. The cast gives both branches a common type.
        const CPageTabWindow* holder = door.kind == TAB_LIVEVIEW || door.kind <= TAB_EMAP
                                           ? static_cast<const CPageTabWindow*>(session.Window())
                                           : session.Window()->TearOffWindow(2);
        if (!HoldsPage(holder, door.kind))
            shut << QStringLiteral("restored tab %1").arg(door.kind);
    }
    return shut;
}

QStringList tst_MenuRights::ShutSettings(int rights)
{
    int runs = 0;
    MainWindowParts parts;
    // Only counts, so a click that gets through is recorded without a dialog waiting for input.
    parts.settingsDialog = [&runs] { ++runs; };
    Session session(rights, parts);
    FatherTabWidget* window = session.Window();
    window->LoadPreview();
    window->setGeometry(40, 30, 1024, 768);
    window->show();
    // The icon's rectangle and the mouse click need a window that is laid out and on screen.
    if (!QTest::qWaitForWindowExposed(window))
        return {QStringLiteral("window not shown")};
    QStringList shut;
    CTitleFrame* frame = window->Frame();
    const QPoint icon = frame->PaintRect(CTitleFrame::SETTING).center();
    // The painted icon and its reaction to the mouse are separate doors. The click below goes to
    // the same point whatever HitTest says, so an icon that is merely hidden but still works is
    // found out.
    if (frame->HitTest(icon) != CTitleFrame::SETTING)
        shut << QStringLiteral("settings icon");
    QTest::mouseClick(window, Qt::LeftButton, {}, icon);
    if (runs == 0)
        shut << QStringLiteral("settings dialog");
    // The dialog reached another way still keeps Config.ini as it is.
    QuietHost host;
    CSystemConfig dialog(nullptr, *session.Rig().Context(), host);
    // Read before the save is tried, in a lambda so that the file is closed again by then. A file
    // that cannot be opened gives empty content.
    const QByteArray before = [&] {
        QFile config(session.Rig().Context()->ConfigFilePath());
        return config.open(QIODevice::ReadOnly) ? config.readAll() : QByteArray();
    }();
    // The save counts as shut only if it is refused and the file is byte for byte the same. A
    // refusal that still changed the file is not named, and the row expecting it fails.
    if (!dialog.SaveConfig()) {
        QFile config(session.Rig().Context()->ConfigFilePath());
        if (config.open(QIODevice::ReadOnly) && config.readAll() == before)
            shut << QStringLiteral("settings save");
    }
    return shut;
}

QStringList tst_MenuRights::ShutRemoteConfiguration(int rights)
{
    Session session(rights);
    FatherTabWidget* window = session.Window();
    window->AddNewTab();
    const DeviceRef stored(CDataCenter::GetInstance()->GetDevice(AddLoggedInRecorder()));
    // Calls the window's slot with the device itself, passing by the tile, the tree and the device
    // list.
    window->slot_ShowRemoteConfigure(stored.get());
    return HoldsPage(window, TAB_DEVICECFG) ? QStringList() : QStringList{QStringLiteral("remote configuration")};
}

QStringList tst_MenuRights::ShutOrganisationTree(int rights)
{
    Session session(rights);
    FatherTabWidget* window = session.Window();
    window->AddNewTab();
    const int devId = AddLoggedInRecorder();
    // Built after the recorder is stored, so that the tree can pick the device up when it is
    // filled.
    COrganizationswnd tree(0, nullptr);
    QTreeWidgetItem* item = tree.DeviceItem(devId);
    if (!item)
        return {QStringLiteral("no tree item")};
    QStringList shut;
    // The caller owns the menu that BuildMenu returns.
    const std::unique_ptr<QMenu> menu(tree.BuildMenu(item));
    if (!Offers(menu.get(), COrganizationswnd::MENU_REMOTE_CONFIG))
        shut << QStringLiteral("tree configuration entry");
    // A menu built before the user changed still offers the entry.
    tree.Tree()->setCurrentItem(item);
    // The action receives only a code; the device comes from the current item, which is why that
    // is set first.
    tree.RunMenuAction(COrganizationswnd::MENU_REMOTE_CONFIG);
    if (!HoldsPage(window, TAB_DEVICECFG))
        shut << QStringLiteral("tree configuration");
    return shut;
}

QStringList tst_MenuRights::ShutDeviceRows(int rights)
{
    Session session(rights);
    FatherTabWidget* window = session.Window();
    window->AddNewTab();
    const int devId = AddLoggedInRecorder();
    CDevicesWidget page;
    const auto* table = page.findChild<QTableWidget*>(QStringLiteral("tableAll"));
    const int row = page.FindLocalRow(devId);
    // The button is not looked up by name: the item in column 8 of the device's row carries it as
    // an object pointer under CONFIG_BUTTON_ROLE. A missing table, row or item leaves the pointer
    // null.
    const QTableWidgetItem* item = table && row >= 0 ? table->item(row, 8) : nullptr;
    auto* config = item ? qobject_cast<QPushButton*>(item->data(CONFIG_BUTTON_ROLE).value<QObject*>()) : nullptr;
    // A click on a disabled button does nothing, which would look like a shut door. Missing and
    // disabled buttons are therefore reported as a failed setup.
    if (!config || !config->isEnabled())
        return {QStringLiteral("no configuration button")};
    QStringList shut;
    // Hiding the button and refusing its click are judged separately, so a right that only hides
    // it does not pass.
    if (!config->isVisibleTo(&page))
        shut << QStringLiteral("device row configuration button");
    // A hidden button still clicked.
    config->click();
    if (!HoldsPage(window, TAB_DEVICECFG))
        shut << QStringLiteral("device row configuration");
    return shut;
}

QStringList tst_MenuRights::ShutLiveView(int rights)
{
    MapViewer* viewer = nullptr;
    MainWindowParts parts;
    // Runs while the session builds the window and keeps a plain pointer to the viewer, whose
    // parent window owns it.
    parts.emapDialog = [&viewer](QWidget* window) -> IEMapDialog* { return viewer = new MapViewer(window); };
    Session session(rights, parts);
    if (!viewer)
        return {QStringLiteral("no e-map viewer")};
    int planId = 0;
    {
        CDataCenter* const store = CDataCenter::GetInstance();
        // The inner block ends the lock before the live view page is built. Only the plan's id
        // leaves it, so the plan itself is not touched without the lock.
        const MonitorSchemeLock lock(store);
        XMLPlan* plan = store->GetMonitorScheme()->AddPlan("morning");
        plan->AddTask(std::make_unique<XMLTask>(-1, "gate", 4, 10));
        planId = plan->GetId();
    }
    CLiveViewWidget page(0);
    QStringList shut;
    auto* map = page.findChild<QPushButton*>(QStringLiteral("btnEmap"));
    if (!map || !map->isVisibleTo(&page))
        shut << QStringLiteral("map button");
    // Clicked even when hidden, because the button's visibility and its effect are two doors.
    if (map)
        map->click();
    if (viewer->isHidden())
        shut << QStringLiteral("map");
    // Put back to hidden, or a viewer shown by the button would pass for one shown by the alarm.
    viewer->hide();
    // What an alarm whose linkage names the e-map calls.
    session.Window()->EmitShowEmap();
    if (viewer->isHidden())
        shut << QStringLiteral("alarm map");
    // The button and the plan list count as one door, shut as soon as either of them is hidden.
    if (!page.TourButton()->isVisibleTo(&page) || !page.TourCombo()->isVisibleTo(&page))
        shut << QStringLiteral("tour button");
    // How a restored running tour starts.
    page.SetCurrentTourPlan(planId);
    // Only the value 1 counts as a started tour.
    if (session.Rig().Context()->m_nTourRunning != 1)
        shut << QStringLiteral("tour start");
    else
        page.TourButton()->click();
    // The scheduler works on this session's store, which goes with the session.
    CProjectCommandHandler::ReleaseInstance();
    return shut;
}

// The replay of recorded video in a live window, by each door: the window's replay button, the
// window menu's entry and the device handler's request. A door is shut when no replay reaches
// the live-view module; shut without telling the user why, it is named as a fault of its own.
QStringList tst_MenuRights::ShutInstantReplay(int rights)
{
    RecordingModule* liveView = nullptr;
    Session session(rights, {}, {{MODULE_REALPLAY, [&liveView](CProcessBase* router) {
                                      // The session hands the module to the rig; this pointer is
                                      // kept to read its log of received messages.
                                      liveView = new RecordingModule(MODULE_REALPLAY, router);
                                      return liveView;
                                  }}});
    session.Window()->AddNewTab();
    const int devId = AddLoggedInRecorder();
    CLiveViewWidget page(0);
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    // The live picture is opened on channel 0 and window 0 made active before any door is tried,
    // since the button and the menu act on that window.
    handle->OpenRealPlay(devId, 0, 1, 0, 1, 1);
    page.Grid()->SetActiveWnd(0);
    // The menu is built afresh for each click. If it lacked the entry, nothing would be called and
    // no message shown, so the door would be named "replay menu without a word" and fail the
    // playback row.
    const auto clickMenuEntry = [&page] {
        const std::unique_ptr<QMenu> menu(page.BuildWindowMenu(0));
        for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            if (action->data().toInt() == kInstantPlaybackEntry)
                page.slot_OnMenuTriggered(action);
        }
    };
    const std::pair<QString, std::function<void()>> doors[] = {
        {QStringLiteral("replay button"),
         [&page] {
             // The replay button belongs to the window's title, so the title is shown before the
             // button is looked up.
             page.Grid()->showTitle(0);
             page.Grid()->findChild<QPushButton*>(QStringLiteral("btninstant"))->click();
         }},
        {QStringLiteral("replay menu"), clickMenuEntry},
        {QStringLiteral("replay request"), [&] { handle->StartInstantPlayback(devId, 0, 0); }},
    };
    // A stop of another channel follows each door: once it has arrived, so has whatever the door sent.
    constexpr int kMarkerChannel = 9;
    // The recorded signal is compared as one text with its arguments joined by a comma: the
    // translated refusal, then 3.
    const QString answer = TranslateKey(QStringLiteral("toolFuction.No power!")) + QStringLiteral(",3");
    QStringList shut;
    // Runs on across the doors because the log is never emptied. If the log held an opening
    // message, a query and a stop, the first door would end with 3 and the second would wait for a
    // fourth entry.
    size_t seen = 0;
    for (const auto& [door, open] : doors) {
        // Otherwise the refusal shown for an earlier door would count for this one.
        session.Rig().ClearSignals();
        open();
        handle->StopInstantPlayback(devId, kMarkerChannel);
        bool replayed = false;
        bool marked = false;
        while (!marked) {
            // Waits for one entry more than has been read. If it does not come, the result is a
            // name that no row expects, and the remaining doors are not tried.
            if (!liveView->log.WaitForCount(seen + 1))
                return {door + QStringLiteral(" lost")};
            const Received received = liveView->log.Entries().at(seen++);
            // Other messages, such as those from opening the live picture, are read and passed
            // over. The query is remembered until the stop ends the loop.
            replayed = replayed || received.envelope.nMsgId == MSG_REALPLAY_REPLAY_QUERY;
            marked = received.envelope.nMsgId == MSG_REALPLAY_REPLAY_STOP;
        }
        if (replayed)
            continue;
        shut << (session.Rig().Args(QStringLiteral("sig_showTipMessage")).contains(answer)
                     ? door
                     : door + QStringLiteral(" without a word"));
    }
    return shut;
}

void tst_MenuRights::everyDoorOfEveryRight_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<QStringList>("doors");
    // Builds the names common to every page right. For the map, kind 8, these are "tile 8", "tab
    // 8", "tear-off tab 8" and "restored tab 8". The last is left out for the device
    // configuration, which the restore check skips.
    const auto pageDoors = [](tab_type kind, bool restored) {
        QStringList doors{QStringLiteral("tile %1").arg(kind), QStringLiteral("tab %1").arg(kind),
                          QStringLiteral("tear-off tab %1").arg(kind)};
        if (restored)
            doors << QStringLiteral("restored tab %1").arg(kind);
        return doors;
    };
    // Takes nothing away and expects no shut door. It proves that the doors do open for a user
    // with the rights, without which the other rows would say little.
    QTest::newRow("all rights") << 0 << QStringList();
    QTest::newRow("live view") << int(MENU_RIGHT_LIVEVIEW) << pageDoors(TAB_LIVEVIEW, true);
    // Besides its page, this right governs instant replay in the live view, which opens no tab.
    QTest::newRow("playback") << int(MENU_RIGHT_PLAYBACK)
                              << pageDoors(TAB_PLAYBACK, true) +
                                     QStringList{"replay button", "replay menu", "replay request"};
    QTest::newRow("event") << int(MENU_RIGHT_EVENT) << pageDoors(TAB_EVENT, true);
    QTest::newRow("log") << int(MENU_RIGHT_LOG) << pageDoors(TAB_LOG, true);
    QTest::newRow("devices") << int(MENU_RIGHT_DEVICES) << pageDoors(TAB_DEVICES, true);
    QTest::newRow("device configuration")
        << int(MENU_RIGHT_DEVICECFG)
        << pageDoors(TAB_DEVICECFG, false) + QStringList{"remote configuration", "tree configuration entry",
                                                         "tree configuration", "device row configuration button",
                                                         "device row configuration"};
    QTest::newRow("event configuration") << int(MENU_RIGHT_EVENTCFG) << pageDoors(TAB_EVENTCFG, true);
    QTest::newRow("tour and task") << int(MENU_RIGHT_TOURTASK)
                                   << pageDoors(TAB_TOURTASK, true) + QStringList{"tour button", "tour start"};
    QTest::newRow("record plan") << int(MENU_RIGHT_RECORDPLAN) << pageDoors(TAB_RECORDPLAN, true);
    QTest::newRow("users") << int(MENU_RIGHT_USER) << pageDoors(TAB_USER, true);
    // The settings are a dialog and not a page kind, so there are no tile or tab names here.
    QTest::newRow("system configuration")
        << int(MENU_RIGHT_SYSTEMCONFIG)
        << QStringList{QStringLiteral("settings icon"), QStringLiteral("settings dialog"),
                       QStringLiteral("settings save")};
    QTest::newRow("e-map") << int(MENU_RIGHT_EMAP)
                           << pageDoors(TAB_EMAP, true) + QStringList{"map button", "map", "alarm map"};
    // A right the users page never offers governs no door.
    QTest::newRow("access") << 0x1000 << QStringList();
}

void tst_MenuRights::everyDoorOfEveryRight()
{
    QFETCH(int, right);
    QFETCH(QStringList, doors);
    // Clears just the row's bit: 0 leaves the mask whole, 0x1000 removes that one bit.
    const int rights = ALL_MENU_RIGHTS & ~right;
    QStringList shut;
    // All checks run for every row, including those unrelated to the right, because the other
    // doors have to stay open.
    for (QStringList (*check)(int) : {ShutTiles, ShutMainWindowTabs, ShutTearOffTabs, ShutRestoredTabs, ShutSettings,
                                      ShutRemoteConfiguration, ShutOrganisationTree, ShutDeviceRows, ShutLiveView,
                                      ShutInstantReplay})
        shut += check(rights);
    // The checks report in the order they run and the table lists by topic; sorting both leaves
    // only the content to differ.
    shut.sort();
    doors.sort();
    // Joined to one text so that a failure prints the names on both sides.
    QCOMPARE(shut.join(QStringLiteral(", ")), doors.join(QStringLiteral(", ")));
}

QTEST_MAIN(tst_MenuRights)
}  // namespace tst_menurights

#include "tst_menurights.moc"

// Every menu right against every door it governs: a user holding all rights but one finds each
// door of that right shut, however it is reached, and every other door open.
#include "CDataCenter.h"
#include "CGuiCenter.h"
#include "CNewtab.h"
#include "CPictureToolButton.h"
#include "CSystemConfig.h"
#include "CTitleFrame.h"
#include "ChildTabWidget.h"
#include "FixedText.h"
#include "ISystemConfigHost.h"
#include "MainWindowRig.h"
#include "PageKinds.h"
#include "UserRights.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {

struct PageDoor
{
    tab_type kind;
    const char* tile;
};

const PageDoor kPageDoors[] = {
    {TAB_LIVEVIEW, "LiveView"},  {TAB_EVENT, "Event"}, {TAB_PLAYBACK, "Playback"},     {TAB_EMAP, "E_Map"},
    {TAB_LOG, "Log"},            {TAB_DEVICECFG, "DevideCFG"}, {TAB_USER, "User"},   {TAB_DEVICES, "Device"},
    {TAB_TOURTASK, "TourTask"}, {TAB_EVENTCFG, "EventConfig"}, {TAB_RECORDPLAN, "RecordPlan"},
};

void RegisterTestPages()
{
    for (const PageDoor& door : kPageDoors)
        CGuiCenter::SetPageFactory(door.kind, [](int) { return new QWidget; });
}

QString Title(tab_type kind)
{
    return kind == TAB_LIVEVIEW ? LiveViewTitle(0) : PageTitle(kind);
}

bool HoldsPage(const CPageTabWindow* window, tab_type kind)
{
    for (int i = 0; i < window->count(); ++i) {
        if (window->TabName(i) == Title(kind))
            return true;
    }
    return false;
}

class QuietHost : public ISystemConfigHost
{
public:
    void RestartApplication() override {}
    void SetEventDialogVisible() override {}
    void SyncDeviceTimes() override {}
};

// A user of the test: every right but the one of the row.
class Session
{
public:
    explicit Session(int rights, const MainWindowParts& parts = {})
        : m_rig(std::make_unique<MainWindowRig>(parts, MainWindowRig::Modules{}, 1))
    {
        m_rig->Context()->m_nUserRights = rights;
        m_rig->Context()->m_bRecoverPreview = false;
    }
    MainWindowRig& Rig() { return *m_rig; }
    FatherTabWidget* Window() { return m_rig->Window(); }

private:
    std::unique_ptr<MainWindowRig> m_rig;
};

} // namespace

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
};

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
    for (const PageDoor& door : kPageDoors) {
        // The device configuration is never reopened, whoever logs in.
        if (door.kind == TAB_DEVICECFG)
            continue;
        (door.kind == TAB_LIVEVIEW || door.kind <= TAB_EMAP ? mainTabs : tearOffTabs) +=
            "<Tab tabType=\"" + QByteArray::number(door.kind) + "\"/>";
    }
    QFile file(session.Rig().Context()->m_strOrgPath + QStringLiteral("/lastPage.xml"));
    if (!file.open(QIODevice::WriteOnly))
        return {QStringLiteral("no lastPage.xml")};
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LastPage><Page No=\"-1\" Current=\"0\" X=\"0\" Y=\"0\">" +
               mainTabs + "</Page><Page No=\"2\" Current=\"0\" X=\"0\" Y=\"0\">" + tearOffTabs + "</Page></LastPage>");
    file.close();
    session.Window()->LoadPreview();
    QStringList shut;
    for (const PageDoor& door : kPageDoors) {
        if (door.kind == TAB_DEVICECFG)
            continue;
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
    parts.settingsDialog = [&runs] { ++runs; };
    Session session(rights, parts);
    FatherTabWidget* window = session.Window();
    window->LoadPreview();
    window->setGeometry(40, 30, 1024, 768);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return {QStringLiteral("window not shown")};
    QStringList shut;
    CTitleFrame* frame = window->Frame();
    const QPoint icon = frame->PaintRect(CTitleFrame::SETTING).center();
    if (frame->HitTest(icon) != CTitleFrame::SETTING)
        shut << QStringLiteral("settings icon");
    QTest::mouseClick(window, Qt::LeftButton, {}, icon);
    if (runs == 0)
        shut << QStringLiteral("settings dialog");
    // The dialog reached another way still keeps Config.ini as it is.
    QuietHost host;
    CSystemConfig dialog(nullptr, *session.Rig().Context(), host);
    const QByteArray before = [&] {
        QFile config(session.Rig().Context()->ConfigFilePath());
        return config.open(QIODevice::ReadOnly) ? config.readAll() : QByteArray();
    }();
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
    DEVICEINFO device;
    CopyFixedText(device.DevName, "door");
    CopyFixedText(device.Adress, "127.0.0.1");
    const int devId = CDataCenter::GetInstance()->AddDevice(&device);
    DEVICEINFO* stored = CDataCenter::GetInstance()->GetDevice(devId);
    window->slot_ShowRemoteConfigure(stored);
    stored->Release();
    return HoldsPage(window, TAB_DEVICECFG) ? QStringList() : QStringList{QStringLiteral("remote configuration")};
}

void tst_MenuRights::everyDoorOfEveryRight_data()
{
    QTest::addColumn<int>("right");
    QTest::addColumn<QStringList>("doors");
    const auto pageDoors = [](tab_type kind, bool restored) {
        QStringList doors{QStringLiteral("tile %1").arg(kind), QStringLiteral("tab %1").arg(kind),
                          QStringLiteral("tear-off tab %1").arg(kind)};
        if (restored)
            doors << QStringLiteral("restored tab %1").arg(kind);
        return doors;
    };
    QTest::newRow("all rights") << 0 << QStringList();
    QTest::newRow("live view") << int(MENU_RIGHT_LIVEVIEW) << pageDoors(TAB_LIVEVIEW, true);
    QTest::newRow("playback") << int(MENU_RIGHT_PLAYBACK) << pageDoors(TAB_PLAYBACK, true);
    QTest::newRow("event") << int(MENU_RIGHT_EVENT) << pageDoors(TAB_EVENT, true);
    QTest::newRow("log") << int(MENU_RIGHT_LOG) << pageDoors(TAB_LOG, true);
    QTest::newRow("devices") << int(MENU_RIGHT_DEVICES) << pageDoors(TAB_DEVICES, true);
    QTest::newRow("device configuration")
        << int(MENU_RIGHT_DEVICECFG) << pageDoors(TAB_DEVICECFG, false) + QStringList{"remote configuration"};
    QTest::newRow("event configuration") << int(MENU_RIGHT_EVENTCFG) << pageDoors(TAB_EVENTCFG, true);
    QTest::newRow("tour and task") << int(MENU_RIGHT_TOURTASK) << pageDoors(TAB_TOURTASK, true);
    QTest::newRow("record plan") << int(MENU_RIGHT_RECORDPLAN) << pageDoors(TAB_RECORDPLAN, true);
    QTest::newRow("users") << int(MENU_RIGHT_USER) << pageDoors(TAB_USER, true);
    QTest::newRow("system configuration")
        << int(MENU_RIGHT_SYSTEMCONFIG)
        << QStringList{QStringLiteral("settings icon"), QStringLiteral("settings dialog"), QStringLiteral("settings save")};
    QTest::newRow("e-map") << int(MENU_RIGHT_EMAP) << pageDoors(TAB_EMAP, true);
    // A right the users page never offers governs no door.
    QTest::newRow("access") << 0x1000 << QStringList();
}

void tst_MenuRights::everyDoorOfEveryRight()
{
    QFETCH(int, right);
    QFETCH(QStringList, doors);
    const int rights = ALL_MENU_RIGHTS & ~right;
    QStringList shut = ShutTiles(rights) + ShutMainWindowTabs(rights) + ShutTearOffTabs(rights) +
                       ShutRestoredTabs(rights) + ShutSettings(rights) + ShutRemoteConfiguration(rights);
    shut.sort();
    doors.sort();
    QCOMPARE(shut.join(QStringLiteral(", ")), doors.join(QStringLiteral(", ")));
}

QTEST_MAIN(tst_MenuRights)
#include "tst_menurights.moc"

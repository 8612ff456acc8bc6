/*
 * Builds and releases the application's shared context and passes messages, requests and alarms
 * between threads. Construction finds the folders first, because the settings, the style and the
 * colours are read from files below them. Queued messages, pending requests and parked alarms live
 * in locked maps under keys from atomic counters, while alarm-log rows sit in a deque indexed by
 * key, with a mutex and a free list of their own. The hub is made on demand by a factory handed in
 * from outside.
 */
#include "CGlobalContext.h"

#include "CHandleRegistry.h"
#include "CIniFile.h"
#include "CInstanceSlot.h"
#include "GuiThread.h"
#include "PasswordCipher.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {
CInstanceSlot<CGlobalContext> g_context;

// The absolute path of a folder relative to the program folder, empty when it does not exist.
QString ExistingFolder(const QString& programFolder, const QString& relative)
{
    // On success the ".." is resolved: from /opt/client/bin, "../Organization/" gives
    // /opt/client/Organization.
    QDir dir(programFolder);
    return dir.cd(relative) ? dir.absolutePath() : QString();
}
} // namespace

QString SkinFolderName(int style)
{
    switch (style) {
    case 1:
        return QStringLiteral("ResourcesBlank");
    case 2:
        return QStringLiteral("ResourcesWhite");
    default:
        return QString();
    }
}

CGlobalContext* CGlobalContext::GetInstance()
{
    return g_context.Get([] { return new CGlobalContext(QCoreApplication::applicationDirPath()); });
}

CGlobalContext* CGlobalContext::CreateInstance(const QString& programFolder)
{
    // The old context is deleted before the new one is made, so pointers taken from GetInstance
    // earlier must not be used after this.
    ReleaseInstance();
    return g_context.Get([&programFolder] { return new CGlobalContext(programFolder); });
}

void CGlobalContext::ReleaseInstance()
{
    delete g_context.Replace(nullptr);
}

CGlobalContext::CGlobalContext(const QString& programFolder)
{
    // The member starts out as zeros, and 0 is a possible list index, so unfilled cells need -1 to
    // be told apart.
    for (auto& states : m_treeIconIndex)
        std::fill(std::begin(states), std::end(states), -1);
    CreateWndInfos();
    // Must run before the account paths and both loaders, which build their file names from the
    // folders found here.
    ResolveFolders(programFolder);
    // Without an organisation folder the account files have no path, so nothing lands in "/".
    if (!m_strOrgPath.isEmpty()) {
        m_strUserFilePath = m_strOrgPath + QStringLiteral("/userinfo.xml");
        m_strRoleFilePath = m_strOrgPath + QStringLiteral("/roleinfo.xml");
        m_strViewFilePath = m_strOrgPath + QStringLiteral("/viewinfo.xml");
    }
    LoadConfig();
    LoadPainterColours();
}

CGlobalContext::~CGlobalContext()
{
    // Released here while all members still exist. Left to member destruction, the hub would go
    // after the queues and maps, which are declared later and so destroyed earlier.
    ReleaseLogicMdl();
}

void CGlobalContext::ResolveFolders(const QString& programFolder)
{
    m_strProgramPath = QDir(programFolder).absolutePath();
    m_strOrgPath = ExistingFolder(programFolder, QStringLiteral("../Organization/"));

    const CIniFile config(ConfigFilePath());
    const int style = ReadConfigVariantNumber(config, QStringLiteral("style"), QStringLiteral("style"));
    // Any other number, 3 for example, counts as 0, so m_nStyle holds only 0, 1 or 2.
    m_nStyle = (style == 1 || style == 2) ? style : 0;

    const QString skinName = SkinFolderName(m_nStyle);
    m_strSkinPath = ExistingFolder(programFolder, QStringLiteral("../") + skinName + QStringLiteral("/"));
    m_strQssPath = ExistingFolder(programFolder, QStringLiteral("../") + skinName + QStringLiteral("/Qss/"));
}

QString CGlobalContext::ConfigFilePath() const
{
    return m_strOrgPath + QStringLiteral("/Config.ini");
}

void CGlobalContext::LoadConfig()
{
    const CIniFile config(ConfigFilePath());
    // The key comes first: the settings below decipher their secrets with it.
    if (!SetPasswordCipherKeyHex(config.Text(QStringLiteral("Security"), QStringLiteral("CipherKey"))))
        qWarning("Config.ini Security/CipherKey is not a hex key of 1 to 56 bytes; the key is unchanged");
    LoadSettings(config);
}

void CGlobalContext::LoadPainterColours()
{
    const CIniFile colours(m_strQssPath + QStringLiteral("/QPainterColor.ini"));
    const QString none;
    // One key supplies all three text channels: 200 gives the grey 200, 200, 200. The background
    // has a key for each channel.
    const int textGrey = ReadConfigVariantNumber(colours, none, QStringLiteral("PTBQFont1"));
    m_nPainterTextRed = textGrey;
    m_nPainterTextGreen = textGrey;
    m_nPainterTextBlue = textGrey;
    m_nPainterBackRed = ReadConfigVariantNumber(colours, none, QStringLiteral("PTBBG1"));
    m_nPainterBackGreen = ReadConfigVariantNumber(colours, none, QStringLiteral("PTBBG2"));
    m_nPainterBackBlue = ReadConfigVariantNumber(colours, none, QStringLiteral("PTBBG3"));
    m_nTabHeight = ReadConfigVariantNumber(colours, none, QStringLiteral("TabHight"));
    m_nTopMargin = ReadConfigVariantNumber(colours, none, QStringLiteral("top"));
}

void CGlobalContext::SetLogicMdlFactory(LogicMdlFactory factory)
{
    ASSERT_GUI_THREAD();
    m_logicMdlFactory = std::move(factory);
}

CLogicMdl* CGlobalContext::GetLogicMdl()
{
    // The thread check sits inside the branch, so only making the hub is tied to the GUI thread,
    // not fetching an existing one. If the factory returns null, the next call tries again.
    if (!m_pLogicMdl && m_logicMdlFactory) {
        ASSERT_GUI_THREAD();
        m_pLogicMdl = m_logicMdlFactory();
    }
    return m_pLogicMdl.get();
}

void CGlobalContext::ReleaseLogicMdl()
{
    // The factory stays in place, so a later GetLogicMdl makes a new hub unless the factory was
    // cleared first.
    m_pLogicMdl.reset();
}

int CGlobalContext::PushGuiMsg(const Inner_Msg_t& message)
{
    // The callback takes a changeable message while the caller's is const, hence the copy. The
    // queue key is not written into the message.
    Inner_Msg_t copy = message;
    return m_guiQueue.Insert(copy, [this](Inner_Msg_t&) { return m_guiQueueKeys.Increment(); });
}

int CGlobalContext::PopGuiMsg(Inner_Msg_t& message)
{
    return m_guiQueue.TakeFirst(message);
}

int CGlobalContext::WaitGuiMsg(Inner_Msg_t& message, int timeout_ms)
{
    return m_guiQueue.WaitTakeFirst(message, timeout_ms);
}

int CGlobalContext::TakeGuiMsg(int key, Inner_Msg_t& message)
{
    return m_guiQueue.Take(key, message);
}

int CGlobalContext::GetNextSerial()
{
    return m_serials.Increment();
}

void CGlobalContext::AddPendingRequest(Inner_Msg_t& message)
{
    // The number is drawn under the map's lock, so numbers enter the map in rising order.
    m_pendingRequests.Insert(message, [this](Inner_Msg_t& request) { return request.nSeq = GetNextSerial(); });
}

int CGlobalContext::TakePendingRequest(int seq, Inner_Msg_t& request)
{
    return m_pendingRequests.Take(seq, request);
}

int CGlobalContext::AddAlarmEvent(Alarm_Event_t& record)
{
    return m_alarmEvents.Insert(record,
                                [this](Alarm_Event_t& event) { return event.nKey = m_alarmEventKeys.Increment(); });
}

int CGlobalContext::TakeAlarmEvent(int key, Alarm_Event_t& record)
{
    // The linkage copy is not released here, unlike in ClearAlarmEvents; its key goes to the
    // caller with the record.
    return m_alarmEvents.Take(key, record);
}

void CGlobalContext::ClearAlarmEvents()
{
    // The linkage key is known only from the record, so it is released before the record is
    // dropped.
    m_alarmEvents.Clear([](Alarm_Event_t& event) {
        if (event.nLinkageKey != 0)
            CHandleRegistry::Release(event.nLinkageKey);
    });
}

int CGlobalContext::NewAlarmLogEntry(const Alarm_Log_Entry_t& contents)
{
    std::lock_guard<std::mutex> lock(m_alarmLogMutex);
    int key = 0;
    if (m_freeAlarmLogEntries.empty()) {
        key = m_alarmLogKeys.Increment();
    } else {
        // The entry recycled longest ago is used first, and only its key is taken over; its
        // contents are replaced below.
        key = m_freeAlarmLogEntries.front().nKey;
        m_freeAlarmLogEntries.pop_front();
    }
    // New keys are drawn under the mutex and rise by one, so the deque grows by one row: key 5
    // extends four rows to five and uses place 4.
    if (static_cast<size_t>(key) > m_alarmLogEntries.size())
        m_alarmLogEntries.resize(static_cast<size_t>(key), Alarm_Log_Entry_t{});
    Alarm_Log_Entry_t& entry = m_alarmLogEntries[static_cast<size_t>(key) - 1];
    entry = contents;
    // Has to follow the assignment, which copies the caller's nKey over the row's.
    entry.nKey = key;
    return key;
}

long CGlobalContext::AlarmLogSlot(int key) const
{
    if (key <= 0 || static_cast<size_t>(key) > m_alarmLogEntries.size())
        return -1;
    const long slot = key - 1;
    // A recycled row holds key 0, so its old key finds nothing until NewAlarmLogEntry gives that
    // key out again; from then on it finds the new row.
    return m_alarmLogEntries[static_cast<size_t>(slot)].nKey == key ? slot : -1;
}

bool CGlobalContext::FindAlarmLogEntry(int key, Alarm_Log_Entry_t& entry) const
{
    std::lock_guard<std::mutex> lock(m_alarmLogMutex);
    const long slot = AlarmLogSlot(key);
    if (slot < 0)
        return false;
    // Copied while the lock is held, so the caller's row is not affected by later recycling.
    entry = m_alarmLogEntries[static_cast<size_t>(slot)];
    return true;
}

void CGlobalContext::RecycleAlarmLogEntry(int key)
{
    std::lock_guard<std::mutex> lock(m_alarmLogMutex);
    const long slot = AlarmLogSlot(key);
    if (slot < 0)
        return;
    Alarm_Log_Entry_t& entry = m_alarmLogEntries[static_cast<size_t>(slot)];
    entry.bHandled = 1;
    // The copy must be taken before the key is cleared, because the free list passes that key on.
    m_freeAlarmLogEntries.push_back(entry);
    // A second call with the same key now stops at the slot check, so the key cannot enter the
    // free list twice.
    entry.nKey = 0;
}

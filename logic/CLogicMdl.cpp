/*
 * Runs the hub through which envelopes travel between the logic modules and the user interface.
 * The hub's thread takes each queued envelope and copies it to the destination module's queue,
 * hands it to the GUI callback, or dispatches it by kind when the destination is neither. A lost
 * device takes that last way and is announced to two modules. Factories have to be registered
 * before construction, because the constructor looks each one up once.
 */
#include "CLogicMdl.h"

#include "MessageView.h"
#include "NotifyMessages.h"

#include <QtGlobal>

#include <map>

namespace {

std::mutex g_factoryMutex;
std::map<int, CLogicMdl::ModuleFactory> g_factories;

CLogicMdl::ModuleFactory FactoryOf(int moduleId)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    const auto it = g_factories.find(moduleId);
    // Returned as a copy, so the factory runs after the lock is released; one that called
    // SetModuleFactory under it would deadlock.
    return it == g_factories.end() ? CLogicMdl::ModuleFactory() : it->second;
}

constexpr int kInheritPriority = QThread::InheritPriority;

} // namespace

void CLogicMdl::SetModuleFactory(int moduleId, ModuleFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    if (factory)
        g_factories[moduleId] = std::move(factory);
    else
        g_factories.erase(moduleId);
}

// The hub is its own router: what it sends without a target goes into its own queue and is routed
// like any other envelope.
CLogicMdl::CLogicMdl(int moduleStopWait_ms)
    : CProcessBase(this, true)
    , m_nModuleStopWait_ms(moduleStopWait_ms)
{
    // m_pModules is read without a lock, so it is filled completely before the first thread
    // starts.
    for (int id : kCreationOrder) {
        if (const ModuleFactory factory = FactoryOf(id))
            m_pModules[id] = factory(this);
    }
    for (int id : kCreationOrder) {
        if (m_pModules[id])
            m_pModules[id]->Start(kInheritPriority);
    }
    // Started last; envelopes the modules send meanwhile wait in the hub's queue.
    Start(kInheritPriority);
}

CLogicMdl::~CLogicMdl()
{
    // Waits without limit, because the hub's thread reads m_pModules and the steps below change
    // it.
    Stop(-1);
    StopModules();
    for (int id : kDeletionOrder) {
        delete m_pModules[id];
        m_pModules[id] = nullptr;
    }
}

void CLogicMdl::StopModules()
{
    // The waits run one after another: with the default 5000 ms, five stuck modules hold this loop
    // for 25 seconds.
    for (int id : kCreationOrder) {
        if (m_pModules[id] && !m_pModules[id]->Stop(m_nModuleStopWait_ms)) {
            qWarning("logic hub: the %s module did not stop within %d ms; the quit goes on without it",
                     ModuleName(id), m_nModuleStopWait_ms);
            m_pModules[id] = nullptr;
        }
    }
}

const char* CLogicMdl::ModuleName(int moduleId)
{
    switch (moduleId) {
    case MODULE_REALPLAY:
        return "live view";
    case MODULE_LOGINDEVICE:
        return "device login";
    case MODULE_CONFIGURE:
        return "configuration";
    case MODULE_DEVTALK:
        return "talk";
    case MODULE_PLAYBACK:
        return "playback";
    default:
        return "unknown";
    }
}

void CLogicMdl::SetGuiCallback(GuiCallback callback, void* user)
{
    // The hub's thread may already be delivering, so the pair changes under the same mutex.
    std::lock_guard<std::mutex> lock(m_guiCallbackMutex);
    m_pGuiCallback = callback;
    m_pGuiUser = user;
}

void CLogicMdl::PostFromGui(const Inner_Msg_t& message)
{
    Inner_Msg_Envelope_t envelope{};
    // Only the message part is copied; the envelope's remaining fields start at zero.
    static_cast<Inner_Msg_t&>(envelope) = message;
    envelope.nSrcModule = MODULE_GUI;
    envelope.nDstModule = ModuleOfMsgId(message.nMsgId);
    PostMsg(this, envelope);
}

CProcessBase* CLogicMdl::ModuleOf(int moduleId) const
{
    return moduleId >= 0 && moduleId < kModuleSlots ? m_pModules[moduleId] : nullptr;
}

int CLogicMdl::OnRouteMessage(const Inner_Msg_Envelope_t& envelope)
{
    switch (envelope.nDstModule) {
    case MODULE_REALPLAY:
    case MODULE_DEVTALK:
    case MODULE_PLAYBACK:
    case MODULE_CONFIGURE:
    case MODULE_LOGINDEVICE:
        // A module that is not built drops what is addressed to it.
        PostMsg(ModuleOf(envelope.nDstModule), envelope);
        break;
    case MODULE_GUI:
        DeliverToGui(envelope);
        break;
    default:
        // Notifications for any other destination reach OnNotify; a request gets no answer, since
        // the base's OnRequest returns 0.
        DispatchByKind(envelope);
        break;
    }
    return 0;
}

void CLogicMdl::DeliverToGui(const Inner_Msg_Envelope_t& envelope)
{
    // Held during the call, so once SetGuiCallback returns, the previous callback is no longer
    // running. A callback that calls SetGuiCallback itself would deadlock.
    std::lock_guard<std::mutex> lock(m_guiCallbackMutex);
    if (m_pGuiCallback)
        m_pGuiCallback(&envelope, m_pGuiUser);
}

int CLogicMdl::OnNotify(const Inner_Msg_Envelope_t& notify)
{
    if (notify.nMsgId != MSG_DEVICE_DISCONNECTED)
        return 0;
    Inner_Msg_Envelope_t lost{};
    lost.nMsgType = INNER_MSG_NOTIFY;
    lost.nSrcModule = MODULE_LOGIC;
    WriteMsg(ReadMsg<DeviceDisconnectMsg>(notify), lost);

    // One envelope serves both modules: PostMsg queues a copy, so changing the id and destination
    // afterwards does not touch the first.
    lost.nMsgId = MSG_REALPLAY_DEVICE_LOST;
    lost.nDstModule = MODULE_REALPLAY;
    PostMsg(ModuleOf(MODULE_REALPLAY), lost);

    lost.nMsgId = MSG_TALK_DEVICE_LOST;
    lost.nDstModule = MODULE_DEVTALK;
    PostMsg(ModuleOf(MODULE_DEVTALK), lost);
    return 0;
}

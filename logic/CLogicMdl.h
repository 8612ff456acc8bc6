#pragma once

#include "CProcessBase.h"

#include <functional>
#include <mutex>

// The logic hub: creates the logic modules, starts and stops them, and routes every envelope
// between them by its destination module. Envelopes for the user interface go to one callback.
class CLogicMdl : public CProcessBase
{
public:
    // Called on the hub's thread for every envelope addressed to the user interface; it should
    // only copy the message.
    using GuiCallback = int (*)(const Inner_Msg_t* message, void* user);
    // Builds one module with the hub as its router; the hub owns what it returns.
    using ModuleFactory = std::function<CProcessBase*(CProcessBase* router)>;

    // Installs (or, with an empty factory, removes) the factory of a module id before the hub is
    // created. The modules are built in the order live view, device login, configuration, talk,
    // playback; an id without a factory has no module, and messages for it are dropped.
    static void SetModuleFactory(int moduleId, ModuleFactory factory);

    // How long the release waits for each module to stop.
    static constexpr int kModuleStopWait_ms = 5000;

    // Creates and starts every module that has a factory, then the hub's own thread.
    explicit CLogicMdl(int moduleStopWait_ms = kModuleStopWait_ms);
    // Stops the hub, then every module, each for up to the stop wait; deletes the modules that
    // stopped. A module that did not stop is named in the log and left to the end of the
    // process: deleting it would wait for it again, and ending its thread by force could leave
    // a lock held that the quit still needs.
    ~CLogicMdl() override;

    void SetGuiCallback(GuiCallback callback, void* user);
    // The user interface's way in: wraps the message with source MODULE_GUI and the destination
    // of its id range, and queues it on the hub. nSeq stays as the caller numbered it.
    void PostFromGui(const Inner_Msg_t& message);

protected:
    int OnRouteMessage(const Inner_Msg_Envelope_t& envelope) override;
    int OnNotify(const Inner_Msg_Envelope_t& notify) override;

private:
    // Module ids in creation order, and the order in which the destructor deletes them.
    static constexpr int kCreationOrder[] = {MODULE_REALPLAY, MODULE_LOGINDEVICE, MODULE_CONFIGURE, MODULE_DEVTALK,
                                             MODULE_PLAYBACK};
    static constexpr int kDeletionOrder[] = {MODULE_REALPLAY, MODULE_CONFIGURE, MODULE_DEVTALK, MODULE_PLAYBACK,
                                             MODULE_LOGINDEVICE};
    static constexpr int kModuleSlots = MODULE_LOGINDEVICE + 1;

    // A module that does not stop within the stop wait is left out of m_pModules.
    void StopModules();
    static const char* ModuleName(int moduleId);
    CProcessBase* ModuleOf(int moduleId) const;
    void DeliverToGui(const Inner_Msg_Envelope_t& envelope);

    const int m_nModuleStopWait_ms;
    // Written only by the constructor, before any thread runs, and by the destructor.
    CProcessBase* m_pModules[kModuleSlots] = {};

    std::mutex m_guiCallbackMutex;
    GuiCallback m_pGuiCallback = nullptr;
    void* m_pGuiUser = nullptr;
};

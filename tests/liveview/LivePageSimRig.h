#pragma once

#include "CConfigureMdl.h"
#include "CDataCenter.h"
#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "CLoginDeviceMdl.h"
#include "CRealPlayMdl.h"
#include "ChannelKey.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"

#include <QDateTime>

#include <functional>
#include <memory>

// What a live-view page plays against: the device simulator and the SDKs of the run tree, the
// decode-channel pool, and the main window with a hub of the login, live-view and configuration
// modules; the operator is an administrator. GUI thread.
class LivePageSimRig
{
public:
    // Starts the simulator with the configuration and builds the rest, handing the window the
    // parts and the live-view module the hook it calls before a stream's first window is
    // attached; false when the simulator, the SDKs or the decode channels fail.
    bool Start(const QByteArray& simConfig, const MainWindowParts& parts = {},
               std::function<void()> windowAttaching = {})
    {
        if (!m_sdk.Start(simConfig))
            return false;
        CSdkManager* const manager = m_sdk.Manager();
        m_decodePool = std::make_unique<CDecodeManager>(manager, [] { return QDateTime::currentSecsSinceEpoch(); });
        if (!m_decodePool->CreateChannels(CDecodeManager::MAX_CHANNEL_COUNT))
            return false;
        RealPlayEnvironment environment;
        environment.sdkManager = manager;
        environment.decodeManager = m_decodePool.get();
        environment.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
        environment.freeSpace_MiB = [](const QString&, int* free_MiB) {
            *free_MiB = 100000;
            return true;
        };
        environment.windowAttaching = std::move(windowAttaching);
        m_rig = std::make_unique<MainWindowRig>(
            parts,
            MainWindowRig::Modules{
                {MODULE_LOGINDEVICE,
                 [manager](CProcessBase* router) { return new CLoginDeviceMdl(router, manager, nullptr); }},
                {MODULE_REALPLAY,
                 [environment](CProcessBase* router) { return new CRealPlayMdl(router, environment); }},
                {MODULE_CONFIGURE, [manager](CProcessBase* router) { return new CConfigureMdl(router, manager, 1); }}});
        CGlobalContext* const context = m_rig->Context();
        context->m_nUserRights = 0xFFFF;
        context->currentUser = QStringLiteral("admin");
        context->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
        return true;
    }

    // The main window and the decoders go; the simulator stays until the rig is destroyed.
    void Stop()
    {
        m_rig.reset();
        m_decodePool.reset();
    }

    // Adds a device of the simulator to the store through the main window; its id, 0 on failure.
    int AddDevice(const char* name, int simDevice, const char* password)
    {
        return m_rig->AddDevice(name, m_sdk.DevicePort(simDevice), password);
    }

    // Whether a live decode channel draws into the widget.
    bool Draws(QWidget* widget) const
    {
        for (int number = 0; number < CDecodeManager::LIVE_CHANNEL_COUNT; ++number) {
            if (m_decodePool->GetChannel(number)->HasWindow(widget))
                return true;
        }
        return false;
    }

    // Whether live decode channels draw into every one of the widgets.
    template <typename Widgets>
    bool DrawsAll(const Widgets& widgets) const
    {
        for (QWidget* widget : widgets) {
            if (!Draws(widget))
                return false;
        }
        return true;
    }

    // Whether the store counts a stream open on any of the device's first channels.
    static bool AnyStreamOpen(int devId, int channels)
    {
        for (int channel = 0; channel < channels; ++channel) {
            CHANNELSTATEINFO state;
            CDataCenter::GetInstance()->GetChannelState(MakeChannelKey(devId, channel), &state);
            if (state.nStreamOpen != 0)
                return true;
        }
        return false;
    }

    LoginSdkEnvironment& Sdk() { return m_sdk; }
    CDecodeManager* DecodePool() const { return m_decodePool.get(); }
    MainWindowRig* Rig() const { return m_rig.get(); }
    CGlobalContext* Context() const { return m_rig->Context(); }
    // One simulator command; its answer ("OK ..." on success).
    QString Control(const QString& command) const { return m_sdk.Control(command); }

private:
    LoginSdkEnvironment m_sdk;
    std::unique_ptr<CDecodeManager> m_decodePool;
    std::unique_ptr<MainWindowRig> m_rig;
};

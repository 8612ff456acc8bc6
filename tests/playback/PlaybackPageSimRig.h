#pragma once

#include "CDecodeManager.h"
#include "CLoginDeviceMdl.h"
#include "CPlayBackMdl.h"
#include "CPlayBackWidget.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// What a playback page plays against: the device simulator and the SDKs of the run tree, the
// decode-channel pool, the playback store, the main window with a hub of the login and playback
// modules, and the playback handle; the operator is an administrator whose pictures, clips and
// downloads go into a throw-away folder. GUI thread.
class PlaybackPageSimRig
{
public:
    // Starts the simulator with the configuration and builds the rest; the module hands picture
    // files it fetched to openPicture and calls windowAttaching (when given) just before it
    // attaches a window to its decoder. False when the simulator, the SDKs or the decode channels
    // fail.
    bool Start(const QByteArray& simConfig, std::function<void(const QString&)> openPicture,
               std::function<void()> windowAttaching = {})
    {
        if (!m_folder.isValid() || !m_sdk.Start(simConfig))
            return false;
        CSdkManager* const manager = m_sdk.Manager();
        const auto clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
        m_decodePool = std::make_unique<CDecodeManager>(manager, clock_s);
        if (!m_decodePool->CreateChannels(CDecodeManager::MAX_CHANNEL_COUNT))
            return false;
        m_store = std::make_unique<CPlaybackData>();
        PlaybackServices services;
        services.sdkManager = manager;
        services.decodeManager = m_decodePool.get();
        services.playbackData = m_store.get();
        services.clock_s = clock_s;
        services.openPicture = std::move(openPicture);
        services.windowAttaching = std::move(windowAttaching);
        m_rig = std::make_unique<MainWindowRig>(
            MainWindowParts{},
            MainWindowRig::Modules{
                {MODULE_LOGINDEVICE,
                 [manager](CProcessBase* router) { return new CLoginDeviceMdl(router, manager, nullptr); }},
                {MODULE_PLAYBACK, [services](CProcessBase* router) { return new CPlayBackMdl(router, services); }}});
        CGlobalContext* const context = m_rig->Context();
        context->m_nUserRights = 0xFFFF;
        context->currentUser = QStringLiteral("admin");
        context->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
        context->m_strPicturePath = m_folder.path() + QStringLiteral("/pictures");
        context->m_strHandleRecordPath = m_folder.path() + QStringLiteral("/clips");
        context->m_strRemoteRecordPath = m_folder.path() + QStringLiteral("/downloads");

        PlaybackHandleServices handleServices;
        handleServices.context = context;
        handleServices.playbackData = m_store.get();
        handleServices.decodeManager = m_decodePool.get();
        handleServices.sdkManager = manager;
        handleServices.clock_s = clock_s;
        m_handle = std::make_unique<CPlaybackHandle>(handleServices);
        return true;
    }

    // The handle, the main window, the store and the decoders go, in that order; the simulator
    // stays until the rig is destroyed.
    void Stop()
    {
        m_handle.reset();
        m_rig.reset();
        m_store.reset();
        m_decodePool.reset();
    }

    // Adds a device of the simulator to the store through the main window; its id, 0 on failure.
    int AddDevice(const char* name, int simDevice, const char* password)
    {
        return m_rig->AddDevice(name, m_sdk.DevicePort(simDevice), password);
    }

    // What a page of the rig is handed: no file is chosen, no address opened, and every dialog
    // goes to runDialog.
    static PlaybackPageSeams Seams(std::function<int(QDialog*)> runDialog)
    {
        PlaybackPageSeams seams;
        seams.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
        seams.chooseFile = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
        seams.openUrl = [](const QUrl&) {};
        seams.runDialog = std::move(runDialog);
        return seams;
    }

    LoginSdkEnvironment& Sdk() { return m_sdk; }
    CDecodeManager* DecodePool() const { return m_decodePool.get(); }
    MainWindowRig* Rig() const { return m_rig.get(); }
    CGlobalContext* Context() const { return m_rig->Context(); }
    CPlaybackData* Store() const { return m_store.get(); }
    CPlaybackHandle* Handle() const { return m_handle.get(); }

private:
    LoginSdkEnvironment m_sdk;
    QTemporaryDir m_folder;
    std::unique_ptr<CDecodeManager> m_decodePool;
    std::unique_ptr<MainWindowRig> m_rig;
    std::unique_ptr<CPlaybackData> m_store;
    std::unique_ptr<CPlaybackHandle> m_handle;
};

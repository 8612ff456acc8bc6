#pragma once

#include "CDecodeManager.h"
#include "CGuiCenter.h"
#include "CLoginDeviceMdl.h"
#include "CPlayBackMdl.h"
#include "CPlayBackWidget.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"
#include "TreeItemRoles.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>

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

    // The playback page as the main window makes it, through the page factory, on the rig's
    // context, handle and store; null when it was not made. ClosePage deletes it.
    CPlayBackWidget* OpenPage(const PlaybackPageSeams& seams)
    {
        CGuiCenter::SetPageFactory(TAB_PLAYBACK, [this, seams](int) -> QWidget* {
            return new CPlayBackWidget(nullptr, Context(), Handle(), Store(), seams);
        });
        auto* page = qobject_cast<CPlayBackWidget*>(CGuiCenter::GetInstance()->GetPlayBackWidget());
        if (page) {
            page->resize(1200, 700);
            page->show();
        }
        return page;
    }
    void ClosePage(CPlayBackWidget* page)
    {
        delete page;
        CGuiCenter::SetPageFactory(TAB_PLAYBACK, {});
    }

    // The device panel's item of the device's channel; null while the tree does not list it.
    static QTreeWidgetItem* ChannelItem(CPlayBackWidget* page, int devId, int channel)
    {
        for (QTreeWidgetItemIterator it(page->DevicePanel()->Tree()); *it; ++it) {
            const QTreeWidgetItem* item = *it;
            if (item->data(0, TREE_KIND_ROLE).isValid() && item->data(0, TREE_KIND_ROLE).toInt() == TREE_NODE_CHANNEL &&
                item->data(0, TREE_DEVICE_ROLE).toInt() == devId && item->data(0, TREE_ID_ROLE).toInt() == channel)
                return *it;
        }
        return nullptr;
    }

    // The device panel's search range; the day follows from one edit to the other, so the times
    // are set again.
    static void SetRange(CPlayBackWidget* page, const QDateTime& from, const QDateTime& to)
    {
        CPlaybackMenuwnd* const panel = page->DevicePanel();
        panel->findChild<QDateTimeEdit*>(QStringLiteral("dateTimeEditFinish"))->setDateTime(to);
        panel->findChild<QDateTimeEdit*>(QStringLiteral("dateTimeEditStart"))->setDateTime(from);
        panel->findChild<QDateTimeEdit*>(QStringLiteral("dateTimeEditFinish"))->setDateTime(to);
    }

    // Clicks the device panel's search and waits until searching may start again and the
    // answers were handed to the page; false when that did not happen within wait_ms.
    bool Search(CPlayBackWidget* page, int wait_ms)
    {
        CPlaybackMenuwnd* const panel = page->DevicePanel();
        QSignalSpy enabled(panel, &CPlaybackMenuwnd::sig_EnableSearch);
        panel->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
        if (!QTest::qWaitFor([&enabled] { return !enabled.isEmpty() && enabled.last().at(0).toBool(); }, wait_ms) ||
            !m_rig->WaitDispatched())
            return false;
        QCoreApplication::processEvents();
        return true;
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

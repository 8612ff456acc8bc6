/*
 * Tells the page registry how to build each kind of page and what to hook it up to. Only lambdas
 * are handed over here; a page is built when its lambda is called, and the shared data objects and
 * the main window are looked up no earlier than that. A page can be made while there is no window,
 * so each call on the window and each connection to it comes after a null check.
 */
#include "PageFactories.h"

#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CDeviceConfig.h"
#include "CDevicesWidget.h"
#include "CEMapDlg.h"
#include "CEMapEditPage.h"
#include "CEventCfg.h"
#include "CEventWidget.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CLiveViewWidget.h"
#include "CLogWidget.h"
#include "CPlayBackWidget.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CRecordPlanWidget.h"
#include "CTourTaskWidget.h"
#include "CUsersWidget.h"
#include "FatherTabWidget.h"
#include "GuiThread.h"

void RegisterPageFactories()
{
    ASSERT_GUI_THREAD();
    // Each page folder adds its line here as it lands: CGuiCenter::SetPageFactory(kind, factory).
    CGuiCenter::SetPageFactory(TAB_TOURTASK, [](int) -> QWidget* {
        // The window is looked up when the callback runs, not when the page is made, so a page
        // older than the window still reaches it.
        return new CTourTaskWidget(nullptr, CDataCenter::GetInstance(), [] {
            if (FatherTabWidget* window = FatherTabWidget::Instance())
                window->EmitUpdateCmbTourPlan();
        });
    });
    // Of the factories here, only this one uses the slot number.
    CGuiCenter::SetPageFactory(TAB_LIVEVIEW, [](int slot) -> QWidget* { return new CLiveViewWidget(slot); });
    CGuiCenter::SetPageFactory(TAB_DEVICES, [](int) -> QWidget* { return new CDevicesWidget; });
    CGuiCenter::SetPageFactory(TAB_PLAYBACK, [](int) -> QWidget* {
        auto* page = new CPlayBackWidget(nullptr, CGlobalContext::GetInstance(), CPlaybackHandle::GetInstance(),
                                         CPlaybackData::GetInstance());
        // Without a window the page is returned unconnected, and nothing here connects it later.
        if (FatherTabWidget* window = FatherTabWidget::Instance()) {
            QObject::connect(window, &FatherTabWidget::sig_PlaybackEnableRefresWnd, page,
                             &CPlayBackWidget::slot_OnRefreshWnd);
            QObject::connect(window, &FatherTabWidget::sig_SetToolBtnEnable, page,
                             &CPlayBackWidget::slot_SetToolBtnEnable);
        }
        return page;
    });
    CGuiCenter::SetPageFactory(TAB_USER, [](int) -> QWidget* { return new CUsersWidget; });
    CGuiCenter::SetPageFactory(TAB_EVENTCFG, [](int) -> QWidget* { return new CEventCfg(nullptr, CDataCenter::GetInstance()); });
    CGuiCenter::SetPageFactory(TAB_DEVICECFG, [](int) -> QWidget* { return new CDeviceConfig; });
    CGuiCenter::SetPageFactory(TAB_LOG, [](int) -> QWidget* {
        return new CLogWidget(nullptr, CDataCenter::GetInstance(), CDeviceBroadcasts::GetInstance());
    });
    // Made before the main window; the window feeds it the alarm list once it stands.
    CGuiCenter::SetPageFactory(TAB_EVENT, [](int) -> QWidget* {
        return new CEventWidget(nullptr, CDataCenter::GetInstance(), [] {
            if (FatherTabWidget* window = FatherTabWidget::Instance())
                window->RefreshAlarmNum();
        });
    });
    CGuiCenter::SetPageFactory(TAB_EMAP, [](int) -> QWidget* {
        // The window's e-map viewer is its child; each save of the page makes it read the file again.
        FatherTabWidget* window = FatherTabWidget::Instance();
        // findChild searches nested children too and gives null when there is none, so the editor
        // may be handed a null viewer.
        CEMapDlg* viewer = window ? window->findChild<CEMapDlg*>() : nullptr;
        return new CEMapEditPage(nullptr, viewer, CDeviceBroadcasts::GetInstance());
    });
    CGuiCenter::SetPageFactory(TAB_RECORDPLAN, [](int) -> QWidget* {
        FatherTabWidget* window = FatherTabWidget::Instance();
        auto* page = new CRecordPlanWidget(nullptr, CGlobalContext::GetInstance(), CDataCenter::GetInstance(), window);
        // The signals run both ways: the page reports backup progress to the window, and the
        // window's status change goes back to the page. Qt drops both connections when either
        // object is deleted.
        if (window) {
            QObject::connect(page, &CRecordPlanWidget::sig_SendBackUpProgressInfo, window,
                             &FatherTabWidget::slot_SendBackUpProgress);
            QObject::connect(window, &FatherTabWidget::sig_BackStatusChange, page,
                             &CRecordPlanWidget::slot_ChangeBackUpBtn);
        }
        return page;
    });
}

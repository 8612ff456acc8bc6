#include "WindowParts.h"

#include "CAlarmEventDialog.h"
#include "CAlarmVideoDlg.h"
#include "CEMapDlg.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CLiveViewWidget.h"
#include "CPlaybackHandle.h"
#include "CProcLoadSampler.h"
#include "CProjectCommandHandler.h"
#include "CSystemConfig.h"
#include "FatherTabWidget.h"
#include "GuiThread.h"
#include "ISystemConfigHost.h"
#include "UserRights.h"

namespace {

// The settings dialog reaches the main window only through these calls.
class MainWindowSettingsHost : public ISystemConfigHost
{
public:
    void RestartApplication() override
    {
        if (FatherTabWidget* window = FatherTabWidget::Instance())
            window->RestartApplication();
    }
    void SetEventDialogVisible() override
    {
        if (FatherTabWidget* window = FatherTabWidget::Instance())
            window->SetEventDialogVisible();
    }
    void SyncDeviceTimes() override
    {
        if (FatherTabWidget* window = FatherTabWidget::Instance())
            window->SyncDeviceTimes();
    }
};

void RunSettingsDialog()
{
    if (!HasMenuRight(CGlobalContext::GetInstance()->m_nUserRights, MENU_RIGHT_SYSTEMCONFIG))
        return;
    MainWindowSettingsHost host;
    CSystemConfig dialog(nullptr, *CGlobalContext::GetInstance(), host);
    dialog.resize(800, 600);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
}

// The folder standing for /proc when the environment names one: a run that must not depend on
// the machine's load (the quit keeps its last windows file on a busy machine) hands in fixed
// readings.
std::unique_ptr<CLoadSampler> MakeLoadSampler()
{
    const QString folder = qEnvironmentVariable(CProcLoadSampler::kFolderVariable);
    return folder.isEmpty() ? std::make_unique<CProcLoadSampler>() : std::make_unique<CProcLoadSampler>(folder);
}

} // namespace

void RegisterMainWindowParts()
{
    ASSERT_GUI_THREAD();
    MainWindowParts parts;
    // Each folder fills in its piece here as it lands.
    parts.alarmVideoDialog = [](QWidget* window) -> IAlarmVideoDialog* { return new CAlarmVideoDlg(window); };
    parts.emapDialog = [](QWidget* window) -> IEMapDialog* { return new CEMapDlg(window); };
    parts.alarmCounter = []() -> IAlarmCounter* {
        return new CAlarmEventDialog(nullptr, [] {
            if (FatherTabWidget* window = FatherTabWidget::Instance())
                window->slot_TabOpen(TAB_EVENT, 1);
        });
    };
    parts.stopPlayback = [] { CPlaybackHandle::GetInstance()->StopAll(); };
    parts.releasePlayback = [] { CPlaybackHandle::ReleaseInstance(); };
    parts.stopTour = [] { CProjectCommandHandler::GetInstance()->GetMonitorProject().Stop(); };
    parts.releaseSchemes = [] { CProjectCommandHandler::ReleaseInstance(); };
    parts.startTourPlan = [](int planId) {
        if (auto* page = qobject_cast<CLiveViewWidget*>(CGuiCenter::GetInstance()->GetLiveViewWidget(0)))
            page->SetCurrentTourPlan(planId);
    };
    parts.settingsDialog = RunSettingsDialog;
    parts.loadSampler = MakeLoadSampler;
    FatherTabWidget::SetParts(parts);
}

#include "WindowParts.h"

#include "CPlaybackHandle.h"
#include "CProjectCommandHandler.h"
#include "FatherTabWidget.h"
#include "GuiThread.h"

void RegisterMainWindowParts()
{
    ASSERT_GUI_THREAD();
    MainWindowParts parts;
    // Each folder fills in its piece here as it lands, e.g. parts.emapDialog = ...
    parts.stopPlayback = [] { CPlaybackHandle::GetInstance()->StopAll(); };
    parts.releasePlayback = [] { CPlaybackHandle::ReleaseInstance(); };
    parts.stopTour = [] { CProjectCommandHandler::GetInstance()->GetMonitorProject().Stop(); };
    parts.releaseSchemes = [] { CProjectCommandHandler::ReleaseInstance(); };
    FatherTabWidget::SetParts(parts);
}

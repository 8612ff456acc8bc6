#include "StartupServices.h"

#include "CAudioCollection.h"
#include "CDataCenter.h"
#include "CDecodeManager.h"
#include "CPlaybackData.h"
#include "CProjectCommandHandler.h"
#include "CSdkManager.h"
#include "GuiThread.h"
#include "NewPlayer.h"

void CreateStartupServices()
{
    ASSERT_GUI_THREAD();
    // Reads SDKInfo.xml, so the device pages can offer its SDK factories; the libraries load
    // later, while the main window is built.
    CSdkManager::GetInstance();
    CDataCenter::GetInstance();
    CPlaybackData::GetInstance();
    // The tour scheduler's handler, made here so its first use by a page never races another.
    CProjectCommandHandler::GetInstance();
    // The player and the microphone capture answer queued calls on the thread that made them.
    NewPlayer::GetInstance();
    CAudioCollection::GetInstance();
    CDecodeManager::GetInstance();
}

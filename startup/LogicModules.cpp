/*
 * Ties each module kind to the code that constructs it, then has the hub made through the context.
 * Registration builds no module: a lambda creates one when it is called with its router.
 */
#include "LogicModules.h"

#include "CConfigureMdl.h"
#include "CDevTalkMdl.h"
#include "CGlobalContext.h"
#include "CLogicMdl.h"
#include "CLoginDeviceMdl.h"
#include "CPlayBackMdl.h"
#include "CRealPlayMdl.h"
#include "CSdkManager.h"
#include "GuiThread.h"

void RegisterLogicModules()
{
    CLogicMdl::SetModuleFactory(MODULE_LOGINDEVICE, [](CProcessBase* router) {
        return new CLoginDeviceMdl(router, CSdkManager::GetInstance(), nullptr);
    });
    CLogicMdl::SetModuleFactory(MODULE_REALPLAY, [](CProcessBase* router) { return new CRealPlayMdl(router); });
    CLogicMdl::SetModuleFactory(
        MODULE_CONFIGURE, [](CProcessBase* router) { return new CConfigureMdl(router, CSdkManager::GetInstance()); });
    CLogicMdl::SetModuleFactory(MODULE_DEVTALK, [](CProcessBase* router) { return new CDevTalkMdl(router); });
    CLogicMdl::SetModuleFactory(MODULE_PLAYBACK, [](CProcessBase* router) { return new CPlayBackMdl(router); });
}

CLogicMdl* CreateLogicHub(CGlobalContext& context)
{
    ASSERT_GUI_THREAD();
    // The factory must be set before GetLogicMdl asks for the hub. The custom deleter keeps the
    // deletion here, where CLogicMdl is a complete type.
    context.SetLogicMdlFactory(
        [] { return CGlobalContext::LogicMdlPtr(new CLogicMdl(), [](CLogicMdl* hub) { delete hub; }); });
    return context.GetLogicMdl();
}

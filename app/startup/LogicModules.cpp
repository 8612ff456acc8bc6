/*
 * Registers a factory for MODULE_LOGINDEVICE; CSdkManager::GetInstance runs only when that factory
 * is called, not at registration.
 */
#include "LogicModules.h"

#include "CLogicMdl.h"
#include "CLoginDeviceMdl.h"
#include "CSdkManager.h"

void RegisterLogicModules()
{
    CLogicMdl::SetModuleFactory(MODULE_LOGINDEVICE, [](CProcessBase* router) {
        return new CLoginDeviceMdl(router, CSdkManager::GetInstance(), nullptr);
    });
}

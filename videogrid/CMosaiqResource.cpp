/*
 * Keeps the one shared colour object in an instance slot, building it on request and deleting it
 * on release.
 */
#include "CMosaiqResource.h"

#include "CInstanceSlot.h"

namespace {
CInstanceSlot<CMosaiqResource> g_resource;
}

CMosaiqResource* CMosaiqResource::GetInstance()
{
    return g_resource.Get([] { return new CMosaiqResource; });
}

void CMosaiqResource::Release()
{
    delete g_resource.Replace(nullptr);
}

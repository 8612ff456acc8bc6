#include "CMosaiqResource.h"

namespace {
CMosaiqResource* g_resource = nullptr;
}

CMosaiqResource* CMosaiqResource::GetInstance()
{
    if (!g_resource)
        g_resource = new CMosaiqResource;
    return g_resource;
}

void CMosaiqResource::Release()
{
    delete g_resource;
    g_resource = nullptr;
}

#include "CDeviceBroadcasts.h"

namespace {
CDeviceBroadcasts* g_broadcasts = nullptr;
}

CDeviceBroadcasts* CDeviceBroadcasts::GetInstance()
{
    if (!g_broadcasts)
        g_broadcasts = new CDeviceBroadcasts;
    return g_broadcasts;
}

void CDeviceBroadcasts::ReleaseInstance()
{
    delete g_broadcasts;
    g_broadcasts = nullptr;
}

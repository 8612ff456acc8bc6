/*
 * Hands out one shared object, built by the passed factory, and deletes it on release.
 */
#include "CDeviceBroadcasts.h"

#include "CInstanceSlot.h"

namespace {
CInstanceSlot<CDeviceBroadcasts> g_broadcasts;
}

CDeviceBroadcasts* CDeviceBroadcasts::GetInstance()
{
    return g_broadcasts.Get([] { return new CDeviceBroadcasts; });
}

void CDeviceBroadcasts::ReleaseInstance()
{
    delete g_broadcasts.Replace(nullptr);
}

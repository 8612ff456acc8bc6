/*
 * Counts nested relay calls separately for each thread.
 */
#include "RelaySlot.h"

#include "StaticTls.h"

int& RelayCallDepth()
{
    thread_local int depth NETSDK_STATIC_TLS = 0;
    return depth;
}

#include "RelaySlot.h"

int& RelayCallDepth()
{
    thread_local int depth = 0;
    return depth;
}

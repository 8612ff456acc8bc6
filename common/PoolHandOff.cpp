/*
 * Publish and Take lock the same mutex, so a later Take sees what was written before Publish.
 */
#include "PoolHandOff.h"

#include <mutex>

namespace {

std::mutex& HandOffLock()
{
    static std::mutex handOff;
    return handOff;
}

} // namespace

void PoolHandOff::Publish()
{
    std::lock_guard<std::mutex> published(HandOffLock());
}

void PoolHandOff::Take()
{
    std::lock_guard<std::mutex> taken(HandOffLock());
}

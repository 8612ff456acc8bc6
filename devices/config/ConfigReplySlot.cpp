/*
 * Packs a request's serial and its result into one 64-bit atomic, so a waiting thread cannot see
 * the serial of one reply with the result of another.
 */
#include "ConfigReplySlot.h"

namespace {

int64_t Pack(int serial, int result)
{
    // Through uint32_t a result of -1 cannot sign-extend over the serial.
    return (static_cast<int64_t>(serial) << 32) | static_cast<uint32_t>(result);
}

int SerialOf(int64_t packed)
{
    return static_cast<int>(packed >> 32);
}

} // namespace

void ConfigReplySlot::Store(int serial, int result)
{
    const int64_t reply = Pack(serial, result);
    int64_t held = m_reply.load();
    // A failed exchange reloads held, so the serials are compared afresh.
    while (SerialOf(held) < serial && !m_reply.compare_exchange_weak(held, reply)) {
    }
}

bool ConfigReplySlot::Take(int serial, int* result) const
{
    const int64_t held = m_reply.load();
    if (serial == 0 || SerialOf(held) != serial)
        return false;
    if (result)
        *result = static_cast<int>(static_cast<uint32_t>(held & 0xffffffff));
    return true;
}

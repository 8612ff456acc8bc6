// The feeding thread's input to the unit's player against a caller's seek: no frame of the
// position left stays in the player after the seek, and no lock is held while the player takes
// a frame (it raises the caller's events then).
#include "CStreamUnit.h"

bool CStreamUnit::InputToPlayer(const Corv_Play_Frame& frame)
{
    {
        std::lock_guard<std::mutex> guard(m_feedLock);
        if (SeekWaiting())
            return false;
        ++m_nInputsInFlight;
    }
    const bool taken = Corv_Play_InputFrame(m_nPlayerHandle, &frame, 0);
    std::lock_guard<std::mutex> guard(m_feedLock);
    // A seek made while the player took the frame (also from the event callback it raised here)
    // left its reset to now: the frame belongs to the position left.
    if (--m_nInputsInFlight == 0 && m_bSeekResetOwed.exchange(false))
        Corv_Play_Reset(m_nPlayerHandle);
    return taken;
}

void CStreamUnit::ResetPlayerForSeek()
{
    // Now, whatever is in flight: the pictures of the position left stop before the seek returns,
    // not once the feeding thread, which may be slow to get there, has ended its input.
    Corv_Play_Reset(m_nPlayerHandle);
    if (m_nInputsInFlight > 0)
        m_bSeekResetOwed = true;
}

/*
 * The queued frame owns its blocks until it is destroyed.
 */
#include "DecVideoFrame.h"

DecVideoFrame::~DecVideoFrame()
{
    for (CMemBlock* block : blocks)
        m_pool.Give(block);
}

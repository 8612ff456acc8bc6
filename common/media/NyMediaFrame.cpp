/*
 * Converts header fields to the frame's own types; payload keeps what it held before.
 */
#include "NyMediaFrame.h"

void NyMediaFrame::AssignHeader(const NyFrameHeader& header)
{
    codec = header.codec;
    type = header.type;
    width = static_cast<int>(header.width);
    height = static_cast<int>(header.height);
    pts_ms = static_cast<int64_t>(header.pts_ms);
}

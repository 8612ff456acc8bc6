#pragma once

#include <cstddef>
#include <cstdint>

struct RTMP;

// librtmp takes a chunk that begins a new message (header format 0 or 1) on a chunk stream whose
// last message is still incomplete as going on with that message: with format 1 it reads the
// new message into the old one's buffer, past its end when the new one is longer; with format 0
// it loses that buffer. Only a server that breaks the protocol sends such a chunk (or bytes that
// read as one): it is refused before the library reads it, and the connection closed.
//
// The library also reserves each new message whole as its first chunk comes, up to 16 MiB on
// each of 65,599 chunk streams: a server that begins many messages and finishes none would have
// the process hold gigabytes. A new message longer than kRtmpMessageLimit_bytes, or one that
// would have the unfinished messages hold more than kRtmpUnfinishedLimit_bytes together, is
// refused the same way. No real stream comes near either: a picture of a 4K camera takes a few MiB
// at most, and a server interleaves no more than its sound, pictures and data.
//
// Threads: the one that reads the connection, holding what guards it against other threads.
// Buffers the next chunk's headers in the connection, reading the socket as the library does
// (within its receive time-out); false when they did not come (the connection closed as the
// library closes it, unless it only timed out) or begin such a chunk.
bool RtmpNextChunkSound(RTMP* rtmp);

constexpr uint32_t kRtmpMessageLimit_bytes = uint32_t{8} << 20;
constexpr size_t kRtmpUnfinishedLimit_bytes = size_t{16} << 20;

// What the connection's messages begun and not yet whole have reserved, in bytes of body.
size_t RtmpUnfinishedBytes(const RTMP* rtmp);

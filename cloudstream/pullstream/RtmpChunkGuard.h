#pragma once

struct RTMP;

// librtmp takes a chunk that begins a new message (header format 0 or 1) on a chunk stream whose
// last message is still incomplete as going on with that message: with format 1 it reads the
// new message into the old one's buffer, past its end when the new one is longer; with format 0
// it loses that buffer. Only a server that breaks the protocol sends such a chunk (or bytes that
// read as one): it is refused before the library reads it, and the connection closed.
//
// Threads: the one that reads the connection, holding what guards it against other threads.
// Buffers the next chunk's basic header in the connection, reading the socket as the library
// does (within its receive time-out); false when the header did not come (the connection closed
// as the library closes it, unless it only timed out) or begins such a chunk.
bool RtmpNextChunkSound(RTMP* rtmp);

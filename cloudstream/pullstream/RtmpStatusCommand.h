#pragma once

struct RTMP;

// Sends the client's "onStatus" invoke with the given code to the RTMP server (the relay reads
// "NetStream.RequestAudioType" with audio_type "1", and "NetStream.ForceIFrame.Start").
// 0 sent, -1 missing connection or code, -6 send failed. The caller holds the unit's RTMP lock
// or owns the connection alone.
int SendStatusCommand(RTMP* rtmp, const char* code, int codeLen, bool withAudioType);

#pragma once

#include <cstdint>
#include <string>

// A status message of an RTMP server ("onStatus" invokes, "onPlayStatus" data messages): an AMF
// body whose first value is the string method and whose value at objectIndex is an object. False
// for anything else, a body cut short too; code is then the object's string "code", or empty.
// Pure AMF reading; any thread.
bool RtmpStatusCode(const char* body, uint32_t size, const char* method, int objectIndex, std::string& code);

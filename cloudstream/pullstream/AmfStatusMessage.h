#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The AMF0 bodies of a server's status and data messages, read without the library's decoder:
// it keeps what it allocated for a value cut short, and goes as deep as the nesting a server
// sends. Only a body these find whole is handed to the library.
//
// Any thread; bodies of any bytes.

// Objects and arrays nested deeper than this make a body that is not whole.
constexpr int kAmfDepthLimit = 16;

// What the library is given to decode at most: it grows its array of an object's properties a
// few at a time, on the receiving thread under the connection's lock, so a body of a million
// small values holds that thread (and a close waiting for it) for seconds, minutes in a sanitized
// build. Metadata with a long recording's key-frame index stays well inside both.
constexpr size_t kAmfDecodableLimit_bytes = 64 * 1024;
constexpr size_t kAmfDecodableValuesLimit = 8192;

// True when body is nothing but whole AMF0 values of the kinds the library decodes, objects and
// their kin closed by their end marker, nested at most kAmfDepthLimit deep.
bool AmfBodyWhole(const uint8_t* body, size_t len);

// As AmfBodyWhole, and small enough for the library to decode at once: at most
// kAmfDecodableLimit_bytes, and at most kAmfDecodableValuesLimit values in all (each property and
// element counted, nested ones too).
bool AmfBodyDecodable(const uint8_t* body, size_t len);

// A status message: a whole body whose first value is the string method and whose value at
// objectIndex is an object; code is then that object's string "code", or empty. False for
// anything else, code empty.
bool AmfStatusCode(const uint8_t* body, size_t len, const char* method, int objectIndex, std::string& code);

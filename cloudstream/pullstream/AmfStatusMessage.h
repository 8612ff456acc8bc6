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

// True when body is nothing but whole AMF0 values of the kinds the library decodes, objects and
// their kin closed by their end marker, nested at most kAmfDepthLimit deep.
bool AmfBodyWhole(const uint8_t* body, size_t len);

// A status message: a whole body whose first value is the string method and whose value at
// objectIndex is an object; code is then that object's string "code", or empty. False for
// anything else, code empty.
bool AmfStatusCode(const uint8_t* body, size_t len, const char* method, int objectIndex, std::string& code);

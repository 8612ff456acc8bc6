#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Copies an FLV file with each tag's 32-bit time stamp given anew by restamp (called with the
// tag's stamp, in file order): holes, restarts and wrapped clocks that muxers will not write.
// False when the file cannot be read or written, or is not FLV.
bool RetimeFlv(const std::string& from, const std::string& to, const std::function<uint32_t(uint32_t)>& restamp);

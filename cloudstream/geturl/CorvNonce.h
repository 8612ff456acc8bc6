#pragma once

#include <string>

namespace corv {

// n characters (n < 128) of "A-Za-z0-9" from OpenSSL's random generator. Thread-safe; two
// processes never share a sequence. Empty when the generator fails.
std::string MakeNonce(int n);

} // namespace corv

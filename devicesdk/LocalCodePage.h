#pragma once

#include <string>

// Texts between the client (UTF-8) and the device library (the local code page, which is UTF-8
// on this platform, so a conversion is a check).
namespace LocalCodePage {

// False when the text is not valid UTF-8; the device library gets nothing it cannot show.
bool FromUtf8(const std::string& utf8, std::string* local);
std::string ToUtf8(const std::string& local);

} // namespace LocalCodePage

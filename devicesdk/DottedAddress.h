#pragma once

#include <string>

// IPv4 addresses as dotted text and as four bytes, first dotted number first.
namespace DottedAddress {

// Exactly four decimal parts of 0-255 each; false for anything else, so a bad text is never
// sent as some other address.
bool Parse(const std::string& text, unsigned char bytes[4]);
std::string Format(const unsigned char bytes[4]);

} // namespace DottedAddress

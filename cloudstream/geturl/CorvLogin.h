#pragma once

#include <string>

namespace corv {

// Form encoding: letters, digits and "-_.~" stay, a space becomes "+", every other byte "%XX".
std::string UrlEncode(const std::string& text);

// Base64 of the PKCS#1 v1.5 RSA encryption of text with the public key in the PEM file
// (SubjectPublicKeyInfo or PKCS#1 block); empty on any failure.
std::string RsaEncryptBase64(const std::string& text, const std::string& pem_path);

} // namespace corv

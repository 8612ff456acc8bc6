#pragma once

#include <string>

// Passwords never cross the wire: the server sends a fresh nonce, the client answers with
// SHA-256 over nonce, user name and password, and the server compares.
std::string NewSimNonce();
std::string SimLoginDigest(const std::string& nonce, const std::string& user, const std::string& password);
// Compares in time independent of where the texts differ.
bool SimDigestEquals(const std::string& a, const std::string& b);
// The signature of a request to the maker's cloud stand-in: hex HMAC-SHA256 with the client's
// key over method, path and body, so the key itself never travels.
std::string SimCloudSignature(const std::string& key, const std::string& method, const std::string& path,
                              const std::string& body);

#pragma once

#include <string>

// The library's LAN search and its network write without login, on loopback only: one datagram
// to the search responder of the installation (NY_NETSDK_LAN_SEARCH, README.md) and its answer.
namespace LanSearchClient {

// Fills the buffer with the 312-byte items of the devices that answered; `local_address` is the
// address to search from (empty for any), which must be a loopback address.
bool Search(char* buffer, int length, int* returned, int timeout_ms, const std::string& local_address);
// Sends a network record; the device whose MAC text it carries takes it.
bool SetNetwork(const std::string& record, int timeout_ms);

} // namespace LanSearchClient

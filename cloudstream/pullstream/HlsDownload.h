#pragma once

#include <atomic>
#include <cstddef>
#include <string>

// One HTTP(S) GET of a playlist, key, initialisation segment or segment. HTTPS peers and host
// names are verified against the deployment settings' CaFile (else the system store); only http
// and https are fetched, redirects are not followed. A transfer that is still moving is not ended
// by a clock: only a connection not made within 10 s, or one that carries under 512 bytes a
// second for 15 s, fails; and so does any when *stop turns true. Runs on the HLS thread of a
// stream unit.

enum class HlsDownloadMode { Text, Key, Binary };

constexpr size_t kHlsPlaylistCap_bytes = size_t(1) << 20;
constexpr size_t kHlsSegmentCap_bytes = size_t(64) << 20;

// The body in body (Key: its first 16 bytes); its size, 0 on failure: a transfer error, an HTTP
// error status, a body over cap_bytes or, in Key mode, under 16 bytes.
// why, when given, says what failed.
size_t HlsDownload(const std::string& url, HlsDownloadMode mode, size_t cap_bytes, std::string& body,
                   const std::atomic<bool>* stop = nullptr, std::string* why = nullptr);

#pragma once

#include <cstddef>
#include <string>

// One HTTP(S) GET of a playlist, key, initialisation segment or segment. HTTPS peers and host
// names are verified against the deployment settings' CaFile (else the system store); only http
// and https are fetched, redirects are not followed, the whole transfer ends after 10 s.
// Runs on the HLS thread of a stream unit.

enum class HlsDownloadMode { Text, Key, Binary };

constexpr size_t kHlsPlaylistCap_bytes = size_t(1) << 20;
constexpr size_t kHlsSegmentCap_bytes = size_t(64) << 20;

// The body in body (Key: its first 16 bytes); its size, 0 on failure: a transfer error, an HTTP
// error status, a body over cap_bytes or, in Key mode, under 16 bytes.
size_t HlsDownload(const std::string& url, HlsDownloadMode mode, size_t cap_bytes, std::string& body);

#pragma once

#include <atomic>
#include <cstddef>
#include <string>

// One HTTP(S) GET of a playlist, key, initialisation segment or segment. HTTPS peers and host
// names are verified against the deployment settings' CaFile (else the system store); only http
// and https are fetched, redirects are not followed. A connection not made within 10 s, or one
// that carries under 512 bytes a second for 15 s, fails. A playlist, a key or an initialisation
// section also fails when it takes more than kHlsSmallFileTotal_ms in all (a server trickling
// one would hold the open for half an hour); a segment still moving is not ended by a clock. Any
// transfer ends within kHlsStopCheck_ms of *stop turning true, whatever the server does. Runs on
// the HLS thread of a stream unit.

// Text: a playlist; Key: its first 16 bytes; InitSection and Binary (a segment): the body as is.
enum class HlsDownloadMode { Text, Key, InitSection, Binary };

constexpr long kHlsSmallFileTotal_ms = 10000;
constexpr long kHlsStopCheck_ms = 100;

constexpr size_t kHlsPlaylistCap_bytes = size_t(1) << 20;
constexpr size_t kHlsSegmentCap_bytes = size_t(64) << 20;

// The body in body (Key: its first 16 bytes); its size, 0 on failure: a transfer error, an HTTP
// error status, a body over cap_bytes or, in Key mode, under 16 bytes.
// why, when given, says what failed.
size_t HlsDownload(const std::string& url, HlsDownloadMode mode, size_t cap_bytes, std::string& body,
                   const std::atomic<bool>* stop = nullptr, std::string* why = nullptr);

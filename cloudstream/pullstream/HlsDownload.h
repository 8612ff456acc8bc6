#pragma once

#include "CorvanePullStream.h"

#include <atomic>
#include <cstddef>
#include <string>

// One HTTP(S) GET of a playlist, key, initialisation segment or segment. HTTPS peers and host
// names are verified against the deployment settings' CaFile (else the system store); only http
// and https are fetched, and a few redirects followed between them. A connection not made within
// 10 s, or one that carries under 512 bytes a second for 15 s, fails; so does a transfer not done
// within its bound on the whole (a server trickling one would hold the caller for hours). Any
// transfer ends within kHlsStopCheck_ms of *stop turning true, whatever the server does. Runs on
// the HLS thread of a stream unit.

// Text: a playlist; Key: its first 16 bytes; InitSection and Binary (a segment): the body as is.
enum class HlsDownloadMode { Text, Key, InitSection, Binary };

// A playlist, a key or an initialisation section in all.
constexpr long kHlsSmallFileTotal_ms = CORV_HLS_FILE_BOUND_MS;
constexpr long kHlsStopCheck_ms = 100;

constexpr size_t kHlsPlaylistCap_bytes = size_t(1) << 20;
constexpr size_t kHlsSegmentCap_bytes = size_t(64) << 20;

// What a transfer may take and how it went.
struct HlsTransfer
{
    long total_ms = kHlsSmallFileTotal_ms; // in: the bound on the whole transfer
    std::string why;                       // out: what failed
    // out: the body ended where HTTP said it would (its Content-Length reached, its last chunk
    // come); false for a body that ended with its connection, which may have been cut anywhere.
    bool endKnown = false;
    std::string url; // out: where the body came from: the URL as asked, or where redirects led
};

// The body in body (Key: its first 16 bytes); its size, 0 on failure: a transfer error (a body
// cut short of its Content-Length or last chunk too), an answer other than 2xx, an empty body, a
// body over cap_bytes or, in Key mode, under 16 bytes.
size_t HlsDownload(const std::string& url, HlsDownloadMode mode, size_t cap_bytes, std::string& body,
                   const std::atomic<bool>* stop = nullptr, HlsTransfer* transfer = nullptr);

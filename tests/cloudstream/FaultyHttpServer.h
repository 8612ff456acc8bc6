#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A plain HTTP server on loopback that serves a folder's files and fails on purpose, as real
// servers and links do: a file answered 404, its body cut off with or without a Content-Length,
// sent slowly, or stalled (its head sent, then nothing until the server or the client goes); or
// its body sent in chunks, whole (its last chunk ends it) or cut off before its last chunk; or
// the request redirected elsewhere. Each fault holds for the first `times` requests of its file
// (-1: all).
class FaultyHttpServer
{
public:
    enum class Fault { None, NotFound, CutWithoutLength, CutWithLength, Slow, Stall, Chunked, CutChunked, Redirect };

    explicit FaultyHttpServer(std::string folder);
    ~FaultyHttpServer();
    FaultyHttpServer(const FaultyHttpServer&) = delete;
    FaultyHttpServer& operator=(const FaultyHttpServer&) = delete;

    std::string Url(const std::string& name) const;
    // Slow: bytesPerSecond; the cuts send cutAt_bytes of the body, or when 0 half the body and a
    // little more.
    void SetFault(const std::string& name, Fault fault, int times, int bytesPerSecond = 0, size_t cutAt_bytes = 0);
    // Answers the file's requests with a redirect to location (a name or a whole URL).
    void SetRedirect(const std::string& name, const std::string& location, int times = -1);
    int Requests(const std::string& name) const;
    // Connections accepted, whether or not a request came on them.
    int Connections() const;

private:
    struct Rule
    {
        Fault fault = Fault::None;
        int times = 0;
        int bytesPerSecond = 0;
        size_t cutAt_bytes = 0;
        std::string location;
    };
    void AcceptLoop();
    void Serve(int client);

    std::string m_folder;
    int m_nListener = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_acceptThread;
    mutable std::mutex m_lock;
    std::map<std::string, Rule> m_rules;
    std::map<std::string, int> m_requests;
    std::vector<std::thread> m_connections;
};

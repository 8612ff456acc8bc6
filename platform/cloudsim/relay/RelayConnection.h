#pragma once

#include "RelayMedia.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RTMP;
class RelayLog;

// One client of the relay on its own thread: the RTMP handshake (librtmp's server side), the
// client's connect, createStream and play, then the stream's media on a second thread until the
// client leaves, with pause, seek and the commands of the control port.
class RelayConnection
{
public:
    RelayConnection(int socket, const RelayMedia& media, RelayLog& log);
    ~RelayConnection();

    void Start();
    bool Finished() const { return m_bFinished; }
    // Any thread: the stream the client plays, empty before its play.
    std::string Stream() const;

    // Control port's thread.
    void SendStatus(const char* code);
    void Stall(bool stall) { m_bStalled = stall; }
    void Drop();

private:
    void Run();
    void AnswerPing(const char* body, unsigned size);
    void HandleInvoke(const char* body, unsigned size, unsigned timestamp);
    void SendMedia();
    bool SendMessage(int channel, int type, unsigned timestamp, int streamId, const RelayBytes& body);
    void SendResult(double transaction, const char* code, bool withStreamId);
    void SendOnStatus(const char* code, const char* level);

    int m_nSocket = -1;
    const RelayMedia& m_media;
    RelayLog& m_log;
    // The RTMP the connection sends with while it is open; null once closed. Used under m_sendLock.
    RTMP* m_pRtmp = nullptr;
    std::mutex m_sendLock;
    std::string m_app;
    // Written by the connection thread, read by the control port's.
    mutable std::mutex m_streamLock;
    std::string m_stream;
    RelayStreamKind m_kind;
    std::vector<RelayBytes> m_earlyInvokes;
    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bPaused{false};
    std::atomic<bool> m_bStalled{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bFinished{false};
    std::atomic<int> m_nSeekFrame{-1};
    int m_nStartFrame = 0; // where the play asked to start; set before the media thread starts
    std::thread m_thread;
    std::thread m_mediaThread;
};

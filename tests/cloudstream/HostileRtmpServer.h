#pragma once

#include "FlvTags.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An RTMP server on loopback that misbehaves on purpose, one way for every connection it takes.
// What it plays is just enough of the protocol for librtmp's client: the plain handshake, the
// answers to connect and createStream, and the play's start.
class HostileRtmpServer
{
public:
    enum class Behaviour {
        // Random bytes from the first one on, at kTrickle_Bps.
        RandomBytes,
        // The handshake, then random bytes at kTrickle_Bps.
        HandshakeThenRandomBytes,
        // The handshake, then a message of 4 MiB announced (in 128-byte chunks, as the client
        // reads them before the server sets another size) and sent at kTrickle_Bps.
        HugeMessageWhileConnecting,
        // Plays, then sends a video message of 4 MiB in one chunk at kTrickle_Bps.
        PlaysThenTricklesAHugeVideoMessage,
        // Plays, then sends the status messages SendCutStatusMessages asks for.
        PlaysThenCutStatusMessages,
        // The messages AnnounceMessages asks for: each begun with one chunk of 64 KiB and never
        // finished, one after the other on chunk streams of their own (the two- and three-byte
        // chunk stream ids too), right after the handshake, or once playing.
        AnnouncesMessagesWhileConnecting,
        PlaysThenAnnouncesMessages,
        // Plays, says talk may begin, then reads nothing more from the client (its window kept
        // small) while it sends a hundred messages of a little sound every 5 ms.
        PlaysThenStopsReading,
        // Plays, then sends a video message of 1 MiB one 128-byte chunk every 500 ms, each
        // behind a ping of its own, and answers the client's pings: a whole message every
        // half-second, none of them a picture or sound.
        PlaysThenTricklesAnsweringPings,
        // Plays, sends the tags SetFlvTags gave as its messages, at once, then nothing more
        // but answers to the client's pings and a ping of its own every 7 s: a recording's server
        // that never ends it, however long it is waited for.
        PlaysTagsThenOnlyPings,
        // Plays the FLV tags SetFlvTags gave, with their 32-bit stamps as they are (extended
        // stamps from 2^24 ms on), as fast as the client reads them, then ends the recording as
        // nginx's vod does (onPlayStatus NetStream.Play.Complete); seeks, pauses and buffer
        // lengths are not heeded.
        PlaysFlvTags,
    };
    // Which connections get the behaviour; the others are closed as soon as they are accepted.
    enum class Connections { Every, FirstOnly };
    static constexpr int kTrickle_Bps = 4096;

    explicit HostileRtmpServer(Behaviour behaviour, Connections connections = Connections::Every);
    ~HostileRtmpServer();
    HostileRtmpServer(const HostileRtmpServer&) = delete;
    HostileRtmpServer& operator=(const HostileRtmpServer&) = delete;

    std::string Url() const;
    int Accepted() const { return m_nAccepted; }
    // PlaysThenCutStatusMessages, on every connection playing: count status and data messages
    // whose AMF is cut short, then a whole status "NetStream.TalkReady".
    void SendCutStatusMessages(int count);
    // Announces*: before the client connects, how many messages of how many bytes.
    void AnnounceMessages(int count, uint32_t length_bytes);
    // PlaysFlvTags, PlaysTagsThenOnlyPings: before the client connects, the tags played.
    void SetFlvTags(std::vector<FlvTags::Tag> tags) { m_tags = std::move(tags); }

private:
    // One client's connection: what it asks is read, and answered by a server that plays.
    struct Connection
    {
        explicit Connection(int fd) : socket(fd) {}
        // Until the client leaves: its messages, the commands of a stream's set-up answered.
        void Read(bool answer);
        void Answer(const std::string& invoke);
        // A user control message of the client: a ping is answered.
        void AnswerControl(const std::string& event);
        bool Send(const std::string& bytes);

        const int socket;
        bool stopReadingWhenPlaying = false; // set before Read
        bool answerPings = false;            // set before Read
        std::mutex sendLock;
        std::mutex lock;
        std::condition_variable changed;
        bool playing = false; // under lock
        bool ended = false;   // under lock
    };

    void AcceptLoop();
    void Serve(int client);
    bool Handshake(int client);
    // Until the client's play has been answered; false when it left first.
    bool WaitPlaying(Connection& connection);
    // Sends bytes at kTrickle_Bps until the client leaves or the server ends.
    void Trickle(Connection& connection, const std::string& bytes);
    // Sends what makeBytes gives for each step every period until the client leaves or the
    // server ends.
    void SendEvery(Connection& connection, int period_ms, const std::function<std::string(int step)>& makeBytes);
    // Until the server ends.
    void WaitForEnd();
    bool Stopped() const { return m_bStop; }

    const Behaviour m_behaviour;
    const Connections m_served;
    int m_nListener = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nAccepted{0};
    std::thread m_acceptThread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::thread> m_connections; // under m_lock
    std::vector<int> m_sockets;             // under m_lock
    int m_nBatches = 0;                     // asked for, under m_lock
    int m_nBatchSize = 0;                   // under m_lock
    int m_nAnnounced = 0;                   // set before the client connects
    uint32_t m_nAnnouncedLength_bytes = 0;  // set before the client connects
    std::vector<FlvTags::Tag> m_tags;       // set before the client connects
};

/*
 * Acts as an RTMP server on loopback that sends each client what the chosen Behaviour asks for:
 * random, oversized, cut, unfinished or ordinary messages. AcceptLoop gives each served client a
 * thread running Serve, which does the handshake, starts a second thread for Connection::Read and
 * then sends. Read puts the client's chunks together and answers its commands, and its answer to
 * play releases a Serve that waits in WaitPlaying. m_lock and m_changed carry the stop and the
 * batches, while each Connection has a lock of its own for playing and ended. The destructor ends
 * blocked threads by shutting their sockets down.
 */
#include "HostileRtmpServer.h"

#include "NginxRtmpServer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <random>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kSignatureBytes = 1536;
// Hours at kTrickle_Bps, and no longer than the client takes a message to be.
constexpr uint32_t kHugeMessageBytes = 4 << 20;

bool SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a connection
        // closed by the client an error here instead of a SIGPIPE that would end the process.
        const ssize_t written = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += static_cast<size_t>(written);
    }
    return true;
}

// True only when all count bytes have come; a close or an error before that gives false and leaves
// bytes untouched. A count of 0 succeeds without reading, which Connection::Read relies on for
// chunks without a message header.
bool ReceiveAll(int fd, size_t count, std::string* bytes = nullptr)
{
    std::string got(count, '\0');
    size_t read = 0;
    while (read < count) {
        const ssize_t n = recv(fd, &got[read], count - read, 0);
        if (n <= 0)
            return false;
        read += static_cast<size_t>(n);
    }
    if (bytes)
        *bytes = std::move(got);
    return true;
}

std::string RandomBytes(size_t count, std::mt19937& random)
{
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

void PutBig(std::string& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// AMF0 values.
void AmfString(std::string& out, const std::string& text)
{
    out.push_back(0x02);
    PutBig(out, static_cast<uint32_t>(text.size()), 2);
    out += text;
}
void AmfNumber(std::string& out, double number)
{
    out.push_back(0x00);
    uint64_t bits = 0;
    std::memcpy(&bits, &number, sizeof(bits));
    for (int i = 7; i >= 0; --i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}
void AmfNull(std::string& out)
{
    out.push_back(0x05);
}
void AmfObject(std::string& out, const std::vector<std::pair<std::string, std::string>>& strings)
{
    out.push_back(0x03);
    for (const auto& field : strings) {
        PutBig(out, static_cast<uint32_t>(field.first.size()), 2);
        out += field.first;
        AmfString(out, field.second);
    }
    // An empty name and the end marker 9 close the object. The length is given because the text
    // holds zero bytes.
    out += std::string("\x00\x00\x09", 3);
}

// A chunk's basic header, in one, two or three bytes as the chunk stream id needs.
std::string BasicHeader(int format, int chunkStream)
{
    // The lower six bits hold the id itself from 2 to 63; there, 0 announces one more byte and 1
    // announces two, low byte first. Id 514 in format 0 becomes 01 C2 01, as 514 - 64 = 0x1C2.
    std::string out(1, static_cast<char>(format << 6));
    if (chunkStream < 64) {
        out[0] = static_cast<char>(out[0] | chunkStream);
    } else if (chunkStream < 64 + 256) {
        out.push_back(static_cast<char>(chunkStream - 64));
    } else {
        out[0] = static_cast<char>(out[0] | 1);
        out.push_back(static_cast<char>((chunkStream - 64) & 0xFF));
        out.push_back(static_cast<char>((chunkStream - 64) >> 8));
    }
    return out;
}

// One whole message in a single chunk (the server's chunk size is set large first), or only its
// header when body is empty and length given. A stamp from 2^24 - 1 on goes in the extended field.
std::string Message(int chunkStream, uint8_t type, uint32_t streamId, const std::string& body, uint32_t length = 0,
                    uint32_t time_ms = 0)
{
    constexpr uint32_t kExtendedStamp = 0xFFFFFF;
    std::string out = BasicHeader(0, chunkStream);
    // A time of 20000000 ms puts FF FF FF here and 01 31 2D 00 in the extended field below.
    PutBig(out, std::min(time_ms, kExtendedStamp), 3);
    PutBig(out, body.empty() ? length : static_cast<uint32_t>(body.size()), 3);
    out.push_back(static_cast<char>(type));
    // The one field in the header that is not big-endian.
    for (int i = 0; i < 4; ++i) // stream id, little-endian
        out.push_back(static_cast<char>((streamId >> (8 * i)) & 0xFF));
    if (time_ms >= kExtendedStamp)
        PutBig(out, time_ms, 4);
    return out + body;
}

// A tag of a file as a message of the stream, in one chunk; a stamp past 24 bits in the extended
// field.
std::string TagMessage(const FlvTags::Tag& tag)
{
    // Sound, data and pictures each get a chunk stream of their own; the message type is the tag's
    // type as it stands.
    const int chunkStream = tag.type == FlvTags::kAudio ? 4 : tag.type == FlvTags::kScript ? 5 : 6;
    return Message(chunkStream, tag.type, 1, std::string(tag.body.begin(), tag.body.end()), 0, tag.stamp_ms);
}

std::string SetChunkSize(uint32_t size)
{
    std::string body;
    PutBig(body, size, 4);
    return Message(2, 1, 0, body);
}

std::string Status(const std::string& code, double transaction = 0)
{
    std::string body;
    AmfString(body, "onStatus");
    AmfNumber(body, transaction);
    AmfNull(body);
    AmfObject(body, {{"level", "status"}, {"code", code}, {"description", code}});
    return Message(5, 20, 1, body);
}

// A message of length bytes of body on chunk stream 3, cut into chunks of the protocol's first
// size: each after the first behind a one-byte header of its own.
std::string ChunkedMessage(uint8_t type, uint32_t length, std::mt19937& random)
{
    // Needed where the server has not announced a larger chunk size: the client still cuts by 128
    // bytes and expects a header between the pieces. A body of 4 MiB takes 32768 chunks.
    constexpr size_t kFirstChunkSize = 128;
    std::string out = Message(3, type, 0, "", length);
    const std::string body = RandomBytes(length, random);
    for (size_t at = 0; at < body.size(); at += kFirstChunkSize) {
        if (at > 0)
            out.push_back(static_cast<char>(0xC3)); // format 3, chunk stream 3
        out.append(body, at, kFirstChunkSize);
    }
    return out;
}

// The end of a recording as nginx's vod tells it: a data message.
std::string PlayComplete()
{
    std::string body;
    AmfString(body, "onPlayStatus");
    AmfObject(body, {{"level", "status"}, {"code", "NetStream.Play.Complete"}});
    return Message(5, 18, 1, body);
}

// A little A-law sound (5 ms at 8 kHz) in a plain FLV audio message.
constexpr int kSoundStep_ms = 5;
std::string Sound(uint32_t time_ms)
{
    // A-law takes one byte a sample, so 5 ms at 8 samples a millisecond are 40 bytes.
    return Message(4, 8, 1, "\x72" + std::string(8 * kSoundStep_ms, '\xD5'), 0, time_ms);
}

// A user control message: a ping asking for its stamp back.
std::string Ping(uint32_t stamp)
{
    std::string body("\x00\x06", 2);
    PutBig(body, stamp, 4);
    return Message(2, 4, 0, body);
}

// count messages of length bytes, each begun with one chunk and left unfinished, on chunk
// streams of their own with ids of each size.
std::string AnnouncedMessages(int count, uint32_t length_bytes, std::mt19937& random)
{
    constexpr uint32_t kChunkSize = 64 * 1024;
    std::string out = SetChunkSize(kChunkSize);
    for (int i = 0; i < count; ++i) {
        // For i = 0, 1 and 2 the ids are 4, 65 and 514, with basic headers of one, two and three
        // bytes. The one-byte ids last up to i = 177, which gives 63, so the ids are distinct for
        // counts up to 180.
        const int chunkStream = i % 3 == 0 ? 4 + i / 3 : i % 3 == 1 ? 64 + i : 320 + i * 97;
        // At most one chunk of 64 KiB is sent, so a message stays unfinished only when
        // length_bytes is larger than that.
        out += Message(chunkStream, 9, 1, "", length_bytes) + RandomBytes(std::min(kChunkSize, length_bytes), random);
    }
    return out;
}

// A status or data message whose AMF stops inside its information object.
std::string CutStatus(int variant)
{
    std::string body;
    if (variant % 2 == 0) {
        AmfString(body, "onStatus");
        AmfNumber(body, 0);
        AmfNull(body);
    } else {
        AmfString(body, "onPlayStatus");
    }
    AmfObject(body, {{"level", "status"}, {"code", "NetStream.Play.Complete"}, {"description", "cut short"}});
    // Taking off 3 bytes removes the object's end marker. The last value is 12 bytes long, so
    // variant 12 leaves a name without a value, and variant 16 cuts 4 letters off the name too.
    // Message then takes its length from the shortened body: the chunk is whole and only the AMF
    // inside breaks off.
    body.resize(body.size() - 3 - static_cast<size_t>(variant % 17)); // into the last field or its end
    return Message(5, variant % 2 == 0 ? 20 : 18, 1, body);
}

} // namespace

HostileRtmpServer::HostileRtmpServer(Behaviour behaviour, Connections connections)
    : m_behaviour(behaviour), m_served(connections)
{
    m_nListener = ListenOnLoopback(&m_nPort);
    // A small window and small segments: what a client sends to a server that stops reading
    // soon fills them (the client's send buffer is sized from the segments, megabytes at
    // loopback's own).
    if (behaviour == Behaviour::PlaysThenStopsReading) {
        const int size_bytes = 4096;
        const int segment_bytes = 536;
        // Set on the listener because accepted sockets inherit both values, and the segment size
        // is settled while the connection is being set up.
        setsockopt(m_nListener, SOL_SOCKET, SO_RCVBUF, &size_bytes, sizeof(size_bytes));
        setsockopt(m_nListener, IPPROTO_TCP, TCP_MAXSEG, &segment_bytes, sizeof(segment_bytes));
    }
    // Started last, once the listener and its options are ready for AcceptLoop.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

HostileRtmpServer::~HostileRtmpServer()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set under the lock that the waiting threads hold while they check it, so none can miss
        // the notification. The shutdowns wake threads blocked in send or recv.
        m_bStop = true;
        for (int fd : m_sockets)
            shutdown(fd, SHUT_RDWR);
        m_changed.notify_all();
    }
    // Wakes accept4. Once the accept thread is joined nothing adds to m_connections or m_sockets,
    // so both are walked below without the lock.
    shutdown(m_nListener, SHUT_RDWR);
    m_acceptThread.join();
    close(m_nListener);
    for (std::thread& connection : m_connections)
        connection.join();
    // Closed only after the joins, as the connection threads use these descriptors to their end.
    for (int fd : m_sockets)
        close(fd);
}

std::string HostileRtmpServer::Url() const
{
    return "rtmp://127.0.0.1:" + std::to_string(m_nPort) + "/vod/hostile.flv";
}

// Each connection counts the batches it has sent, so every playing client gets each batch, also
// those asked for before it played. The size is not queued: two calls before a thread wakes give
// two batches of the second call's size.
void HostileRtmpServer::SendCutStatusMessages(int count)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_nBatches;
    m_nBatchSize = count;
    m_changed.notify_all();
}

// The connection's thread reads these values when it comes to send, so they have to be set before
// a client connects.
void HostileRtmpServer::AnnounceMessages(int count, uint32_t length_bytes)
{
    m_nAnnounced = count;
    m_nAnnouncedLength_bytes = length_bytes;
}

void HostileRtmpServer::AcceptLoop()
{
    for (;;) {
        const int client = accept4(m_nListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        // A client accepted while the destructor runs may come too late for its round of
        // shutdowns; it is closed here, before any thread is started for it.
        if (m_bStop) {
            close(client);
            return;
        }
        // Counts the clients turned away below as well.
        ++m_nAccepted;
        // Sockets stay in the list after their connection has ended, so with FirstOnly a second
        // client is refused even when the first is long gone.
        if (m_served == Connections::FirstOnly && !m_sockets.empty()) {
            close(client);
            continue;
        }
        m_sockets.push_back(client);
        m_connections.emplace_back([this, client] { Serve(client); });
    }
}

bool HostileRtmpServer::Handshake(int client)
{
    std::string c1;
    if (!ReceiveAll(client, 1) || !ReceiveAll(client, kSignatureBytes, &c1))
        return false;
    // Version 3 and a signature whose version bytes are 0: the client's plain handshake.
    std::string s0s1("\x03", 1);
    s0s1.append(kSignatureBytes, '\0');
    for (size_t i = 8; i < s0s1.size(); ++i)
        s0s1[i] = static_cast<char>(i * 7);
    // The client's signature goes back to it as the server's second one. The client's own echo is
    // read to clear the way for its chunks, but is not compared.
    return SendAll(client, s0s1 + c1) && ReceiveAll(client, kSignatureBytes);
}

// Sends at about kTrickle_Bps until the bytes run out, the client is gone or the server stops.
// Waiting on m_changed instead of sleeping lets the destructor cut a pause short.
void HostileRtmpServer::Trickle(Connection& connection, const std::string& bytes)
{
    // A tenth of a second's bytes at a time.
    constexpr size_t kStep = kTrickle_Bps / 10;
    for (size_t sent = 0; sent < bytes.size() && !Stopped(); sent += kStep) {
        if (!connection.Send(bytes.substr(sent, kStep)))
            return;
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait_for(guard, std::chrono::milliseconds(100), [this] { return Stopped(); });
    }
}

// The first bytes go out at once, with step 0; each pause is counted from the end of the send
// before it.
void HostileRtmpServer::SendEvery(Connection& connection, int period_ms,
                                  const std::function<std::string(int step)>& makeBytes)
{
    for (int step = 0; !Stopped(); ++step) {
        if (!connection.Send(makeBytes(step)))
            return;
        std::unique_lock<std::mutex> guard(m_lock);
        m_changed.wait_for(guard, std::chrono::milliseconds(period_ms), [this] { return Stopped(); });
    }
}

void HostileRtmpServer::WaitForEnd()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this] { return Stopped(); });
}

// The handshake is finished here before the reader starts, because both read the same socket. When
// it fails, the behaviours below send nothing and the connection is shut down.
void HostileRtmpServer::Serve(int client)
{
    // Seeded with the descriptor's number, so the same number gives the same bytes again.
    std::mt19937 random(static_cast<unsigned>(client));
    Connection connection(client);
    const bool handshaken = m_behaviour != Behaviour::RandomBytes && Handshake(client);
    // Both flags are set before the reader thread starts, as it reads them without a lock.
    connection.stopReadingWhenPlaying = m_behaviour == Behaviour::PlaysThenStopsReading;
    connection.answerPings =
        m_behaviour == Behaviour::PlaysThenTricklesAnsweringPings || m_behaviour == Behaviour::PlaysTagsThenOnlyPings;
    // What the client sends is read on a thread of its own (and answered, for a server that plays),
    // so that its sending never blocks.
    const bool plays = m_behaviour != Behaviour::RandomBytes && m_behaviour != Behaviour::HandshakeThenRandomBytes &&
                       m_behaviour != Behaviour::HugeMessageWhileConnecting &&
                       m_behaviour != Behaviour::AnnouncesMessagesWhileConnecting;
    std::thread reader([&] { connection.Read(plays); });
    switch (m_behaviour) {
    case Behaviour::RandomBytes:
        Trickle(connection, RandomBytes(size_t{1} << 20, random));
        break;
    case Behaviour::HandshakeThenRandomBytes:
        if (handshaken)
            Trickle(connection, RandomBytes(size_t{1} << 20, random));
        break;
    case Behaviour::HugeMessageWhileConnecting:
        if (handshaken)
            Trickle(connection, ChunkedMessage(20, kHugeMessageBytes, random));
        break;
    case Behaviour::PlaysThenTricklesAHugeVideoMessage:
        // The header announces the full length, and the two bytes in front (an AVC key picture)
        // are taken off the random part so that the total matches it. It can go as one chunk
        // because the answer to connect has raised the chunk size.
        if (handshaken && WaitPlaying(connection))
            Trickle(connection, Message(6, 9, 1, "", kHugeMessageBytes) + std::string("\x17\x01", 2) +
                                    RandomBytes(kHugeMessageBytes - 2, random));
        break;
    case Behaviour::PlaysThenCutStatusMessages: {
        if (!handshaken || !WaitPlaying(connection))
            break;
        int sent = 0;
        for (;;) {
            int count = 0;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                m_changed.wait(guard, [&] { return Stopped() || m_nBatches > sent; });
                if (Stopped())
                    break;
                // The batch is taken under the lock but sent after releasing it: a blocked send
                // holding m_lock would keep the destructor from shutting the socket down.
                ++sent;
                count = m_nBatchSize;
            }
            std::string batch;
            for (int i = 0; i < count; ++i)
                batch += CutStatus(i);
            // A whole status message follows the cut ones and closes the batch.
            if (!connection.Send(batch + Status("NetStream.TalkReady")))
                break;
        }
        break;
    }
    case Behaviour::AnnouncesMessagesWhileConnecting:
        if (handshaken) {
            connection.Send(AnnouncedMessages(m_nAnnounced, m_nAnnouncedLength_bytes, random));
            // Keeps the connection open; returning would shut it down and the client would see a
            // close instead of messages that never finish.
            WaitForEnd();
        }
        break;
    case Behaviour::PlaysThenAnnouncesMessages:
        if (handshaken && WaitPlaying(connection)) {
            connection.Send(AnnouncedMessages(m_nAnnounced, m_nAnnouncedLength_bytes, random));
            WaitForEnd();
        }
        break;
    case Behaviour::PlaysThenStopsReading:
        if (handshaken && WaitPlaying(connection) && connection.Send(Status("NetStream.TalkReady")))
            // Many at a time: the client goes round its loop for each, and a seek asked for
            // meanwhile is sent from there.
            SendEvery(connection, kSoundStep_ms, [](int step) {
                constexpr int kBatch = 100;
                std::string batch;
                // A batch holds 500 ms of sound and one goes out about every 5 ms. Step 1 begins
                // at stamp 500, where step 0 left off.
                for (int i = 0; i < kBatch; ++i)
                    batch += Sound(static_cast<uint32_t>(step * kBatch + i) * kSoundStep_ms);
                return batch;
            });
        break;
    case Behaviour::PlaysTagsThenOnlyPings: {
        if (!handshaken || !WaitPlaying(connection))
            break;
        std::string all;
        for (const FlvTags::Tag& tag : m_tags)
            all += TagMessage(tag);
        // After the tags nothing but a ping every 7 s arrives, so the connection is alive while
        // the stream stands still.
        if (connection.Send(all))
            SendEvery(connection, 7000, [](int step) { return Ping(static_cast<uint32_t>(step)); });
        break;
    }
    case Behaviour::PlaysFlvTags: {
        if (!handshaken || !WaitPlaying(connection))
            break;
        // 16 MiB is one more than the largest length a 24-bit field can hold, so each tag fits in
        // one chunk.
        std::string bytes = SetChunkSize(16 << 20);
        for (const FlvTags::Tag& tag : m_tags)
            bytes += TagMessage(tag);
        if (connection.Send(bytes + PlayComplete()))
            WaitForEnd();
        break;
    }
    case Behaviour::PlaysThenTricklesAnsweringPings: {
        if (!handshaken || !WaitPlaying(connection))
            break;
        constexpr uint32_t kMessageBytes = 1 << 20;
        constexpr size_t kChunkSize = 128;
        // Sets the chunk size back to 128 and begins a message of 1 MiB with one full chunk: 2
        // bytes of tag header and 126 random ones.
        const std::string begun = SetChunkSize(kChunkSize) + Message(6, 9, 1, "", kMessageBytes) +
                                  std::string("\x17\x01", 2) + RandomBytes(kChunkSize - 2, random);
        if (connection.Send(begun))
            SendEvery(connection, 500, [&](int step) {
                // A ping on chunk stream 2 may stand between the chunks of a message on chunk
                // stream 6. The 8191 chunks still due take over an hour at one each half second.
                return Ping(static_cast<uint32_t>(step)) + BasicHeader(3, 6) + RandomBytes(kChunkSize, random);
            });
        break;
    }
    }
    // Ends the reader's recv. It has to be joined before this function returns because it uses
    // connection, which lives on this stack.
    shutdown(client, SHUT_RDWR);
    reader.join();
}

bool HostileRtmpServer::WaitPlaying(Connection& connection)
{
    std::unique_lock<std::mutex> guard(connection.lock);
    // Nothing notifies this condition for a stop as such: the destructor's shutdown makes Read
    // fail, and Read then sets ended and notifies. False means that the client left, or the server
    // stopped, before play.
    connection.changed.wait(guard, [&] { return connection.playing || connection.ended || Stopped(); });
    return connection.playing;
}

// Puts messages together from chunks, with one Stream for each chunk stream id, as chunks of
// different messages may alternate. A message of 300 bytes arrives as pieces of 128, 128 and 44.
void HostileRtmpServer::Connection::Read(bool answer)
{
    // The client's chunks: its chunk size stays the protocol's first, 128 bytes.
    constexpr uint32_t kChunkSize = 128;
    struct Stream
    {
        uint32_t length = 0;
        uint8_t type = 0;
        bool extended = false;
        std::string body;
    };
    std::map<int, Stream> streams;
    for (;;) {
        std::string basic;
        if (!ReceiveAll(socket, 1, &basic))
            break;
        const int format = static_cast<uint8_t>(basic[0]) >> 6;
        int id = basic[0] & 0x3F;
        std::string more;
        if (id < 2) {
            if (!ReceiveAll(socket, id == 0 ? 1 : 2, &more))
                break;
            // The reverse of BasicHeader: the bytes C2 01 after an id of 1 give 64 + 194 + 256 =
            // 514.
            id = 64 + static_cast<uint8_t>(more[0]) + (id == 1 ? static_cast<uint8_t>(more[1]) << 8 : 0);
        }
        Stream& stream = streams[id];
        static const size_t kHeaderBytes[4] = {11, 7, 3, 0};
        std::string header;
        if (!ReceiveAll(socket, kHeaderBytes[format], &header))
            break;
        // Format 3 carries no stamp, so it keeps the answer of the last chunk on its stream;
        // otherwise the four extended bytes would be taken for body.
        if (format <= 2)
            stream.extended = header.compare(0, 3, "\xFF\xFF\xFF") == 0;
        // Formats 2 and 3 leave out length and type, and those of the stream's earlier chunk hold.
        if (format <= 1) {
            stream.length = (static_cast<uint8_t>(header[3]) << 16) | (static_cast<uint8_t>(header[4]) << 8) |
                            static_cast<uint8_t>(header[5]);
            stream.type = static_cast<uint8_t>(header[6]);
        }
        if (stream.extended && !ReceiveAll(socket, 4))
            break;
        std::string chunk;
        // The min keeps the subtraction from going below zero when a new header gives a length
        // shorter than the body gathered so far.
        const size_t left = stream.length - std::min<size_t>(stream.length, stream.body.size());
        if (!ReceiveAll(socket, std::min<size_t>(kChunkSize, left), &chunk))
            break;
        stream.body += chunk;
        if (stream.body.size() < stream.length)
            continue;
        const std::string body = std::move(stream.body);
        stream.body.clear();
        if (answer && stream.type == 20)
            Answer(body);
        if (answerPings && stream.type == 4)
            AnswerControl(body);
        // Checked after a message has been handled, so reading stops right after the answer to
        // play, which sets playing on this same thread.
        if (stopReadingWhenPlaying) {
            std::lock_guard<std::mutex> guard(lock);
            if (playing)
                break;
        }
    }
    std::lock_guard<std::mutex> guard(lock);
    // Each way out of the loop comes here, so a thread in WaitPlaying is always woken. It means
    // only that reading is over; playing may be true as well.
    ended = true;
    changed.notify_all();
}

void HostileRtmpServer::Connection::Answer(const std::string& invoke)
{
    // The command's name and its transaction number.
    if (invoke.size() < 3 || invoke[0] != 0x02)
        return;
    const size_t nameLen = (static_cast<uint8_t>(invoke[1]) << 8) | static_cast<uint8_t>(invoke[2]);
    // The 9 bytes are the number's marker and its 8 bytes of value. For "connect", 7 letters long,
    // the marker is at index 10 and the value runs from 11 to 18.
    if (invoke.size() < 3 + nameLen + 9 || invoke[3 + nameLen] != 0x00)
        return;
    const std::string name = invoke.substr(3, nameLen);
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i)
        bits = (bits << 8) | static_cast<uint8_t>(invoke[4 + nameLen + i]);
    double transaction = 0;
    std::memcpy(&transaction, &bits, sizeof(transaction));
    std::string answer;
    if (name == "connect") {
        AmfString(answer, "_result");
        // The client's transaction number goes back to it, which is how it matches the answer to
        // its command.
        AmfNumber(answer, transaction);
        AmfObject(answer, {{"fmsVer", "FMS/3,0,1,123"}});
        AmfObject(answer, {{"level", "status"}, {"code", "NetConnection.Connect.Success"}});
        // Every message of the server from here on is one chunk.
        Send(SetChunkSize(0x7FFFFFFF) + Message(3, 20, 0, answer));
    } else if (name == "createStream") {
        AmfString(answer, "_result");
        AmfNumber(answer, transaction);
        AmfNull(answer);
        // The id of the new stream, the one that Status, Sound and TagMessage put in their
        // headers.
        AmfNumber(answer, 1);
        Send(Message(3, 20, 0, answer));
    } else if (name == "play") {
        // Sent before playing is set: Serve wakes on that flag, and its messages must not overtake
        // the start of play.
        Send(Status("NetStream.Play.Start"));
        std::lock_guard<std::mutex> guard(lock);
        playing = true;
        changed.notify_all();
    }
}

void HostileRtmpServer::Connection::AnswerControl(const std::string& event)
{
    // Event 6 asks for the four bytes of its stamp back, and event 7 returns them; other or
    // shorter events get no answer.
    if (event.size() >= 6 && event[0] == 0 && event[1] == 6)
        Send(Message(2, 4, 0, std::string("\x00\x07", 2) + event.substr(2, 4)));
}

bool HostileRtmpServer::Connection::Send(const std::string& bytes)
{
    // Read's answers and Serve's messages come from two threads; the lock keeps the bytes of one
    // call together on the socket.
    std::lock_guard<std::mutex> guard(sendLock);
    return SendAll(socket, bytes);
}

// The lines of FFmpeg, librtmp and the SDK itself go through the SDK's log and its level, not
// straight to the caller's standard error: at the default level FFmpeg's and librtmp's lines are
// not written at all, at the most verbose level they reach the log's sink; the SDK's own warnings
// are written at the default level as before.
#include "CStreamMdl.h"
#include "CorvanePullStream.h"
#include "FfmpegProgram.h"
#include "HttpsFileServer.h"
#include "PullEvents.h"
#include "SdkLog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>

namespace {

const uint8_t kNoKey[16] = {};
constexpr size_t kTsPacket_bytes = 188;
constexpr int kVideoPid = 0x100; // ffmpeg's first stream in MPEG-TS

// A file that cannot be opened gives an empty string, which the size check in SetUp then catches.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An HLS of 4 s whose second segment has bits flipped inside every fifth video packet that starts
// nothing (no PES header, no adaptation field), so only picture data is damaged.
class DamagedHls : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/corvlibrarylogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_root = pattern;
        const std::string dir = s_root + "/damaged";
        mkdir(dir.c_str(), 0755);
        ASSERT_EQ(FfmpegProgram::Make("-f lavfi -i testsrc2=size=320x240:rate=25 -t 4 -c:v libx264 -g 25 "
                                      "-pix_fmt yuv420p -f hls -hls_time 2 -hls_playlist_type vod "
                                      "-hls_segment_filename '" +
                                      dir + "/s%d.ts' '" + dir + "/index.m3u8'"),
                  "");
        std::string segment = ReadFile(dir + "/s1.ts");
        ASSERT_GT(segment.size(), 100 * kTsPacket_bytes);
        int videoPacket = 0;
        // Walks whole transport packets; a partial one at the end is left as it is.
        for (size_t at = 0; at + kTsPacket_bytes <= segment.size(); at += kTsPacket_bytes) {
            const auto byte = [&](size_t i) { return static_cast<uint8_t>(segment[at + i]); };
            // The packet id is 13 bits: the low five of byte 1, then byte 2. Bytes 0x41 0x00 give
            // 0x100 with the unit start flag 0x40 set, so that packet is passed over.
            const int pid = ((byte(1) & 0x1F) << 8) | byte(2);
            const bool startsUnit = (byte(1) & 0x40) != 0;
            const bool payloadOnly = (byte(3) & 0x30) == 0x10;
            // The count stands last so that short-circuiting advances it just for packets that
            // qualify; the 5th, 10th and so on of those are damaged.
            if (pid != kVideoPid || startsUnit || !payloadOnly || ++videoPacket % 5 != 0)
                continue;
            // Stays clear of the 4-byte packet header and keeps the length, so the stream still
            // demuxes and the damage reaches the decoder. XOR with a non-zero value changes each
            // byte it touches.
            for (size_t i = 40; i < 100; ++i)
                segment[at + i] = static_cast<char>(segment[at + i] ^ 0x5A);
        }
        // The temporary stream is closed at the end of the statement, so the damaged segment is on
        // disk before the server starts.
        std::ofstream(dir + "/s1.ts", std::ios::binary) << segment;
        s_server = NewHttpsFileServer(s_root);
        ASSERT_TRUE(s_server->Start()) << s_server->ErrorText();
    }
    void TearDown() override
    {
        // The server goes before the folder it serves from.
        delete s_server;
        s_server = nullptr;
        std::system(("rm -rf '" + s_root + "'").c_str());
    }

    static std::string s_root;
    static NginxRtmpServer* s_server;
};

std::string DamagedHls::s_root;
NginxRtmpServer* DamagedHls::s_server = nullptr;
// Registered during static initialisation, before the tests run; googletest takes ownership and
// deletes the object. The variable exists to make the call happen.
const ::testing::Environment* const g_damagedHls = ::testing::AddGlobalTestEnvironment(new DamagedHls);

// A loopback port that takes the connection, reads the client's first handshake bytes and closes:
// librtmp's handshake fails.
class HandshakeRefuser
{
public:
    // Binds to port 0, so the system picks a free one and getsockname reads it back. On failure
    // Port() stays 0 and no thread is started.
    HandshakeRefuser()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_listener, 4) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // Serves a single connection, then the thread ends.
        m_thread = std::thread([this] {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            char bytes[1537];
            // 1537 bytes are RTMP's version byte and the 1536-byte block after it. MSG_WAITALL
            // keeps a split arrival from ending the read early.
            recv(client, bytes, sizeof(bytes), MSG_WAITALL);
            close(client);
        });
    }
    ~HandshakeRefuser()
    {
        // Wakes a thread still blocked in accept when no client came; without it the join would
        // hang. The descriptor is closed after the join, so the thread cannot use a number already
        // given to another file.
        shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        close(m_listener);
    }
    int Port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// Standard error into a file while it lives.
class CapturedStandardError
{
public:
    CapturedStandardError()
        : m_file(std::tmpfile())
    {
        // Text buffered earlier must go to the old standard error before the descriptor is
        // switched.
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(fileno(m_file), STDERR_FILENO);
    }
    ~CapturedStandardError()
    {
        Restore();
        std::fclose(m_file);
    }
    // Ends the capture, then reads the file from its start. The rewind is needed because the
    // duplicated descriptor shares its offset with m_file, which the writes have moved to the end.
    std::string Text()
    {
        Restore();
        std::rewind(m_file);
        std::string text;
        char buffer[4096];
        for (size_t length; (length = std::fread(buffer, 1, sizeof(buffer), m_file)) > 0;)
            text.append(buffer, length);
        return text;
    }

private:
    // Flushes while the descriptor still points at the file, so the last buffered lines land
    // there. Setting m_saved to -1 makes a second call do nothing, as when the destructor follows
    // Text().
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    std::FILE* m_file;
    int m_saved = -1;
};

enum class Source { FfmpegDecodeDamage, RtmpHandshakeRefused, PlaylistUnreachable };

struct LogSourceCase
{
    const char* name;
    Source source;
    const char* line;           // a text of the source's lines
    bool writtenAtDefaultLevel; // the SDK's own warnings are
};

// Lets googletest print a case by its name in place of its raw bytes.
std::ostream& operator<<(std::ostream& out, const LogSourceCase& c)
{
    return out << c.name;
}

class LibraryLogs : public ::testing::TestWithParam<LogSourceCase>
{
protected:
    void SetUp() override
    {
        // Stops here when the shared environment failed before it made its server, as RunSource
        // dereferences the pointer.
        ASSERT_NE(DamagedHls::s_server, nullptr);
        Corv_Stream_Init();
        events.RelayPlayerEvents();
    }
    void TearDown() override { Corv_Stream_Exit(); }

    // Opens the source and waits until its lines have come; the port, or 0 when it did not open.
    int RunSource(Source source)
    {
        if (source == Source::FfmpegDecodeDamage) {
            const int port =
                registry.OpenHLS((DamagedHls::s_server->HttpBase() + "/damaged/index.m3u8").c_str(), -1, 0);
            EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_DECODE_ERRORS)) << "damage not told";
            return port;
        }
        if (source == Source::RtmpHandshakeRefused) {
            // The refuser drops the connection partway through the handshake, so the address is
            // reachable but the RTMP connect fails.
            const std::string url = "rtmp://127.0.0.1:" + std::to_string(refuser.Port()) + "/vod/a.flv";
            const int port = registry.open(url.c_str(), false, kNoKey, kNoKey, 0, 0);
            EXPECT_TRUE(events.WaitForLog("rtmp connect failed")) << "the connect did not fail";
            return port;
        }
        // The temporary refuser is destroyed at the end of this statement, which leaves a port
        // number that was just free and has no listener: the connection is refused at once.
        const int closedPort = HandshakeRefuser().Port();
        const std::string url = "http://127.0.0.1:" + std::to_string(closedPort) + "/gone/index.m3u8";
        const int port = registry.OpenHLS(url.c_str(), -1, 0);
        EXPECT_TRUE(events.WaitForLog("curl_easy_perform() failed")) << "the download did not fail";
        return port;
    }

    // The order matters: events is built from registry and so must come after it, and is destroyed
    // before it. The refuser is made for each case, also those that do not connect to it.
    HandshakeRefuser refuser;
    CStreamMdl registry;
    PullEvents events{registry};
};

TEST_P(LibraryLogs, AtTheDefaultLevelWritesOnlyTheSdksOwnLinesToStandardError)
{
    const LogSourceCase& c = GetParam();
    SdkSetLogLevel(kSdkLogDefaultLevel);
    std::string written;
    {
        CapturedStandardError captured;
        const int port = RunSource(c.source);
        // Closed while the capture is still on, so lines written during closing are checked too.
        if (port > 0)
            registry.close(port);
        written = captured.Text();
    }
    if (c.writtenAtDefaultLevel)
        EXPECT_NE(written.find(c.line), std::string::npos) << written;
    else
        EXPECT_EQ(written.find(c.line), std::string::npos) << written;
    // FFmpeg puts a context's name and address before its lines, as in "[h264 @ 0x", so this
    // catches lines of its other components as well as the one in the case.
    EXPECT_EQ(written.find(" @ 0x"), std::string::npos) << "an FFmpeg line on standard error:\n" << written;
    if (!c.writtenAtDefaultLevel)
        EXPECT_FALSE(events.Logged(c.line)) << "below the level, yet in the log";
}

TEST_P(LibraryLogs, AtTheMostVerboseLevelReachTheLog)
{
    const LogSourceCase& c = GetParam();
    SdkSetLogLevel(0);
    const int port = RunSource(c.source);
    // Waits again, since RunSource may have returned on another text: for the refused handshake it
    // waits for "rtmp connect failed", while the line wanted here is "handshake failed".
    EXPECT_TRUE(events.WaitForLog(c.line)) << c.line;
    if (port > 0)
        registry.close(port);
}

// The lambda makes the case's name the test's suffix, so names must be unique and hold just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sources, LibraryLogs,
    ::testing::Values(LogSourceCase{"FfmpegDecodeDamage", Source::FfmpegDecodeDamage, "[h264 @ 0x", false},
                      LogSourceCase{"RtmpHandshakeRefused", Source::RtmpHandshakeRefused, "handshake failed", false},
                      LogSourceCase{"PlaylistUnreachable", Source::PlaylistUnreachable, "curl_easy_perform() failed",
                                    true}),
    [](const ::testing::TestParamInfo<LogSourceCase>& info) { return std::string(info.param.name); });

} // namespace

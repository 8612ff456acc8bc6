/*
 * Runs the relay simulator as a child process. Its standard input is held open for as long as it
 * should live, its first output line tells its ports, and its control port answers each command
 * with one line of text. Start fills in the ports that Url and Control use, so it has to succeed
 * first; Log and WaitForLog are built on Control.
 */
#include "RelaySimProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kStartWait_ms = 20000;

} // namespace

RelaySimProcess::~RelaySimProcess()
{
    Stop();
}

bool RelaySimProcess::Start()
{
    const char* dist = getenv("WELO_DIST_DIR");
    const std::string program = std::string(dist ? dist : ".") + "/bin/CorvRelaySim";
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    // O_CLOEXEC matters for the write end of input: a child that inherited it would keep its own
    // input open and never see it end.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        return false;
    const bool started = m_process.Start({program, "--exit-on-eof"}, {input[0], output[1], -1});
    // The child's ends are closed here so that, if it dies early, reading its output meets the end
    // of the pipe.
    close(input[0]);
    close(output[1]);
    m_stdin = input[1];
    const std::string line = started ? ReadLineWithin(output[0], kStartWait_ms) : std::string();
    close(output[0]);
    // "RELAY 4000 CONTROL 4001 P2P 4002" sets the three ports. The empty line of a failed launch
    // or a timeout matches none, so each of these failures ends in Stop.
    const bool listening =
        std::sscanf(line.c_str(), "RELAY %d CONTROL %d P2P %d", &m_nPort, &m_nControlPort, &m_nP2pPort) == 3;
    if (!listening)
        Stop();
    return listening;
}

// Closing the input asks the simulator to end, as --exit-on-eof has it; Kill follows only when the
// wait runs out. m_stdin is reset so that a second call cannot close a descriptor number that has
// since been reused.
bool RelaySimProcess::Stop()
{
    if (m_stdin >= 0)
        close(m_stdin);
    m_stdin = -1;
    if (!m_process.Running())
        return true;
    if (!m_process.WaitForExit(ChildProcess::kStopWait_ms))
        m_process.Kill("did not end within " + std::to_string(ChildProcess::kStopWait_ms) + " ms of its input closing");
    return m_process.ExitedCleanly();
}

std::string RelaySimProcess::Url(const std::string& stream) const
{
    return "rtmp://127.0.0.1:" + std::to_string(m_nPort) + "/relay/" + stream;
}

// Opens a new connection for each command. The answer comes without its newline, and is empty when
// the connection fails. MSG_NOSIGNAL turns a vanished peer into an error return instead of a
// SIGPIPE that would end the test.
std::string RelaySimProcess::Control(const std::string& command) const
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(m_nControlPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        const std::string line = command + "\n";
        send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        char c = 0;
        while (recv(fd, &c, 1, 0) == 1 && c != '\n')
            answer += c;
    }
    close(fd);
    return answer;
}

// The answer is "OK " and then entries split by semicolons, with fields split by spaces: "OK cam
// video 40 0a1b" gives stream cam, kind video, timestamp 40 and the bytes 0x0a 0x1b. Other
// answers, and a bare "OK", give an empty list.
std::vector<RelaySimProcess::Message> RelaySimProcess::Log(const std::string& stream, const std::string& kind) const
{
    std::vector<Message> messages;
    const std::string text = Control("log");
    if (text.rfind("OK", 0) != 0 || text.size() < 3)
        return messages;
    std::stringstream entries(text.substr(3));
    std::string entry;
    while (std::getline(entries, entry, ';')) {
        std::istringstream fields(entry);
        Message message;
        std::string hex;
        fields >> message.stream >> message.kind >> message.timestamp >> hex;
        if (message.stream != stream || message.kind != kind)
            continue;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            message.bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        messages.push_back(message);
    }
    return messages;
}

// Fetches the whole log at each poll, so messages from before the call count towards count.
bool RelaySimProcess::WaitForLog(const std::string& stream, const std::string& kind, size_t count, int timeout_ms) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Log(stream, kind).size() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

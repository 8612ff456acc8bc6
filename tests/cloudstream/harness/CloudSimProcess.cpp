/*
 * Runs the cloud simulator as a child process: makes its keys, writes its config and the library's
 * settings, starts it, talks to it over a loopback control port and ends it. Start stores the two
 * ports, on which BaseUrl and Control depend, so it comes before the other calls that reach the
 * simulator. The write end of the child's standard input stays open as long as the child should
 * run, and Stop closes it and judges how the child ended. Script, Log and Clear are text commands
 * sent through Control, with a new connection for each.
 */
#include "CloudSimProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

constexpr int kStartWait_ms = 20000;
constexpr int kPkiWait_ms = 60000;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable reads as empty, because a std::string must not be built from null.
    return value != nullptr ? value : "";
}

std::string Base64(const std::string& data)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        const size_t left = data.size() - i;
        // Three bytes form a 24-bit group that is cut into four 6-bit indices; missing bytes count
        // as zero and '=' fills their places. "M" gives 0x4D0000, indices 19 and 16, so "TQ==".
        // The uint8_t casts keep bytes above 127 from being sign-extended.
        const unsigned group = (unsigned(uint8_t(data[i])) << 16) |
                               (left > 1 ? unsigned(uint8_t(data[i + 1])) << 8 : 0) |
                               (left > 2 ? unsigned(uint8_t(data[i + 2])) : 0);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

} // namespace

CloudSimProcess::~CloudSimProcess()
{
    // A destructor cannot return the failure, so it is only printed. A test that should fail on a
    // bad end has to call Stop itself.
    if (!Stop())
        std::fprintf(stderr, "[harness] %s\n", m_error.c_str());
}

const std::string& CloudSimProcess::PkiFolder()
{
    static std::string folder;
    static std::once_flag made;
    // Runs once even if the script fails: folder then stays empty, and later calls return that
    // empty string without a new attempt.
    std::call_once(made, [] {
        char pattern[] = "/tmp/corvcloudsim-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        const std::string script = Environment("WELO_SOURCE_DIR") + "/platform/cloudsim/make-test-pki.sh";
        int status = -1;
        const std::string output = RunCommand("bash '" + script + "' '" + pattern + "'", kPkiWait_ms, &status);
        if (status == 0)
            folder = pattern;
        else
            std::fprintf(stderr, "%s", output.c_str());
        // The keys and the settings are this process's alone.
        static const std::string made_folder = pattern;
        // The handler cannot capture, so the path is in a static. That string is built before the
        // handler is registered and is therefore destroyed after it has run. The folder is removed
        // after a failed script too.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made_folder, ignored);
        });
    });
    return folder;
}

void CloudSimProcess::WriteSettings(const std::string& extraLines) const
{
    const std::string base = BaseUrl();
    // Truncating drops the extra lines of an earlier call, so each call states its complete
    // settings.
    std::ofstream ini(PkiFolder() + "/Corvane.ini", std::ios::trunc);
    ini << "LoginBaseUrl=" << base << "\nAepBaseUrl=" << base << "\nCaFile=ca.pem\n"
        << "LoginPublicKeyFile=login-public.pem\n"
        << extraLines << "\n";
}

bool CloudSimProcess::Start(const std::string& configJson, const std::vector<std::string>& extraArgs)
{
    const std::string& folder = PkiFolder();
    if (folder.empty()) {
        m_error = "cannot make the test CA and keys (openssl)";
        return false;
    }
    const std::string config = folder + "/cloud-" + std::to_string(getpid()) + ".json";
    std::ofstream(config, std::ios::trunc) << configJson;
    const std::string program = Environment("WELO_DIST_DIR") + "/bin/CorvCloudSim";
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    // Without close-on-exec, another child started meanwhile could inherit the write end of the
    // input pipe, and closing it in Stop would no longer give the simulator its end of file.
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
        m_error = "pipe failed";
        return false;
    }
    std::vector<std::string> arguments = {program,
                                          "--config",
                                          config,
                                          "--cert",
                                          folder + "/server.pem",
                                          "--key",
                                          folder + "/server.key",
                                          "--login-key",
                                          folder + "/login.key",
                                          "--exit-on-eof"};
    arguments.insert(arguments.end(), extraArgs.begin(), extraArgs.end());
    const bool started = m_process.Start(arguments, {input[0], output[1], -1});
    // The child's ends are closed here so that a simulator that dies early brings end of file on
    // output[0].
    close(input[0]);
    close(output[1]);
    m_stdin = input[1];
    const std::string line = started ? ReadLineWithin(output[0], kStartWait_ms) : std::string();
    close(output[0]);
    unsigned port = 0;
    unsigned control = 0;
    // Both numbers must be read, as from "PORT 40001 CONTROL 40002"; an empty line from a failed
    // start or a timeout ends here as well.
    if (std::sscanf(line.c_str(), "PORT %u CONTROL %u", &port, &control) != 2) {
        // Stop may set m_error itself, so it runs before the message about the failed start is
        // stored.
        Stop();
        m_error = "the simulator did not start: " + program;
        return false;
    }
    // The ports are stored before WriteSettings, which puts the port into the base URL.
    m_nPort = int(port);
    m_nControlPort = int(control);
    setenv("CORVANE_INI", (folder + "/Corvane.ini").c_str(), 1);
    WriteSettings();
    return true;
}

bool CloudSimProcess::Stop()
{
    if (m_stdin >= 0)
        close(m_stdin);
    // Forgetting the descriptor lets Stop run again, as from the destructor, without closing a
    // number that has since been reused.
    m_stdin = -1;
    if (!m_process.Running())
        return true;
    if (!m_process.WaitForExit(ChildProcess::kStopWait_ms)) {
        m_process.Kill("did not end within " + std::to_string(ChildProcess::kStopWait_ms) + " ms of its input closing");
        m_error = "CorvCloudSim hung at its end and was killed";
        return false;
    }
    if (m_process.ExitedCleanly())
        return true;
    const int status = m_process.WaitStatus();
    m_error = "CorvCloudSim ended with " +
              (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                   : "exit status " + std::to_string(WEXITSTATUS(status))) +
              " (a crash, or a sanitizer's report in its output above)";
    return false;
}

std::string CloudSimProcess::Control(const std::string& command) const
{
    const int socket_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(m_nControlPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = command + "\n";
        // MSG_NOSIGNAL turns a connection closed by the simulator into a failed send instead of a
        // SIGPIPE that would end the test program.
        if (send(socket_fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size())) {
            char block[65536];
            for (;;) {
                const ssize_t got = recv(socket_fd, block, sizeof block, 0);
                if (got <= 0)
                    break;
                answer.append(block, size_t(got));
                // An answer may arrive in several pieces, so reading goes on to the line feed. If
                // the connection ends sooner, what has come so far is returned.
                if (answer.back() == '\n')
                    break;
            }
        }
    }
    close(socket_fd);
    if (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return answer;
}

bool CloudSimProcess::Script(const std::string& path, int status, const std::string& body, int delay_ms,
                             Framing framing) const
{
    // Base64 keeps spaces and line feeds in the body from breaking the one-line command: status
    // 200, no delay and body "{}" on any path is sent as "script * 200 0 e30=".
    return Control("script " + path + " " + std::to_string(status) + " " + std::to_string(delay_ms) + " " +
                   Base64(body) + (framing == Framing::kChunked ? " chunked" : "")) == "OK";
}

cJSON* CloudSimProcess::Log() const
{
    const std::string answer = Control("log");
    // Null comes back for an answer without the "OK " prefix and for text that is not valid JSON.
    return answer.rfind("OK ", 0) == 0 ? cJSON_Parse(answer.c_str() + 3) : nullptr;
}

void CloudSimProcess::Clear() const
{
    Control("clear");
}

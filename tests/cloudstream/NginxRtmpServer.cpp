#include "NginxRtmpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kRtmpModule = "/usr/lib/nginx/modules/ngx_rtmp_module.so";

// A completed TCP handshake is the whole test: the connection is closed at once and no data is
// sent.
bool Connects(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

} // namespace

// The port is left at 0 in the zeroed address, which makes the kernel pick a free one; getsockname
// then tells which. The socket is closed so that the server can bind the number itself, and
// nothing reserves it in between.
int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t len = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len);
    close(fd);
    return ntohs(address.sin_port);
}

// Keeps the socket open, so the port stays taken until the caller closes the descriptor.
// SOCK_CLOEXEC keeps it out of programs the test starts later, which would otherwise hold the port
// too. *port is written only on success.
int ListenOnLoopback(int* port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

bool WaitForListener(int port, int timeout_ms, ChildProcess& server)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // WaitForExit(20) is both the pause between two probes and the check that the server still
    // runs. The port is probed at least once, even with a timeout of 0.
    while (!Connects(port)) {
        if (std::chrono::steady_clock::now() > deadline || server.WaitForExit(20))
            return false;
    }
    return true;
}

NginxRtmpServer::~NginxRtmpServer()
{
    Stop();
}

void NginxRtmpServer::ServeFiles(const std::string& root, const std::string& certFile, const std::string& keyFile)
{
    m_filesRoot = root;
    m_certFile = certFile;
    m_keyFile = keyFile;
}

bool NginxRtmpServer::Start()
{
    // Checked before anything is created, so this failure leaves no folder behind.
    if (access(kNginx, X_OK) != 0 || access(kRtmpModule, R_OK) != 0) {
        m_error = "nginx or libnginx-mod-rtmp is not installed (scripts/install-deps.sh)";
        return false;
    }
    // mkdtemp overwrites the X characters in place, so this has to be a writable array; afterwards
    // it holds the folder's name.
    char pattern[] = "/tmp/welo-nginx-XXXXXX";
    if (!mkdtemp(pattern)) {
        m_error = "no temporary folder";
        return false;
    }
    m_folder = pattern;
    m_vodFolder = m_folder + "/vod";
    mkdir(m_vodFolder.c_str(), 0755);
    m_nPort = FreeLoopbackPort();
    const std::string config = m_folder + "/nginx.conf";
    std::string http;
    std::string hlsApps;
    if (!m_filesRoot.empty()) {
        // The two applications differ only in the key options. With 2 s fragments and a 60 s
        // playlist, a playlist lists about 30 fragments; hls_cleanup off leaves older ones on disk
        // for the test to read.
        for (const char* app : {"hls", "hlskeys"}) {
            const std::string path = m_filesRoot + "/" + app;
            hlsApps += std::string("    application ") + app + " { live on; hls on; hls_path " + path +
                       "; hls_fragment 2s; hls_playlist_length 60s; hls_cleanup off;" +
                       (std::string(app) == "hlskeys" ? " hls_keys on; hls_key_path " + path + ";" : "") + " }\n";
        }
        m_nHttpPort = FreeLoopbackPort();
        m_nHttpsPort = FreeLoopbackPort();
        // nginx creates its temporary folders when it starts. Inside the test's folder they need
        // no rights to the system's paths, and Stop removes them with the rest.
        const std::string temp = " " + m_folder + "/";
        http = "http {\n  access_log " + m_folder + "/access.log;\n  client_body_temp_path" + temp +
               "body;\n  proxy_temp_path" + temp + "proxy;\n  fastcgi_temp_path" + temp + "fcgi;\n  uwsgi_temp_path" +
               temp + "uwsgi;\n  scgi_temp_path" + temp +
               "scgi;\n  types { application/vnd.apple.mpegurl m3u8; video/mp2t ts; }\n"
               "  server { listen 127.0.0.1:" +
               std::to_string(m_nHttpPort) + "; root " + m_filesRoot +
               "; }\n  server { listen 127.0.0.1:" + std::to_string(m_nHttpsPort) + " ssl; root " + m_filesRoot +
               "; ssl_certificate " + m_certFile + "; ssl_certificate_key " + m_keyFile + "; }\n}\n";
    }
    // "daemon off" keeps nginx the very process that m_process started; if it went to the
    // background, WaitForListener would see its child end. The unnamed stream is destroyed at the
    // end of this statement, so the config is written out and closed before nginx reads it.
    // Without ServeFiles, hlsApps and http are empty.
    std::ofstream(config) << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
                          << "error_log " << m_folder << "/error.log info;\n"
                          << "pid " << m_folder << "/nginx.pid;\n"
                          << "load_module " << kRtmpModule << ";\n"
                          << "events { worker_connections 256; }\n"
                          << "rtmp {\n  server {\n    listen 127.0.0.1:" << m_nPort << ";\n"
                          << "    chunk_size 4096;\n"
                          << "    application live { live on; idle_streams off; }\n"
                          << "    application livewaiting { live on; }\n"
                          << "    application vod { play " << m_vodFolder << "; }\n"
                          << hlsApps << "  }\n}\n"
                          << http;
    // Also given as -e on the command line, because nginx can report errors before it has read the
    // config; a rejected config is then explained in this file.
    const std::string errorLog = m_folder + "/error.log";
    // nginx runs as one process ("master_process off"), which can miss a SIGTERM that lands
    // between its check for one and its wait for events; idle, it then sleeps for ever.
    // ChildProcess::Stop sends the signal again until it ends.
    if (!m_process.Start({kNginx, "-p", m_folder, "-c", config, "-e", errorLog}) ||
        !WaitForListener(m_nPort, 10000, m_process) ||
        (m_nHttpsPort != 0 && !WaitForListener(m_nHttpsPort, 10000, m_process))) {
        // The log has to be read before Stop, which deletes it along with the folder.
        std::ifstream log(errorLog);
        m_error = "nginx did not listen: " + std::string(std::istreambuf_iterator<char>(log), {});
        Stop();
        return false;
    }
    return true;
}

// The process goes first, as it still writes into the folder. Clearing m_folder makes a second
// call skip the removal, such as the destructor's after a test's own Stop; it also means
// AccessLog() has to be read before. The error_code overload reports a failed removal without
// throwing, which matters in a destructor.
void NginxRtmpServer::Stop()
{
    m_process.Stop();
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        m_folder.clear();
    }
}

std::string NginxRtmpServer::Url(const std::string& app, const std::string& stream) const
{
    return "rtmp://127.0.0.1:" + std::to_string(m_nPort) + "/" + app + "/" + stream;
}

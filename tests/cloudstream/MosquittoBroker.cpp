#include "MosquittoBroker.h"

#include "NginxRtmpServer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kMosquitto = "/usr/sbin/mosquitto";
constexpr const char* kPasswd = "/usr/bin/mosquitto_passwd";

bool AddPassword(const std::string& file, const std::string& name, const std::string& password)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execl(kPasswd, kPasswd, "-b", file.c_str(), name.c_str(), password.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

MosquittoBroker::~MosquittoBroker()
{
    Stop();
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

bool MosquittoBroker::Start(const std::vector<User>& users)
{
    char pattern[] = "/tmp/corvmqtt-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        m_error = "no folder for the broker";
        return false;
    }
    m_folder = pattern;
    const std::string passwords = m_folder + "/passwd";
    std::ofstream(passwords, std::ios::trunc).close();
    std::ofstream acl(m_folder + "/acl");
    for (const User& user : users) {
        if (!AddPassword(passwords, user.name, user.password)) {
            m_error = "mosquitto_passwd failed";
            return false;
        }
        acl << "user " << user.name << "\n";
        for (const std::string& line : user.acl)
            acl << line << "\n";
    }
    acl.close();
    m_nPort = FreeLoopbackPort();
    std::ofstream(m_folder + "/mosquitto.conf")
        << "listener " << m_nPort << " 127.0.0.1\n"
        << "allow_anonymous false\n"
        << "password_file " << passwords << "\n"
        << "acl_file " << m_folder << "/acl\n"
        << "persistence true\npersistence_location " << m_folder << "/\n"
        << "log_dest file " << m_folder << "/mosquitto.log\n"
        << "user root\n";
    return Launch();
}

bool MosquittoBroker::Launch()
{
    const std::string config = m_folder + "/mosquitto.conf";
    m_pid = fork();
    if (m_pid == 0) {
        // The broker ends with the test, also when the test dies before stopping it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execl(kMosquitto, kMosquitto, "-c", config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_pid < 0 || !WaitForListener(m_nPort, 10000)) {
        m_error = "mosquitto did not listen; see " + m_folder + "/mosquitto.log";
        Stop();
        return false;
    }
    return true;
}

void MosquittoBroker::Stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

bool MosquittoBroker::Restart()
{
    Stop();
    return Launch();
}

std::string DevicePassword(const std::string& clientId, const std::string& deviceSecret)
{
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    HMAC(EVP_sha256(), deviceSecret.data(), static_cast<int>(deviceSecret.size()),
         reinterpret_cast<const unsigned char*>(clientId.data()), clientId.size(), digest, &length);
    std::string hex;
    char pair[3] = {};
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

/*
 * Runs a real mosquitto for a test out of one temporary folder that holds its config, password and
 * ACL files, log and saved state. Start makes the folder, writes the user files, picks a port,
 * writes the config and launches; port and folder then stay the same, so a restart comes back at
 * the same address. The user files can be rewritten between launches, and the destructor ends the
 * process before it deletes the folder. A separate helper derives a device's password from its id
 * and secret.
 */
#include "MosquittoBroker.h"

#include "NginxRtmpServer.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kMosquitto = "/usr/sbin/mosquitto";
constexpr const char* kPasswd = "/usr/bin/mosquitto_passwd";
constexpr int kPasswdWait_ms = 20000;

bool AddPassword(const std::string& file, const std::string& name, const std::string& password)
{
    ChildProcess tool;
    if (!tool.Start({kPasswd, "-b", file, name, password}))
        return false;
    if (!tool.WaitForExit(kPasswdWait_ms))
        tool.Kill("still running after " + std::to_string(kPasswdWait_ms) + " ms");
    return tool.ExitedCleanly();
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
    if (!SetUsers(users))
        return false;
    const std::string passwords = m_folder + "/passwd";
    m_nPort = FreeLoopbackPort();
    // The temporary stream closes at the end of this statement, so the config is complete before
    // Launch. Started as root without the user line, mosquitto would switch to another account,
    // which cannot enter the 0700 folder mkdtemp makes.
    std::ofstream(m_folder + "/mosquitto.conf") << "listener " << m_nPort << " 127.0.0.1\n"
                                                << "allow_anonymous false\n"
                                                << "password_file " << passwords << "\n"
                                                << "acl_file " << m_folder << "/acl\n"
                                                << "persistence true\npersistence_location " << m_folder << "/\n"
                                                << "log_dest file " << m_folder << "/mosquitto.log\n"
                                                << "user root\n";
    return Launch();
}

bool MosquittoBroker::SetUsers(const std::vector<User>& users)
{
    const std::string passwords = m_folder + "/passwd";
    // Without -c, mosquitto_passwd edits an existing file, so an empty one must be there first;
    // truncating also drops the users of an earlier call.
    std::ofstream(passwords, std::ios::trunc).close();
    std::ofstream acl(m_folder + "/acl", std::ios::trunc);
    for (const User& user : users) {
        if (!AddPassword(passwords, user.name, user.password)) {
            m_error = "mosquitto_passwd failed";
            return false;
        }
        // Topic lines in an ACL file belong to the last user line above them, so a user's rights
        // must follow the name directly.
        acl << "user " << user.name << "\n";
        for (const std::string& line : user.acl)
            acl << line << "\n";
    }
    return true;
}

bool MosquittoBroker::Launch()
{
    const std::string config = m_folder + "/mosquitto.conf";
    if (!m_process.Start({kMosquitto, "-c", config}) || !WaitForListener(m_nPort, 10000, m_process)) {
        m_error = "mosquitto did not listen; see " + m_folder + "/mosquitto.log";
        Stop();
        return false;
    }
    return true;
}

void MosquittoBroker::Stop()
{
    m_process.Stop();
}

bool MosquittoBroker::Restart(Sessions sessions)
{
    Stop();
    // The state the broker saved as it ended.
    if (sessions == Sessions::kLost) {
        std::error_code ignored;
        std::filesystem::remove(m_folder + "/mosquitto.db", ignored);
    }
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
    // SHA-256 gives 32 bytes, hence 64 characters; %02x keeps a leading zero, so 0x0a becomes
    // "0a".
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

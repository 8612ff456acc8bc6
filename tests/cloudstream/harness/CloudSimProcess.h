#pragma once

#include "ChildProcess.h"

#include <cjson/cJSON.h>

#include <string>
#include <vector>

// A CorvCloudSim started by one test (or benchmark) on 127.0.0.1 with free ports, its own test
// CA and keys, and a Corvane.ini (named by CORVANE_INI) pointing the library at it. The
// simulator ends when this object closes its standard input. Plain POSIX, no Qt.
class CloudSimProcess
{
public:
    CloudSimProcess() = default;
    CloudSimProcess(const CloudSimProcess&) = delete;
    CloudSimProcess& operator=(const CloudSimProcess&) = delete;
    ~CloudSimProcess();

    // Makes the test CA and keys in a fresh folder (once per process), writes the config and
    // Corvane.ini there, starts the simulator and waits until it listens.
    // extraArgs go to the simulator's command line after the usual ones.
    bool Start(const std::string& configJson, const std::vector<std::string>& extraArgs = {});
    // Ends the simulator; one still running ChildProcess::kStopWait_ms after its input closed is
    // killed. False when it did not end by itself with status 0: it crashed, hung, or a sanitizer
    // it was built with reported a fault (ErrorText says which). True when it was not running.
    bool Stop();

    int Port() const { return m_nPort; }
    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(m_nPort); }
    // The folder with ca.pem, other-ca.pem, login-public.pem and Corvane.ini.
    static const std::string& PkiFolder();

    // Rewrites Corvane.ini; extra lines are appended ("TimeoutMs=500", "CaFile=other-ca.pem").
    void WriteSettings(const std::string& extraLines = std::string()) const;

    // One control command; the answer line without its line feed, empty when none came.
    std::string Control(const std::string& command) const;
    // How a scripted answer's body is framed: by its length, or in chunks with no length given.
    enum class Framing { kLength, kChunked };
    // The next request on path (or "*") gets this answer after delay_ms.
    bool Script(const std::string& path, int status, const std::string& body, int delay_ms = 0,
                Framing framing = Framing::kLength) const;
    // The request log as a JSON array (caller deletes), and clearing it with the scripts.
    cJSON* Log() const;
    void Clear() const;

    std::string ErrorText() const { return m_error; }

private:
    ChildProcess m_process;
    int m_stdin = -1;
    int m_nPort = 0;
    int m_nControlPort = 0;
    std::string m_error;
};

#pragma once

#include "CloudSimProcess.h"
#include "NginxRtmpServer.h"

#include <string>

// nginx serving the files of root over HTTP and over HTTPS with the test certificate, not yet
// started; the caller owns it.
inline NginxRtmpServer* NewHttpsFileServer(const std::string& root)
{
    const std::string& pki = CloudSimProcess::PkiFolder();
    auto* server = new NginxRtmpServer;
    server->ServeFiles(root, pki + "/server.pem", pki + "/server.key");
    return server;
}

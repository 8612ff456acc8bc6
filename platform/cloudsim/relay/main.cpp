// CorvRelaySim: the cloud's RTMP relay beside CorvCloudSim, on 127.0.0.1 (README.md).
//   CorvRelaySim [--port N] [--control N] [--p2p N] [--p2p-key K] [--key 16 chars] [--iv 16 chars]
//                [--exit-on-eof]
// Prints "RELAY <port> CONTROL <control> P2P <p2p>" once it listens.
#include "RelayMedia.h"
#include "RelayServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[])
{
    int port = 0;
    int control = 0;
    int p2p = 0;
    std::string p2pKey = "p2p-test-key";
    bool exitOnEof = false;
    // The simulated cloud hands out these keys with every relay URL.
    std::string key = "0123456789abcdef";
    std::string iv = "fedcba9876543210";
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--port" && hasValue)
            port = atoi(argv[++i]);
        else if (option == "--control" && hasValue)
            control = atoi(argv[++i]);
        else if (option == "--p2p" && hasValue)
            p2p = atoi(argv[++i]);
        else if (option == "--p2p-key" && hasValue)
            p2pKey = argv[++i];
        else if (option == "--key" && hasValue)
            key = argv[++i];
        else if (option == "--iv" && hasValue)
            iv = argv[++i];
        else if (option == "--exit-on-eof")
            exitOnEof = true;
    }
    if (key.size() != 16 || iv.size() != 16) {
        fprintf(stderr, "CorvRelaySim: --key and --iv take 16 characters\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    RelayMedia::SetKeys(reinterpret_cast<const uint8_t*>(key.data()), reinterpret_cast<const uint8_t*>(iv.data()));
    RelayMedia media;
    std::string error;
    if (!media.Encode(&error)) {
        fprintf(stderr, "CorvRelaySim: %s\n", error.c_str());
        return 1;
    }
    RelayServer server(media, p2pKey);
    if (!server.Listen(port, control, p2p)) {
        fprintf(stderr, "CorvRelaySim: cannot listen on 127.0.0.1\n");
        return 1;
    }
    printf("RELAY %d CONTROL %d P2P %d\n", server.Port(), server.ControlPort(), server.P2pPort());
    fflush(stdout);
    if (exitOnEof) {
        char buffer[64];
        while (read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
        }
    } else {
        pause();
    }
    server.Stop();
    return 0;
}

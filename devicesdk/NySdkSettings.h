#pragma once

#include <QByteArray>
#include <QString>

// Settings of the installation that NySDK needs beyond what the client passes: the maker's
// cloud (its API host, and the key and identifier the client is registered with there) and the
// port of the P2P port server, which the client's settings do not choose (8888 unless the
// installation's port server listens elsewhere). They come from "NySDK.ini" beside the library,
// or from the file that NYSDK_SETTINGS names:
//   [Cloud]
//   Host=127.0.0.1
//   ClientKey=<16 lower-case hexadecimal digits>
//   ClientId=<10 decimal digits>
//   [PortServer]
//   Port=8888
struct NySdkSettings
{
    static constexpr unsigned short kDefaultPortServerPort = 8888;

    QByteArray cloud_host;
    QByteArray client_key;
    QByteArray client_id;
    unsigned short port_server_port = kDefaultPortServerPort;

    static NySdkSettings Load();
    static QString FilePath();
};

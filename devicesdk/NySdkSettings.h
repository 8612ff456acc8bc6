#pragma once

#include <QByteArray>
#include <QString>

// Settings of the installation that NySDK needs beyond what the client passes: the maker's
// cloud (its API host, and the key and identifier the client is registered with there). They
// come from "NySDK.ini" beside the library, or from the file that NYSDK_SETTINGS names:
//   [Cloud]
//   Host=127.0.0.1
//   ClientKey=<16 lower-case hexadecimal digits>
//   ClientId=<10 decimal digits>
struct NySdkSettings
{
    QByteArray cloud_host;
    QByteArray client_key;
    QByteArray client_id;

    static NySdkSettings Load();
    static QString FilePath();
};

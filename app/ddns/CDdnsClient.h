#pragma once

#include "DDNSClientApi.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

// Finds the current address and ports of a device known only by its DDNS id, on the DDNS server
// named by the Config.ini of the folder "../User". One object for the whole run.
class CDdnsClient
{
public:
    enum { DDNS_ERROR_CANNOT_CONNECT = 3 };
    static constexpr int kQueryTimeout_ms = 6000;

    static CDdnsClient* GetInstance();

    // Reads the server settings from "../User/Config.ini" beside the program folder; false, with
    // nothing changed, when that folder does not exist.
    bool LoadConfig();
    // Fills the record and returns true when the server knows the device. On a failed
    // connection the error number becomes DDNS_ERROR_CANNOT_CONNECT; other failures leave it.
    // The settings are loaded on the first lookup that finds them not yet loaded.
    bool QueryDevice(const QString& deviceId, DDNS_DEVICE_RECORD& record, int& error);
    static void GetErrorText(int error, QString& text);

    // The settings and the resolved server address; read them under Mutex().
    int m_nServerPort = 0;
    char m_szServerAddress[256] = {};
    // The address found for a host-name server, kept until a connection to it fails.
    char m_szResolvedAddress[256] = {};
    char m_szLoginName[64] = {};
    char m_szLoginPwd[64] = {};
    char m_bHostName = 0;

    static QMutex& Mutex();

private:
    CDdnsClient() = default;
    CDdnsClient(const CDdnsClient&) = delete;
    CDdnsClient& operator=(const CDdnsClient&) = delete;

    bool LoadConfigLocked();
    // The address to connect to, resolving a host name when nothing is cached.
    QByteArray ChooseServerAddress(int& port);

    bool m_bConfigLoaded = false;
};

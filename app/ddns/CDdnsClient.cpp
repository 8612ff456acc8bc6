/*
 * Looks up a device by its id on a DDNS server, using settings read from a configuration file.
 * QueryDevice first gets an address from ChooseServerAddress, then connects, asks and closes the
 * connection. Settings and the resolved address are shared fields guarded by one mutex, which is
 * released before name lookups and network calls. A failed connection clears the resolved address,
 * so the following query looks the name up afresh.
 */
#include "CDdnsClient.h"

#include "CConfigSettings.h"
#include "CGlobalContext.h"
#include "CIniFile.h"
#include "CopyFixedText.h"
#include "StoredSecret.h"

#include <QDir>
#include <QHostAddress>
#include <QHostInfo>
#include <QMutexLocker>
#include <cstring>

namespace {

// Error texts by the error number a lookup reports.
const char* const kErrorTexts[] = {
    "DDNS Interal Error",
    "DDNSNo Error",
    "DDNS Invalid Ip or Port",
    "DDNS Cannot Connect to The DDNS Server",
    "DDNS Send Login Request Failed",
    "DDNS User Name or Password Is Not Correct",
    "DDNS Login to The DDNS Server Timeout",
    "DDNS Send Query By ID Request Failed",
    "DDNS The Device of This ID Is Not Existed",
    "DDNS Query By ID Timeout",
};
const char kUnknownErrorText[] = "Tip.DDNS UnKnown Error";

// The array size is deduced from the argument, so one call form serves fields of different
// lengths.
template <size_t N>
void SetField(char (&field)[N], const QString& text)
{
    CopyFixedText(field, text.toUtf8().constData());
}

// Blocks until the lookup ends and uses the first address found; an empty result means failure.
QByteArray ResolveHostName(const QString& name)
{
    const QHostInfo info = QHostInfo::fromName(name);
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        return QByteArray();
    return info.addresses().first().toString().toUtf8();
}

} // namespace

QMutex& CDdnsClient::Mutex()
{
    static QMutex mutex;
    return mutex;
}

CDdnsClient* CDdnsClient::GetInstance()
{
    static CDdnsClient instance;
    QMutexLocker locker(&Mutex());
    return &instance;
}

bool CDdnsClient::LoadConfig()
{
    QMutexLocker locker(&Mutex());
    return LoadConfigLocked();
}

// The caller must hold Mutex(). It is not recursive, so locking again here would deadlock both
// LoadConfig and ChooseServerAddress.
bool CDdnsClient::LoadConfigLocked()
{
    QDir userFolder(CGlobalContext::GetInstance()->m_strProgramPath);
    if (!userFolder.cd(QStringLiteral("../User")))
        return false;
    const CIniFile config(userFolder.absolutePath() + QStringLiteral("/Config.ini"));
    const QString group = QStringLiteral("DDNS");
    const QString serverAddress = config.Text(group, QStringLiteral("ServerIP"));
    SetField(m_szServerAddress, serverAddress);
    SetField(m_szLoginName, config.Text(group, QStringLiteral("LoginName")));
    SetField(m_szLoginPwd, DecodeStoredSecret(config.Text(group, QStringLiteral("LoginPwd"))));
    m_nServerPort = ReadConfigVariantNumber(config, group, QStringLiteral("ServerPort"));
    // Text that parses as an IP address gives 0 and is used directly; anything else gives 1 and
    // goes through the name lookup.
    m_bHostName = QHostAddress().setAddress(serverAddress) ? 0 : 1;
    m_bConfigLoaded = true;
    return true;
}

QByteArray CDdnsClient::ChooseServerAddress(int& port)
{
    QString hostName;
    {
        QMutexLocker locker(&Mutex());
        // Without the settings folder the flag stays false, so each later query tries to load
        // again.
        if (!m_bConfigLoaded)
            LoadConfigLocked();
        port = m_nServerPort;
        if (!m_bHostName)
            return QByteArray(m_szServerAddress);
        // A name resolved earlier is reused, which spares the blocking lookup on every query.
        if (m_szResolvedAddress[0] != '\0')
            return QByteArray(m_szResolvedAddress);
        // The name is copied while the lock is held, because LoadConfig may rewrite the field
        // during the lookup.
        hostName = QString::fromUtf8(m_szServerAddress);
    }
    // The name lookup blocks; it runs without the lock so that nobody waits on it for the fields.
    const QByteArray resolved = ResolveHostName(hostName);
    // A failed lookup stores nothing, so the next query repeats it; the caller gets the empty
    // address.
    if (!resolved.isEmpty()) {
        QMutexLocker locker(&Mutex());
        SetField(m_szResolvedAddress, QString::fromUtf8(resolved));
    }
    return resolved;
}

bool CDdnsClient::QueryDevice(const QString& deviceId, DDNS_DEVICE_RECORD& record, int& error)
{
    int port = 0;
    const QByteArray address = ChooseServerAddress(port);
    const int handle = DDNSClientApi_ConnectDDNSServer(address.constData(), port);
    if (handle < 0) {
        // The server may have moved: the next lookup resolves its name again.
        QMutexLocker locker(&Mutex());
        std::memset(m_szResolvedAddress, 0, sizeof(m_szResolvedAddress));
        error = DDNS_ERROR_CANNOT_CONNECT;
        return false;
    }
    // The answer is collected in a zeroed local record, so a failed query leaves the caller's
    // record unchanged.
    DDNS_DEVICE_RECORD answer;
    std::memset(&answer, 0, sizeof(answer));
    const bool found =
        DDNSClientApi_QueryDevByID(handle, deviceId.toUtf8().constData(), &answer, kQueryTimeout_ms) == DDNS_OK;
    if (found)
        record = answer;
    // Reached whether or not the device was found, so the connection is released in both cases.
    DDNSClientApi_Close(handle);
    return found;
}

void CDdnsClient::GetErrorText(int error, QString& text)
{
    const int count = static_cast<int>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]));
    // Valid indexes run from 0 to 9; -1 or 10 gives the unknown-error text instead of reading
    // outside the table.
    text = QString::fromLatin1(error >= 0 && error < count ? kErrorTexts[error] : kUnknownErrorText);
}

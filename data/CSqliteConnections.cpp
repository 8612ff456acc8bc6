#include "CSqliteConnections.h"

#include "XmlFile.h"

#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

std::atomic<quint64> g_nextSerial{1};

// SQLite's primary result codes for a damaged file and for one that is not a database.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// Whether the file is not a database or is too damaged for its schema to be read; reason gets
// SQLite's words. It is looked at through a read-only connection of its own, before any other
// opens it: closing a writable connection to a damaged file deletes the write-ahead log beside
// it, which may hold the file's last rows. A file that is missing, cannot be opened or is busy
// is not damaged.
bool IsDamagedDatabase(const QString& path, QString& reason)
{
    const QString name = QStringLiteral("check/") + QString::number(g_nextSerial++);
    bool damaged = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                const int code = query.lastError().nativeErrorCode().toInt() & 0xff;
                damaged = code == kSqliteCorrupt || code == kSqliteNotADatabase;
                reason = query.lastError().databaseText();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return damaged;
}

// Sets the file aside as a damaged XML file is, then moves the write-ahead log and index beside
// the copy kept, so it holds every row the file had. False when the file could not be renamed.
bool SetDatabaseAside(const QString& path, const QString& reason, QString& keptAs)
{
    if (!SetXmlFileAside(path, reason, keptAs))
        return false;
    for (const char* companion : {"-wal", "-shm"}) {
        const QString from = path + QLatin1String(companion);
        if (QFile::exists(from) && !QFile::rename(from, keptAs + QLatin1String(companion)))
            qWarning("%s cannot be renamed beside %s", qPrintable(from), qPrintable(keptAs));
    }
    return true;
}

// The connections the running thread made, by store. When the thread ends its connections go
// with it, so a thread id reused later never meets a connection of a thread that is gone.
struct ThreadConnections
{
    QHash<quint64, QString> names;

    ~ThreadConnections()
    {
        for (const QString& name : std::as_const(names))
            QSqlDatabase::removeDatabase(name);
    }
};

thread_local ThreadConnections t_connections;

} // namespace

CSqliteConnections::CSqliteConnections(const QString& baseName)
    : m_strBaseName(baseName)
    , m_nStoreSerial(g_nextSerial++)
{
}

CSqliteConnections::~CSqliteConnections()
{
    Close();
}

bool CSqliteConnections::Open(const QString& filePath)
{
    QString reason;
    QString keptAs;
    // One that cannot be set aside is not opened, so no connection writes over it.
    const bool usable = !IsDamagedDatabase(filePath, reason) || SetDatabaseAside(filePath, reason, keptAs);
    {
        QMutexLocker locker(&m_mutex);
        m_strFilePath = usable ? filePath : QString();
        m_strKeptAs = keptAs;
    }
    return usable && Database().isOpen();
}

QString CSqliteConnections::KeptAs() const
{
    QMutexLocker locker(&m_mutex);
    return m_strKeptAs;
}

QSqlDatabase CSqliteConnections::Database()
{
    const auto it = t_connections.names.constFind(m_nStoreSerial);
    if (it != t_connections.names.constEnd()) {
        QSqlDatabase db = QSqlDatabase::database(it.value(), false);
        if (db.isValid())
            return db;
        // Closed since this thread last used it.
        t_connections.names.remove(m_nStoreSerial);
    }
    return AddConnection();
}

QSqlDatabase CSqliteConnections::AddConnection()
{
    QMutexLocker locker(&m_mutex);
    if (m_strFilePath.isEmpty())
        return QSqlDatabase();
    const QString name = m_strBaseName + QLatin1Char('/') + QString::number(g_nextSerial++);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    m_connectionNames.append(name);
    t_connections.names.insert(m_nStoreSerial, name);
    db.setDatabaseName(m_strFilePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeout_ms));
    if (!db.open()) {
        qWarning("%s cannot be opened: %s", qPrintable(m_strFilePath), qPrintable(db.lastError().text()));
        return db;
    }
    // WAL lets searches run while another thread writes; with it, NORMAL synchronisation
    // syncs at checkpoints rather than at every commit and still never corrupts the file.
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Rows written one commit each (alarms) fill the log a few pages per row; a checkpoint
    // every 1000 pages then synced the disk every few hundred rows, which cost the inserts
    // more than the rows themselves. Once in 10,000 pages (40 MB of log at most) it is rare.
    pragma.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(kWalCheckpoint_pages));
    // A negative size counts KiB.
    pragma.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kPageCache_KiB));
    return db;
}

void CSqliteConnections::ReleaseThisThread()
{
    const QString name = t_connections.names.take(m_nStoreSerial);
    if (name.isEmpty())
        return;
    QSqlDatabase::removeDatabase(name);
    QMutexLocker locker(&m_mutex);
    m_connectionNames.removeOne(name);
}

void CSqliteConnections::Close()
{
    t_connections.names.remove(m_nStoreSerial);
    QMutexLocker locker(&m_mutex);
    // Removing a connection closes it, whichever thread made it.
    for (const QString& name : std::as_const(m_connectionNames))
        QSqlDatabase::removeDatabase(name);
    m_connectionNames.clear();
    m_strFilePath.clear();
}

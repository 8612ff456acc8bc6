#include "CSqliteConnections.h"

#include <QHash>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

std::atomic<quint64> g_nextSerial{1};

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
    {
        QMutexLocker locker(&m_mutex);
        m_strFilePath = filePath;
    }
    return Database().isOpen();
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

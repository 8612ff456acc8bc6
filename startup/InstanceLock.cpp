#include "InstanceLock.h"

#include "CInitLanguage.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryFile>

namespace {

// Why no lock file can be written at that path, in the system's words; empty when one can, so
// the lock is held by another client.
QString LockFileProblem(const QString& path)
{
    const QFileInfo place(path);
    if (place.exists() && !place.isFile()) {
        // Something else (a folder, say) has the lock file's name: opening it names the cause.
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Append) ? QString() : file.errorString();
    }
    QTemporaryFile probe(path + QStringLiteral(".XXXXXX"));
    if (!probe.open() || probe.write("0", 1) != 1 || !probe.flush())
        return probe.errorString();
    return QString();
}

} // namespace

InstanceLock::InstanceLock(const QString& orgFolder, int wait_ms)
    : m_wait_ms(wait_ms)
{
    if (!orgFolder.isEmpty())
        m_lock = std::make_unique<QLockFile>(orgFolder + QStringLiteral("/Welo.lock"));
}

bool InstanceLock::Acquire()
{
    if (!m_lock || m_lock->tryLock(m_wait_ms))
        return true;
    const QString path = m_lock->fileName();
    const QString problem = LockFileProblem(path);
    if (!problem.isEmpty())
        qWarning("The organisation folder cannot be written: %s: %s", qPrintable(path), qPrintable(problem));
    QMessageBox::warning(nullptr, QString(), LockRefusalText(path, problem));
    return false;
}

QString LockRefusalText(const QString& lockPath, const QString& problem)
{
    if (problem.isEmpty())
        return TranslateKey(QStringLiteral("Main.Another client is already running on this organisation folder."));
    return TranslateKey(QStringLiteral("Main.The organisation folder cannot be written:")) + QLatin1Char('\n')
           + QDir::toNativeSeparators(lockPath) + QLatin1Char('\n') + problem;
}

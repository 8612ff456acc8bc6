#include "InstanceLock.h"

#include "CInitLanguage.h"

#include <QMessageBox>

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
    QMessageBox::warning(
        nullptr, QString(),
        TranslateKey(QStringLiteral("Main.Another client is already running on this organisation folder.")));
    return false;
}

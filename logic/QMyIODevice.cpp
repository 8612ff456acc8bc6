/*
 * Passes each written block to the callback within the write call itself, so the sink runs on the
 * writer's thread and must copy what it wants to keep.
 */
#include "QMyIODevice.h"

#include <limits>

QMyIODevice::QMyIODevice(QObject* parent)
    : QIODevice(parent)
{
}

void QMyIODevice::SetCallback(SinkCallback callback, void* user)
{
    m_pCallback = callback;
    m_pUser = user;
}

bool QMyIODevice::open(OpenMode mode)
{
    return QIODevice::open(mode);
}

void QMyIODevice::close()
{
    QIODevice::close();
}

qint64 QMyIODevice::readData(char*, qint64)
{
    return 0;
}

qint64 QMyIODevice::writeData(const char* data, qint64 size)
{
    // A null user also counts as no sink; the block is dropped.
    if (!m_pCallback || !m_pUser)
        return size;
    // The sink takes 32-bit lengths; a larger block is handed over in pieces.
    for (qint64 offset = 0; offset < size;) {
        // For example, 3,000,000,000 bytes go out as 2,147,483,647 and then 852,516,353.
        const int length = static_cast<int>(qMin<qint64>(size - offset, std::numeric_limits<int>::max()));
        m_pCallback(this, data + offset, length, m_pUser);
        offset += length;
    }
    return size;
}

/*
 * A Qt message handler appends debug texts to one buffer, guarded by a mutex, and Take swaps it
 * for an empty one.
 */
#include "MessageCapture.h"

#include <QMutex>
#include <QString>

namespace {

QMutex g_mutex;
QByteArray g_caught;

void Catch(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Other message types are dropped, not passed on to the previous handler.
    if (type != QtDebugMsg)
        return;
    const QMutexLocker lock(&g_mutex);
    g_caught += text.toUtf8() + '\n';
}

} // namespace

MessageCapture::MessageCapture()
{
    Take();
    m_previous = qInstallMessageHandler(Catch);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
}

QByteArray MessageCapture::Take()
{
    const QMutexLocker lock(&g_mutex);
    QByteArray caught;
    caught.swap(g_caught);
    return caught;
}

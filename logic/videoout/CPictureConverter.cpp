#include "CPictureConverter.h"

#include <QByteArray>
#include <QThreadPool>

#include <cstring>
#include <optional>

CPictureConverter::CPictureConverter(QImage::Format format)
    : m_format(format)
{
}

void CPictureConverter::SetSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_sink = std::move(sink);
}

void CPictureConverter::SetOutputSize(const QSize& size)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_outputSize = size;
}

QSize CPictureConverter::OutputSize() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_outputSize;
}

void CPictureConverter::SetVisible(bool visible)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_bVisible = visible;
}

QImage CPictureConverter::Picture() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_published;
}

int CPictureConverter::Convert(const I420Picture& picture, const VideoRect* source, const VideoOverlay& overlay)
{
    return ConvertTicket(m_nextTicket++, picture, source, overlay);
}

int CPictureConverter::ConvertTicket(quint64 ticket, const I420Picture& picture, const VideoRect* source,
                                     const VideoOverlay& overlay)
{
    QSize size;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!m_bVisible || m_outputSize.isEmpty())
            return 0;
        size = m_outputSize;
    }
    std::lock_guard<std::mutex> convertLock(m_convertMutex);
    // A spare still shared with a painter of the GUI thread is left to it.
    if (m_spare.size() != size || !m_spare.isDetached())
        m_spare = QImage(size, m_format);
    if (m_spare.isNull() || !m_scaler.Convert(picture, source, m_spare))
        return -1;
    overlay.Paint(m_spare);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (ticket < m_publishedTicket)
        return 0;
    m_publishedTicket = ticket;
    m_published.swap(m_spare);
    if (m_sink)
        m_sink(m_published);
    return 0;
}

void CPictureConverter::ConvertOnPool(const std::shared_ptr<CPictureConverter>& converter, const I420Picture& picture,
                                      const VideoRect* source, const VideoOverlay& overlay)
{
    if (!picture.IsValid())
        return;
    const qint64 lumaSize = qint64(picture.width) * picture.height;
    const qint64 chromaSize =
        qint64(I420Picture::ChromaWidth(picture.width)) * I420Picture::ChromaHeight(picture.height);
    QByteArray planes(static_cast<qsizetype>(lumaSize + 2 * chromaSize), Qt::Uninitialized);
    std::memcpy(planes.data(), picture.y, static_cast<size_t>(lumaSize));
    std::memcpy(planes.data() + lumaSize, picture.u, static_cast<size_t>(chromaSize));
    std::memcpy(planes.data() + lumaSize + chromaSize, picture.v, static_cast<size_t>(chromaSize));
    const std::optional<VideoRect> part = source ? std::optional<VideoRect>(*source) : std::nullopt;
    const int width = picture.width;
    const int height = picture.height;
    const quint64 ticket = converter->m_nextTicket++;
    QThreadPool::globalInstance()->start([converter, ticket, planes, part, overlay, width, height]() {
        const I420Picture copy =
            I420Picture::FromPacked(reinterpret_cast<const uchar*>(planes.constData()), width, height);
        converter->ConvertTicket(ticket, copy, part ? &*part : nullptr, overlay);
    });
}

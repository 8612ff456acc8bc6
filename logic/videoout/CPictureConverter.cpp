/*
 * Converts pictures to RGB on the calling thread or on the global pool, both through
 * ConvertTicket. It reads the output size under the state lock, scales and paints the overlay
 * under the conversion lock alone, then takes the state lock again to publish. The conversion lock
 * is taken before the state lock, never while holding it.
 */
#include "CPictureConverter.h"

#include "PoolHandOff.h"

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
    // Numbered before waiting for the conversion lock, so the order of arrival counts and not the
    // order in which threads get the lock.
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
        // Copied so that the state lock is free during the conversion; a size set meanwhile
        // applies from the next picture on.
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
    // If ticket 7 is published while 6 still waits, 6 is dropped here and counts as success; its
    // image stays the spare.
    if (ticket < m_publishedTicket)
        return 0;
    m_publishedTicket = ticket;
    // The previously published image becomes the next spare.
    m_published.swap(m_spare);
    if (m_sink)
        m_sink(m_published);
    return 0;
}

// One conversion on a thread of the global pool, with its own copy of the planes.
class CPictureConverter::PoolConversion : public QRunnable
{
public:
    // Runs on the caller's thread and copies the planes, which need not outlive the call. The
    // picture must be valid, as ConvertOnPool checks.
    PoolConversion(std::shared_ptr<CPictureConverter> converter, quint64 ticket, const I420Picture& picture,
                   const VideoRect* source, const VideoOverlay& overlay)
        : m_converter(std::move(converter))
        , m_ticket(ticket)
        , m_width(picture.width)
        , m_height(picture.height)
        , m_overlay(overlay)
    {
        const qint64 lumaSize = qint64(picture.width) * picture.height;
        const qint64 chromaSize =
            qint64(I420Picture::ChromaWidth(picture.width)) * I420Picture::ChromaHeight(picture.height);
        m_planes = QByteArray(static_cast<qsizetype>(lumaSize + 2 * chromaSize), Qt::Uninitialized);
        std::memcpy(m_planes.data(), picture.y, static_cast<size_t>(lumaSize));
        std::memcpy(m_planes.data() + lumaSize, picture.u, static_cast<size_t>(chromaSize));
        std::memcpy(m_planes.data() + lumaSize + chromaSize, picture.v, static_cast<size_t>(chromaSize));
        // Kept by value, because the caller's rectangle may be gone when the task runs.
        if (source)
            m_source = *source;
        // Stays after the last member is filled, as run calls Take before reading any.
        PoolHandOff::Publish();
    }

    void run() override
    {
        PoolHandOff::Take();
        const I420Picture copy =
            I420Picture::FromPacked(reinterpret_cast<const uchar*>(m_planes.constData()), m_width, m_height);
        // The result is dropped: a failed conversion on the pool is not reported to the caller.
        m_converter->ConvertTicket(m_ticket, copy, m_source ? &*m_source : nullptr, m_overlay);
    }

private:
    const std::shared_ptr<CPictureConverter> m_converter;
    const quint64 m_ticket;
    const int m_width;
    const int m_height;
    const VideoOverlay m_overlay;
    QByteArray m_planes;
    std::optional<VideoRect> m_source;
};

void CPictureConverter::ConvertOnPool(const std::shared_ptr<CPictureConverter>& converter, const I420Picture& picture,
                                      const VideoRect* source, const VideoOverlay& overlay)
{
    if (!picture.IsValid())
        return;
    // The ticket is drawn on the caller's thread, so tasks finishing out of order still publish in
    // order. The pool deletes the task after its run.
    QThreadPool::globalInstance()->start(
        new PoolConversion(converter, converter->m_nextTicket++, picture, source, overlay));
}

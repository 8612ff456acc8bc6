#pragma once

#include "CI420Scaler.h"
#include "VideoOverlay.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The conversion side of the Qt renderers: turns an I420 picture into an RGB picture of the
// output size, paints the overlays on it and publishes it to a sink. Renderers share it with the
// thread-pool tasks that convert for them, so a task may outlive its renderer; the renderer
// clears the sink before it goes, and a late task then converts for nobody.
class CPictureConverter
{
public:
    // Called with each published picture while the converter's lock is held: it must only
    // copy the picture or post a request, never call back into the converter.
    using Sink = std::function<void(const QImage& picture)>;

    explicit CPictureConverter(QImage::Format format);

    void SetSink(Sink sink);
    void SetOutputSize(const QSize& size);
    QSize OutputSize() const;
    // Whether the output is shown at all; hidden outputs convert nothing.
    void SetVisible(bool visible);
    // The last published picture (a shared copy), null before the first one.
    QImage Picture() const;

    // Converts and publishes on the calling thread. 0 when published or when the output is
    // hidden or empty, -1 when the picture could not be converted.
    int Convert(const I420Picture& picture, const VideoRect* source, const VideoOverlay& overlay);
    // The same on a thread of the global pool, from a copy of the planes, for callers on the
    // GUI thread that must not spend the conversion there.
    static void ConvertOnPool(const std::shared_ptr<CPictureConverter>& converter, const I420Picture& picture,
                              const VideoRect* source, const VideoOverlay& overlay);

private:
    class PoolConversion;

    int ConvertTicket(quint64 ticket, const I420Picture& picture, const VideoRect* source, const VideoOverlay& overlay);

    const QImage::Format m_format;
    // Pictures are numbered when they are handed in; one converted late on the pool never
    // replaces a newer one.
    std::atomic<quint64> m_nextTicket{1};

    // Serialises conversions; guards the scaler and the spare picture.
    std::mutex m_convertMutex;
    CI420Scaler m_scaler;
    // Converted into, then swapped with the published picture, so a copy the GUI thread paints
    // from is never written to.
    QImage m_spare;

    // Guards what follows; held only for copies and swaps.
    mutable std::mutex m_stateMutex;
    QImage m_published;
    quint64 m_publishedTicket = 0;
    QSize m_outputSize;
    bool m_bVisible = true;
    Sink m_sink;
};

#include "QtVideoRender.h"

#include "CRepaintBatch.h"
#include "GuiThread.h"
#include "VideoSurfaceProperty.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The backing store pixels the painter draws into, when the picture may be written there
// directly: a raster painter on an unshared RGB image, mapping the window's pixels one to one,
// with the whole window to paint (nothing above it to keep) and inside the image.
QImage* WritableStore(QPainter& painter, const QRect& area, const QPaintEvent& event)
{
    QPaintEngine* const engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
        engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    auto* const store = static_cast<QImage*>(engine->paintDevice());
    const bool rgb = store->format() == QImage::Format_RGB32 || store->format() == QImage::Format_ARGB32_Premultiplied;
    if (!rgb || !store->isDetached() || painter.deviceTransform().type() > QTransform::TxTranslate ||
        !QRegion(area).subtracted(event.region()).isEmpty())
        return nullptr;
    return store->rect().contains(painter.deviceTransform().mapRect(area)) ? store : nullptr;
}

} // namespace

QtVideoRender::QtVideoRender(CRepaintBatch* repaintBatch)
    : CConvertingRender(false)
    , m_repaintBatch(repaintBatch)
{
    ASSERT_GUI_THREAD();
}

QtVideoRender::~QtVideoRender()
{
    ASSERT_GUI_THREAD();
    Release();
}

int QtVideoRender::Init(WId handle, QWidget* widget, int /*width*/, int /*height*/, bool isWidget)
{
    Release();
    QWidget* const window = isWidget ? widget : QWidget::find(handle);
    if (!window)
        return -1;
    if (window->thread() != thread())
        return -2;
    m_widget = window;
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        m_bBound = true;
        m_outputSize = window->size();
        m_bVisible = window->isVisible() && !window->window()->isMinimized();
    }
    StartConverting(QImage::Format_RGB32, window->size(), [this](const QImage&) {
        m_bConvertedLatest = true;
        RequestRepaint();
    });
    m_converter->SetVisible(window->isVisible() && !window->window()->isMinimized());
    window->installEventFilter(this);
    return 0;
}

int QtVideoRender::Release()
{
    StopConverting();
    m_bConvertedLatest = false;
    {
        // Later pictures ask for no repaint: the flag is cleared under the lock they ask under.
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        m_bBound = false;
        m_nLatestWidth = 0;
        m_nLatestHeight = 0;
        m_outputSize = QSize();
    }
    // No picture asks for a repaint any more; one asked for is not served either.
    if (m_repaintBatch)
        m_repaintBatch->Forget(this);
    m_repaintPending = false;
    if (m_widget) {
        SetOpaque(false);
        m_widget->removeEventFilter(this);
        // Without the video the window shows its own content again.
        m_widget->update();
    }
    m_widget = nullptr;
    return 0;
}

int QtVideoRender::Render(const uchar* y, const uchar* u, const uchar* v, int width, int height,
                          const VideoRect* source)
{
    if (!y || !u || !v || width <= 0 || height <= 0)
        return 0;
    if (m_overlay.callback)
        return CConvertingRender::Render(y, u, v, width, height, source);
    QSize output;
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        if (!m_bBound)
            return -1;
        if (!m_bVisible || m_outputSize.isEmpty())
            return 0;
        output = m_outputSize;
    }
    std::lock_guard<std::mutex> renderLock(m_renderMutex);
    const I420Picture reduced = m_reduceScaler.Reduce(I420Picture{y, u, v, width, height}, source, output, m_spare);
    if (!reduced.IsValid())
        return -1;
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    if (!m_bBound)
        return 0;
    m_latest.swap(m_spare);
    m_nLatestWidth = reduced.width;
    m_nLatestHeight = reduced.height;
    m_latestOverlay = m_overlay;
    m_bConvertedLatest = false;
    RequestRepaint();
    return 0;
}

int QtVideoRender::Redraw()
{
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    if (!m_bBound || m_outputSize.isEmpty())
        return -1;
    RequestRepaint();
    return 0;
}

void QtVideoRender::GetVideoSize(int* width, int* height)
{
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    *width = m_outputSize.width();
    *height = m_outputSize.height();
}

void QtVideoRender::RequestRepaint()
{
    // One request waits at a time: pictures that come faster than the GUI thread paints would
    // otherwise each post an event for a paint that shows only the latest of them.
    if (m_repaintPending.exchange(true))
        return;
    if (m_repaintBatch) {
        m_repaintBatch->Request(this);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this]() { RepaintNow(); }, Qt::QueuedConnection);
}

void QtVideoRender::RepaintNow()
{
    m_repaintPending = false;
    if (m_widget)
        m_widget->update();
}

void QtVideoRender::SetOpaque(bool opaque)
{
    if (opaque == m_bOpaqueSet)
        return;
    if (opaque)
        m_bWindowOpaque = m_widget->testAttribute(Qt::WA_OpaquePaintEvent);
    m_widget->setAttribute(Qt::WA_OpaquePaintEvent, opaque || m_bWindowOpaque);
    // While a picture shows, floating notices keep off it.
    m_widget->setProperty(kPictureSurfaceProperty, opaque);
    m_bOpaqueSet = opaque;
}

bool QtVideoRender::Paint(const QPaintEvent& event)
{
    const QRect area = m_widget->rect();
    QPainter painter(m_widget);
    VideoOverlay overlay;
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        if (m_nLatestWidth == 0)
            return false; // nothing shown yet: the window paints its own content
        overlay = m_latestOverlay;
        // The window may have been resized since this picture was halved for it.
        const I420Picture picture = I420Picture::FromPacked(m_latest.data(), m_nLatestWidth, m_nLatestHeight);
        if (QImage* const store = WritableStore(painter, area, event)) {
            const QPoint origin = painter.deviceTransform().map(area.topLeft());
            uchar* const bits = store->bits() + origin.y() * store->bytesPerLine() + origin.x() * 4;
            m_paintScaler.Convert(picture, nullptr, bits, store->bytesPerLine(), area.size(), QImage::Format_RGB32);
        } else {
            if (m_paintFallback.size() != area.size())
                m_paintFallback = QImage(area.size(), QImage::Format_RGB32);
            if (m_paintScaler.Convert(picture, nullptr, m_paintFallback))
                painter.drawImage(area.topLeft(), m_paintFallback);
        }
    }
    // Outside the lock: the drawing callback may call back into the player.
    overlay.Paint(painter);
    return true;
}

bool QtVideoRender::PaintConverted()
{
    const QImage picture = m_converter ? m_converter->Picture() : QImage();
    if (picture.isNull())
        return false;
    QPainter painter(m_widget);
    // The window may have been resized since this picture was converted.
    painter.drawImage(m_widget->rect(), picture);
    return true;
}

bool QtVideoRender::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        if (!(m_bConvertedLatest ? PaintConverted() : Paint(static_cast<QPaintEvent&>(*event))))
            return false;
        SetOpaque(true);
        return true;
    case QEvent::Resize: {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        m_outputSize = m_widget->size();
        if (m_converter)
            m_converter->SetOutputSize(m_outputSize);
        break;
    }
    // Hidden by its page or its parent, or minimised (a spontaneous hide that leaves isVisible()
    // set): nothing is converted until it shows again, and the next picture is then drawn.
    case QEvent::Show:
    case QEvent::Hide: {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        m_bVisible = event->type() == QEvent::Show;
        if (m_converter)
            m_converter->SetVisible(m_bVisible);
        break;
    }
    default:
        break;
    }
    return false;
}

#include "GLVideoRender.h"

#include "CMonitorManager.h"
#include "GLVideoPainter.h"
#include "GuiThread.h"
#include "I420Picture.h"
#include "VideoSurfaceProperty.h"

#include <QEvent>
#include <QThread>
#include <QWindow>

#include <cstring>

GLVideoRender::GLVideoRender()
{
    ASSERT_GUI_THREAD();
}

GLVideoRender::~GLVideoRender()
{
    ASSERT_GUI_THREAD();
    Release();
}

int GLVideoRender::Init(WId handle, QWidget* widget, int /*width*/, int /*height*/, bool isWidget)
{
    ASSERT_GUI_THREAD();
    Release();
    QWidget* const window = isWidget ? widget : QWidget::find(handle);
    if (!window)
        return kNoWindow;
    const int result = Bind(window);
    qDebug("initGL()  %d", result);
    if (result != 0)
        return result;
    m_widget = window;
    window->installEventFilter(this);
    window->setProperty(kHardwareVideoProperty, true);
    window->setProperty(kPictureSurfaceProperty, true);
    return 0;
}

int GLVideoRender::Bind(QWidget* window)
{
    m_nativeParent.reset(QWindow::fromWinId(window->winId()));
    m_glWindow = std::make_unique<QWindow>(m_nativeParent.get());
    m_glWindow->setSurfaceType(QSurface::OpenGLSurface);
    // The window's own mouse, keyboard and drops reach it through the video.
    m_glWindow->setFlag(Qt::WindowTransparentForInput);
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // A swap waits for no vertical retrace: one drawing thread per window, none of them paced.
    format.setSwapInterval(0);
    m_glWindow->setFormat(format);
    m_glWindow->setGeometry(QRect(QPoint(0, 0), window->size()));
    m_glWindow->create();

    auto painter = std::make_unique<GLVideoPainter>(m_glWindow.get());
    const int result = painter->Create();
    if (result != 0) {
        m_glWindow.reset();
        m_nativeParent.reset();
        return result;
    }

    CMonitorManager* monitors = CMonitorManager::GetInstance();
    monitors->EnumDevices();
    const CMonitorManager::Device* device = nullptr;
    int originX = 0;
    int originY = 0;
    monitors->GetWindowDevice(window, &device, &originX, &originY);
    qDebug("video drawn on screen %s at (%d, %d)", device ? qPrintable(device->name) : "default", originX, originY);

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nLastResult = 0;
        m_bBound = true;
        m_bStop = false;
        m_bPending = false;
        m_bRedraw = false;
        m_bShowAsked = false;
        m_bExposed = false;
        m_outputSize = window->size();
        m_bVisible = window->isVisible() && !window->window()->isMinimized();
    }
    m_pThread = QThread::create([this]() { DrawLoop(); });
    m_pThread->setObjectName(QStringLiteral("video-gl"));
    painter->MoveToThread(m_pThread);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pPainter = painter.release();
    }
    m_pThread->start();
    m_glWindow->installEventFilter(this);
    return 0;
}

void GLVideoRender::Unbind()
{
    if (m_pThread) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bBound = false;
            m_bStop = true;
        }
        m_wake.notify_all();
        m_pThread->wait();
        delete m_pThread;
        m_pThread = nullptr;
    }
    m_glWindow.reset();
    m_nativeParent.reset();
}

int GLVideoRender::Release()
{
    ASSERT_GUI_THREAD();
    Unbind();
    if (m_widget) {
        m_widget->removeEventFilter(this);
        m_widget->setProperty(kHardwareVideoProperty, false);
        m_widget->setProperty(kPictureSurfaceProperty, false);
        // Without the video the window shows its own content again.
        m_widget->update();
    }
    m_widget = nullptr;
    return 0;
}

int GLVideoRender::Render(const uchar* y, const uchar* u, const uchar* v, int width, int height,
                          const VideoRect* source)
{
    if (!y || !u || !v || width <= 0 || height <= 0)
        return 0;
    const qint64 lumaSize = qint64(width) * height;
    const qint64 chromaSize = qint64(I420Picture::ChromaWidth(width)) * I420Picture::ChromaHeight(height);
    bool showAsked = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bBound)
            return -1;
        // A minimised or hidden window draws nothing until it shows again.
        if (!m_bVisible)
            return 0;
        Picture& next = m_pending;
        next.planes.resize(static_cast<qsizetype>(lumaSize + 2 * chromaSize));
        char* const planes = next.planes.data();
        std::memcpy(planes, y, static_cast<size_t>(lumaSize));
        std::memcpy(planes + lumaSize, u, static_cast<size_t>(chromaSize));
        std::memcpy(planes + lumaSize + chromaSize, v, static_cast<size_t>(chromaSize));
        next.width = width;
        next.height = height;
        next.source = source ? std::optional<VideoRect>(*source) : std::nullopt;
        next.overlay = m_overlay;
        m_bPending = true;
        showAsked = m_bShowAsked;
        m_bShowAsked = true;
    }
    // Mapped only once it has a picture to show: a new drawing window holds whatever the screen
    // showed there (the last picture of the stream the window showed before) until it is drawn.
    if (!showAsked)
        QMetaObject::invokeMethod(
            this,
            [this]() {
                if (m_glWindow)
                    m_glWindow->show();
            },
            Qt::QueuedConnection);
    m_wake.notify_one();
    return m_nLastResult;
}

int GLVideoRender::Redraw()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bBound || m_outputSize.isEmpty())
            return -1;
        m_bRedraw = true;
    }
    m_wake.notify_one();
    return 0;
}

void GLVideoRender::GetVideoSize(int* width, int* height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *width = m_outputSize.width();
    *height = m_outputSize.height();
}

void GLVideoRender::DrawLoop()
{
    std::unique_ptr<GLVideoPainter> painter;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        painter.reset(m_pPainter);
        m_pPainter = nullptr;
    }
    Picture picture;
    for (;;) {
        QSize output;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this]() { return m_bStop || m_bPending || m_bRedraw; });
            if (m_bStop)
                break;
            if (m_bPending) {
                // The drawn picture's buffer becomes the next one to fill: no allocation per picture.
                std::swap(picture, m_pending);
                m_bPending = false;
            }
            m_bRedraw = false;
            output = m_bVisible && m_bExposed ? m_outputSize : QSize();
        }
        if (picture.planes.isEmpty() || output.isEmpty())
            continue;
        const I420Picture planes = I420Picture::FromPacked(reinterpret_cast<const uchar*>(picture.planes.constData()),
                                                           picture.width, picture.height);
        const int result = painter->Draw(planes, picture.source ? &*picture.source : nullptr, picture.overlay, output);
        m_nLastResult = result;
        if (result == 0)
            ++m_nDrawn;
    }
    // The context goes on the thread it belongs to, while its window still stands.
    painter.reset();
}

void GLVideoRender::SetOutputSize(const QSize& size)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outputSize = size;
        m_bRedraw = true;
    }
    m_wake.notify_one();
}

void GLVideoRender::SetVisible(bool visible)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bVisible = visible;
    }
    m_wake.notify_one();
}

bool GLVideoRender::eventFilter(QObject* watched, QEvent* event)
{
    // Mapped or uncovered, the drawing window has lost what was drawn into it: the last picture
    // is drawn again.
    if (m_glWindow && watched == m_glWindow.get()) {
        if (event->type() == QEvent::Expose) {
            const bool exposed = m_glWindow->isExposed();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bExposed = exposed;
            }
            if (exposed)
                Redraw();
        }
        return false;
    }
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    // Moved to another top-level window, the window gets a new native window and the old one
    // goes with everything drawn into it: the drawing stops before, and starts again in the new
    // native window as soon as it exists, with a new context.
    case QEvent::ParentAboutToChange:
        Unbind();
        return false;
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
        if (m_widget->internalWinId() == 0)
            Unbind();
        else if (!m_pThread && Bind(m_widget) != 0)
            qWarning("Video window: no graphics context for its new native window");
        return false;
    case QEvent::Resize:
        if (m_glWindow)
            m_glWindow->resize(m_widget->size());
        SetOutputSize(m_widget->size());
        break;
    case QEvent::Show:
    case QEvent::Hide:
        SetVisible(event->type() == QEvent::Show);
        break;
    default:
        break;
    }
    return false;
}

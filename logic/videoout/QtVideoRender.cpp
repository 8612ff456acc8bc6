#include "QtVideoRender.h"

#include <QEvent>
#include <QPainter>
#include <QThread>

QtVideoRender::QtVideoRender(QObject* parent)
    : QObject(parent)
{
}

QtVideoRender::~QtVideoRender()
{
    Release();
}

int QtVideoRender::Init(WId handle, QWidget* widget, int width, int height, bool isWidget)
{
    Release();
    QWidget* const window = isWidget ? widget : QWidget::find(handle);
    if (!window)
        return -1;
    if (window->thread() != thread())
        return -2;
    m_nWidth = width;
    m_nHeight = height;
    m_widget = window;
    m_converter = std::make_shared<CPictureConverter>(QImage::Format_RGB32);
    m_converter->SetOutputSize(window->size());
    m_converter->SetVisible(window->isVisible());
    // The converter holds the lock while it calls the sink and the destructor clears the sink
    // under the same lock, so a request is never posted to a renderer that is gone.
    m_converter->SetSink([this](const QImage&) { RequestRepaint(); });
    window->installEventFilter(this);
    return 0;
}

int QtVideoRender::Release()
{
    if (m_converter) {
        m_converter->SetSink(nullptr);
        m_converter.reset();
    }
    if (m_widget) {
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
    if (!m_converter)
        return -1;
    m_nWidth = width;
    m_nHeight = height;
    const I420Picture picture{y, u, v, width, height};
    if (QThread::currentThread() == thread()) {
        CPictureConverter::ConvertOnPool(m_converter, picture, source, m_overlay);
        return 0;
    }
    return m_converter->Convert(picture, source, m_overlay);
}

int QtVideoRender::Redraw()
{
    if (!m_converter || m_converter->OutputSize().isEmpty())
        return -1;
    RequestRepaint();
    return 0;
}

void QtVideoRender::GetVideoSize(int* width, int* height)
{
    const QSize size = m_converter ? m_converter->OutputSize() : QSize();
    *width = size.width();
    *height = size.height();
}

void QtVideoRender::RequestRepaint()
{
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (m_widget)
                m_widget->update();
        },
        Qt::QueuedConnection);
}

bool QtVideoRender::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget || !m_converter)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        const QImage picture = m_converter->Picture();
        if (picture.isNull())
            return false; // nothing shown yet: the window paints its own content
        QPainter painter(m_widget);
        // The window may have been resized since this picture was converted.
        painter.drawImage(m_widget->rect(), picture);
        return true;
    }
    case QEvent::Resize:
        m_converter->SetOutputSize(m_widget->size());
        break;
    case QEvent::Show:
    case QEvent::Hide:
        m_converter->SetVisible(m_widget->isVisible());
        break;
    default:
        break;
    }
    return false;
}

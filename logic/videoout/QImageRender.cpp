#include "QImageRender.h"

#include <QThread>

QImageRender::QImageRender(QObject* parent)
    : QObject(parent)
{
}

QImageRender::~QImageRender()
{
    Release();
}

int QImageRender::Init(WId handle, QWidget* widget, int width, int height, bool isWidget)
{
    Release();
    QWidget* const window = isWidget ? widget : QWidget::find(handle);
    if (!window)
        return -1;
    m_receiver = window;
    if (window->metaObject()->indexOfSlot("slot_ImageChange(QImage)") >= 0)
        connect(this, SIGNAL(sig_ImageChange(QImage)), window, SLOT(slot_ImageChange(QImage)));
    connect(this, &QImageRender::sig_RefreshWnd, window, qOverload<>(&QWidget::update));
    m_converter = std::make_shared<CPictureConverter>(QImage::Format_RGB888);
    m_converter->SetOutputSize(QSize(width, height));
    // The converter holds its lock while it calls the sink and Release clears the sink under the
    // same lock, so no signal leaves a renderer that is gone. Across threads both signals queue.
    m_converter->SetSink([this](const QImage& picture) {
        emit sig_ImageChange(picture);
        emit sig_RefreshWnd();
    });
    return 0;
}

int QImageRender::Release()
{
    if (!m_converter)
        return 0;
    m_converter->SetSink(nullptr);
    m_converter.reset();
    emit sig_ImageChange(QImage());
    emit sig_RefreshWnd();
    if (m_receiver)
        disconnect(this, nullptr, m_receiver, nullptr);
    m_receiver = nullptr;
    return 0;
}

int QImageRender::Render(const uchar* y, const uchar* u, const uchar* v, int width, int height,
                         const VideoRect* source)
{
    if (!y || !u || !v || width <= 0 || height <= 0)
        return 0;
    if (!m_converter)
        return -1;
    m_converter->SetOutputSize(QSize(width, height));
    const I420Picture picture{y, u, v, width, height};
    if (QThread::currentThread() == thread()) {
        CPictureConverter::ConvertOnPool(m_converter, picture, source, m_overlay);
        return 0;
    }
    return m_converter->Convert(picture, source, m_overlay);
}

int QImageRender::Redraw()
{
    const QImage picture = m_converter ? m_converter->Picture() : QImage();
    if (picture.isNull())
        return -1;
    emit sig_ImageChange(picture);
    emit sig_RefreshWnd();
    return 0;
}

void QImageRender::GetVideoSize(int* width, int* height)
{
    const QSize size = m_converter ? m_converter->OutputSize() : QSize();
    *width = size.width();
    *height = size.height();
}

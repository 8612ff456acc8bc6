/*
 * Passes converted pictures to a widget through signals and draws nothing itself. Init binds the
 * widget and starts the conversion, whose callback emits each picture followed by a refresh;
 * Release undoes this and can be called repeatedly.
 */
#include "QImageRender.h"

QImageRender::QImageRender()
    : CConvertingRender(true)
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
    // A widget without this slot still gets the update() connection below.
    if (window->metaObject()->indexOfSlot("slot_ImageChange(QImage)") >= 0)
        connect(this, SIGNAL(sig_ImageChange(QImage)), window, SLOT(slot_ImageChange(QImage)));
    connect(this, &QImageRender::sig_RefreshWnd, window, qOverload<>(&QWidget::update));
    // Emitted on the decoding thread: both signals queue to the widget's thread.
    StartConverting(QImage::Format_RGB888, QSize(width, height), [this](const QImage& picture) {
        emit sig_ImageChange(picture);
        emit sig_RefreshWnd();
    });
    return 0;
}

int QImageRender::Release()
{
    if (!m_converter)
        return 0;
    // Conversion stops before the null image goes out, and the disconnect comes last because the
    // receiver must still get that image.
    StopConverting();
    emit sig_ImageChange(QImage());
    emit sig_RefreshWnd();
    if (m_receiver)
        disconnect(this, nullptr, m_receiver, nullptr);
    m_receiver = nullptr;
    return 0;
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

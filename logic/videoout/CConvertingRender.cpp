#include "CConvertingRender.h"

#include <QThread>

CConvertingRender::CConvertingRender(bool outputIsPicture)
    : m_bOutputIsPicture(outputIsPicture)
{
}

void CConvertingRender::StartConverting(QImage::Format format, const QSize& outputSize, CPictureConverter::Sink sink)
{
    m_converter = std::make_shared<CPictureConverter>(format);
    m_converter->SetOutputSize(outputSize);
    // The converter calls the sink under its lock and StopConverting clears the sink under the
    // same lock, so a sink never runs for a renderer that is gone.
    m_converter->SetSink(std::move(sink));
}

void CConvertingRender::StopConverting()
{
    if (!m_converter)
        return;
    m_converter->SetSink(nullptr);
    m_converter.reset();
}

int CConvertingRender::Render(const uchar* y, const uchar* u, const uchar* v, int width, int height,
                              const VideoRect* source)
{
    if (!y || !u || !v || width <= 0 || height <= 0)
        return 0;
    if (!m_converter)
        return -1;
    if (m_bOutputIsPicture)
        m_converter->SetOutputSize(QSize(width, height));
    const I420Picture picture{y, u, v, width, height};
    if (QThread::currentThread() == thread()) {
        CPictureConverter::ConvertOnPool(m_converter, picture, source, m_overlay);
        return 0;
    }
    return m_converter->Convert(picture, source, m_overlay);
}

void CConvertingRender::GetVideoSize(int* width, int* height)
{
    const QSize size = m_converter ? m_converter->OutputSize() : QSize();
    *width = size.width();
    *height = size.height();
}

#pragma once

#include "CPictureConverter.h"
#include "VideoRender.h"

#include <QObject>

#include <memory>

// The common part of the renderers that convert pictures with a CPictureConverter: a picture
// rendered on the renderer's own (GUI) thread is converted on the thread pool, any other is
// converted on the calling decoding thread.
class CConvertingRender : public QObject, public VideoRender
{
public:
    // -1 when not bound or the picture cannot be converted.
    int Render(const uchar* y, const uchar* u, const uchar* v, int width, int height, const VideoRect* source) override;
    void GetVideoSize(int* width, int* height) override;

protected:
    // outputIsPicture: the output takes each picture's own size rather than a size set from outside.
    explicit CConvertingRender(bool outputIsPicture);

    void StartConverting(QImage::Format format, const QSize& outputSize, CPictureConverter::Sink sink);
    // Later pictures, even those still converting on the pool, reach no sink.
    void StopConverting();

    std::shared_ptr<CPictureConverter> m_converter;

private:
    const bool m_bOutputIsPicture;
};

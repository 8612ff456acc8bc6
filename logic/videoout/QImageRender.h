#pragma once

#include "CPictureConverter.h"
#include "VideoRender.h"

#include <QObject>
#include <QPointer>

#include <memory>

// Hands each picture out as a QImage (RGB888, the picture's own size) instead of drawing it:
// the e-map's video pop-up shows what it receives. Bound to a widget, it connects its
// sig_ImageChange(QImage) to the widget's slot_ImageChange(QImage) when the widget has that slot,
// and its sig_RefreshWnd() to the widget's update(). Every image is a picture of its own that
// the renderer never writes again, so the receiver may keep it as long as it likes.
class QImageRender : public QObject, public VideoRender
{
    Q_OBJECT
public:
    explicit QImageRender(QObject* parent = nullptr);
    ~QImageRender() override;

    // -1 without a widget.
    int Init(WId handle, QWidget* widget, int width, int height, bool isWidget) override;
    // Sends a null image, so the receiver lets go of the last picture.
    int Release() override;
    // -1 when not bound or the picture cannot be converted. A call on the renderer's own
    // (GUI) thread converts on the thread pool instead.
    int Render(const uchar* y, const uchar* u, const uchar* v, int width, int height,
               const VideoRect* source) override;
    // Sends the last image again; -1 before the first one.
    int Redraw() override;
    // The size of the last picture.
    void GetVideoSize(int* width, int* height) override;

signals:
    void sig_ImageChange(QImage image);
    void sig_RefreshWnd();

private:
    std::shared_ptr<CPictureConverter> m_converter;
    QPointer<QObject> m_receiver;
};

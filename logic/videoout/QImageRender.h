#pragma once

#include "CConvertingRender.h"

#include <QPointer>

// Hands each picture out as a QImage (RGB888, the picture's own size) instead of drawing it:
// the e-map's video pop-up shows what it receives. Bound to a widget, it connects its
// sig_ImageChange(QImage) to the widget's slot_ImageChange(QImage) when the widget has that slot,
// and its sig_RefreshWnd() to the widget's update(). Every image is a picture of its own that
// the renderer never writes again, so the receiver may keep it as long as it likes.
class QImageRender : public CConvertingRender
{
    Q_OBJECT
public:
    QImageRender();
    ~QImageRender() override;

    // -1 without a widget.
    int Init(WId handle, QWidget* widget, int width, int height, bool isWidget) override;
    // Sends a null image, so the receiver lets go of the last picture.
    int Release() override;
    // Sends the last image again; -1 before the first one.
    int Redraw() override;

signals:
    void sig_ImageChange(QImage image);
    void sig_RefreshWnd();

private:
    QPointer<QObject> m_receiver;
};

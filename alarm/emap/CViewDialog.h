#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>

// The small frameless window in which the map view shows a camera label's live video. The
// image renderer hands it a picture of its own per frame; it paints the latest one stretched
// over itself. A left drag moves it; any other button opens a menu whose one entry stops the
// video and hides it. GUI thread only.
class CViewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CViewDialog(QWidget* parent = nullptr);
    // Goes with its map view, possibly while its video plays: the decoders let go of it and the
    // video of the record bound to it stops.
    ~CViewDialog() override;

    // The e-map window record (0 or 1) this pop-up is bound to; -1 until the view sets it.
    void setWndIndex(int index) { m_wndIndex = index; }
    int wndIndex() const { return m_wndIndex; }
    QImage image() const { return m_image; }

signals:
    // The decode channel tells each of its windows the picture size; the pop-up stretches every
    // picture over itself and does not follow it.
    void sig_VideoResize(int width, int height);

public slots:
    // Stops a live video of the bound record (request 152) and hides the pop-up.
    void slot_Closewindow();
    // The renderer's latest picture; a null one clears the pop-up.
    void slot_ImageChange(QImage image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    QPoint m_startPos;
    QPoint m_startGlobalPos;
    int m_wndIndex = -1;
    QImage m_image;
};

#pragma once

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QRgb>

class CShapeWidget;
class CTimerLine;

// The scale of the 24-hour time line: hour ticks and labels over the coloured bar, with the
// thumb that marks the chosen second. It is wider than the view that clips it when zoomed in;
// the wheel zooms around the pointer and a drag on the labels or below the bar pans it.
class CTimerSlider : public QFrame
{
    Q_OBJECT
public:
    // Zooming in stops at this many visible widths.
    static constexpr int kMaxZoom = 200;

    explicit CTimerSlider(QWidget* parent = nullptr);

    // Creates the coloured bar for `count` seconds.
    void SetRange(int count);
    // False (nothing changes) without a bar or unless there is one colour per second.
    bool SetColors(const QList<QRgb>& colours);
    void SetValue(int seconds) { m_nValue = seconds; }
    int Value() const { return m_nValue; }
    bool IsThumbPressed() const;
    // The thumb's top-left; the value becomes the second under the thumb's centre.
    void SetThumbPos(int x, int y);

    CShapeWidget* Thumb() const { return m_pThumb; }
    CTimerLine* Bar() const { return m_pLine; }
    double ViewWidth() const { return m_dViewWidth; }
    double CurrentWidth() const { return m_dCurrentWidth; }
    double DrawnEnd() const { return m_dDrawnEnd; }

signals:
    void sig_SliderMoved(int seconds);
    void sig_SliderReleased(int seconds);
    void sig_MouseDbCLick(int seconds);

public slots:
    void slot_BtnMoved(int x, int y);
    void slot_BtnRelease(int x, int y);
    // Puts the thumb's centre on a second.
    void slot_SetCurNum(int seconds);
    // Puts the thumb's centre on x of the bar.
    void slot_MouseDbClice(int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Lays the bar and the thumb out along the scale as last painted.
    void Relayout();
    // Seconds per unit of thumb x.
    double ThumbSpan() const { return m_dLineEnd - m_dThumbLeftLimit - m_dThumbWidth / 2; }

    CTimerLine* m_pLine = nullptr;
    CShapeWidget* m_pThumb = nullptr;
    double m_dThumbLeftLimit = 0;
    double m_dLineEnd = 0;
    double m_dThumbTop = 0;
    bool m_bRelayout = false;
    QPoint m_thumbPos;
    int m_nCount = 0;
    int m_nValue = 0;
    double m_dThumbWidth = 0;
    double m_dViewWidth = 0;
    double m_dCurrentWidth = 0;
    double m_dDrawnEnd = 0;
    bool m_bPanning = false;
    QPoint m_pressPos;
    QPoint m_pressGlobalPos;
};

#pragma once

#include <QWidget>

class QSlider;

// The playback tool bar's file progress bar: a horizontal slider over a scale of 20 intervals
// with its end values written at both ends. A left press anywhere on the slider takes the handle
// there, a drag moves it with the mouse, and the release leaves it under the mouse, whatever the
// style does with presses beside the handle.
class CLinSliderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CLinSliderWidget(QWidget* parent = nullptr);

    int GetValue() const;
    void SetValue(int value);
    void SetRange(int minimum, int maximum);
    QSlider* Slider() const { return m_pSlider; }

signals:
    void sliderReleased();
    void sliderPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The slider value under a point of the slider.
    int ValueAt(const QPoint& pos) const;

    QSlider* m_pSlider = nullptr;
    int m_nMinimum = 0;
    int m_nMaximum = 0;
};

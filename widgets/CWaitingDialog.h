#pragma once

#include <QColor>
#include <QDialog>

// A painted busy indicator: twelve rounded bars in a circle whose brightness steps round by 30
// degrees a tick. Used as a small child widget inside a dialog or panel.
class CWaitingDialog : public QDialog
{
    Q_OBJECT
    // Black unless the skin's sheet sets "qproperty-barColor", so a dark skin can keep it visible.
    Q_PROPERTY(QColor barColor READ GetBarColor WRITE SetBarColor)
public:
    explicit CWaitingDialog(QWidget* parent);
    ~CWaitingDialog() override;

    void Start();
    void Stop();
    void SetShowWhenStopped(bool show);
    void SetDelay(int delay_ms);

    QColor GetBarColor() const { return m_barColor; }
    void SetBarColor(const QColor& colour);

    int GetDelay() const { return m_delay; }
    bool IsShowWhenStopped() const { return m_showWhenStopped; }
    bool IsRunning() const { return m_timerId != -1; }

    // Sizes of the bars for a spinner whose smaller side is `side` pixels, truncated at each step.
    struct BarGeometry
    {
        int outerRadius = 0;
        int innerRadius = 0;
        int barHeight = 0;
        int barWidth = 0;
        int cornerRadius = 0;
    };
    static BarGeometry BarGeometryFor(int side);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_angle = 0;
    int m_timerId = -1;
    int m_delay = 40;
    bool m_showWhenStopped = false;
    QColor m_barColor = Qt::black;
};

#pragma once

#include <QFrame>
#include <QList>
#include <QRgb>

// The coloured bar of the 24-hour time line: one colour per second of the day, drawn as runs
// of equal colours. Where several seconds share a pixel, the first run drawn there keeps it.
class CTimerLine : public QFrame
{
    Q_OBJECT
public:
    // One rectangle of the bar, x from left to right inclusive.
    struct ColourRun
    {
        int left = 0;
        int right = 0;
        QRgb colour = 0;
    };

    // A second without recording: all four bytes 0x80, drawn grey.
    static constexpr QRgb kNoRecording = 0x80808080u;

    explicit CTimerLine(QWidget* parent = nullptr);

    // The number of seconds; the colours become grey.
    void SetCount(unsigned int n);
    int Count() const { return static_cast<int>(m_colours.size()); }
    // Refused (false, nothing changes) unless there is one colour per second.
    bool SetColors(const QList<QRgb>& colours);
    const QList<QRgb>& Colors() const { return m_colours; }

    // The rectangles that paint `colours` over a bar `width` pixels wide.
    static QList<ColourRun> ColourRuns(const QList<QRgb>& colours, int width);

signals:
    // A left double click at x.
    void sig_mouseDbClick(int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QList<QRgb> m_colours;
};

#pragma once

#include "MainWindowParts.h"

#include <QDialog>
#include <QPixmap>
#include <QPoint>

#include <functional>

class QLabel;

// The floating counter of unhandled alarms: a small frameless window above all others near the
// top right corner of the screen. It shows the count ("99+" from 100 up), blinks between its two
// pictures once a tick while any alarm is unhandled, is dragged by its top 50 pixels, and opens
// the events page on a double click. GUI thread only.
class CAlarmEventDialog : public QDialog, public IAlarmCounter
{
    Q_OBJECT
public:
    // `openEvents` opens or selects the events page; `tick_ms` is the blink period.
    CAlarmEventDialog(QWidget* parent, std::function<void()> openEvents, int tick_ms = 1000);
    ~CAlarmEventDialog() override;

    QWidget* Widget() override { return this; }
    // Leaves the blink state as it is.
    void UpdateCount(int count) override;

    // The count as the label shows it: the number up to 99, "99+" from 100 up.
    static QString CountText(int count);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildForm();
    void LoadPicture(bool normal);

    QLabel* m_pLabel = nullptr;
    std::function<void()> m_openEvents;
    // True shows the normal picture.
    bool m_bBlink = true;
    // Set by a left press in the top 50 pixels, cleared by the left release.
    bool m_bDragging = false;
    QPoint m_windowAtPress;
    QPoint m_globalAtPress;
    QPixmap m_picture;
};

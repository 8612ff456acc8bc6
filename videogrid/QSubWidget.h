#pragma once

#include "MosaiqTypes.h"

#include <QFrame>
#include <QPoint>

class QMyLabel;
class QTreeWidgetItem;

// The video surface of a cell: the video label placed in the picture's aspect, the active
// border, mouse PTZ, rectangle selection, the mouse events of remote control, and drops of
// channels from the program's trees. PTZ directions and rectangles are in label pixels.
class QSubWidget : public QFrame
{
    Q_OBJECT
public:
    // PTZ commands the mouse sends besides the directions 1 to 8 (0 is none).
    enum PtzWheelCommand {
        PTZ_ZOOM_IN = 9,
        PTZ_ZOOM_OUT = 10,
    };
    // Cursor choices past the directions.
    enum CursorChoice {
        CURSOR_EXCHANGE_DRAG = 11,
        CURSOR_EXCHANGE_DONE = 12,
    };
    static constexpr int kRectangleReport_ms = 50;
    static constexpr int kWheelZoom_ms = 1000;

    QSubWidget(int nWndIndex, QWidget* parent);
    ~QSubWidget() override;

    // The direction code (1 up ... 8 down and right) of a pointer offset from the picture's
    // centre, y downward.
    static int GetDirection(int dx, int dy);

    int WndIndex() const { return m_nWndIndex; }
    QMyLabel* Label() const { return m_pLabel; }

    // 0 or -1 none, 1 mouse PTZ, 2 rectangle selection; other values change nothing.
    void SetFunctionMode(int mode);
    bool IsPtzMode() const { return m_bPtzMode; }
    bool IsRectangleMode() const { return m_bRectangleMode; }
    void SetMessage(const QString& text);
    // Mouse function off, message emptied. Aspect and video size stay.
    void Reset();
    void SetActive(bool active);
    bool IsActive() const { return m_bActive; }
    void SetRemoteControl(bool on) { m_bRemoteControl = on; }
    bool IsRemoteControl() const { return m_bRemoteControl; }
    void SetRefreshEnabled(bool on);
    bool IsRefreshEnabled() const;

    WndScase GetScaseType() const { return m_nScase; }
    void SetScaseType(WndScase mode);
    void GetVideoSize(int& width, int& height) const;
    void SetVideoSize(int width, int height);
    void SetTourMode(int mode);
    // Shows one of the direction or cursor choices on the label.
    void ShowCursor(int choice);

    // Places the label in the aspect in force.
    void UpdateLabelGeometry();

signals:
    void action(QSubWidget* surface);
    void sig_rightBtnClick();
    void DoubleClickVideoWidget(int nWndIndex, int nParam);
    // Declared for the program's use; the surface never emits it.
    void ExchangeDisplay(int nSrcWnd, int nDisWnd);
    void sig_sendPtzCommand(int nCommand, int nType);
    void sig_RectanglePoint(int nWndIndex, QPoint start, QPoint cur);
    void sig_selectRegion(int nWndIndex, QPoint start, QPoint end);
    void sig_mouseRelease();
    // nMouseType 0 left, 1 right, 2 left double click; nDownUp 0 pressed, 1 released.
    void sig_sendMouseMsg(int nMouseType, int nDownUp, QPoint pt);
    void sig_DragEvent(QTreeWidgetItem* item, int nWndIndex);

public slots:
    void slot_DragEvent(QTreeWidgetItem* item);
    void slot_VideoResize(int width, int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdatePtzSizes(const QSize& size);
    void OnLabelPress(const QMouseEvent* event);
    void OnLabelRelease(const QMouseEvent* event);
    void OnLabelMove(const QMouseEvent* event);
    void OnLabelWheel(const QWheelEvent* event);
    void ApplyRatio(int ratioWidth, int ratioHeight);

    const int m_nWndIndex;
    int m_nRatioHeight = 0;
    int m_nRatioWidth = 0;
    int m_nVideoHeight = 0;
    int m_nVideoWidth = 0;
    WndScase m_nScase = SCASE_FILL;
    bool m_bPtzMode = false;
    bool m_bRectangleMode = false;
    bool m_bLeftButtonHeld = false;
    bool m_bRemoteControl = false;
    bool m_bActive = false;
    int m_nHalfWidth = 0;
    int m_nHalfHeight = 0;
    int m_nDeadHalfWidth = 0;
    int m_nDeadHalfHeight = 0;
    int m_nDirectionUnderPointer = 0;
    int m_nDirectionSent = 0;
    int m_nRectangleTimer = 0;
    QPoint m_rectangleStart;
    QPoint m_rectangleCurrent;
    int m_nWheelTimer = 0;
    int m_nWheelCommand = 0;
    qint64 m_nLastWheel_ms = 0;
    QMyLabel* m_pLabel = nullptr;
};

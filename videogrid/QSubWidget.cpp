/*
 * Turns mouse input on the video label into signals for the program, and keeps the label centred
 * in the chosen aspect. An event filter sees the label's mouse, wheel and resize events first and
 * picks their meaning from the PTZ, rectangle and remote control flags. A press then travels on to
 * this frame, which records that the left button is held, and the label's move handler needs that
 * flag before it treats motion as a drag. Two timers report a growing rectangle and end a wheel
 * zoom. PTZ arithmetic uses half sizes that must follow each change of label size.
 */
#include "QSubWidget.h"

#include "CMosaiqResource.h"
#include "CMosaiqSkin.h"
#include "QMyLabel.h"

#include <QDateTime>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QTreeWidgetItem>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

namespace {

// These codes serve both as the command number of sig_sendPtzCommand and as the cursor choice of
// ShowCursor. New values must therefore stay clear of 9 to 12, which the zoom commands and
// exchange cursors take.
enum Direction {
    DIRECTION_NONE = 0,
    DIRECTION_UP = 1,
    DIRECTION_DOWN = 2,
    DIRECTION_LEFT = 3,
    DIRECTION_RIGHT = 4,
    DIRECTION_UP_LEFT = 5,
    DIRECTION_DOWN_LEFT = 6,
    DIRECTION_UP_RIGHT = 7,
    DIRECTION_DOWN_RIGHT = 8,
};

constexpr int PTZ_START = 0;
constexpr int PTZ_STOP = 1;
constexpr int MOUSE_LEFT = 0;
constexpr int MOUSE_RIGHT = 1;
constexpr int MOUSE_LEFT_DOUBLE = 2;
constexpr int MOUSE_DOWN = 0;
constexpr int MOUSE_UP = 1;
// The dead zone reaches this fraction of the half size to each side of the centre: for a half
// width of 199 that is 199 / 5 = 39 pixels.
constexpr int DEAD_ZONE_DIVISOR = 5;
// A wheel zoom stops once the wheel has rested this long when the timer fires.
constexpr qint64 WHEEL_REST_ms = 9;

// The sector bounds of the eight directions, with pi as the grid has always taken it.
const double PI_APPROX = 3.1415926;
// About 0.414 and 2.414, the slopes at 22.5 and 67.5 degrees. They cut each quadrant so that each
// direction owns a 45 degree sector.
const double TAN_PI_8 = std::tan(PI_APPROX / 8);
const double TAN_3PI_8 = std::tan(3 * PI_APPROX / 8);

const char* CursorPicture(int choice)
{
    switch (choice) {
    case DIRECTION_NONE:
        return "/VideoWidget/ptzcenter.png";
    case DIRECTION_UP:
        return "/VideoWidget/ptzup.png";
    case DIRECTION_DOWN:
        return "/VideoWidget/ptzdown.png";
    case DIRECTION_LEFT:
        return "/VideoWidget/ptzleft.png";
    case DIRECTION_RIGHT:
        return "/VideoWidget/ptzright.png";
    case DIRECTION_UP_LEFT:
        return "/VideoWidget/ptzleftup.png";
    case DIRECTION_DOWN_LEFT:
        return "/VideoWidget/ptzleftdown.png";
    case DIRECTION_UP_RIGHT:
        return "/VideoWidget/ptzrightup.png";
    case DIRECTION_DOWN_RIGHT:
        return "/VideoWidget/ptzrightdown.png";
    case QSubWidget::CURSOR_EXCHANGE_DRAG:
        return "/VideoWidget/window_Drag.png";
    default:
        // A choice without a picture, such as the -1 used when the pointer leaves the PTZ area,
        // ends as the arrow in CursorFor.
        return nullptr;
    }
}

// Picture cursors are read once and kept; a missing picture gives the arrow.
QCursor CursorFor(int choice)
{
    if (choice == QSubWidget::CURSOR_EXCHANGE_DONE)
        return QCursor(Qt::PointingHandCursor);
    const char* picture = CursorPicture(choice);
    if (!picture)
        return QCursor(Qt::ArrowCursor);
    static QHash<int, QCursor> cursors;
    auto found = cursors.constFind(choice);
    if (found == cursors.constEnd()) {
        const QPixmap pixmap(CMosaiqSkin::GetInstance()->m_strSkinPath + QLatin1String(picture));
        // The fallback arrow is stored too, so a missing file is not looked for again. The
        // iterator is taken from insert because inserting may rehash and invalidate the old one.
        // Entries are keyed by choice alone, so a later change of skin path does not reload them.
        found = cursors.insert(choice, pixmap.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(pixmap));
    }
    return *found;
}

} // namespace

QSubWidget::QSubWidget(int nWndIndex, QWidget* parent)
    : QFrame(parent)
    , m_nWndIndex(nWndIndex)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pLabel = new QMyLabel(this);
    m_pLabel->setAlignment(Qt::AlignCenter);
    QMyLabel::LoadIdlePictureOnce(CMosaiqSkin::GetInstance()->m_strSkinPath);

    QPalette palette = m_pLabel->palette();
    // The label fills its own background from this brush, which shows wherever no idle picture or
    // video covers it; that needs the auto fill set below.
    palette.setBrush(m_pLabel->backgroundRole(), QBrush(CMosaiqResource::GetInstance()->m_backColor));
    m_pLabel->setPalette(palette);
    m_pLabel->setAutoFillBackground(true);

    // The label is a child of this frame and would get the mouse first; the filter lets the frame
    // act in label coordinates without the label knowing of PTZ or rectangles.
    m_pLabel->installEventFilter(this);
    connect(m_pLabel, &QMyLabel::sig_DragEvent, this, &QSubWidget::slot_DragEvent);
    connect(m_pLabel, &QMyLabel::sig_VideoResize, this, &QSubWidget::slot_VideoResize);
}

QSubWidget::~QSubWidget() = default;

// Compares |dy| with |dx| times the two sector slopes, which avoids a division. For dx = 100 the
// bounds are 41.4 and 241.4: dy = 41 gives right, dy = 42 down and right, dy = 242 down. The
// offset (0, 0) yields left, so OnLabelMove filters the centre out through the dead zone first.
int QSubWidget::GetDirection(int dx, int dy)
{
    if (dx == 0) {
        if (dy > 0)
            return DIRECTION_DOWN;
        return dy < 0 ? DIRECTION_UP : DIRECTION_LEFT;
    }
    if (dy == 0)
        return dx > 0 ? DIRECTION_RIGHT : DIRECTION_LEFT;

    const double a = std::abs(dx);
    const double b = std::abs(dy);
    const bool horizontal = b < a * TAN_PI_8;
    const bool vertical = b > a * TAN_3PI_8;
    const int vertically = dy > 0 ? DIRECTION_DOWN : DIRECTION_UP;
    const int horizontally = dx > 0 ? DIRECTION_RIGHT : DIRECTION_LEFT;
    if (horizontal)
        return horizontally;
    if (vertical)
        return vertically;
    if (dx > 0)
        return dy > 0 ? DIRECTION_DOWN_RIGHT : DIRECTION_UP_RIGHT;
    return dy > 0 ? DIRECTION_DOWN_LEFT : DIRECTION_UP_LEFT;
}

// PTZ and rectangle mode exclude each other: each accepted value writes both flags, and an unknown
// one leaves both as they were.
void QSubWidget::SetFunctionMode(int mode)
{
    switch (mode) {
    case 0:
    case -1:
        m_bPtzMode = false;
        m_bRectangleMode = false;
        break;
    case 1:
        m_bPtzMode = true;
        m_bRectangleMode = false;
        break;
    case 2:
        m_bPtzMode = false;
        m_bRectangleMode = true;
        break;
    default:
        break;
    }
}

void QSubWidget::SetMessage(const QString& text)
{
    m_pLabel->SetMessage(text);
}

void QSubWidget::Reset()
{
    SetFunctionMode(0);
    m_pLabel->SetMessage(QString());
    // Needed although SetMessage repaints, since that happens only when the text changes; a label
    // whose message was already empty would otherwise keep its last picture.
    m_pLabel->update();
}

void QSubWidget::SetActive(bool active)
{
    m_bActive = active;
}

void QSubWidget::SetRefreshEnabled(bool on)
{
    m_pLabel->SetRefreshEnabled(on);
}

bool QSubWidget::IsRefreshEnabled() const
{
    return m_pLabel->IsRefreshEnabled();
}

void QSubWidget::SetTourMode(int mode)
{
    m_pLabel->SetTourMode(mode);
}

void QSubWidget::ShowCursor(int choice)
{
    m_pLabel->setCursor(CursorFor(choice));
}

// Translates the mode into a ratio and places the label again. A ratio of 0 : 0 means fill, so
// SCASE_VIDEO_SIZE also fills the cell until a video size is known. A value outside the
// enumeration keeps the previous ratio.
void QSubWidget::SetScaseType(WndScase mode)
{
    if (mode == m_nScase)
        return;
    m_nScase = mode;
    switch (mode) {
    case SCASE_VIDEO_SIZE:
        ApplyRatio(m_nVideoWidth, m_nVideoHeight);
        break;
    case SCASE_FILL:
        ApplyRatio(0, 0);
        break;
    case SCASE_1_1:
        ApplyRatio(1, 1);
        break;
    case SCASE_4_3:
        ApplyRatio(4, 3);
        break;
    case SCASE_3_4:
        ApplyRatio(3, 4);
        break;
    case SCASE_5_4:
        ApplyRatio(5, 4);
        break;
    case SCASE_4_5:
        ApplyRatio(4, 5);
        break;
    case SCASE_16_9:
        ApplyRatio(16, 9);
        break;
    case SCASE_9_16:
        ApplyRatio(9, 16);
        break;
    case SCASE_64_9:
        ApplyRatio(64, 9);
        break;
    case SCASE_9_64:
        ApplyRatio(9, 64);
        break;
    default:
        break;
    }
    UpdateLabelGeometry();
}

void QSubWidget::ApplyRatio(int ratioWidth, int ratioHeight)
{
    m_nRatioWidth = ratioWidth;
    m_nRatioHeight = ratioHeight;
}

void QSubWidget::GetVideoSize(int& width, int& height) const
{
    width = m_nVideoWidth;
    height = m_nVideoHeight;
}

// The size is stored in every mode, so that a later switch to SCASE_VIDEO_SIZE finds it, but it
// moves the label only while that mode is in force. The (0, 0) reported when a video is removed
// makes the label fill the cell again.
void QSubWidget::SetVideoSize(int width, int height)
{
    m_nVideoWidth = width;
    m_nVideoHeight = height;
    if (m_nScase == SCASE_VIDEO_SIZE) {
        ApplyRatio(width, height);
        UpdateLabelGeometry();
    }
}

void QSubWidget::slot_VideoResize(int width, int height)
{
    SetVideoSize(width, height);
}

void QSubWidget::slot_DragEvent(QTreeWidgetItem* item)
{
    emit sig_DragEvent(item, m_nWndIndex);
}

// Fits the largest label of the wanted ratio into the frame, less 2 pixels each way so that the
// active border stays visible. For 16 : 9 in 400 x 300 the full width needs a height of 225, which
// fits, so the label is 398 x 223 at (1, 38). For 4 : 3 in 500 x 300 it would need 375, so the
// height rules and the label is 398 x 298.
void QSubWidget::UpdateLabelGeometry()
{
    const int w = width();
    const int h = height();
    int labelWidth = w - 2;
    int labelHeight = h - 2;
    if (m_nRatioWidth > 0 && m_nRatioHeight > 0) {
        // 64-bit products: a video size can be any pair of ints.
        const qint64 heightForWidth = qint64(w) * m_nRatioHeight / m_nRatioWidth;
        if (heightForWidth < h) {
            labelHeight = static_cast<int>(heightForWidth) - 2;
        } else {
            // This branch means the full width would need at least the frame's height, so the
            // derived width cannot exceed w and the cast to int holds.
            labelWidth = static_cast<int>(qint64(h) * m_nRatioWidth / m_nRatioHeight) - 2;
        }
    }
    // A frame under 2 pixels would give a negative size, hence the clamp. A changed size sends the
    // label a resize event, which brings the PTZ sizes up to date through the filter.
    m_pLabel->setFixedSize(qMax(0, labelWidth), qMax(0, labelHeight));
    m_pLabel->move((w - m_pLabel->width()) / 2, (h - m_pLabel->height()) / 2);
}

// Derives the centre and dead zone that OnLabelMove measures from. A 398 x 298 label gives a
// centre of (199, 149) and a dead zone of 39 by 29 pixels to each side.
void QSubWidget::UpdatePtzSizes(const QSize& size)
{
    m_nHalfWidth = size.width() / 2;
    m_nHalfHeight = size.height() / 2;
    m_nDeadHalfWidth = m_nHalfWidth / DEAD_ZONE_DIVISOR;
    m_nDeadHalfHeight = m_nHalfHeight / DEAD_ZONE_DIVISOR;
}

bool QSubWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pLabel)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        // Without tracking, moves arrive only while a button is down, and a press would not know
        // which direction lies under the pointer.
        m_pLabel->setMouseTracking(true);
        m_pLabel->setCursor(Qt::PointingHandCursor);
        break;
    case QEvent::Leave:
        m_pLabel->setMouseTracking(false);
        break;
    case QEvent::Resize:
        UpdatePtzSizes(m_pLabel->size());
        break;
    case QEvent::MouseButtonPress:
        OnLabelPress(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        OnLabelRelease(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseMove:
        OnLabelMove(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::Wheel:
        OnLabelWheel(static_cast<QWheelEvent*>(event));
        break;
    default:
        break;
    }
    // The event must go on: the label ignores a plain press, so Qt hands it to this frame, where
    // mousePressEvent sets the held flag and emits action. Returning true would end both, and with
    // them dragging.
    return false;
}

void QSubWidget::OnLabelPress(const QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (m_bPtzMode) {
            // The direction comes from the last move, not from the press position. In the dead
            // zone it is 0, and the start is sent with that value.
            m_nDirectionSent = m_nDirectionUnderPointer;
            emit sig_sendPtzCommand(m_nDirectionSent, PTZ_START);
        } else if (m_bRectangleMode) {
            m_rectangleStart = position;
            // Marks that no second corner exists yet. A click without a move therefore reports
            // (-1, -1) as its end in sig_selectRegion.
            m_rectangleCurrent = QPoint(-1, -1);
            if (m_nRectangleTimer)
                killTimer(m_nRectangleTimer);
            m_nRectangleTimer = startTimer(kRectangleReport_ms);
        } else if (m_bRemoteControl) {
            emit sig_sendMouseMsg(MOUSE_LEFT, MOUSE_DOWN, position);
        }
    } else if (event->button() == Qt::RightButton) {
        if (m_bRemoteControl)
            emit sig_sendMouseMsg(MOUSE_RIGHT, MOUSE_DOWN, position);
        else
            emit sig_rightBtnClick();
    }
}

void QSubWidget::OnLabelRelease(const QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        m_bLeftButtonHeld = false;
        // Done before looking at the mode, so the timer ends even if the rectangle mode was
        // switched off during the drag.
        if (m_nRectangleTimer) {
            killTimer(m_nRectangleTimer);
            m_nRectangleTimer = 0;
        }
        if (m_bPtzMode) {
            emit sig_sendPtzCommand(m_nDirectionSent, PTZ_STOP);
            m_nDirectionSent = 0;
        }
        if (m_bRectangleMode) {
            emit sig_selectRegion(m_nWndIndex, m_rectangleStart, m_rectangleCurrent);
            m_rectangleStart = QPoint(0, 0);
            m_rectangleCurrent = QPoint(0, 0);
            // Two null points tell the program to take the rectangle off the video.
            emit sig_RectanglePoint(m_nWndIndex, QPoint(0, 0), QPoint(0, 0));
        } else {
            emit sig_mouseRelease();
        }
        if (m_bRemoteControl)
            emit sig_sendMouseMsg(MOUSE_LEFT, MOUSE_UP, position);
    } else if (event->button() == Qt::RightButton) {
        if (m_bRemoteControl)
            emit sig_sendMouseMsg(MOUSE_RIGHT, MOUSE_UP, position);
    }
}

void QSubWidget::OnLabelMove(const QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const int x = position.x();
    const int y = position.y();
    if (m_bPtzMode) {
        // Moves from outside the label still arrive while a button is held, because Qt keeps the
        // mouse with the label. The first one stops the running direction; later ones repeat the
        // stop with direction 0. Coming back with the button held starts a direction afresh.
        if (x < 0 || x > 2 * m_nHalfWidth || y < 0 || y > 2 * m_nHalfHeight) {
            ShowCursor(-1);
            emit sig_sendPtzCommand(m_nDirectionSent, PTZ_STOP);
            m_nDirectionSent = 0;
            m_nDirectionUnderPointer = 0;
            return;
        }
        const int dx = x - m_nHalfWidth;
        const int dy = y - m_nHalfHeight;
        const bool inDeadZone = std::abs(dx) <= m_nDeadHalfWidth && std::abs(dy) <= m_nDeadHalfHeight;
        m_nDirectionUnderPointer = inDeadZone ? DIRECTION_NONE : GetDirection(dx, dy);
        ShowCursor(m_nDirectionUnderPointer);
        // Hovering only updates the cursor and the direction, and a drag inside one sector sends
        // nothing new. Dragging from right to down and right sends stop 4, then start 8; entering
        // the dead zone sends the stop alone, as 0 is no direction to start.
        if ((m_nDirectionUnderPointer == m_nDirectionSent && m_nDirectionUnderPointer != DIRECTION_NONE) ||
            !m_bLeftButtonHeld)
            return;
        if (m_nDirectionSent > 0)
            emit sig_sendPtzCommand(m_nDirectionSent, PTZ_STOP);
        m_nDirectionSent = m_nDirectionUnderPointer;
        if (m_nDirectionSent > 0)
            emit sig_sendPtzCommand(m_nDirectionSent, PTZ_START);
    } else if (m_bRectangleMode && m_bLeftButtonHeld) {
        // The corner is clamped to the label, so a drag that leaves the picture still gives a
        // rectangle within it.
        m_rectangleCurrent = QPoint(qBound(0, x, 2 * m_nHalfWidth), qBound(0, y, 2 * m_nHalfHeight));
    }
}

void QSubWidget::OnLabelWheel(const QWheelEvent* event)
{
    if (!m_bPtzMode)
        return;
    m_nLastWheel_ms = QDateTime::currentMSecsSinceEpoch();
    const int command = event->angleDelta().y() > 0 ? PTZ_ZOOM_IN : PTZ_ZOOM_OUT;
    // The first notch starts the zoom and the timer; further notches the same way only refresh the
    // time stamp. Turning back stops the old command before starting the new one and lets the
    // timer run on.
    if (!m_nWheelTimer) {
        emit sig_sendPtzCommand(command, PTZ_START);
        m_nWheelCommand = command;
        m_nWheelTimer = startTimer(kWheelZoom_ms);
    } else if (m_nWheelCommand != command) {
        emit sig_sendPtzCommand(m_nWheelCommand, PTZ_STOP);
        emit sig_sendPtzCommand(command, PTZ_START);
        m_nWheelCommand = command;
    }
}

void QSubWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nRectangleTimer) {
        if (m_bLeftButtonHeld && m_rectangleCurrent.x() > 0 && m_rectangleCurrent.y() > 0)
            emit sig_RectanglePoint(m_nWndIndex, m_rectangleStart, m_rectangleCurrent);
    } else if (event->timerId() == m_nWheelTimer) {
        // Checked once per timer period. With the last notch at 400 ms, the check at 1000 ms finds
        // 600 ms of rest and stops; with one at 995 ms it finds 5 ms, and the zoom runs for
        // another period.
        if (QDateTime::currentMSecsSinceEpoch() - m_nLastWheel_ms > WHEEL_REST_ms) {
            emit sig_sendPtzCommand(m_nWheelCommand, PTZ_STOP);
            killTimer(m_nWheelTimer);
            m_nWheelTimer = 0;
            m_nWheelCommand = 0;
        }
    }
}

void QSubWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Set only after OnLabelPress has run, since the filter precedes this handler;
        // OnLabelRelease clears it.
        m_bLeftButtonHeld = true;
        emit action(this);
    }
    QFrame::mousePressEvent(event);
}

void QSubWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit DoubleClickVideoWidget(m_nWndIndex, m_bRectangleMode ? 1 : 0);
        // The event reached the frame in frame coordinates, while remote control positions are in
        // label pixels, hence the mapping.
        if (m_bRemoteControl)
            emit sig_sendMouseMsg(MOUSE_LEFT_DOUBLE, MOUSE_DOWN, m_pLabel->mapFrom(this, event->position().toPoint()));
    }
    // Qt's default handler calls mousePressEvent, so a double click also sets the held flag and
    // emits action again.
    QFrame::mouseDoubleClickEvent(event);
}

void QSubWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_bActive)
        return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(CMosaiqSkin::GetInstance()->m_nStyle == 1 ? "#eeeeee" : "#0000ff"), 1));
    const int w = width();
    const int h = height();
    // The last visible column and row are w - 1 and h - 1. The lines show because
    // UpdateLabelGeometry keeps the label clear of the frame's edge.
    painter.drawLine(0, 0, 0, h);
    painter.drawLine(0, 0, w, 0);
    painter.drawLine(w - 1, 0, w - 1, h);
    painter.drawLine(0, h - 1, w, h - 1);
}

void QSubWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    UpdateLabelGeometry();
    // PTZ works in label pixels, also when the label kept its size.
    UpdatePtzSizes(m_pLabel->size());
}

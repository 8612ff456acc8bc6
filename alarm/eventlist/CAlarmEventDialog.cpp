/*
 * Draws a small floating window in the shape of a skin picture, with the count of unhandled alarms
 * on a label above it. A repeating timer drives it: each tick reads the count from the global
 * context, chooses one of two pictures and asks for a repaint, and the paint handler draws
 * whatever picture was loaded last. The mouse handlers share the drag flag and the two positions
 * stored at the press, from which each move computes the new place. A double click only calls the
 * function handed over at construction.
 */
#include "CAlarmEventDialog.h"

#include "CGlobalContext.h"
#include "GuiThread.h"
#include "WindowShape.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

constexpr int kWhiteSkin = 2;
constexpr int kDragBand_px = 50;
constexpr int kMostShown = 99;
const QString kSheet = QStringLiteral("QDialog{border:none;}QLabel{border:0px solid ;background-color:transparent;"
                                      "color:#FFFFFF;font-size:14px;font-weight:bold;}");

} // namespace

// The order matters: the label must exist before its text is set, and the picture must be loaded
// before the window takes its size and shape from it.
CAlarmEventDialog::CAlarmEventDialog(QWidget* parent, std::function<void()> openEvents, int tick_ms)
    : QDialog(parent)
    , m_openEvents(std::move(openEvents))
{
    ASSERT_GUI_THREAD();
    BuildForm();
    const CGlobalContext* context = CGlobalContext::GetInstance();
    m_pLabel->setText(QString::number(context->m_nAlarmUnhandled));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    // Lets the areas the picture leaves transparent stay see-through, as nothing but the picture
    // and the label is painted.
    setAttribute(Qt::WA_TranslucentBackground);
    LoadPicture(true);
    resize(m_picture.size());
    // The window takes the picture's shape: its transparent corners show what lies behind.
    ShapeWindowToPicture(this, m_picture);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The virtual geometry spans all screens of the desktop. One screen 1920 pixels wide puts the
    // window at x = 1820; two of them side by side put it at 3740, on the right one.
    move((screen ? screen->virtualGeometry().width() : 0) - 100, 100);
    setStyleSheet(kSheet);
    // The only timer of this object, which is why timerEvent does not check the timer's id. Qt
    // stops it when the object is destroyed.
    startTimer(tick_ms);
}

CAlarmEventDialog::~CAlarmEventDialog() = default;

void CAlarmEventDialog::BuildForm()
{
    setObjectName(QStringLiteral("CAlarmEventDialog"));
    setWindowTitle(QStringLiteral("CAlarmEventDialog"));
    // Only a first size; the constructor replaces it with that of the picture.
    resize(96, 74);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    const QMargins sides = layout->contentsMargins();
    layout->setContentsMargins(sides.left(), 9, sides.right(), 15);
    layout->addItem(new QSpacerItem(20, 7, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setMinimumHeight(23);
    m_pLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pLabel);
    // Pushes the label up by 8 pixels. The layout owns the spacer only once it is added, so the
    // other branch has to delete it.
    auto* bottom = new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // The white skin's picture has no bottom band for it.
    if (CGlobalContext::GetInstance()->m_nStyle == kWhiteSkin)
        delete bottom;
    else
        layout->addItem(bottom);
}

QString CAlarmEventDialog::CountText(int count)
{
    return count > kMostShown ? QStringLiteral("99+") : QString::number(count);
}

// Shows a new count without waiting for the next tick. The tick reads the count from the global
// context again, so a differing number passed here lasts one tick at most.
void CAlarmEventDialog::UpdateCount(int count)
{
    ASSERT_GUI_THREAD();
    m_pLabel->setText(CountText(count));
}

// Only replaces the pixmap. The window's size and shape were taken from the normal picture at
// construction and are not adapted to the other one.
void CAlarmEventDialog::LoadPicture(bool normal)
{
    // Read anew each time, as the skin may be redrawn while the program runs; a missing file
    // leaves the picture empty.
    m_picture = QPixmap(
        CGlobalContext::GetInstance()->m_strSkinPath +
        (normal ? QStringLiteral("/TabImages/alarm_widget.png") : QStringLiteral("/TabImages/alarm_widget_s.png")));
}

void CAlarmEventDialog::timerEvent(QTimerEvent* /*event*/)
{
    const int unhandled = CGlobalContext::GetInstance()->m_nAlarmUnhandled;
    m_pLabel->setText(CountText(unhandled));
    // With no alarm left the normal picture comes back at once. Otherwise the flag flips, so with
    // the default tick of 1000 ms a full blink takes two seconds.
    m_bBlink = unhandled == 0 ? true : !m_bBlink;
    LoadPicture(m_bBlink);
    // The picture is drawn only in paintEvent, so a new one needs a repaint to show.
    update();
}

void CAlarmEventDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_windowAtPress = pos();
    // Global coordinates are used because the window moves along with the pointer, which would
    // make positions relative to it useless as a reference.
    m_globalAtPress = event->globalPosition().toPoint();
    if (event->position().y() < kDragBand_px)
        m_bDragging = true;
}

void CAlarmEventDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
}

// Does not call the base handler, which would pass the event on to mousePressEvent, so the second
// press of a double click starts no drag.
void CAlarmEventDialog::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    if (m_openEvents)
        m_openEvents();
}

void CAlarmEventDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bDragging)
        return;
    // The window keeps its distance to the pointer: pressed at (120, 110) with the window at (100,
    // 100), a pointer at (150, 130) moves it to (130, 120).
    QPoint at = m_windowAtPress + event->globalPosition().toPoint() - m_globalAtPress;
    // Never dragged off the screen, where it could not be reached again.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last pixel inside, hence the + 1. On an area from 0 to 1919 a
        // window 96 pixels wide stops at x = 1824.
        at.setX(qBound(area.left(), at.x(), area.right() + 1 - width()));
        at.setY(qBound(area.top(), at.y(), area.bottom() + 1 - height()));
    }
    move(at);
}

void CAlarmEventDialog::enterEvent(QEnterEvent* /*event*/)
{
    setCursor(Qt::PointingHandCursor);
}

void CAlarmEventDialog::leaveEvent(QEvent* /*event*/)
{
    setCursor(Qt::ArrowCursor);
}

// Runs before the label paints itself, so the count lies on top. An empty picture draws nothing.
void CAlarmEventDialog::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

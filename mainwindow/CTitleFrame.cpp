/*
 * Lays out, paints and hit-tests the strip at the top of a window: the tab-list and add-tab
 * buttons, the window buttons and, where enabled, a row of icons. The sizes of the skin's pictures
 * drive the geometry, and PaintRect() is the base for painting and for most hit tests. The tab
 * window reports the end and height of its bar through SetTabRow(), which places the tab-row
 * buttons. Mouse events enter through Press(), Move(), Release() and Leave(), which share the drag
 * flag, the hovered button and the last pointer position; a change of hover asks the window to
 * repaint.
 */
#include "CTitleFrame.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

namespace {
constexpr int kIconTop = 5;
// CPageTabBar.cpp compares m_nStyle with the same number under the same name; the two must change
// together.
constexpr int kWhiteSkin = 2;
constexpr int kWhiteSkinMargin = 10;
constexpr int kMaxShownAlarms = 99;
// The hover bands of the tab-row buttons stop short of their pictures' bottoms, the add-tab
// band also short of its left edge.
constexpr int kTabListBandBottom = 10;
constexpr int kAddTabBandBottom = 8;
constexpr int kAddTabBandLeft = 10;

// Gives a translation key, not the text: ShowHoverText() translates it when the text is due. Null
// means the button has no text.
const char* HoverKey(int button)
{
    switch (button) {
    case CTitleFrame::ADDTAB:
        return "Main.new tab";
    case CTitleFrame::TABLIST:
        return "Main.tab list";
    case CTitleFrame::CLOSE:
        return "Main.close";
    case CTitleFrame::MAX:
        return "Main.max";
    case CTitleFrame::RESTORE:
        return "Main.reinstate";
    case CTitleFrame::MIN:
        return "Main.min";
    case CTitleFrame::CPU:
        return "Main.cpu";
    case CTitleFrame::SETTING:
        return "Main.setting";
    case CTitleFrame::USER:
        return "Main.user";
    case CTitleFrame::ALARM_NUM:
        return "Main.Alarm Num";
    case CTitleFrame::ALARM_SOUND:
        return "Main.Alarm Sound";
    default:
        return nullptr;
    }
}

// The picture a button is painted with, and its highlight ("" for none).
const char* PictureOf(int button)
{
    switch (button) {
    case CTitleFrame::ADDTAB:
        return "addtab.png";
    case CTitleFrame::TABLIST:
        return "tab_list.png";
    case CTitleFrame::CLOSE:
        return "close.png";
    case CTitleFrame::MAX:
        return "max.png";
    case CTitleFrame::RESTORE:
        return "reinstate.png";
    case CTitleFrame::MIN:
        return "min.png";
    case CTitleFrame::CPU:
        return "cpu.png";
    case CTitleFrame::SETTING:
        return "setting.png";
    case CTitleFrame::USER:
        return "user.png";
    case CTitleFrame::ALARM_NUM:
        return "alarm_warning.png";
    case CTitleFrame::ALARM_SOUND:
        return "alarm_voice_on.png";
    default:
        return "";
    }
}

// CPU and the two alarm buttons have no highlight, though they do have a hover text. The result
// must not be null, since Paint() dereferences it to test for "".
const char* HighlightOf(int button)
{
    switch (button) {
    case CTitleFrame::ADDTAB:
        return "addtab_pass.png";
    case CTitleFrame::TABLIST:
        return "tab_list_pass.png";
    case CTitleFrame::CLOSE:
        return "close_pass.png";
    case CTitleFrame::MAX:
        return "max_pass.png";
    case CTitleFrame::RESTORE:
        return "reinstate_pass.png";
    case CTitleFrame::MIN:
        return "min_pass.png";
    case CTitleFrame::SETTING:
        return "setting_pass.png";
    case CTitleFrame::USER:
        return "user_pass.png";
    default:
        return "";
    }
}
} // namespace

// The window is also the QObject parent, so it deletes the frame. The maximised flag belongs to
// the caller and must outlive the frame, which writes through the pointer. The picture folder is
// fixed here: a skin path changed later is not followed.
CTitleFrame::CTitleFrame(QWidget* window, bool iconRow, bool* maximisedFlag)
    : QObject(window)
    , m_window(window)
    , m_bIconRow(iconRow)
    , m_pMaximised(maximisedFlag)
    , m_strImages(CGlobalContext::GetInstance()->m_strSkinPath + QStringLiteral("/TabImages/"))
{
    // One text per hover: the timer runs again only when SetHover() sees another button.
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(kHoverText_ms);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CTitleFrame::ShowHoverText);
}

// Loads a picture on first use and keeps it by name. A file that fails to load is kept as a null
// pixmap, so it is not tried again.
QPixmap CTitleFrame::Picture(const QString& name) const
{
    auto found = m_pictures.find(name);
    if (found == m_pictures.end())
        found = m_pictures.emplace(name, QPixmap(m_strImages + name)).first;
    return found->second;
}

// A missing picture measures 0 x 0: its button gets an empty place and its neighbours close the
// gap.
QSize CTitleFrame::PictureSize(const QString& name) const
{
    const QPixmap picture = Picture(name);
    return picture.isNull() ? QSize(0, 0) : picture.size();
}

void CTitleFrame::SetTabRow(int tabsEnd_px, int height_px, bool tabListShown)
{
    // The tab window calls this after each move or resize of its bar, often with nothing changed;
    // only a real change costs a repaint.
    if (tabsEnd_px == m_nTabsEnd && height_px == m_nTabRowHeight && tabListShown == m_bTabList)
        return;
    m_nTabsEnd = tabsEnd_px;
    m_nTabRowHeight = height_px;
    m_bTabList = tabListShown;
    m_window->update();
}

// Shifts only the close, maximise and minimise buttons; the icon row does not use it.
int CTitleFrame::RightMargin() const
{
    return CGlobalContext::GetInstance()->m_nStyle == kWhiteSkin ? kWhiteSkinMargin : 0;
}

int CTitleFrame::Top() const
{
    return CGlobalContext::GetInstance()->m_nTopMargin;
}

// Places are worked out anew from the window's current width, measured back from its right edge.
// With a 1000 pixel wide window, no margin and pictures 30 wide, CLOSE starts at 970, MAX at 940
// and MIN at 910. An empty rectangle means the button is not there.
QRect CTitleFrame::PaintRect(int button) const
{
    const int w = m_window->width();
    const int t = Top();
    const int m = RightMargin();
    const int close = PictureSize(QStringLiteral("close.png")).width();
    const int max = PictureSize(QStringLiteral("max.png")).width();
    const int setting = PictureSize(QStringLiteral("setting.png")).width();
    const int user = PictureSize(QStringLiteral("user.png")).width();
    const int alarmNum = PictureSize(QStringLiteral("alarm_warning.png")).width();
    const QSize size = PictureSize(QLatin1String(PictureOf(button)));
    if (button == TABLIST)
        return m_bTabList ? QRect(m_nTabsEnd, 0, size.width(), m_nTabRowHeight) : QRect();
    if (button == ADDTAB) {
        // The add-tab button follows the tab list when that is shown. With the tabs ending at 500
        // and a list picture 30 wide it starts at 530, otherwise at 500.
        const int tabList = m_bTabList ? PictureSize(QStringLiteral("tab_list.png")).width() : 0;
        return QRect(m_nTabsEnd + tabList, 0, size.width(), m_nTabRowHeight);
    }
    int x = 0;
    int y = t + kIconTop;
    switch (button) {
    case CLOSE:
        x = w - close - m;
        y = t;
        break;
    case MAX:
    case RESTORE:
        x = w - close - size.width() - m;
        y = t;
        break;
    case MIN:
        // Measured with max.png even while the restore picture is shown, so minimise keeps its
        // place when the window is maximised.
        x = w - close - max - size.width() - m;
        y = t;
        break;
    case CPU:
        // CPU begins where the settings icon ends; the other icons are packed leftwards from
        // there.
        x = w - kIconRowRight;
        break;
    case SETTING:
        x = w - setting - kIconRowRight;
        break;
    case USER:
        // The settings icon's width is taken off even when settings are not offered, so the icons
        // to its left keep their places and a gap remains.
        x = w - setting - user - kIconRowRight;
        break;
    case ALARM_NUM:
        x = w - setting - user - alarmNum - kIconRowRight;
        break;
    case ALARM_SOUND:
        x = w - setting - user - alarmNum - size.width() - kIconRowRight;
        break;
    default:
        return QRect();
    }
    return QRect(QPoint(x, y), size);
}

// Reports just what can be seen: either maximise or restore, and no button whose place is empty,
// such as a tab list that is not shown.
QVector<QRect> CTitleFrame::ButtonPlaces() const
{
    QVector<QRect> places;
    for (int button : {ADDTAB, TABLIST, CLOSE, IsMaximised() ? RESTORE : MAX, MIN}) {
        const QRect place = PaintRect(button);
        if (!place.isEmpty())
            places.append(place);
    }
    if (!m_bIconRow)
        return places;
    for (int button : {CPU, SETTING, USER, ALARM_NUM, ALARM_SOUND}) {
        const QRect place = PaintRect(button);
        if (!place.isEmpty() && (button != SETTING || SettingsOffered()))
            places.append(place);
    }
    return places;
}

// The area in which a button reacts, which for the tab-row buttons is smaller than the painted
// place. MAX and RESTORE share one band, so callers choose which of them to ask for.
bool CTitleFrame::InBand(int button, const QPoint& pos) const
{
    const int w = m_window->width();
    const int t = Top();
    const int m = RightMargin();
    const int close = PictureSize(QStringLiteral("close.png")).width();
    const int max = PictureSize(QStringLiteral("max.png")).width();
    const int min = PictureSize(QStringLiteral("min.png")).width();
    const int x = pos.x();
    const int y = pos.y();
    // The height of min.png bounds all the window buttons, whatever the heights of the others.
    const bool buttonRow = y >= t && y <= t + PictureSize(QStringLiteral("min.png")).height();
    const int addTabHeight = PictureSize(QStringLiteral("addtab.png")).height();
    switch (button) {
    case ADDTAB: {
        const QRect place = PaintRect(ADDTAB);
        // With addtab.png 30 wide and 40 high, placed at 500, the band covers x 510 to 530 and y 0
        // to 32.
        return place.width() > 0 && y >= 0 && y <= addTabHeight - kAddTabBandBottom &&
               x >= place.left() + kAddTabBandLeft && x <= place.left() + place.width();
    }
    case TABLIST: {
        const QRect place = PaintRect(TABLIST);
        return place.width() > 0 && y >= 0 && y <= addTabHeight - kTabListBandBottom && x >= place.left() &&
               x <= place.left() + place.width();
    }
    case CLOSE:
        // Both sides are exclusive, so the column where two buttons meet belongs to neither. With
        // width 1000, no margin and pictures 30 wide, CLOSE takes 971 to 999 and MAX 941 to 969;
        // 970 hits nothing.
        return buttonRow && x > w - close - m && x < w - m;
    case MAX:
    case RESTORE:
        return buttonRow && x > w - close - max - m && x < w - close - m;
    case MIN:
        return buttonRow && x > w - close - max - min - m && x < w - close - max - m;
    case CPU:
    case SETTING:
    case USER:
    case ALARM_NUM:
    case ALARM_SOUND: {
        if (!m_bIconRow || (button == SETTING && !SettingsOffered()))
            return false;
        const QRect place = PaintRect(button);
        return x > place.left() && x < place.left() + place.width() && y > place.top() &&
               y < place.top() + place.height();
    }
    default:
        return false;
    }
}

int CTitleFrame::ButtonHit(const QPoint& pos) const
{
    // The two share a band, so asking for the one that fits the present state makes the result
    // name the right action.
    const int maximise = IsMaximised() ? RESTORE : MAX;
    for (int button : {int(CLOSE), maximise, int(MIN), int(CPU), int(SETTING), int(USER), int(ALARM_NUM),
                       int(ALARM_SOUND)}) {
        if (InBand(button, pos))
            return button;
    }
    return NONE;
}

int CTitleFrame::TabRowHoverTest(const QPoint& pos) const
{
    if (InBand(ADDTAB, pos))
        return ADDTAB;
    return InBand(TABLIST, pos) ? TABLIST : NONE;
}

int CTitleFrame::HitTest(const QPoint& pos) const
{
    const int button = ButtonHit(pos);
    return button != NONE ? button : TabRowHoverTest(pos);
}

// Presses use the full height of the tab row and the full width of the pictures, unlike the
// smaller hover bands, so a press can hit a button that is not highlighted.
int CTitleFrame::TabRowPressTest(const QPoint& pos) const
{
    if (pos.y() < 0 || pos.y() > m_nTabRowHeight)
        return NONE;
    // Whole columns: the tab-list button first, where the two meet.
    for (int button : {int(TABLIST), int(ADDTAB)}) {
        // Both edges count. A tab list at 500, 30 wide, and an add-tab button at 530 both contain
        // x 530, and the order of the loop gives it to the tab list.
        const QRect place = PaintRect(button);
        if (place.width() > 0 && pos.x() >= place.left() && pos.x() <= place.left() + place.width())
            return button;
    }
    return NONE;
}

// Moving within one button does not restart the timer, so the text comes a fixed time after
// entering it; moving on to another button starts the wait again.
void CTitleFrame::SetHover(int button)
{
    if (m_nHover == button)
        return;
    m_nHover = button;
    m_window->update();
    m_hoverTimer.start();
}

void CTitleFrame::ClearHover()
{
    // Stopped before the early return, so no text stays pending whatever the hover state.
    m_hoverTimer.stop();
    if (m_nHover == NONE)
        return;
    m_nHover = NONE;
    m_window->update();
}

void CTitleFrame::ShowHoverText()
{
    // Only a pointer still resting on the button gets its text.
    const char* key = HoverKey(m_nHover);
    if (key && InBand(m_nHover, m_pressPos))
        QToolTip::showText(m_window->mapToGlobal(m_pressPos), TranslateKey(QLatin1String(key)), m_window);
}

// Maximise, restore and minimise are carried out here; for any other button the caller acts on the
// returned value. A press on a button in the title strip starts a drag too, so a caller that opens
// a menu has to call StopDragging(), as the tab window does for its tab list.
int CTitleFrame::Press(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return NONE;
    const QPoint pos = event->position().toPoint();
    if (pos.y() < PictureSize(QStringLiteral("title.png")).height())
        m_bDragging = true;
    // This is the grab point for a drag, and must stay unchanged until the drag ends.
    m_pressPos = pos;
    const int tabRow = TabRowPressTest(pos);
    if (tabRow != NONE) {
        // While all tabs fit, a new tab pushes this button to the right, away from the pointer, so
        // the highlight would be left on a button no longer under it.
        if (tabRow == ADDTAB && !m_bTabList)
            ClearHover();
        return tabRow;
    }
    const int hit = ButtonHit(pos);
    if (hit == MAX || hit == RESTORE)
        ToggleMaximised();
    else if (hit == MIN)
        Minimise();
    return hit;
}

void CTitleFrame::Move(QMouseEvent* event)
{
    if (m_bDragging) {
        // The window's corner is the pointer less the grab point: grabbed at (50, 10), with the
        // pointer at (700, 300), it goes to (650, 290). A maximised window stays put, but the move
        // is still used up.
        if (!IsMaximised())
            m_window->move(event->globalPosition().toPoint() - m_pressPos);
        return;
    }
    // Outside a drag the same field follows the pointer, and ShowHoverText() reads it when the
    // timer fires.
    m_pressPos = event->position().toPoint();
    int hit = HitTest(m_pressPos);
    // Only the title strip right of the visible tabs hovers.
    if (m_pressPos.y() > PictureSize(QStringLiteral("addtab.png")).height() || m_pressPos.x() < m_nTabsEnd)
        hit = NONE;
    if (hit != NONE)
        SetHover(hit);
    else
        ClearHover();
}

void CTitleFrame::Release()
{
    m_bDragging = false;
}

void CTitleFrame::Leave()
{
    m_bDragging = false;
    ClearHover();
}

// The geometry to go back to or to store. While maximised it relies on ToggleMaximised() having
// saved one.
QRect CTitleFrame::NormalGeometry() const
{
    return IsMaximised() ? m_savedGeometry : m_window->geometry();
}

// Maximising is done by geometry and the shared flag, not by Qt's window state. The flag changes
// before the geometry, so code run by the resize already sees the new state.
void CTitleFrame::ToggleMaximised()
{
    if (IsMaximised()) {
        *m_pMaximised = false;
        m_window->setGeometry(m_savedGeometry);
    } else {
        *m_pMaximised = true;
        // Must be read before the window is enlarged, or restoring would bring back the enlarged
        // size.
        m_savedGeometry = m_window->geometry();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Maxtype "true" covers the task bar too.
            m_window->setGeometry(CGlobalContext::GetInstance()->m_bMaxtype ? screen->geometry()
                                                                            : screen->availableGeometry());
        }
    }
    // The window buttons move with the right edge, so the old highlight no longer matches the
    // pointer.
    ClearHover();
    m_window->update();
}

void CTitleFrame::Minimise()
{
    if (m_window->windowState() != Qt::WindowMinimized)
        m_window->setWindowState(Qt::WindowMinimized);
    // Ends the drag begun by the same press without waiting for Release().
    m_bDragging = false;
    ClearHover();
}

QString CTitleFrame::AlarmCountText(int count)
{
    // 99 is shown as "99", 100 as "99+", which keeps the text short enough for its icon.
    return count > kMaxShownAlarms ? QStringLiteral("99+") : QString::number(count);
}

// Order matters: the background is stretched over the whole row first, the title picture and
// buttons go on top, and the highlight comes last to cover the normal picture. Tab-row pictures
// are scaled to the row's height, the other buttons keep their own size.
void CTitleFrame::Paint(QPainter& painter, bool cpuWarning, bool alarmSound, int alarmCount) const
{
    painter.drawPixmap(QRect(0, 0, m_window->width(), m_nTabRowHeight), Picture(QStringLiteral("blank.png")));
    painter.drawPixmap(QRect(0, 0, PictureSize(QStringLiteral("title.png")).width(), m_nTabRowHeight),
                       Picture(QStringLiteral("title.png")));
    if (m_bTabList)
        painter.drawPixmap(PaintRect(TABLIST), Picture(QStringLiteral("tab_list.png")));
    painter.drawPixmap(PaintRect(ADDTAB), Picture(QStringLiteral("addtab.png")));
    const int maximise = IsMaximised() ? RESTORE : MAX;
    for (int button : {int(CLOSE), maximise, int(MIN)})
        painter.drawPixmap(PaintRect(button).topLeft(), Picture(QLatin1String(PictureOf(button))));
    if (m_bIconRow) {
        painter.drawPixmap(PaintRect(CPU).topLeft(),
                           Picture(cpuWarning ? QStringLiteral("cpu_red.png") : QStringLiteral("cpu.png")));
        if (SettingsOffered())
            painter.drawPixmap(PaintRect(SETTING).topLeft(), Picture(QStringLiteral("setting.png")));
        painter.drawPixmap(PaintRect(USER).topLeft(), Picture(QStringLiteral("user.png")));
        const QRect count = PaintRect(ALARM_NUM);
        painter.drawPixmap(count.topLeft(), Picture(QStringLiteral("alarm_warning.png")));
        // The white pen and the font are for the count alone; restoring gives the caller's painter
        // back its own.
        painter.save();
        painter.setPen(QColor(255, 255, 255));
        painter.setFont(QFont(QStringLiteral("微软雅黑"), 10));
        painter.drawText(count, Qt::AlignCenter, AlarmCountText(alarmCount));
        painter.restore();
        painter.drawPixmap(PaintRect(ALARM_SOUND).topLeft(),
                           Picture(alarmSound ? QStringLiteral("alarm_voice_on.png")
                                              : QStringLiteral("alarm_voice_off.png")));
    }
    // Nothing hovered, a button without a highlight and a tab list that has since gone all end
    // here.
    const char* highlight = HighlightOf(m_nHover);
    const QRect place = PaintRect(m_nHover);
    if (!*highlight || place.isEmpty())
        return;
    // The tab-row pictures fill the row's height, as their normal forms do.
    if (m_nHover == ADDTAB || m_nHover == TABLIST)
        painter.drawPixmap(place, Picture(QLatin1String(highlight)));
    else
        painter.drawPixmap(place.topLeft(), Picture(QLatin1String(highlight)));
}

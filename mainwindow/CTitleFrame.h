#pragma once

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <QTimer>

#include <functional>
#include <map>

class QMouseEvent;
class QPainter;
class QWidget;

// The painted title strip of a frameless window: the tab row's background with the title picture
// at its left end and the tab-list and add-tab buttons after the last visible tab, close,
// maximise or restore and minimise at the top right, and for the main window the icon row (CPU,
// settings, user, alarm count, alarm sound). Sizes and places come from the skin's title
// pictures only, so the skin decides the layout; a missing picture takes no room and cannot be
// hit. It also moves the window by its title, maximises and restores it, and shows a button's
// hover text after the pointer rested one second on it. GUI thread only.
class CTitleFrame : public QObject
{
    Q_OBJECT
public:
    enum Button {
        NONE = 0,
        ADDTAB = 1,
        TABLIST = 2,
        CLOSE = 3,
        MAX = 4,
        RESTORE = 5,
        MIN = 6,
        CPU = 7,
        SETTING = 8,
        USER = 9,
        ALARM_NUM = 10,
        ALARM_SOUND = 11,
    };
    // Distance of the icon row from the window's right edge, whatever the skin's margin.
    static constexpr int kIconRowRight = 130;
    static constexpr int kHoverText_ms = 1000;

    // `maximisedFlag` holds the window's maximised state (the main window's lives in the
    // context, where the hint pop-up reads it).
    CTitleFrame(QWidget* window, bool iconRow, bool* maximisedFlag);

    // Size of a picture of the skin's "TabImages" folder; empty when it is missing.
    QSize PictureSize(const QString& name) const;
    // The tab row as the window lays it out: the x where its visible tabs end, its height, and
    // whether the tab-list button shows (the window holds more tabs than fit).
    void SetTabRow(int tabsEnd_px, int height_px, bool tabListShown);
    bool TabListShown() const { return m_bTabList; }
    // Where a button or icon is painted (the restore button while maximised); the tab-list
    // button's place is empty while it does not show.
    QRect PaintRect(int button) const;
    // Where every button and icon that shows is painted, window coordinates.
    QVector<QRect> ButtonPlaces() const;
    // The button or icon whose hit band holds the point, NONE when none; the tab-row buttons
    // after the title buttons and icons.
    int HitTest(const QPoint& pos) const;

    int HoverIndex() const { return m_nHover; }
    // A hover text waits for its second.
    bool HoverTextPending() const { return m_hoverTimer.isActive(); }
    bool IsMaximised() const { return *m_pMaximised; }
    // The window's geometry when not maximised: the one a restore goes back to while maximised.
    QRect NormalGeometry() const;
    bool IsDragging() const { return m_bDragging; }

    // The window's mouse handlers hand their events here. Press gives the button hit by a left
    // press (NONE for others); the frame itself has already maximised, restored or minimised.
    // The add-tab and tab-list buttons are hit in their whole columns down the tab row.
    int Press(QMouseEvent* event);
    void Move(QMouseEvent* event);
    void Release();
    void Leave();
    // Whether the settings icon is offered: without it the icon is neither painted nor hit, and
    // the icons to its left keep their places. Asked at each paint and press, so a change of
    // user shows at once. Offered when no test is given.
    void SetSettingsOffered(std::function<bool()> offered) { m_settingsOffered = std::move(offered); }
    bool SettingsOffered() const { return !m_settingsOffered || m_settingsOffered(); }

    // Stops a drag, as a dialog run from a press does when it returns.
    void StopDragging() { m_bDragging = false; }

    void ToggleMaximised();
    void Minimise();

    // Paints the tab row, the buttons, the icon row (with the CPU warning, alarm-sound and
    // alarm-count states given) and the hover highlight.
    void Paint(QPainter& painter, bool cpuWarning, bool alarmSound, int alarmCount) const;

    // The unhandled-alarm count as the icon shows it: "99+" above 99.
    static QString AlarmCountText(int count);

private slots:
    void ShowHoverText();

private:
    QPixmap Picture(const QString& name) const;
    // The title button or icon whose hit band holds the point, NONE when none.
    int ButtonHit(const QPoint& pos) const;
    // Whether the point lies in a button's or icon's hit band.
    bool InBand(int button, const QPoint& pos) const;
    // The tab-row button hovered at the point, NONE when none.
    int TabRowHoverTest(const QPoint& pos) const;
    // The tab-row button whose columns a press hits, NONE when none.
    int TabRowPressTest(const QPoint& pos) const;
    void SetHover(int button);
    void ClearHover();
    int RightMargin() const;
    int Top() const;

    QWidget* m_window = nullptr;
    bool m_bIconRow = false;
    bool* m_pMaximised = nullptr;
    QString m_strImages;
    mutable std::map<QString, QPixmap> m_pictures;
    int m_nHover = NONE;
    // The last pointer position the window saw, window coordinates.
    QPoint m_pressPos;
    bool m_bDragging = false;
    QRect m_savedGeometry;
    QTimer m_hoverTimer;
    std::function<bool()> m_settingsOffered;
    int m_nTabsEnd = 0;
    int m_nTabRowHeight = 0;
    bool m_bTabList = false;
};

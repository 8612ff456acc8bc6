#pragma once

#include "tab_type.h"

#include <QIcon>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QTabWidget>
#include <QVariant>

class CAction;
class CPageTabBar;
class CTitleFrame;

// What the main window and the tear-off windows share of their tabs: every page lives in a tab
// of one of them, found again by its name (the title, kept in the tab's data once the white
// skin made it a picture tab). Opening a page first searches every window through the main
// window; a page the user's rights do not allow, or that the registry cannot give, opens
// nothing. The start tab holds a new start page each time. GUI thread only.
class CPageTabWindow : public QTabWidget
{
    Q_OBJECT
    // The frame's buttons, which floating notices keep off (kPaintedControlsProperty).
    Q_PROPERTY(QList<QRect> weloPaintedControls READ PaintedControls)
public:
    ~CPageTabWindow() override;

    // A tab as it moves between windows.
    struct TabContent
    {
        QWidget* page = nullptr;
        QString text;
        QVariant data;
        QIcon icon;
    };

    // Inserts a start tab at index 0 and selects it.
    void AddNewTab();
    // Appends the page of a kind after the last tab without changing the current tab (a start
    // tab goes to index 0 and is selected). 0 for the device configuration, which is never
    // reopened this way, and for a page the rights, the free live-view slots or the registry
    // do not give; 1 otherwise, also for values that name no page.
    int AppendTab(tab_type kind);
    // Recomputes how many tabs fit and the bar's style sheet.
    void UpdateTabLayout();

    CPageTabBar* Bar() const { return m_pBar; }
    int VisibleTabCount() const;
    // The data of a tab when set, else its text.
    QString TabName(int index) const;
    // The first tab of that name, -1 when none.
    int FindTab(const QString& name) const;
    TabContent TabAt(int index) const;
    // Inserts a tab at index (-1 appends); a page held by another window leaves it.
    int InsertTab(int index, const TabContent& tab);
    // Selects a tab, moving an overflow tab to the front first; activates the window and
    // restores it when minimised.
    void SelectTab(int index);
    // The area where a drop puts a tab into this window: strictly inside the window's width,
    // from its top down the given height, in screen coordinates.
    bool BandContains(const QPoint& globalPos, int bandHeight) const;

    // The menu of the tabs that do not fit, as last built; null before.
    QMenu* TabListMenu() const { return m_pTabListMenu; }
    // The painted title strip, with the tab row's add-tab and tab-list buttons; null only while
    // the window is being made.
    virtual CTitleFrame* Frame() const = 0;
    // Where the frame paints its buttons and icons, window coordinates; none while the window has
    // no tab and so paints no frame.
    QList<QRect> PaintedControls() const;

    // The tabs are counted over all windows; no more start tabs are added past this.
    static constexpr int kMaxOpenTabs = 18;

signals:
    // Find and select the tab of that name in any window; the main window answers.
    void sig_tabown(QString name);
    // Recount the live-view pages open in every window; the main window answers.
    void sig_previewown(QString name);

public slots:
    // Opens or selects the page of a kind.
    virtual void slot_TabOpen(tab_type tabType) = 0;

protected:
    CPageTabWindow(QWidget* parent, CPageTabBar* bar);

    // Opens or selects the page of a kind; with `replaceCurrent` the new page takes the place
    // of the current tab.
    void OpenPage(tab_type kind, bool replaceCurrent);
    // Builds the tab-list menu of the overflow tabs and shows it at the point.
    void ShowTabList(const QPoint& globalPos);
    // Width of the window that tabs may not take: the frame's buttons and icons.
    virtual int ReservedWidth() const = 0;
    // Where the tab-list menu opens: under its button.
    virtual QPoint TabListPoint() const;
    // A left press hit a button of the tab row (the frame's add-tab or tab-list button): a
    // start tab, or the menu of the tabs that do not fit.
    void TabRowPressed(int button);
    // The bar's style sheet file, under the skin's style-sheet folder.
    virtual QString TabSheetFile() const = 0;
    // A close left the window without tabs.
    virtual void LastTabClosed() = 0;
    // Width of one of the skin's title-strip pictures, 0 when missing.
    static int TitlePictureWidth(const QString& name);

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected slots:
    void RemoveSubTabSlot(int index);
    void SetTabSelectedSlot();
    // The add-tab button: a start tab while fewer than the maximum are open.
    void slot_AddTabClicked();

private:
    // Tells the frame where the bar of the visible tabs ends, so the tab-list and add-tab
    // buttons follow it.
    void PlaceTabRowButtons();
    static QWidget* PageOf(tab_type kind, int liveSlot);
    // Removes a tab; a start page goes with it, every other page stays with the registry.
    void RemoveReplacedTab(int index);

    CPageTabBar* m_pBar = nullptr;
    int m_nTabCapacity = 0;
    QList<QPointer<CAction>> m_tabListActions;
    QPointer<QMenu> m_pTabListMenu;
};

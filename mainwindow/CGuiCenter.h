#pragma once

#include "tab_type.h"

#include <QObject>

#include <array>
#include <atomic>
#include <functional>

class QWidget;

// The registry of the pages that stand in tabs: each is made once, on first demand, without a
// parent, and kept for the life of the process (or until the window holding it is destroyed);
// the live-view page exists once per slot 0-3.
// The pages themselves come from factories that start-up installs, so this folder links no
// page folder; a kind without a factory has no page and its getter gives null.
// Getters may be called from any thread; pages are made on the GUI thread only.
class CGuiCenter : public QObject
{
    Q_OBJECT
public:
    // Makes the page of a kind; for the live view the slot (0-3) it is for, else 0.
    using PageFactory = std::function<QWidget*(int slot)>;
    // Start-up installs the factories on the GUI thread before the registry is first made;
    // a null factory removes one.
    static void SetPageFactory(tab_type kind, PageFactory factory);

    // Made on the first call, which start-up makes on the GUI thread; never released.
    static CGuiCenter* GetInstance();

    // The page, made first when missing. On a thread other than the GUI thread a missing page
    // gives null at once, and the GUI thread makes it later. Null too for a kind without a
    // factory, or whose factory gave nothing.
    QWidget* GetLiveViewWidget(int slot);
    QWidget* GetPlayBackWidget() { return GetPage(TAB_PLAYBACK); }
    QWidget* GetDevicesWidget() { return GetPage(TAB_DEVICES); }
    QWidget* GetUsersWidget() { return GetPage(TAB_USER); }
    QWidget* GetEventWidget() { return GetPage(TAB_EVENT); }
    QWidget* GetTourTaskWidget() { return GetPage(TAB_TOURTASK); }
    QWidget* GetDeviceConfig() { return GetPage(TAB_DEVICECFG); }
    QWidget* GetLogWidget() { return GetPage(TAB_LOG); }
    QWidget* GetEventCfg() { return GetPage(TAB_EVENTCFG); }
    QWidget* GetRecordPlanWidget() { return GetPage(TAB_RECORDPLAN); }
    QWidget* GetEMapEditPage() { return GetPage(TAB_EMAP); }

signals:
    void sig_Creat(int kind);
    // GUI thread: a page was made (for the live view, of the slot given to its factory).
    void sig_PageMade(int kind, QWidget* page);

private slots:
    // GUI thread: makes the page of the kind (the live view for the stored slot) unless it exists.
    void slot_Creat(int kind);

private:
    enum { LIVE_VIEW_SLOTS = 4, PAGE_KINDS = TAB_RECORDPLAN + 1 };

    CGuiCenter();
    QWidget* GetPage(int kind);
    std::atomic<QWidget*>* Slot(int kind, int liveSlot);

    std::array<std::atomic<QWidget*>, LIVE_VIEW_SLOTS> m_liveViews{};
    // Indexed by kind; the live-view entry is unused.
    std::array<std::atomic<QWidget*>, PAGE_KINDS> m_pages{};
    std::atomic<int> m_nLiveViewSlot{0};
};

// The main window's side of the tabs: opening a page wherever it is held, the live-view count
// and the drags between the main window and the tear-off windows.

#include "FatherTabWidget.h"

#include "CGlobalContext.h"
#include "CPageTabBar.h"
#include "ChildTabWidget.h"
#include "GuiThread.h"
#include "PageKinds.h"

namespace {

// The painted frame's space on the tab row besides the pictures of its buttons and icons.
constexpr int kFrameSpace = 130;
// Where a free tear-off window is laid out before it moves to the drop point.
const QRect kTearOffGeometry(150, 120, 1024, 768);

} // namespace

ChildTabWidget* FatherTabWidget::TearOffWindow(int position) const
{
    // An entry can itself be null, which the loops over the array check for, so callers have to
    // test the result even for a valid position.
    return position >= 0 && position < TEAR_OFF_WINDOWS ? m_pTearOffWindows[position] : nullptr;
}

int FatherTabWidget::ReservedWidth() const
{
    // With seven pictures of 20 pixels each the sum would be 130 + 7 * 20 = 270.
    int reserved = kFrameSpace;
    for (const char* picture : {"addtab.png", "tab_list.png", "title.png", "setting.png", "user.png",
                                "alarm_warning.png", "alarm_voice_on.png"})
        reserved += TitlePictureWidth(QLatin1String(picture));
    return reserved;
}

QString FatherTabWidget::TabSheetFile() const
{
    // The start page is recognised by its translated title, so the tab's name and PageTitle() must
    // agree in language for the match. No tabs, or more than one, take the ordinary sheet.
    if (count() == 1 && TabName(0) == PageTitle(TAB_NONE))
        return QStringLiteral("/newtabsheet.qss");
    return QStringLiteral("/mystylesheet.qss");
}

void FatherTabWidget::LastTabClosed()
{
    // Once the count has reached kMaxOpenTabs no start page is added.
    if (CGlobalContext::GetInstance()->m_nOpenPages <= kMaxOpenTabs - 1)
        AddNewTab();
}

void FatherTabWidget::slot_TabOpen(tab_type tabType, int type)
{
    ASSERT_GUI_THREAD();
    OpenPage(tabType, type == 0);
}

void FatherTabWidget::slot_TabOpen(tab_type tabType)
{
    slot_TabOpen(tabType, 0);
}

void FatherTabWidget::slo_tabcount0()
{
    AddNewTab();
}

CPageTabWindow* FatherTabWidget::FindTabWindow(const QString& name, int& index) const
{
    // The main window is searched before the tear-off windows. The index belongs to the returned
    // window and means nothing when null comes back.
    index = FindTab(name);
    if (index >= 0)
        return const_cast<FatherTabWidget*>(this);
    // A hidden tear-off window holds nothing; the search goes on past it.
    for (ChildTabWidget* window : m_pTearOffWindows) {
        if (!window || !window->isVisible())
            continue;
        index = window->FindTab(name);
        if (index >= 0)
            return window;
    }
    return nullptr;
}

void FatherTabWidget::slo_tabown(QString name)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    // The flag doubles as the answer: it becomes 1 when an open tab was found and selected, and is
    // left alone otherwise. If it is set on entry, no tab is selected.
    if (context->m_bPageOpening)
        return;
    int index = -1;
    if (CPageTabWindow* window = FindTabWindow(name, index)) {
        window->SelectTab(index);
        context->m_bPageOpening = 1;
    }
}

void FatherTabWidget::slo_previewown(QString name)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    bool allOpen = true;
    for (int slot = 0; slot < kLiveViewSlots; ++slot) {
        int index = -1;
        // Slot 0 looks for the name followed by " 1", slot 3 for " 4". The loop runs on after a
        // miss because every slot's flag has to be refreshed, not just the overall result.
        context->m_bLiveViewPageOpen[slot] =
            FindTabWindow(name + QLatin1Char(' ') + QString::number(slot + 1), index) ? 1 : 0;
        allOpen = allOpen && context->m_bLiveViewPageOpen[slot];
    }
    if (!allOpen)
        return;
    // No fifth page: the first is shown instead.
    context->m_bPageOpening = 0;
    int index = -1;
    if (CPageTabWindow* window = FindTabWindow(name + QStringLiteral(" 1"), index)) {
        window->SelectTab(index);
        context->m_bPageOpening = 1;
    }
}

void FatherTabWidget::MoveTabToFront(CPageTabWindow* from, int index, CPageTabWindow* to, bool activate)
{
    // Position 0 is both where the tab goes in and what is made current, so the dragged page is
    // the one shown. Only the target is laid out here.
    to->InsertTab(0, from->TabAt(index));
    to->setCurrentIndex(0);
    if (activate) {
        to->setWindowState(Qt::WindowActive);
        to->activateWindow();
    }
    to->UpdateTabLayout();
}

bool FatherTabWidget::MoveTabToFreeWindow(CPageTabWindow* from, int index, const QPoint& globalPos, bool activate)
{
    for (ChildTabWidget* window : m_pTearOffWindows) {
        if (!window || window->isVisible())
            continue;
        // The move below replaces the 150, 120 corner with the drop point; the 1024 by 768 size
        // stays. Showing the window is what marks it as taken for later searches.
        window->setGeometry(kTearOffGeometry);
        window->InsertTab(-1, from->TabAt(index));
        window->move(globalPos);
        window->setCurrentIndex(0);
        window->show();
        if (activate)
            window->setWindowState(Qt::WindowActive);
        window->UpdateTabLayout();
        return true;
    }
    return false;
}

void FatherTabWidget::sloself_tabDrag(int index, QPoint globalPos)
{
    ASSERT_GUI_THREAD();
    if (index < 0 || index >= count())
        return;
    const int band = Bar()->height();
    bool placed = false;
    for (ChildTabWidget* window : m_pTearOffWindows) {
        if (window && window->isVisible() && window->BandContains(globalPos, band)) {
            MoveTabToFront(this, index, window, true);
            placed = true;
            break;
        }
    }
    // With no hidden window left the call returns false and the tab stays where it is.
    if (!placed)
        MoveTabToFreeWindow(this, index, globalPos, true);
    UpdateTabLayout();
}

void FatherTabWidget::slo_tabDrag(int index, QPoint globalPos)
{
    ASSERT_GUI_THREAD();
    // The source comes from sender(), so this works only as a slot fired by a tear-off window's
    // signal; a direct call does nothing.
    auto* source = qobject_cast<ChildTabWidget*>(sender());
    if (!source || index < 0 || index >= source->count())
        return;
    const int band = Bar()->height();
    // The main window is asked first and wins where its band overlaps that of a tear-off window.
    if (BandContains(globalPos, band)) {
        MoveTabToFront(source, index, this, true);
        return;
    }
    for (ChildTabWidget* window : m_pTearOffWindows) {
        if (window && window->isVisible() && window->BandContains(globalPos, band)) {
            MoveTabToFront(source, index, window, true);
            return;
        }
    }
    // Unlike a drag out of the main window, this one does not set the new window active.
    MoveTabToFreeWindow(source, index, globalPos, false);
}

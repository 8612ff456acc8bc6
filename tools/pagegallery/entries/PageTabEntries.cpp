// The start page for the administrator and for a restricted user, and the main window and a
// tear-off window with several tabs. Kinds whose page the program does not bring yet stand in
// the shots as a labelled placeholder, so the tab bars show every title.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CGlobalContext.h"
#include "CNewtab.h"
#include "ChildTabWidget.h"
#include "FatherTabWidget.h"
#include "PageKinds.h"

#include <QLabel>

namespace {

// Live view, playback and log.
constexpr int kRestrictedRights = 0x8000 | 0x4000 | 0x100;

// The registry's page of the kind when the program brings it, else a labelled placeholder.
void AddPage(CPageTabWindow* window, tab_type kind, int liveSlot = 0)
{
    if (window->AppendTab(kind) == 1)
        return;
    const QString title = kind == TAB_LIVEVIEW ? LiveViewTitle(liveSlot) : PageTitle(kind);
    auto* placeholder = new QLabel(title);
    placeholder->setAlignment(Qt::AlignCenter);
    window->InsertTab(-1, {placeholder, title, {}, {}});
}

} // namespace

REGISTER_GALLERY_PAGE("start_page_administrator", QSize(1024, 722), false,
                      [](PageGalleryHost&) -> QWidget* { return new CNewtab; });
REGISTER_GALLERY_PAGE("start_page_restricted_user", QSize(1024, 722), false, [](PageGalleryHost&) -> QWidget* {
    CGlobalContext* context = CGlobalContext::GetInstance();
    const int rights = context->m_nUserRights;
    context->m_nUserRights = kRestrictedRights;
    auto* page = new CNewtab;
    context->m_nUserRights = rights;
    return page;
});
REGISTER_GALLERY_PAGE("main_window_tabs", QSize(1024, 768), false, [](PageGalleryHost& host) -> QWidget* {
    FatherTabWidget* window = host.MainWindow();
    if (window->count() == 0)
        window->AddNewTab();
    AddPage(window, TAB_LIVEVIEW, 0);
    AddPage(window, TAB_PLAYBACK);
    AddPage(window, TAB_EVENT);
    AddPage(window, TAB_EMAP);
    window->setCurrentIndex(0);
    window->UpdateTabLayout();
    return window;
});
REGISTER_GALLERY_PAGE("tear_off_window", QSize(1024, 768), false, [](PageGalleryHost&) -> QWidget* {
    auto* window = new ChildTabWidget;
    window->resize(1024, 768);
    AddPage(window, TAB_LOG);
    AddPage(window, TAB_USER);
    AddPage(window, TAB_DEVICES);
    // The pages the main window's picture leaves out, so every tab title is drawn once.
    AddPage(window, TAB_TOURTASK);
    AddPage(window, TAB_EVENTCFG);
    AddPage(window, TAB_RECORDPLAN);
    window->AddNewTab();
    window->setCurrentIndex(1);
    return window;
});

// The main window with its painted frame, its user menu, lock screen and about box.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CAboutDialog.h"
#include "CLockDialog.h"
#include "FatherTabWidget.h"

#include <QMenu>

// Registers the host's main window, the user menu that window creates, and two dialogs built
// afresh without a parent.
REGISTER_GALLERY_PAGE("main_window", QSize(1024, 768), true,
                      [](PageGalleryHost& host) -> QWidget* { return host.MainWindow(); });
REGISTER_GALLERY_PAGE("user_menu", QSize(), false, [](PageGalleryHost& host) -> QWidget* {
    QMenu* menu = host.MainWindow()->CreateUserMenu();
    // Detaches the menu so it can be shown by itself; passing its own flags back keeps the window
    // type that the one-argument setParent would clear.
    menu->setParent(nullptr, menu->windowFlags());
    menu->adjustSize();
    return menu;
});
REGISTER_GALLERY_PAGE("lock_screen", QSize(325, 169), false, [](PageGalleryHost&) -> QWidget* { return new CLockDialog(nullptr); });
REGISTER_GALLERY_PAGE("about_box", QSize(325, 169), false, [](PageGalleryHost&) -> QWidget* { return new CAboutDialog(nullptr); });

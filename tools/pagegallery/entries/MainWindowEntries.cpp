// The main window and the dialogs start-up shows before it.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CInitialization.h"
#include "CLogin.h"
#include "FatherTabWidget.h"

REGISTER_GALLERY_PAGE("main_window", QSize(1024, 768), true,
                      [](PageGalleryHost& host) -> QWidget* { return host.MainWindow(); });
REGISTER_GALLERY_PAGE("first_run_wizard", QSize(568, 376), false,
                      [](PageGalleryHost&) -> QWidget* { return new CInitialization; });
REGISTER_GALLERY_PAGE("login", QSize(754, 478), false, [](PageGalleryHost&) -> QWidget* { return new CLogin; });

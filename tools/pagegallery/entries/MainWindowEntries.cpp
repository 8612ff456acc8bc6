// The main window.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "FatherTabWidget.h"

REGISTER_GALLERY_PAGE("main_window", QSize(1024, 768), true,
                      [](PageGalleryHost& host) -> QWidget* { return host.MainWindow(); });

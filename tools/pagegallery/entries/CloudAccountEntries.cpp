// The cloud-account login panels of the devices page and their registration and recovery dialogs.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CForget.h"
#include "CLoginAli.h"
#include "CLogindanale.h"
#include "CRegistered.h"

REGISTER_GALLERY_PAGE("cloud_login_danale", QSize(511, 331), false,
                      [](PageGalleryHost&) -> QWidget* { return new CLogindanale; });
REGISTER_GALLERY_PAGE("cloud_login_ali", QSize(506, 292), false, [](PageGalleryHost&) -> QWidget* { return new CLoginAli; });
REGISTER_GALLERY_PAGE("cloud_register", QSize(), false, [](PageGalleryHost&) -> QWidget* { return new CRegistered; });
REGISTER_GALLERY_PAGE("cloud_forget_password", QSize(), false, [](PageGalleryHost&) -> QWidget* { return new CForget; });

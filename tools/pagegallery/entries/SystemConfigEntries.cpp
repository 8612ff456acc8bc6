// The settings dialog at its first group and scrolled to the recording group, and the notice of
// a start with the system that could not be set.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CSystemConfig.h"
#include "ISystemConfigHost.h"

#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

namespace {

// The gallery only draws the dialog: nothing is saved, so the main window is never asked.
class NoMainWindow : public ISystemConfigHost
{
public:
    void RestartApplication() override {}
    void SetEventDialogVisible() override {}
    void SyncDeviceTimes() override {}
};

NoMainWindow g_noMainWindow;

CSystemConfig* Dialog()
{
    return new CSystemConfig(nullptr, *CGlobalContext::GetInstance(), g_noMainWindow);
}

} // namespace

REGISTER_GALLERY_PAGE("system_config", QSize(800, 600), false, [](PageGalleryHost&) -> QWidget* { return Dialog(); });
REGISTER_GALLERY_PAGE("system_config_record", QSize(800, 600), false, [](PageGalleryHost&) -> QWidget* {
    CSystemConfig* dialog = Dialog();
    // Once shown and laid out, the bar scrolls to the group; the picture shows where it ends.
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->findChild<QPushButton*>(QStringLiteral("btnRecord"))->click();
        dialog->ScrollAnimation()->setCurrentTime(CSystemConfig::kScroll_ms);
    });
    return dialog;
});
REGISTER_GALLERY_PAGE("system_config_autostart_failed", QSize(), false, [](PageGalleryHost&) -> QWidget* {
    auto* hint = new CHintDialog(nullptr);
    hint->SetHint(TranslateKey(QStringLiteral("Main.Start with the system could not be set.")),
                  CHintDialog::PLAIN_HINT);
    return hint;
});

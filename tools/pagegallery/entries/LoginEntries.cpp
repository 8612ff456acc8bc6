// The login, the loading splash, the first-run wizard and the administrator password reset.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CForgotpwd.h"
#include "CInformation.h"
#include "CInitialization.h"
#include "CLogin.h"
#include "CLogining.h"
#include "PasswordKeyNotice.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {
template <class Dialog>
QWidget* OnPage(int index)
{
    auto* dialog = new Dialog(nullptr);
    dialog->template findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->setCurrentIndex(index);
    return dialog;
}
} // namespace

REGISTER_GALLERY_PAGE("login", QSize(754, 478), false, [](PageGalleryHost&) -> QWidget* { return new CLogin; });
// The stored passwords open with no key in hand: the login says why.
REGISTER_GALLERY_PAGE("login_password_key_notice", QSize(), false, [](PageGalleryHost&) -> QWidget* {
    auto* box = new CInformation(nullptr);
    box->SetText(
        PasswordKeyNoticeText(QStringLiteral("/home/operator/Welo/Organization/Config.ini.corrupt-20261216-004849")));
    return box;
});
namespace {
QWidget* Notice(const QString& text)
{
    auto* box = new CInformation(nullptr);
    box->SetText(text);
    return box;
}
} // namespace

// Two key lines in Config.ini, and neither opens the stored passwords.
REGISTER_GALLERY_PAGE("login_password_key_notice_two_lines", QSize(), false,
                      [](PageGalleryHost&) { return Notice(PasswordKeyNoticeText(QString(), 2)); });
// Two key lines, the second of which opens them: taken, and the operator told so at start.
REGISTER_GALLERY_PAGE("site_key_chosen_notice", QSize(), false, [](PageGalleryHost&) {
    return Notice(SiteKeyChoiceNotice(SiteKeyChoice{2, 2}));
});
REGISTER_GALLERY_PAGE("login_splash", QSize(754, 478), false,
                      [](PageGalleryHost&) -> QWidget* { return new CLogining; });
REGISTER_GALLERY_PAGE("first_run_wizard", QSize(568, 376), false,
                      [](PageGalleryHost&) { return OnPage<CInitialization>(CInitialization::PAGE_PASSWORD); });
// Two classes typed: two strength bars lit, the third unlit beside them.
REGISTER_GALLERY_PAGE("first_run_wizard_strength", QSize(568, 376), false, [](PageGalleryHost&) -> QWidget* {
    QWidget* wizard = OnPage<CInitialization>(CInitialization::PAGE_PASSWORD);
    wizard->findChild<QLineEdit*>(QStringLiteral("linePassword"))->setText(QStringLiteral("gatek33per"));
    return wizard;
});
REGISTER_GALLERY_PAGE("first_run_wizard_questions", QSize(568, 376), false,
                      [](PageGalleryHost&) { return OnPage<CInitialization>(CInitialization::PAGE_QUESTIONS); });
// Finish with no answer: the message stands under the first answer, and no field moves.
REGISTER_GALLERY_PAGE("first_run_wizard_answer_missing", QSize(568, 376), false, [](PageGalleryHost&) -> QWidget* {
    QWidget* wizard = OnPage<CInitialization>(CInitialization::PAGE_QUESTIONS);
    wizard->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    return wizard;
});
REGISTER_GALLERY_PAGE("password_reset_questions", QSize(541, 377), false,
                      [](PageGalleryHost&) { return OnPage<CForgotpwd>(CForgotpwd::PAGE_QUESTIONS); });
REGISTER_GALLERY_PAGE("password_reset_password", QSize(541, 377), false,
                      [](PageGalleryHost&) { return OnPage<CForgotpwd>(CForgotpwd::PAGE_PASSWORD); });

/*
 * Builds the rows for a new password and its confirmation, grades the text and checks it against
 * the rules. BuildPasswordRows returns a PasswordForm of plain pointers, which the other functions
 * take; the widgets belong to the column. The caller works out the grade with PasswordGrade and
 * passes it on, both to light the bars and to check the password. Each message carries, as a
 * property on its label, the fields it speaks of, and the edit handlers use that to decide whether
 * to hide it.
 */
#include "PasswordRules.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "LoginFormParts.h"
#include "LoginSession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
constexpr int kDarkSkin = 1;
const QString kLit = QStringLiteral("background-color:rgb(237,70,2);");
// The dark skin's unlit fill is nearly its own background: a rim keeps the bar visible there.
const QString kUnlitDark = QStringLiteral("background-color:rgb(20,25,30);border:1px solid rgb(110,118,130);");
// On the white skin that near-black fill read as three lit black bars; a pale grey with a
// darker rim reads as an empty slot, as the dark fill does on the dark skin.
const QString kUnlitLight = QStringLiteral("background-color:rgb(226,230,236);border:1px solid rgb(160,168,180);");

const QString& UnlitStyle()
{
    // Read anew at each call, so bars already drawn keep their old unlit look after a change of
    // skin until they are graded again.
    return CGlobalContext::GetInstance()->m_nStyle == kDarkSkin ? kUnlitDark : kUnlitLight;
}
constexpr int kMinChars = 8;

// Which fields a shown message is about: editing one of them takes it away.
const char kAboutProperty[] = "aboutFields";
// Separate bits, so that one message can be about both fields.
enum About { ABOUT_PASSWORD = 1, ABOUT_CONFIRM = 2 };

void ShowError(QLabel* label, const char* key, int about)
{
    label->setText(TranslateKey(QLatin1String(key)));
    label->setProperty(kAboutProperty, about);
    label->show();
}

void HideIfAbout(QLabel* label, int field)
{
    // A mismatch holds 1 | 2 = 3, so an edit of either field hides it; a message holding 1 stays
    // when the confirmation is edited, as 1 & 2 is 0. A label that never showed a message has no
    // property, which reads as 0.
    if (label->property(kAboutProperty).toInt() & field)
        label->hide();
}
} // namespace

QValidator* MakePasswordValidator(QObject* parent)
{
    // The escaped pair before the semicolon reaches the expression as an escaped semicolon, so the
    // backslash itself is not allowed. The hyphen after 0-9 stands for itself. The star accepts an
    // empty text, which CheckNewPassword then refuses.
    static const QRegularExpression allowed(QStringLiteral("[a-zA-Z0-9-`=\\;',./~!@#$%^&*()_+|{}:\"<>?]*"));
    return new QRegularExpressionValidator(allowed, parent);
}

int PasswordGrade(const QString& password)
{
    bool lower = false;
    bool upper = false;
    bool digit = false;
    bool other = false;
    // Characters outside Latin-1 become question marks here and so count as "other", as accented
    // letters do.
    for (const char byte : password.toLatin1()) {
        if (byte >= 'a' && byte <= 'z')
            lower = true;
        else if (byte >= 'A' && byte <= 'Z')
            upper = true;
        else if (byte >= '0' && byte <= '9')
            digit = true;
        else
            other = true;
    }
    // "Abc12345" has lower case, upper case and digits and gives 3; "abcdefgh" gives 1.
    return int(lower) + int(upper) + int(digit) + int(other);
}

void ShowPasswordGrade(const PasswordForm& form, int grade)
{
    ShowPasswordGradeBars(form.labGrade, grade);
}

void ShowPasswordGradeBars(QLabel* const bars[3], int grade)
{
    const QString& unlit = UnlitStyle();
    bars[0]->setStyleSheet(grade >= 1 ? kLit : unlit);
    bars[1]->setStyleSheet(grade >= 2 ? kLit : unlit);
    bars[2]->setStyleSheet(grade >= 4 ? kLit : unlit);
}

// The grade is taken on trust, so it must belong to the text now in linePassword. Emptiness and
// length are reported in labError1, the confirmation and the grade in labError2.
bool CheckNewPassword(const PasswordForm& form, int grade)
{
    const QString password = form.linePassword->text();
    if (password.isEmpty()) {
        ShowError(form.labError1, "Login.Password should not be empty!", ABOUT_PASSWORD);
        return false;
    }
    // With the next check this lets 8 to 32 characters through: 7 and 33 are refused.
    if (password.size() < kMinChars) {
        ShowError(form.labError1, "Login.Password should not be less than 8 characters!", ABOUT_PASSWORD);
        return false;
    }
    // Longer passwords would not come back whole from the cipher's stored text.
    if (password.size() > kPasswordMaxChars) {
        ShowError(form.labError1, "Login.Password should not be more than 32 characters!", ABOUT_PASSWORD);
        return false;
    }
    const char* problem = nullptr;
    int about = ABOUT_CONFIRM;
    if (form.lineConfirm->text().isEmpty()) {
        problem = "Login.Please confirm password!";
    } else if (form.lineConfirm->text() != password) {
        problem = "Login.Password is noy same!";
        // The mismatch can be cured in either field, so an edit of either takes the message away.
        about = ABOUT_PASSWORD | ABOUT_CONFIRM;
    } else if (grade < 2) {
        // Tested last: "abcdefgh" is refused with grade 1 even when confirmed, while "abcdefg1"
        // passes with 2.
        problem = "Login.Please enter a min of two different types of character!";
        about = ABOUT_PASSWORD;
    }
    // The length rules hold by now, so a message left here from an earlier check is out of date.
    form.labError1->hide();
    if (!problem) {
        form.labError2->hide();
        return true;
    }
    ShowError(form.labError2, problem, about);
    return false;
}

namespace {
QLineEdit* AddFieldRow(QWidget* column, QVBoxLayout* layout, const QString& labelName, const char* key,
                       const QString& fieldName)
{
    auto* row = new QHBoxLayout;
    QLabel* label = NamedLabel(column, labelName, TranslateKey(QLatin1String(key)));
    // The same minimum as the strength label's, so that the fields and the bars start in line.
    label->setMinimumWidth(120);
    auto* field = new QLineEdit(column);
    field->setObjectName(fieldName);
    field->setMinimumHeight(23);
    field->setEchoMode(QLineEdit::Password);
    row->addWidget(label);
    row->addWidget(field);
    layout->addLayout(row);
    return field;
}
} // namespace

PasswordForm BuildPasswordRows(QWidget* column, QVBoxLayout* layout)
{
    PasswordForm form;
    form.linePassword = AddFieldRow(column, layout, QStringLiteral("labPassword"), "Login.Password",
                                    QStringLiteral("linePassword"));
    form.labError1 = ErrorLabel(column, QStringLiteral("labError1"));
    layout->addWidget(form.labError1);

    auto* bars = new QHBoxLayout;
    QLabel* strength =
        NamedLabel(column, QStringLiteral("labSrtength"), TranslateKey(QStringLiteral("Login.Password Strengrh")));
    strength->setMinimumWidth(120);
    bars->addWidget(strength);
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            bars->addSpacing(20);
        form.labGrade[i] = NamedLabel(column, QStringLiteral("labGrade%1").arg(i + 1));
        form.labGrade[i]->setMinimumWidth(50);
        form.labGrade[i]->setMaximumHeight(10);
        bars->addWidget(form.labGrade[i]);
    }
    bars->addStretch();
    layout->addLayout(bars);

    form.lineConfirm = AddFieldRow(column, layout, QStringLiteral("labConfirm"), "Login.Comfirm Password",
                                   QStringLiteral("lineConfirm"));
    form.labError2 = ErrorLabel(column, QStringLiteral("labError2"));
    layout->addWidget(form.labError2);

    // One validator serves both fields. setValidator does not take ownership, so the column is its
    // parent and deletes it.
    QValidator* validator = MakePasswordValidator(column);
    form.linePassword->setValidator(validator);
    form.lineConfirm->setValidator(validator);
    form.labError1->hide();
    form.labError2->hide();
    ShowPasswordGrade(form, 0);
    // The labels are copied out because the handlers outlive the local form; capturing that by
    // reference would leave them with a dangling one.
    QLabel* const error1 = form.labError1;
    QLabel* const error2 = form.labError2;
    // textEdited fires for the user's typing but not for setText, so text set by code leaves the
    // messages standing. Nothing connected here relights the bars; the owner of the form has to
    // call ShowPasswordGrade.
    QObject::connect(form.linePassword, &QLineEdit::textEdited, column, [error1, error2] {
        HideIfAbout(error1, ABOUT_PASSWORD);
        HideIfAbout(error2, ABOUT_PASSWORD);
    });
    QObject::connect(form.lineConfirm, &QLineEdit::textEdited, column,
                     [error2] { HideIfAbout(error2, ABOUT_CONFIRM); });
    return form;
}

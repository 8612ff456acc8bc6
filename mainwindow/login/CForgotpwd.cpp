/*
 * Replaces the password of the user "admin" in two steps, each on a page of one stacked widget.
 * The constructor builds both pages, opens on the questions and copies their texts from the
 * configuration file. Next compares the encoded answers with the stored ones and is the one way to
 * the password page, where each edit of the password refreshes the grade that OK passes to the
 * check. Nothing is saved before OK, so leaving earlier changes nothing.
 */
#include "CForgotpwd.h"
#include "WheelNeedsFocus.h"

#include "CGlobalContext.h"
#include "CIniFile.h"
#include "CInitLanguage.h"
#include "LoginFormParts.h"
#include "LoginSession.h"
#include "PasswordCipher.h"
#include "PasswordRules.h"
#include "XMLUserInfo.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const QString kLogin = QStringLiteral("Login");
const char* const kQuestionKeys[3] = {"Login.Question 1", "Login.Question 2", "Login.Question 3"};
} // namespace

CForgotpwd::CForgotpwd(QWidget* parent)
    : CTitleDialog(parent, true)
{
    setObjectName(QStringLiteral("CForgotpwd"));
    QWidget* central = AddContentForm(QStringLiteral("CForgotpwdClass"), QSize(541, 357));
    QWidget* page = nullptr;
    QWidget* page2 = nullptr;
    // Both page pointers are filled in by this call, so it must precede the two builders.
    m_stackedWidget = TwoPageStack(central, QRect(0, 0, 541, 357), page, page2);
    QFont font = m_stackedWidget->font();
    // Child widgets inherit this font unless they set their own, so one call on the stack serves
    // both pages.
    font.setPointSize(12);
    m_stackedWidget->setFont(font);
    BuildPasswordPage(page);
    BuildQuestionsPage(page2);
    // The password page has index 0, so the questions page is chosen explicitly; otherwise the
    // answers could be skipped.
    m_stackedWidget->setCurrentIndex(PAGE_QUESTIONS);
    SetTitle(TranslateKey(QStringLiteral("Login.Password Reset")));

    const CIniFile config(CGlobalContext::GetInstance()->ConfigFilePath());
    // The builders must have run by now, as the labels are created there. The wizard stored each
    // question as it was shown, so the text appears in the language of that time and is not
    // translated again.
    for (int i = 0; i < 3; ++i)
        m_labQuestion[i]->setText(config.Text(kLogin, QStringLiteral("Question%1").arg(i + 1)));

    connect(m_password.linePassword, &QLineEdit::textChanged, this, &CForgotpwd::GradeChanged);
    connect(m_btnNext, &QPushButton::clicked, this, &CForgotpwd::butNext_click);
    connect(m_butCancel, &QPushButton::clicked, this, &CForgotpwd::butCancel_click);
    connect(m_btnOk, &QPushButton::clicked, this, &CForgotpwd::butOK_click);
    WheelNeedsFocus(this);
}

void CForgotpwd::BuildQuestionsPage(QWidget* page)
{
    NamedLabel(page, QStringLiteral("labTitle2"), TranslateKey(QStringLiteral("Login.Please answer these security questions!")))
        ->setGeometry(40, 20, 461, 23);
    auto* rows = new QWidget(page);
    rows->setGeometry(40, 55, 461, 220);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        QLabel* label = NamedLabel(rows, QStringLiteral("labQuestion") + n, TranslateKey(QLatin1String(kQuestionKeys[i])));
        label->setFixedWidth(75);
        // Named with the digit twice, for example "labQuestion11", to differ from the caption
        // "labQuestion1". It stays empty until the constructor sets the stored question.
        m_labQuestion[i] = NamedLabel(rows, QStringLiteral("labQuestion") + n + n);
        QLabel* answer = NamedLabel(rows, QStringLiteral("labAnswer") + n, TranslateKey(QStringLiteral("Login.Answer")));
        answer->setMinimumWidth(75);
        m_lineAnswer[i] = new QLineEdit(rows);
        m_lineAnswer[i]->setObjectName(QStringLiteral("lineAnswer") + n);
        // Question i takes grid rows 2i and 2i + 1, so the third one (i = 2) fills rows 4 and 5
        // and the error label below gets row 6 across both columns.
        grid->addWidget(label, 2 * i, 0);
        grid->addWidget(m_labQuestion[i], 2 * i, 1);
        grid->addWidget(answer, 2 * i + 1, 0);
        grid->addWidget(m_lineAnswer[i], 2 * i + 1, 1);
    }
    m_labError = ErrorLabel(rows, QStringLiteral("labError"));
    grid->addWidget(m_labError, 6, 0, 1, 2);
    m_btnNext = NamedButton(page, QStringLiteral("btnNext"), "Login.Next", 330, 310);
    m_butCancel = NamedButton(page, QStringLiteral("butCancel"), "Login.Cancel", 450, 310);
}

void CForgotpwd::BuildPasswordPage(QWidget* page)
{
    QLabel* icon = NamedLabel(page, QStringLiteral("labIcon"));
    icon->setGeometry(60, 20, 23, 23);
    icon->setPixmap(QPixmap(CGlobalContext::GetInstance()->m_strSkinPath + QStringLiteral("/TabImages/Information.png")));
    NamedLabel(page, QStringLiteral("labTitle"),
               TranslateKey(QStringLiteral("Login.Please set admin password at fiest installation!")))
        ->setGeometry(90, 20, 421, 23);

    auto* column = new QWidget(page);
    column->setGeometry(60, 60, 420, 230);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(15);
    // The constructor connects to a field of this form, so the rows must exist before it does.
    m_password = BuildPasswordRows(column, layout);
    layout->addStretch();
    m_btnOk = NamedButton(page, QStringLiteral("btnOk"), "Login.OK", 400, 310);
}

void CForgotpwd::butNext_click()
{
    // Read again at every click, so a changed file counts at once.
    const CIniFile config(CGlobalContext::GetInstance()->ConfigFilePath());
    bool allRight = true;
    for (int i = 0; i < 3; ++i) {
        const QString answer = m_lineAnswer[i]->text();
        // An empty field ends the check at once, even after a wrong answer: with answer 1 wrong
        // and answer 3 empty, the operator is asked to fill in the answer.
        if (answer.isEmpty()) {
            m_labError->setText(TranslateKey(QStringLiteral("Login.please fill in answer!")));
            return;
        }
        const QString stored = config.Text(kLogin, QStringLiteral("Answer%1").arg(i + 1));
        // An answer too long to have been stored can match nothing.
        const QString typed = EncodeAnswer(answer);
        // One mismatch keeps the result false, and the loop still goes on, so the message does not
        // tell which answer was wrong. Both sides are compared in encoded form, and an empty
        // encoding is refused even if the stored text is empty too.
        allRight = allRight && !typed.isEmpty() && typed == stored;
    }
    if (!allRight) {
        m_labError->setText(
            TranslateKey(QStringLiteral("Login.The answer you entered is incorrect,please re-enter the answer!")));
        return;
    }
    m_stackedWidget->setCurrentIndex(PAGE_PASSWORD);
}

void CForgotpwd::butCancel_click()
{
    close();
}

void CForgotpwd::GradeChanged(const QString& text)
{
    // Kept for butOK_click, which passes it on instead of grading the text again.
    m_nGrade = PasswordGrade(text);
    ShowPasswordGrade(m_password, m_nGrade);
}

void CForgotpwd::butOK_click()
{
    if (!CheckNewPassword(m_password, m_nGrade))
        return;
    QByteArray stored;
    const QString admin = QStringLiteral("admin");
    // The store is touched only if the encryption succeeded, because the second call is skipped
    // otherwise. The user name goes into the encryption as well, so the stored text belongs to
    // this name.
    if (!EncryptPassword(m_password.linePassword->text().toUtf8(), stored, admin.toUtf8())
        || !XMLUserInfo::SetUserPassword(admin, QString::fromLatin1(stored))) {
        // The operator must know the old password still holds, or that there is none to reset.
        m_password.labError1->hide();
        m_password.labError2->setText(
            TranslateKey(XMLUserInfo::UserExists(admin)
                             ? QStringLiteral("Login.The new password could not be saved!")
                             : QStringLiteral("Login.There is no administrator. Restart the client to set one up.")));
        m_password.labError2->show();
        return;
    }
    // Ends like butCancel_click, without accept(), so the dialog's result does not tell a reset
    // from a cancel.
    close();
}

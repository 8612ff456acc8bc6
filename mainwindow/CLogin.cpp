/*
 * Asks for a user name and leaves it in the global context. The name field starts with the one
 * stored in the settings. Running the dialog need not show it: with automatic login on, the stored
 * name is taken and acceptance is reported at once.
 */
#include "CLogin.h"

#include "CGlobalContext.h"
#include "CIniFile.h"
#include "CInitLanguage.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

CLogin::CLogin(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CLogin"));
    auto* layout = new QFormLayout(this);
    m_pUser = new QLineEdit;
    m_pPassword = new QLineEdit;
    m_pPassword->setEchoMode(QLineEdit::Password);
    layout->addRow(TranslateKey(QStringLiteral("Login.User Name:")), m_pUser);
    layout->addRow(TranslateKey(QStringLiteral("Login.Password:")), m_pPassword);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(TranslateKey(QStringLiteral("Login.Login")), QDialogButtonBox::AcceptRole);
    buttons->addButton(TranslateKey(QStringLiteral("Login.Cancel")), QDialogButtonBox::RejectRole);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLogin::slot_Login);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const CIniFile config(CGlobalContext::GetInstance()->ConfigFilePath());
    m_pUser->setText(config.Text(QStringLiteral("Login"), QStringLiteral("User")));
}

// Returns Accepted without entering the dialog's event loop when automatic login is set, so a
// caller that checks the result handles both ways alike.
int CLogin::exec()
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    if (context->m_bAutoLogin) {
        const CIniFile config(context->ConfigFilePath());
        context->m_strUserName = config.Text(QStringLiteral("Login"), QStringLiteral("User"));
        return QDialog::Accepted;
    }
    return QDialog::exec();
}

void CLogin::slot_Login()
{
    // An empty name leaves the dialog open and the context unchanged.
    if (m_pUser->text().isEmpty())
        return;
    CGlobalContext::GetInstance()->m_strUserName = m_pUser->text();
    accept();
}

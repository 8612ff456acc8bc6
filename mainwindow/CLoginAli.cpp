/*
 * Ties a login panel to its cloud request: a click starts the login through CloudLoginCore, the
 * main window's result signal ends it, and the outcome becomes either sig_LoginSuccess or a
 * message. A timeout shows the same network error as a failure with code 0.
 */
#include "CLoginAli.h"

#include "CInitLanguage.h"
#include "CloudLoginCore.h"
#include "FatherTabWidget.h"
#include "InnerMsg.h"

#include <QPushButton>

CLoginAli::CLoginAli(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginAli"));
    m_core = new CloudLoginCore(this, QSize(506, 292), QStringLiteral("AliP2P"));
    connect(m_core->LoginButton(), &QPushButton::clicked, this, &CLoginAli::btnLoginclicked);
    // There may be no main window; the panel is then built without a result connection.
    if (FatherTabWidget* mainWindow = FatherTabWidget::Instance())
        connect(mainWindow, &FatherTabWidget::sig_AliLoginResult, this, &CLoginAli::slot_AliLoginResult);
    connect(m_core, &CloudLoginCore::sig_TimedOut, this,
            [] { ShowCloudMessage(TranslateKey(QStringLiteral("Network error"))); });
}

void CLoginAli::SetAnswerTimeout(int timeout_ms)
{
    m_core->SetAnswerTimeout(timeout_ms);
}

void CLoginAli::btnLoginclicked()
{
    m_core->StartLogin(MSG_CLOUD_ALI_LOGIN);
}

void CLoginAli::slot_AliLoginResult(int ok, int code)
{
    m_core->EndLogin();
    if (ok) {
        emit sig_LoginSuccess();
        return;
    }
    ShowCloudMessage(code ? TranslateKey(QStringLiteral("Login.Login failed-invalid user name or password!"))
                          : TranslateKey(QStringLiteral("Network error")));
}

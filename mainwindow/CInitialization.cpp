/*
 * Builds the first-run dialog and, on Finish, carries its one choice into both the settings file
 * and the running context. The order matters: the file is written and synced, the context reloads
 * it, and only then are the context's login fields set directly. Cancel writes nothing.
 */
#include "CInitialization.h"

#include "CConfigSettings.h"
#include "CGlobalContext.h"
#include "CIniFile.h"
#include "CInitLanguage.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CInitialization::CInitialization(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CInitialization"));
    setWindowTitle(TranslateKey(QStringLiteral("Login.Initialization")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(TranslateKey(QStringLiteral("Login.Welcome! Please initialise the client."))));
    m_pAutoLogin = new QCheckBox(TranslateKey(QStringLiteral("Login.Auto Login afterRegistration")));
    m_pAutoLogin->setChecked(true);
    layout->addWidget(m_pAutoLogin);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(TranslateKey(QStringLiteral("Login.Finish")), QDialogButtonBox::AcceptRole);
    buttons->addButton(TranslateKey(QStringLiteral("Login.Cancel")), QDialogButtonBox::RejectRole);
    layout->addStretch();
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CInitialization::slot_Finish);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CInitialization::slot_Finish()
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    const bool autoLogin = m_pAutoLogin->isChecked();
    {
        // The block ends the life of this CIniFile, after its Sync(), before LoadConfig() below
        // reloads the settings.
        CIniFile config(context->ConfigFilePath());
        WriteConfigFlag(config, QStringLiteral("Login"), QStringLiteral("First"), false);
        if (autoLogin) {
            config.SetValue(QStringLiteral("Login"), QStringLiteral("User"), QStringLiteral("admin"));
            WriteConfigFlag(config, QStringLiteral("Login"), QStringLiteral("AutoLogin"), true);
        }
        config.Sync();
    }
    context->LoadConfig();
    // Set after the reload, so these values stand whatever it read. With automatic login no dialog
    // has asked for a name, so it is filled in here.
    context->m_bLoginRequired = autoLogin ? 0 : 1;
    if (autoLogin) {
        context->m_strUserName = QStringLiteral("admin");
        context->m_nUserRights = 65535;
    }
    accept();
}

/*
 * Shows a password prompt that ends only through slo_btnOk_click(). A matching password sets
 * m_bUnlocked and accepts the dialog; until then reject(), the Escape key and close events are all
 * turned away. A failed attempt only changes the red error line, and the user can try again.
 */
#include "CLockDialog.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "PasswordCipher.h"
#include "XMLUserInfo.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CLockDialog::CLockDialog(QWidget* parent)
    : CTitleDialog(parent, true)
{
    setObjectName(QStringLiteral("CLockDialog"));
    QWidget* central = AddContentForm(QStringLiteral("CLockDialogClass"), QSize(340, 180));
    // The form's widgets are placed, not laid out, so the form must claim the room itself.
    central->setMinimumSize(325, 142);

    auto* row = new QWidget(central);
    row->setGeometry(30, 40, 271, 22);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_labPassword = new QLabel(TranslateKey(QStringLiteral("Main.Input password to unlock:")), row);
    m_labPassword->setObjectName(QStringLiteral("labPassword"));
    m_linePassword = new QLineEdit(row);
    m_linePassword->setObjectName(QStringLiteral("linePassword"));
    m_linePassword->setEchoMode(QLineEdit::Password);
    rowLayout->addWidget(m_labPassword);
    rowLayout->addWidget(m_linePassword);

    m_labError = new QLabel(central);
    m_labError->setObjectName(QStringLiteral("labError"));
    m_labError->setGeometry(60, 70, 201, 20);
    m_labError->setStyleSheet(QStringLiteral("color:red;"));
    m_labError->setAlignment(Qt::AlignCenter);

    m_btnOk = new QPushButton(QStringLiteral("OK"), central);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setGeometry(220, 100, 75, 23);
    m_btnOk->setFixedSize(75, 23);

    SetCloseVisible(false);
    SetTitle(TranslateKey(QStringLiteral("Main.Lock Screen")));
    connect(m_btnOk, &QPushButton::clicked, this, &CLockDialog::slo_btnOk_click);
}

void CLockDialog::slo_btnOk_click()
{
    const QString typed = m_linePassword->text();
    if (typed.isEmpty()) {
        m_labError->setText(TranslateKey(QStringLiteral("Main.Please input password!")));
        return;
    }
    const QString user = CGlobalContext::GetInstance()->currentUser;
    const QString stored = XMLUserInfo::GetUserPassword(user);
    QByteArray plain;
    // A user with no stored password fails here without any deciphering, and gets the same message
    // as for a wrong one. The user name goes into the deciphering, so the password must have been
    // stored for that same name.
    const bool deciphered = !stored.isEmpty() && DecryptPassword(stored.toLatin1(), plain, user.toUtf8());
    if (deciphered && QString::fromUtf8(plain) == typed) {
        // The flag is set before accept() so that a close or reject arriving while the dialog ends
        // is let through.
        m_bUnlocked = true;
        accept();
        return;
    }
    m_labError->setText(TranslateKey(QStringLiteral("Main.Invalid Password!")));
}

void CLockDialog::reject()
{
    if (m_bUnlocked)
        CTitleDialog::reject();
}

void CLockDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event ends it here; the base class never sees Escape.
        event->accept();
        return;
    }
    CTitleDialog::keyPressEvent(event);
}

void CLockDialog::closeEvent(QCloseEvent* event)
{
    // A close event arrives already accepted, so once unlocked it needs no further handling.
    if (!m_bUnlocked)
        event->ignore();
}

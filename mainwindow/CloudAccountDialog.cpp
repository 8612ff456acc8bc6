/*
 * Builds a form for an account name, a verification code and a password, and turns its two actions
 * into cloud notifications. Wording, form name and message numbers come from the Texts given, so
 * one class serves several dialogs. Requesting a code disables the request button until slot_code
 * runs; confirming closes the dialog as soon as the message is posted, without waiting for an
 * answer.
 */
#include "CloudAccountDialog.h"

#include "CInitLanguage.h"
#include "CloudLoginCore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The parent owns the widget, so callers never delete it; the object name is what a style sheet's
// #name selector matches.
template <class Widget>
Widget* Named(QWidget* parent, const char* name)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setMinimumHeight(23);
    return widget;
}

QLabel* Label(QWidget* parent, const char* name, const char* key)
{
    QLabel* label = Named<QLabel>(parent, name);
    label->setText(TranslateKey(QLatin1String(key)));
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const char* key)
{
    QPushButton* button = Named<QPushButton>(parent, name);
    button->setText(TranslateKey(QLatin1String(key)));
    button->setMinimumWidth(75);
    return button;
}
} // namespace

// The copy in m_texts holds pointers to the caller's strings, not the strings themselves; after
// construction only its two message numbers are read.
CloudAccountDialog::CloudAccountDialog(QWidget* parent, const Texts& texts)
    : CTitleDialog(parent, true)
    , m_texts(texts)
{
    setObjectName(QLatin1String(texts.formName));
    QWidget* central = AddContentForm(QLatin1String(texts.formName), texts.formSize);
    auto* column = new QVBoxLayout(central);
    auto* grid = new QGridLayout;
    grid->addWidget(Label(central, "labPhone", "Device.phone/email:"), 0, 0);
    m_linePhone = Named<QLineEdit>(central, "linePhone");
    grid->addWidget(m_linePhone, 0, 1);
    m_btnGetcode = Button(central, "btnGetcode", "Device.Get verification code:");
    grid->addWidget(m_btnGetcode, 0, 2);
    grid->addWidget(Label(central, "labCode", "Device.verification code:"), 1, 0);
    m_lineCode = Named<QLineEdit>(central, "lineCode");
    grid->addWidget(m_lineCode, 1, 1);
    grid->addWidget(Label(central, "labPassword", texts.passwordLabel), 2, 0);
    m_linePassword = Named<QLineEdit>(central, "linePassword");
    m_linePassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_linePassword, 2, 1);
    column->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = Button(central, "btnOK", texts.okButton);
    QPushButton* cancel = Button(central, "btnCancel", "Device.Cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    SetTitle(TranslateKey(QLatin1String(texts.title)));

    connect(m_btnGetcode, &QPushButton::clicked, this, &CloudAccountDialog::btnGetCode);
    connect(ok, &QPushButton::clicked, this, &CloudAccountDialog::btnOK);
    connect(cancel, &QPushButton::clicked, this, &CloudAccountDialog::btnCancel);
}

void CloudAccountDialog::btnGetCode()
{
    if (m_linePhone->text().isEmpty()) {
        ShowCloudMessage(TranslateKey(QStringLiteral("phone/email can not be empty")));
        return;
    }
    // An entry refused as too long leaves the button enabled, so the operator can shorten it and
    // ask again.
    if (PostCloudNotify(m_texts.codeRequestMsg, m_linePhone->text()))
        m_btnGetcode->setEnabled(false);
}

void CloudAccountDialog::btnOK()
{
    const char* problem = nullptr;
    // Only the first gap is reported: with phone and code both empty, the operator sees just the
    // phone message.
    if (m_linePhone->text().isEmpty())
        problem = "phone/email can not be empty";
    else if (m_lineCode->text().isEmpty())
        problem = "verification code can not be empty";
    else if (m_linePassword->text().isEmpty())
        problem = "password can not be empty";
    if (problem) {
        ShowCloudMessage(TranslateKey(QLatin1String(problem)));
        return;
    }
    // The password travels as the second text and the code as the third, unlike the form's order.
    // A refused entry keeps the dialog open with its fields intact.
    if (PostCloudNotify(m_texts.confirmMsg, m_linePhone->text(), m_linePassword->text(), m_lineCode->text()))
        close();
}

void CloudAccountDialog::btnCancel()
{
    close();
}

void CloudAccountDialog::slot_code()
{
    m_btnGetcode->setEnabled(true);
}

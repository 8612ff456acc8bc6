/*
 * Runs the common part of a cloud login form and posts cloud notifications to the main window.
 * StartLogin checks the fields, saves what is to be remembered, locks the panel, starts the watch
 * and posts the message. EndLogin reverses the spinner, watch and lock; the watch's timeout calls
 * it itself, otherwise the login's owner must. The free functions at the top also work without a
 * login form, and the byte limit they share with StartLogin keeps texts from being cut in the
 * message's fixed fields.
 */
#include "CloudLoginCore.h"

#include "CGlobalContext.h"
#include "CIniFile.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CWaitingDialog.h"
#include "FatherTabWidget.h"
#include "FixedText.h"
#include "StoredSecret.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Places the widget at fixed coordinates inside its parent; no layout moves it afterwards.
template <class Widget>
Widget* Make(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// Counts UTF-8 bytes, not characters: 85 characters of three bytes each make 255 and fit, while 86
// make 258 and do not.
bool FitsText(const QString& text)
{
    return text.toUtf8().size() <= CloudLoginCore::kMaxTextBytes;
}

// Taking the field as a reference to char[256] lets the compiler reject a field of another size;
// the 255-byte limit leaves one byte for a terminator.
void CopyText(char (&field)[256], const QString& text)
{
    CopyFixedText(field, text.toUtf8());
}
} // namespace

void ShowCloudMessage(const QString& text)
{
    CInformation box(nullptr);
    box.SetText(text);
    box.exec();
}

bool PostCloudNotify(int msgId, const QString& text1, const QString& text2, const QString& text3)
{
    // Cutting a name, password or code would send something the operator did not type.
    if (!FitsText(text1) || !FitsText(text2) || !FitsText(text3)) {
        ShowCloudMessage(TranslateKey(QStringLiteral("Device.The entry is too long!")));
        return false;
    }
    // Value initialisation zeroes the members that are not set below.
    Inner_Msg_t message{};
    message.nMsgId = msgId;
    message.nMsgType = INNER_MSG_NOTIFY;
    CopyText(message.szText1, text1);
    CopyText(message.szText2, text2);
    CopyText(message.szText3, text3);
    if (FatherTabWidget* mainWindow = FatherTabWidget::Instance())
        mainWindow->PostLogicMsg(message);
    return true;
}

CloudLoginCore::CloudLoginCore(QWidget* panel, QSize formSize, const QString& group)
    : QObject(panel)
    , m_panel(panel)
    , m_group(group)
{
    // The panel is also this object's QObject parent, so the core is destroyed along with it.
    panel->resize(formSize);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_widget = new QWidget(panel);
    m_widget->setObjectName(QStringLiteral("widget"));
    // The size is fixed because the children sit at absolute positions and would not follow a
    // resize.
    m_widget->setFixedSize(511, 331);
    m_widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_widget);

    m_lineUserName = Make<QLineEdit>(m_widget, "lineUserName", 130, 10, 241, 41);
    QFont font = m_lineUserName->font();
    font.setPointSize(12);
    m_lineUserName->setFont(font);
    m_linePassword = Make<QLineEdit>(m_widget, "linePassword", 130, 60, 241, 41);
    m_linePassword->setEchoMode(QLineEdit::Password);
    m_linePassword->setFrame(true);
    // Created after the edits and placed over their left ends, so the icons are stacked on top of
    // them.
    m_labUserName = Make<QLabel>(m_widget, "labUserName", 130, 10, 41, 41);
    m_labPassword = Make<QLabel>(m_widget, "labPassword", 130, 60, 41, 41);
    m_checkRemember = Make<QCheckBox>(m_widget, "checkRemember", 130, 120, 151, 31);
    m_checkAutoLogin = Make<QCheckBox>(m_widget, "checkAutoLogin", 280, 120, 151, 31);
    m_butLogin = Make<QPushButton>(m_widget, "butLogin", 150, 210, 211, 51);

    m_waiting = new CWaitingDialog(m_widget);
    m_waiting->setGeometry(200, 130, 80, 80);
    // Shown only while a login is under way, so it never covers the check boxes.
    m_waiting->hide();

    // Keeps typed text clear of the icon: the label is 41 wide and starts at the edit's own x of
    // 130, so the text begins 41 pixels in.
    m_lineUserName->setTextMargins(m_labUserName->width(), 0, 0, 0);
    m_linePassword->setTextMargins(m_labPassword->width(), 0, 0, 0);
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const int slice = context->m_nStyle == 1 ? 0 : 3;
    m_labUserName->setPixmap(
        context->GetHSlicePixmap(context->m_strSkinPath + QStringLiteral("/TabImages/UserName.png"), 4, slice));
    m_labPassword->setPixmap(
        context->GetHSlicePixmap(context->m_strSkinPath + QStringLiteral("/TabImages/Password.png"), 4, slice));
    m_checkRemember->setText(TranslateKey(QStringLiteral("Device.Remember Username")));
    m_checkAutoLogin->setText(TranslateKey(QStringLiteral("Device.Remember Password")));
    m_butLogin->setText(TranslateKey(QStringLiteral("Login.Login")));
    // Needs the edits and check boxes, so it runs after they are created.
    ReadRemembered();

    m_watch.setSingleShot(true);
    m_watch.setInterval(kAnswerTimeout_ms);
    // The panel is unlocked before the signal goes out, so a directly connected slot finds it
    // usable and may start another login.
    connect(&m_watch, &QTimer::timeout, this, [this] {
        EndLogin();
        emit sig_TimedOut();
    });
}

void CloudLoginCore::ReadRemembered()
{
    const CIniFile config(CGlobalContext::GetInstance()->ConfigFilePath());
    if (config.Value(m_group, QStringLiteral("IsRememberUser")).toInt() != 0) {
        m_checkRemember->setChecked(true);
        m_lineUserName->setText(config.Text(m_group, QStringLiteral("StrRememberUser")));
    }
    // Independent of the user name: a password can be restored while the name stays empty. Despite
    // its name, m_checkAutoLogin only stands for remembering the password; ticking it starts no
    // login.
    if (config.Value(m_group, QStringLiteral("IsRememberPass")).toInt() != 0) {
        m_checkAutoLogin->setChecked(true);
        m_linePassword->setText(DecodeStoredSecret(config.Text(m_group, QStringLiteral("StrRememberPass"))));
    }
}

void CloudLoginCore::WriteRemembered()
{
    // Both flags are written each time, so unticking a box also overrides an earlier 1 that
    // ReadRemembered would otherwise pick up.
    CIniFile config(CGlobalContext::GetInstance()->ConfigFilePath());
    const bool user = m_checkRemember->isChecked();
    const bool pass = m_checkAutoLogin->isChecked();
    config.SetValue(m_group, QStringLiteral("IsRememberUser"), user ? 1 : 0);
    config.SetValue(m_group, QStringLiteral("IsRememberPass"), pass ? 1 : 0);
    // What is not to be remembered is not kept at all.
    if (user)
        config.SetValue(m_group, QStringLiteral("StrRememberUser"), m_lineUserName->text());
    else
        config.Remove(m_group, QStringLiteral("StrRememberUser"));
    if (pass)
        config.SetValue(m_group, QStringLiteral("StrRememberPass"), EncodeStoredSecret(m_linePassword->text()));
    else
        config.Remove(m_group, QStringLiteral("StrRememberPass"));
    config.Sync();
}

bool CloudLoginCore::StartLogin(int msgId)
{
    const QString account = m_lineUserName->text();
    const QString password = m_linePassword->text();
    if (account.isEmpty()) {
        ShowCloudMessage(TranslateKey(QStringLiteral("Account cannot be empty, please enter")));
        return false;
    }
    if (password.isEmpty()) {
        ShowCloudMessage(TranslateKey(QStringLiteral("Password cannot be empty, please enter")));
        return false;
    }
    // PostCloudNotify checks the length too, but only after the panel would be locked; refusing
    // here keeps an unsendable entry from being saved or leaving the panel waiting for the watch.
    if (!FitsText(account) || !FitsText(password)) {
        ShowCloudMessage(TranslateKey(QStringLiteral("Device.The entry is too long!")));
        return false;
    }
    WriteRemembered();
    m_waiting->SetShowWhenStopped(true);
    m_waiting->show();
    m_waiting->Start();
    // Disabling the panel disables its children as well, so the login button cannot post a second
    // message meanwhile.
    m_panel->setEnabled(false);
    // The watch runs before the message is posted, so an answer that leads to EndLogin at once
    // still finds a timer to stop.
    m_watch.start();
    // The result can be ignored: both texts passed the same length check above, and the third is
    // empty.
    PostCloudNotify(msgId, account, password);
    return true;
}

void CloudLoginCore::EndLogin()
{
    // Stopping the watch keeps an answered login from being reported as timed out later. On the
    // timeout path the single-shot timer has already expired, and stopping it again does nothing.
    m_watch.stop();
    m_waiting->Stop();
    m_waiting->SetShowWhenStopped(false);
    m_waiting->hide();
    m_panel->setEnabled(true);
}

/*
 * Shows the frameless login window and turns a name and password into an open session. The
 * constructor builds the form and fills in what was remembered, after which exec may log in
 * without showing the window at all. Both the button and the automatic login go through
 * butLogin_click, and CompleteLogin alone saves the choices and opens the session. Since the
 * window has no title bar, the mouse handlers move it and paintEvent draws its background.
 */
#include "CLogin.h"

#include "CForgotpwd.h"
#include "CGlobalContext.h"
#include "CIniFile.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "LoginSession.h"
#include "PasswordCipher.h"
#include "PasswordKeyNotice.h"
#include "SkinStyleSheet.h"
#include "UserRights.h"
#include "UserInfo_t.h"
#include "WindowShape.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kLogin = QStringLiteral("Login");
constexpr int kIconWidth = 41;

// Creates a child of the form at a fixed place; the form owns it and deletes it. The object name
// is what a style sheet can select it by.
template <class Widget>
Widget* Make(QWidget* form, const char* name, int x, int y, int w, int h)
{
    auto* widget = new Widget(form);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// An empty text means there is nothing to report, and both callers test for that.
QString StoredPasswordsNotice()
{
    return PasswordKeyNotice(CGlobalContext::GetInstance()->ConfigFilePath());
}

// A modal notice, at that size or sized to its text.
void ShowNotice(const QString& text, QSize size = QSize())
{
    CInformation box(nullptr);
    // A default QSize is invalid, so leaving out the argument skips the resize.
    if (size.isValid())
        box.resize(size);
    box.setModal(true);
    box.SetText(text);
    box.exec();
}
} // namespace

CLogin::CLogin(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CLogin"));
    const CGlobalContext* context = CGlobalContext::GetInstance();

    // Created without a parent; adding it to the dialog's layout makes the dialog its owner.
    auto* form = new QWidget;
    BuildForm(form);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(form);
    if (context->m_nStyle == 2)
        m_butclose->move(710, 20);

    setStyleSheet(ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/loginsheet.qss"), context->m_strSkinPath));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);

    m_checkAutoLogin->setText(TranslateKey(QStringLiteral("Login.Auto Login")));
    m_checkRemember->setText(TranslateKey(QStringLiteral("Login.Remember Password")));
    m_butLogin->setText(TranslateKey(QStringLiteral("Login.Login")));
    m_butForget->setText(TranslateKey(QStringLiteral("Login.Forget Password")));
    // Moves the text clear of the icon lying over the edit's left end. Both icons are kIconWidth
    // wide, so both margins are 41.
    m_linePassword->setTextMargins(m_labUserName->width(), 0, 0, 0);
    m_lineUserName->setTextMargins(m_labPassword->width(), 0, 0, 0);

    const int slice = context->m_nStyle == 1 ? 0 : 3;
    m_labUserName->setPixmap(
        context->GetHSlicePixmap(context->m_strSkinPath + QStringLiteral("/TabImages/UserName.png"), 4, slice));
    m_labPassword->setPixmap(
        context->GetHSlicePixmap(context->m_strSkinPath + QStringLiteral("/TabImages/Password.png"), 4, slice));
    // Must come before ReadRemembered, which shows the button again if the remembered user is
    // "admin".
    m_butForget->hide();

    ReadRemembered();

    setAttribute(Qt::WA_TranslucentBackground);
    // The window takes the picture's shape: its transparent corners show what lies behind.
    if (m_background.load(context->m_strSkinPath + QStringLiteral("/TabImages/bg.png")))
        resize(m_background.size());
    ShapeWindowToPicture(this, m_background);

    m_labImageCode->hide();
    m_lineImageCode->hide();
    m_lineImageCode->setPlaceholderText(TranslateKey(QStringLiteral("Login.Enter image code")));
    // btnSee_click reads the checked state, which a plain button would never change.
    m_btnSee->setCheckable(true);

    connect(m_btnSee, &QPushButton::clicked, this, &CLogin::btnSee_click);
    connect(m_butclose, &QPushButton::clicked, this, &CLogin::butclose_click);
    connect(m_checkAutoLogin, &QCheckBox::clicked, this, &CLogin::autologin_click);
    connect(m_checkRemember, &QCheckBox::clicked, this, &CLogin::remember_click);
    connect(m_butForget, &QPushButton::clicked, this, &CLogin::butForget_click);
    connect(m_butLogin, &QPushButton::clicked, this, &CLogin::butLogin_click);
    connect(m_lineUserName, &QLineEdit::textChanged, this, &CLogin::lineUserName_Changed);
}

void CLogin::BuildForm(QWidget* form)
{
    form->setObjectName(QStringLiteral("CLoginClass"));
    form->resize(754, 461);
    // The icons are made after the edits so that they lie over the edits' left ends.
    m_lineUserName = Make<QLineEdit>(form, "lineUserName", 260, 130, 241, 41);
    QFont font = m_lineUserName->font();
    font.setPointSize(12);
    m_lineUserName->setFont(font);
    m_linePassword = Make<QLineEdit>(form, "linePassword", 260, 180, 241, 41);
    m_linePassword->setFrame(true);
    m_linePassword->setEchoMode(QLineEdit::Password);
    m_linePassword->setDragEnabled(false);
    m_labUserName = Make<QLabel>(form, "labUserName", 260, 130, kIconWidth, 41);
    m_labPassword = Make<QLabel>(form, "labPassword", 260, 180, kIconWidth, 41);
    m_checkRemember = Make<QCheckBox>(form, "checkRemember", 260, 240, 151, 31);
    m_checkAutoLogin = Make<QCheckBox>(form, "checkAutoLogin", 410, 240, 131, 31);
    m_butLogin = Make<QPushButton>(form, "butLogin", 280, 330, 211, 51);
    m_butForget = Make<QPushButton>(form, "butForget", 320, 420, 131, 23);
    m_butclose = Make<QPushButton>(form, "butclose", 720, 10, 23, 23);
    m_labImageCode = Make<QLabel>(form, "labImageCode", 520, 130, 121, 41);
    m_labImageCode->setScaledContents(true);
    m_lineImageCode = Make<QLineEdit>(form, "lineImageCode", 520, 190, 121, 31);
    m_btnSee = Make<QPushButton>(form, "btnSee", 474, 190, 20, 20);
}

void CLogin::ReadRemembered()
{
    const CIniFile config(CGlobalContext::GetInstance()->ConfigFilePath());
    const QString user = config.Text(kLogin, QStringLiteral("User"));
    m_lineUserName->setText(user);
    // Called directly because the constructor connects textChanged only after this method has run.
    lineUserName_Changed(user);
    // The password is decrypted with the user name it was saved under, so the name field must be
    // filled first. If decryption fails, the password stays empty while the box remains ticked.
    if (config.Text(kLogin, QStringLiteral("RemeberPW")) == QLatin1String("true")) {
        m_checkRemember->setChecked(true);
        QByteArray plain;
        if (DecryptPassword(config.Text(kLogin, QStringLiteral("PW")).toLatin1(), plain,
                            m_lineUserName->text().toUtf8()))
            m_linePassword->setText(QString::fromUtf8(plain));
    }
    if (config.Text(kLogin, QStringLiteral("AutoLogin")) == QLatin1String("true"))
        m_checkAutoLogin->setChecked(true);
}

// With automatic login ticked, tries the remembered data before any window appears. Success
// returns Accepted straight away; after a failure, whose notice has already been shown, the window
// opens for input by hand.
int CLogin::exec()
{
    if (m_checkAutoLogin->isChecked()) {
        butLogin_click();
        if (!m_bLoginFailed)
            return QDialog::Accepted;
    }
    return QDialog::exec();
}

void CLogin::butLogin_click()
{
    // Taken as typed: "admin " is not "admin".
    const QString name = m_lineUserName->text();
    const QString password = m_linePassword->text();
    UserInfo_t user;
    if (CheckUserPassword(name, password, &user)) {
        CompleteLogin(user, password);
        return;
    }
    // Tells exec that the automatic attempt did not succeed. It is not reset, which does no harm
    // to later tries because exec reads it just once, before the window opens.
    m_bLoginFailed = true;
    // A store no key opens refuses every password: the operator is told why, not that he typed
    // it wrong.
    const QString keyNotice = StoredPasswordsNotice();
    if (keyNotice.isEmpty())
        ShowNotice(TranslateKey(QStringLiteral("Login.Login failed-invalid user name or password!")), QSize(325, 169));
    else
        ShowNotice(keyNotice);
}

// Runs once the password has been accepted, with the user record that the check filled in. The
// login keys are written before the session opens, and accept() comes last to end the dialog.
void CLogin::CompleteLogin(const UserInfo_t& user, const QString& password)
{
    hide();
    const bool autoLogin = m_checkAutoLogin->isChecked();
    WriteLoginKeys(user.name, password, m_checkRemember->isChecked(), autoLogin);
    QMap<QString, QString> channelRights = user.chnl;
    // The administrator's stored channels are replaced by one fixed pair, the same that the
    // first-run wizard uses.
    if (user.name == QLatin1String("admin"))
        channelRights = {{QStringLiteral("admin"), QStringLiteral("admin")}};
    OpenSession(user.name, DecodeMenuRights(user.right, user.name), channelRights, autoLogin);
    accept();
}

// Together with remember_click this keeps one rule: automatic login implies a remembered password.
// Ticking the first ticks the second, and clearing the second clears the first. Both react to
// clicked, which setChecked does not emit, so they do not set each other off.
void CLogin::autologin_click()
{
    if (m_checkAutoLogin->isChecked())
        m_checkRemember->setChecked(true);
}

void CLogin::remember_click()
{
    if (!m_checkRemember->isChecked())
        m_checkAutoLogin->setChecked(false);
}

void CLogin::btnSee_click()
{
    m_linePassword->setEchoMode(m_btnSee->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void CLogin::lineUserName_Changed(const QString& text)
{
    // The comparison is exact, so "Admin" or "admin " keeps the button hidden; the reset serves
    // this one user.
    m_butForget->setVisible(text == QLatin1String("admin"));
}

void CLogin::butForget_click()
{
    // The answers are stored under the same key: without it none would match.
    const QString keyNotice = StoredPasswordsNotice();
    if (!keyNotice.isEmpty()) {
        ShowNotice(keyNotice);
        return;
    }
    // Runs modally, and its result is not used. The login fields stay as they are, so a new
    // password has to be typed in here afterwards.
    CForgotpwd reset(nullptr);
    reset.resize(541, 377);
    reset.exec();
}

void CLogin::butclose_click()
{
    close();
}

void CLogin::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_bPressed = true;
        // The grip point within the window, kept for the whole drag. Pressed at (30, 12) and moved
        // to (500, 300) on the screen, the window goes to (470, 288), so the same point stays
        // under the pointer.
        m_dragOffset = event->position().toPoint();
    }
}

void CLogin::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bPressed)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void CLogin::mouseReleaseEvent(QMouseEvent*)
{
    m_bPressed = false;
}

void CLogin::leaveEvent(QEvent*)
{
    // Ends the drag when the pointer leaves the window, so that a later move without a press does
    // not carry it along.
    m_bPressed = false;
}

void CLogin::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background is translucent, so this picture is all that is painted behind the form's
    // widgets.
    painter.drawPixmap(0, 0, m_background);
}

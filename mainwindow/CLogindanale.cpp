/*
 * Runs the login panel and acts as the single receiver of Danale results. A click starts a request
 * through CloudLoginCore; the answer comes back through the main window's sig_DanaResult and is
 * sorted by its type into a signal, a message or nothing. The two account dialogs are opened from
 * here and hear of a code result through sig_code, which is connected only while they exist.
 */
#include "CLogindanale.h"

#include "CForget.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CRegistered.h"
#include "CloudLoginCore.h"
#include "FatherTabWidget.h"
#include "InnerMsg.h"

#include <QPushButton>

namespace {
// The results, by the request they answer.
enum DanaResult {
    RESULT_LOGIN = 19,
    RESULT_REGISTER_CODE = 20,
    RESULT_REGISTER = 21,
    RESULT_FORGET_CODE = 22,
    RESULT_FORGET = 23,
    RESULT_ADD_DEVICE = 24,
    RESULT_DELETE_DEVICE = 25,
    RESULT_EDIT_DEVICE = 26,
    RESULT_SHARE_DEVICE = 27,
};

// Places a button in the row at y 300; its bottom at 323 stays within the height of 331 given to
// CloudLoginCore. Only x differs between the two.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* key, int x)
{
    auto* button = new QPushButton(TranslateKey(QLatin1String(key)), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 300, 131, 23);
    return button;
}
} // namespace

CLogindanale::CLogindanale(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginDanale"));
    m_core = new CloudLoginCore(this, QSize(511, 331), QStringLiteral("DanaP2P"));
    QPushButton* butInitialization = MakeButton(m_core->Widget(), "butInitialization", "Device.Registered", 90);
    QPushButton* butForget = MakeButton(m_core->Widget(), "butForget", "Device.Forget", 280);
    connect(m_core->LoginButton(), &QPushButton::clicked, this, &CLogindanale::btnLoginclicked);
    if (FatherTabWidget* mainWindow = FatherTabWidget::Instance())
        connect(mainWindow, &FatherTabWidget::sig_DanaResult, this, &CLogindanale::slot_DanaResult);
    connect(butInitialization, &QPushButton::clicked, this, &CLogindanale::btnInitclicked);
    connect(butForget, &QPushButton::clicked, this, &CLogindanale::btnForgrtclicked);
    connect(m_core, &CloudLoginCore::sig_TimedOut, this,
            [] { ShowCloudMessage(TranslateKey(QStringLiteral("Network error"))); });
}

void CLogindanale::SetAnswerTimeout(int timeout_ms)
{
    m_core->SetAnswerTimeout(timeout_ms);
}

void CLogindanale::btnLoginclicked()
{
    m_core->StartLogin(MSG_CLOUD_DANA_LOGIN);
}

void CLogindanale::btnInitclicked()
{
    // The dialog lives on the stack, so its connection to sig_code goes with it when exec()
    // returns. Results still arrive meanwhile, because exec() runs its own event loop.
    CRegistered dialog(nullptr);
    connect(this, &CLogindanale::sig_code, &dialog, &CRegistered::slot_code);
    dialog.exec();
}

void CLogindanale::btnForgrtclicked()
{
    CForget dialog(nullptr);
    connect(this, &CLogindanale::sig_code, &dialog, &CForget::slot_code);
    dialog.exec();
}

void CLogindanale::slot_DanaResult(int type, int error)
{
    // Ends the login wait on success and failure alike, before the error return below; results of
    // other requests leave a running login alone.
    if (type == RESULT_LOGIN)
        m_core->EndLogin();
    if (error != 0) {
        // A failure is shown for types 19 to 27 only; any other type is dropped silently.
        if (type >= RESULT_LOGIN && type <= RESULT_SHARE_DEVICE)
            ShowCloudMessage(CGlobalContext::GetCloudErrorText(error));
        return;
    }
    switch (type) {
    case RESULT_LOGIN:
        emit sig_LoginSuccess();
        break;
    // Both code results share one signal, since it reaches whichever dialog is connected at the
    // time.
    case RESULT_REGISTER_CODE:
    case RESULT_FORGET_CODE:
        emit sig_code();
        break;
    case RESULT_REGISTER:
        ShowCloudMessage(TranslateKey(QStringLiteral("Device.User Registered success")));
        break;
    case RESULT_FORGET:
        ShowCloudMessage(TranslateKey(QStringLiteral("Device.Retrieve password success")));
        break;
    case RESULT_ADD_DEVICE:
    case RESULT_DELETE_DEVICE:
        emit sig_updataTable();
        break;
    // Successful edit (26) and share (27) results end here with no signal or message.
    default:
        break;
    }
}

/*
 * Ties the device tree to the configuration screen, so that the screen is either bound to the
 * chosen device or greyed. A choice in the tree goes through slot_currentCHNNL to Bind, which
 * looks the device up and takes one of three ways: offline, refused or bound. Login and logout
 * broadcasts matter for the chosen device alone and switch between these views; m_nChosenDevice
 * and m_bShowsOffline decide which of them count. Apart from the timer's own title change, texts
 * for the device line go through SetDeviceLine, which cancels that pending change.
 */
#include "CDeviceConfig.h"

#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "DeviceStatus.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "CSubRemoteCfg.h"
#include "DeviceRef.h"
#include "GuiThread.h"
#include "SkinStyleSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kTreeMode = 2;
constexpr int kAddressKindExcluded = 9;
constexpr int kAddressKindFlagged = 3;

// "Demo DVR (127.0.0.1:17001)": the address alone does not tell devices on one host apart.
QString DeviceTitle(const DEVICEINFO& device)
{
    return QStringLiteral("%1 (%2:%3)")
        .arg(QString::fromUtf8(device.DevName), QString::fromUtf8(device.Adress))
        .arg(device.Port);
}

} // namespace

CDeviceConfig::CDeviceConfig(QWidget* parent)
    : QWidget(parent)
{
    ASSERT_GUI_THREAD();
    const CGlobalContext* context = CGlobalContext::GetInstance();
    setStyleSheet(
        ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/devicecfgsheet.qss"), context->m_strSkinPath));
    // Has to come before the tree is made: the tree goes into treewidget and verticalLayout_2, and
    // the later steps use the label and the host built here.
    BuildForm();
    treeWnd = new CLoginDeviceTree(treewidget, kTreeMode);
    treeWnd->setObjectName(QStringLiteral("treeWnd"));
    verticalLayout_2->addWidget(treeWnd);
    treeWnd->SetDragEnable(false);
    treeWnd->KeepLoggedOutDevices(true);
    connect(treeWnd, &CLoginDeviceTree::sig_disable, this, &CDeviceConfig::slot_disable);
    connect(treeWnd, &CLoginDeviceTree::sig_currentCHNNL, this, &CDeviceConfig::slot_currentCHNNL);
    const CDeviceBroadcasts* broadcasts = CDeviceBroadcasts::GetInstance();
    // With this page as context the lambdas run in its thread, and the connections end with it.
    connect(broadcasts, &CDeviceBroadcasts::sig_LogoutDevice, this, [this](long devId) { OnDeviceLoggedOut(devId); });
    connect(broadcasts, &CDeviceBroadcasts::sig_LoginDevice, this, [this](long devId) { OnDeviceLoggedIn(devId); });
    m_backOnlineShown = new QTimer(this);
    m_backOnlineShown->setSingleShot(true);
    m_backOnlineShown->setInterval(kBackOnlineShown_ms);
    connect(m_backOnlineShown, &QTimer::timeout, this, [this] { labConfigDevice->setText(m_strChosenTitle); });
    // Nothing to configure until a device is chosen.
    slot_disable();
}

void CDeviceConfig::BuildForm()
{
    setObjectName(QStringLiteral("CDeviceConfig"));
    resize(500, 385);
    setWindowTitle(TranslateKey(QStringLiteral("CDeviceConfig.CDeviceConfig")));
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    treewidget = new QWidget(this);
    treewidget->setObjectName(QStringLiteral("treewidget"));
    treewidget->setMinimumSize(210, 0);
    // With the minimum of 210 this all but fixes the tree column's width, so widget_2 takes the
    // spare room. 16777215 is Qt's largest widget size: the height has no limit.
    treewidget->setMaximumSize(211, 16777215);
    verticalLayout_2 = new QVBoxLayout(treewidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    horizontalLayout->addWidget(treewidget);
    widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    verticalLayout = new QVBoxLayout(widget_2);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    labConfigDevice = new QLabel(widget_2);
    labConfigDevice->setObjectName(QStringLiteral("labConfigDevice"));
    labConfigDevice->setWordWrap(true);
    verticalLayout->addWidget(labConfigDevice);
    SubRenoteCfgwnd = new CSubRemoteCfg(widget_2);
    SubRenoteCfgwnd->setObjectName(QStringLiteral("SubRenoteCfgwnd"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(SubRenoteCfgwnd->sizePolicy().hasHeightForWidth());
    SubRenoteCfgwnd->setSizePolicy(policy);
    verticalLayout->addWidget(SubRenoteCfgwnd);
    horizontalLayout->addWidget(widget_2);
}

// The link is tested first, so a device that fails both tests is refused for its link. Kind 3 with
// class 5 passes with flag 1 and gives Link with flag 0; kind 0 with class 2 gives DeviceKind.
CDeviceConfig::Refusal CDeviceConfig::WhyNotConfigurable(int addressKind, int loginClass, int loginFlag)
{
    if (addressKind == kAddressKindExcluded || (addressKind == kAddressKindFlagged && loginFlag != 1))
        return Refusal::Link;
    return loginClass == 0 || loginClass == 5 ? Refusal::None : Refusal::DeviceKind;
}

QString CDeviceConfig::DeviceLine() const
{
    return labConfigDevice->text();
}

void CDeviceConfig::SelectDevice(int devId)
{
    treeWnd->SetCurrentDevice(devId);
}

void CDeviceConfig::ShowConfigScreen()
{
    SubRenoteCfgwnd->MoveWindow(true);
}

// The host is greyed but not unbound. With 0 as the chosen device, later logins and logouts of the
// former one are ignored.
void CDeviceConfig::slot_disable()
{
    SubRenoteCfgwnd->setEnabled(false);
    m_nChosenDevice = 0;
    m_bShowsOffline = false;
    SetDeviceLine(TranslateKey(QStringLiteral("Config.Choose a device in the tree to configure it.")));
}

void CDeviceConfig::slot_currentCHNNL(int devId, int, int)
{
    Bind(devId, false);
}

void CDeviceConfig::Bind(int devId, bool cameBack)
{
    Refusal refusal = Refusal::None;
    QString title;
    bool online = false;
    {
        // What is needed is copied inside this block, so the reference is gone before the screen
        // is used: the host looks the device up again itself and can wait for a reply in an event
        // loop.
        CDataCenter* const store = CDataCenter::GetInstance();
        const DeviceRef device(store->GetDevice(devId));
        if (!device)
            return;
        refusal = WhyNotConfigurable(device->bIp, device->DevClass, device->ServiceFlag);
        title = DeviceTitle(*device);
        // A lost link is seen in the status before the login handle is let go.
        online = device->LoginHandle != 0 && store->GetDeviceStatus(devId) != DEVICE_RECONNECTING;
    }
    m_nChosenDevice = devId;
    m_bShowsOffline = false;
    m_strChosenTitle = title;
    // Offline is handled before the refusal, so a device that is both gets the offline line, whose
    // wording then tells of the refusal.
    if (!online) {
        ShowOffline(devId, title, refusal == Refusal::None);
        return;
    }
    if (refusal != Refusal::None) {
        // The screen must not go on showing, and writing to, the device chosen before.
        SubRenoteCfgwnd->Unbind();
        SubRenoteCfgwnd->setEnabled(false);
        const QString why =
            TranslateKey(refusal == Refusal::Link ? QStringLiteral("Config.%1 cannot be configured here: its link")
                                                  : QStringLiteral("Config.%1 cannot be configured here: its kind"));
        SetDeviceLine(why.arg(title));
        return;
    }
    // Has to precede the timer's start, since SetDeviceLine stops the timer.
    SetDeviceLine(cameBack ? TranslateKey(QStringLiteral("Config.%1 is back online")).arg(title) : title);
    // Said for a while: left up, it still said so minutes later, after the device had long been
    // worked with again.
    if (cameBack)
        m_backOnlineShown->start();
    // Enabled before the device is set: if a logout is handled while a parameter call waits for
    // its reply, the greying it brings is not undone afterwards.
    SubRenoteCfgwnd->setEnabled(true);
    SubRenoteCfgwnd->SetDevice(devId);
    SubRenoteCfgwnd->MoveWindow(true);
}

void CDeviceConfig::ShowOffline(int devId, const QString& title, bool configurable)
{
    // The device's own values and whether they were saved stay in view; another's would not.
    if (SubRenoteCfgwnd->BoundDevice() != devId)
        SubRenoteCfgwnd->Unbind();
    SubRenoteCfgwnd->setEnabled(false);
    m_bShowsOffline = true;
    // A device the screen cannot configure has no change of its own on it to keep.
    SetDeviceLine(TranslateKey(configurable ? QStringLiteral("Config.%1 is offline")
                                            : QStringLiteral("Config.%1 is offline and cannot be configured here"))
                      .arg(title));
}

void CDeviceConfig::SetDeviceLine(const QString& text)
{
    // Without this, a timer started by an earlier return would put the device's title over the new
    // text up to five seconds later, for example over the offline line.
    m_backOnlineShown->stop();
    labConfigDevice->setText(text);
}

void CDeviceConfig::OnDeviceLoggedOut(long devId)
{
    if (devId != m_nChosenDevice || m_bShowsOffline)
        return;
    if (const DeviceRef device{CDataCenter::GetInstance()->GetDevice(static_cast<int>(devId))})
        ShowOffline(static_cast<int>(devId), DeviceTitle(*device),
                    IsConfigurable(device->bIp, device->DevClass, device->ServiceFlag));
}

// Bind looks the status up again, so a device still reconnecting stays shown as offline, and one
// that cannot be configured gets the refusal line instead of the back-online line.
void CDeviceConfig::OnDeviceLoggedIn(long devId)
{
    // Back online: bound again as if chosen again, and said to be back: a change not saved yet
    // is still on the screen. A login announced for a device the page shows online (logged in
    // again before its loss was seen) leaves the screen as it is.
    if (devId == m_nChosenDevice && m_bShowsOffline)
        Bind(static_cast<int>(devId), true);
}

// Runs on the pump thread while the GUI thread may be waiting for this very reply, so no widget
// may be touched here. The host stores the result under the request's number and ends the wait
// through a queued signal.
void CDeviceConfig::OnGetParamReply(int seq, int command, int bufferKey, int result)
{
    SubRenoteCfgwnd->OnGetParamReply(seq, command, bufferKey, result);
}

void CDeviceConfig::OnSetParamReply(int seq, int command, int bufferKey, int result)
{
    SubRenoteCfgwnd->OnSetParamReply(seq, command, bufferKey, result);
}

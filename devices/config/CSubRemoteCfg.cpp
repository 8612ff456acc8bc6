#include "CSubRemoteCfg.h"
#include "WheelNeedsFocus.h"

#include "CConfigureHandle.h"
#include "CDataCenter.h"
#include "CHandleRegistry.h"
#include "CInitLanguage.h"
#include "ConfigureApi.h"
#include "ConfigureMessages.h"
#include "ConfigureTypes.h"
#include "DeviceRef.h"
#include "FatherTabWidget.h"
#include "GuiThread.h"
#include "SdkRecords.h"

#include <QEventLoop>
#include <QTimer>

#include <cstring>

namespace {

// The device summary of get type 0: the login record's layout, filled from the device record.
DEVLOGININFO MakeSummary(const DEVICEINFO& device)
{
    DEVLOGININFO summary{};
    summary.nTotalChannel = device.TotalChannel;
    summary.nAlarmChannel = device.AlarmChannel;
    summary.nAlarmOutChannel = device.AlarmOutChannel;
    summary.nAnalogChannel = device.AnalogChannel;
    summary.nDigitChannel = device.DigitChannel;
    summary.nDevType = device.DevType;
    // One byte of flags; the three after it stay zero.
    summary.nServiceFlag = device.ServiceFlag & 0xff;
    summary.nDevClass = device.DevClass;
    summary.nExtraChannel = device.ExtraChannel;
    summary.nReplyWord11 = device.ReplyWord11;
    return summary;
}
static_assert(sizeof(DEVLOGININFO) == kConfigureSummaryBytes);

// The screen's upgrade state for the answer to an upgrade request: a started upgrade runs on and
// its progress tells the rest.
int UpgradeStateOfResult(int result)
{
    switch (result) {
    case CFG_UPGRADE_NOT_SUPPORTED:
        return CONFIGURE_UPGRADE_NOT_SUPPORTED;
    case CFG_UPGRADE_LATEST:
        return CONFIGURE_UPGRADE_CURRENT;
    default:
        return result > 0 ? CONFIGURE_UPGRADE_RUNNING : CONFIGURE_UPGRADE_FAILED;
    }
}

} // namespace

CSubRemoteCfg::CSubRemoteCfg(QWidget* parent)
    : QWidget(parent)
{
    ASSERT_GUI_THREAD();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CSubRemoteCfg"));
    resize(400, 300);
    setWindowTitle(TranslateKey(QStringLiteral("CSubRemoteCfg.CSubRemoteCfg")));
    setMinimumHeight(300);
    setMinimumWidth(300);

    m_nHostKey = CHandleRegistry::Register(this);
    m_upgradeProgress.pCallback = &CSubRemoteCfg::UpgradePosCallback;
    m_nProgressKey = CHandleRegistry::Register(&m_upgradeProgress);

    Configure_Language(CInitLanguage::GetInstance()->GetLanguagePath());
    Configure_Init(this);
    Configure_SetCallbackFunc(reinterpret_cast<void*>(&CSubRemoteCfg::GetParamCallback),
                              reinterpret_cast<void*>(&CSubRemoteCfg::SetParamCallback),
                              reinterpret_cast<unsigned long>(this));
    WheelNeedsFocus(this);
    if (FatherTabWidget* window = FatherTabWidget::Instance())
        connect(window, &FatherTabWidget::sig_UpgradeResult, this, &CSubRemoteCfg::slot_UpgradeResult);
}

CSubRemoteCfg::~CSubRemoteCfg()
{
    Configure_UnInit();
    CHandleRegistry::Release(m_nProgressKey);
    CHandleRegistry::Release(m_nHostKey);
    for (const std::unique_ptr<StagedBuffer>& staged : m_timedOut)
        CHandleRegistry::Release(staged->key);
}

void CSubRemoteCfg::SetDevice(int devId)
{
    // A preview of the device left would go on under the new one's name.
    const bool sameDevice = devId == m_nBoundDevice;
    if (!sameDevice)
        StopPreview();
    m_nBoundDevice = devId;
    // The device bound again (back online, or chosen again by one of its channels) is named to
    // the screen only when its address changed: the screen keeps a change not saved yet to the
    // device it last named, where a new name would clear it.
    if (const DeviceRef device{CDataCenter::GetInstance()->GetDevice(devId)}) {
        const QString address = QString::fromUtf8(device->Adress);
        if (!sameDevice || address != m_strNamedAddress || device->bIp != m_nNamedAddressKind)
            Configure_IP(device->bIp, address);
        m_strNamedAddress = address;
        m_nNamedAddressKind = device->bIp;
    }
    Configure_Refresh();
}

void CSubRemoteCfg::Unbind()
{
    if (m_nBoundDevice == 0)
        return;
    StopPreview();
    m_nBoundDevice = 0;
    m_strNamedAddress.clear();
    m_nNamedAddressKind = 0;
    Configure_IP(0, QString());
    Configure_Refresh();
}

bool CSubRemoteCfg::MoveWindow(bool flag)
{
    show();
    QRect area = geometry();
    return Configure_MoveWindow(&area, flag);
}

int CSubRemoteCfg::GetParamCallback(int type, int channel, int c, void* buffer, unsigned long user, int d)
{
    auto* host = reinterpret_cast<CSubRemoteCfg*>(user);
    return host ? host->GetParam(type, channel, c, buffer, d) : 0;
}

int CSubRemoteCfg::SetParamCallback(int type, int channel, void* target, unsigned long user, char* data)
{
    auto* host = reinterpret_cast<CSubRemoteCfg*>(user);
    return host ? host->SetParam(type, channel, target, data) : 0;
}

int CSubRemoteCfg::GetParam(int type, int channel, int, void* buffer, int d)
{
    ASSERT_GUI_THREAD();
    // The library must not call again while a call waits; a nested wait would end out of order.
    if (m_bWaiting || !buffer)
        return -1;
    if (type == CONFIGURE_SUMMARY) {
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(m_nBoundDevice));
        if (!device)
            return -1;
        const DEVLOGININFO summary = MakeSummary(*device);
        std::memcpy(buffer, &summary, sizeof(summary));
        return 0;
    }
    // No device to ask: a request for device 0 would only wait for its failure.
    if (m_nBoundDevice == 0)
        return -1;
    std::unique_ptr<StagedBuffer> staged = Stage(ConfigureGetBytes(type));
    if (!staged)
        return -1;
    // The library's c is no key of ours: the request carries no input buffer.
    const int serial =
        CConfigureHandle::GetInstance()->GetRemoteConfig(m_nBoundDevice, channel, type, 0, staged->key, d);
    const int result = AwaitReply(serial, staged);
    if (result == 0 && staged)
        std::memcpy(buffer, staged->bytes.data(), staged->bytes.size());
    return result;
}

std::unique_ptr<CSubRemoteCfg::StagedBuffer> CSubRemoteCfg::Stage(int bytes)
{
    if (bytes <= 0)
        return nullptr;
    auto staged = std::make_unique<StagedBuffer>();
    staged->bytes.assign(static_cast<size_t>(bytes), '\0');
    staged->buffer.pData = staged->bytes.data();
    staged->buffer.nBytes = bytes;
    staged->key = CHandleRegistry::Register(&staged->buffer);
    return staged;
}

int CSubRemoteCfg::AwaitReply(int serial, std::unique_ptr<StagedBuffer>& staged)
{
    // Nothing was posted (no main window to post through).
    if (serial == 0) {
        CHandleRegistry::Release(staged->key);
        staged.reset();
        return -1;
    }
    m_nPendingSerial = serial;
    int result = -1;
    if (!m_reply.Take(serial, &result))
        WaitReply();
    const bool replied = m_reply.Take(serial, &result);
    m_nPendingSerial = 0;
    if (!replied) {
        m_timedOut.push_back(std::move(staged));
        return -1;
    }
    CHandleRegistry::Release(staged->key);
    return result;
}

void CSubRemoteCfg::WaitReply()
{
    m_bWaiting = true;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    // A sig_exit left over from a reply that the wait had already seen ends nothing.
    connect(this, &CSubRemoteCfg::sig_exit, &loop, [this, &loop] {
        if (m_reply.Take(m_nPendingSerial, nullptr))
            loop.quit();
    });
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(m_nReplyWait_ms);
    // Windows repaint and timers run; keyboard and mouse wait until the reply is in.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_bWaiting = false;
}

void CSubRemoteCfg::OnGetParamReply(int serial, int, int, int result)
{
    OnReply(serial, result);
}

void CSubRemoteCfg::OnSetParamReply(int serial, int, int, int result)
{
    OnReply(serial, result);
}

void CSubRemoteCfg::OnReply(int serial, int result)
{
    m_reply.Store(serial, result);
    // Queued to the GUI thread, where the wait's loop runs.
    if (serial == m_nPendingSerial.load())
        emit sig_exit();
}

void CSubRemoteCfg::UpgradePosCallback(int login, int stage, int percent, int state, void* user)
{
    const auto key = static_cast<int32_t>(reinterpret_cast<intptr_t>(user));
    if (CSubRemoteCfg* host = CHandleRegistry::Resolve<CSubRemoteCfg>(key))
        host->OnUpgradePos(login, stage, percent, state);
}

void CSubRemoteCfg::OnUpgradePos(int login, int, int percent, int state)
{
    // The store's device mutex guards the lookup on this SDK thread.
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(m_nBoundDevice));
    if (!device || device->LoginHandle != login)
        return;
    QMetaObject::invokeMethod(
        this, [percent, state] { Configure_UpgradePos(percent, state); }, Qt::QueuedConnection);
}

void CSubRemoteCfg::slot_UpgradeResult(int result)
{
    // An upgrade that does not run ends on the screen's upgrade line, which says why: "Upgrading"
    // no longer stays there, and no message box tells the same again (the box also stood in the
    // way of an alarm's windows).
    if (const int state = UpgradeStateOfResult(result); state != CONFIGURE_UPGRADE_RUNNING)
        Configure_UpgradePos(0, state);
}

#pragma once

#include "ConfigBuffer.h"
#include "ConfigReplySlot.h"

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The host of the configuration screen library: the library draws its screen inside this
// widget and calls back through GetParamCallback and SetParamCallback. Most calls become
// configuration requests whose reply the callback waits for in a local event loop; the summary,
// relogin, preview and upgrade the host serves itself.
//
// GUI thread, except where a function says otherwise.
class CSubRemoteCfg : public QWidget
{
    Q_OBJECT
public:
    // The longest wait of the network SDK behind the screen's requests, and the margin the host
    // gives the logic core and the pump on top of it.
    static constexpr int kSdkWait_ms = 5000;
    static constexpr int kReplyMargin_ms = 5000;

    // Opens the library: Configure_Language, Configure_Init, Configure_SetCallbackFunc.
    explicit CSubRemoteCfg(QWidget* parent = nullptr);
    // Closes the library (Configure_UnInit) before the widget goes.
    ~CSubRemoteCfg() override;

    // Binds the device and shows it afresh; a change not saved yet to the device bound already
    // stays on the screen.
    void SetDevice(int devId);
    // Binds no device: the screen is cleared of the one it showed, and its reads and writes fail
    // at once, asking no device. Nothing happens when none is bound.
    void Unbind();
    bool MoveWindow(bool flag);
    int BoundDevice() const { return m_nBoundDevice.load(); }
    // The host's key in the handle registry: the user value of its upgrade progress.
    int32_t HostKey() const { return m_nHostKey; }
    // How long a callback waits for its reply before it gives the library -1.
    void SetReplyWait(int wait_ms) { m_nReplyWait_ms = wait_ms; }

    // The library's callbacks; user is the host's address. 0 when it is null.
    static int GetParamCallback(int type, int channel, int c, void* buffer, unsigned long user, int d);
    static int SetParamCallback(int type, int channel, void* target, unsigned long user, char* data);
    int GetParam(int type, int channel, int c, void* buffer, int d);
    int SetParam(int type, int channel, void* target, char* data);

    // The replies of the configuration requests; message pump thread. They touch only atomics
    // and end the wait through the queued sig_exit().
    void OnGetParamReply(int serial, int type, int bufferKey, int result);
    void OnSetParamReply(int serial, int type, int bufferKey, int result);

    // The network SDK's upgrade progress; one of its threads. user is the host's key in the
    // handle registry. The progress reaches the library queued on the GUI thread.
    static void UpgradePosCallback(int login, int stage, int percent, int state, void* user);
    void OnUpgradePos(int login, int stage, int percent, int state);

signals:
    void sig_exit();

public slots:
    void slot_UpgradeResult(int result);

private:
    // A request's buffer, the host's own: the logic core reads or fills it from its thread, so
    // the library's buffer is never touched after its callback has returned.
    struct StagedBuffer
    {
        std::vector<char> bytes;
        ConfigBuffer buffer;
        int32_t key = 0;
    };
    std::unique_ptr<StagedBuffer> Stage(int bytes);
    // Waits for the reply of request `serial`; its result, or -1 when no reply came in time.
    // A staged buffer whose request timed out stays registered until the host goes, since the
    // logic core may still use it.
    int AwaitReply(int serial, std::unique_ptr<StagedBuffer>& staged);
    void WaitReply();
    void OnReply(int serial, int result);

    int StartPreview(int channel, void* target, char* data);
    int StopPreview();
    int Upgrade(int channel, void* target, char* data);

    std::atomic<int> m_nPendingSerial{0};
    std::atomic<int> m_nBoundDevice{0};
    // The address kind and address last named to the screen (Configure_IP) for the bound device.
    QString m_strNamedAddress;
    int m_nNamedAddressKind = 0;
    ConfigReplySlot m_reply;
    bool m_bWaiting = false;
    int m_nReplyWait_ms = kSdkWait_ms + kReplyMargin_ms;
    int32_t m_nHostKey = 0;
    UpgradeProgress m_upgradeProgress;
    int32_t m_nProgressKey = 0;
    std::vector<std::unique_ptr<StagedBuffer>> m_timedOut;
};

#pragma once

#include "MainWindowParts.h"

#include <QWidget>

class CLoginDeviceTree;
class CSubRemoteCfg;
class QHBoxLayout;
class QLabel;
class QTimer;
class QVBoxLayout;

// The device configuration page: the tree of the logged-in devices on the left, the host of the
// configuration screen on the right, under a line that names the device the screen shows. The
// tree's current device binds the screen; a device the screen cannot configure leaves it bound
// to none, greyed, and the line says why, so nothing is read from or written to another device.
// A device that logs out stays in the tree, shown offline; while the one chosen is offline the
// screen is greyed, the line says so, and once it logs back in the screen is bound to it again,
// the line says it is back (for a few seconds, then names the device again) and a change not
// saved yet is still there to be saved. A device the screen cannot configure is said to be
// offline, and nothing more: its screen holds no change.
// GUI thread, except for the parameter replies, which the dispatcher hands over on the pump
// thread.
class CDeviceConfig : public QWidget, public IDeviceConfigReplies, public IDeviceConfigPage
{
    Q_OBJECT
public:
    explicit CDeviceConfig(QWidget* parent = nullptr);

    // Makes the device the tree's current item, which binds it; a device not in the tree (not
    // logged in) changes nothing.
    void SelectDevice(int devId) override;
    void ShowConfigScreen() override;
    CSubRemoteCfg* Host() const { return SubRenoteCfgwnd; }
    CLoginDeviceTree* Tree() const { return treeWnd; }

    // Why the screen cannot configure a device, or None: address kind 9 and address kind 3 with
    // a login flag other than 1 are links it cannot use, and only login classes 0 and 5 are
    // kinds of device it serves.
    enum class Refusal { None, Link, DeviceKind };
    static Refusal WhyNotConfigurable(int addressKind, int loginClass, int loginFlag);
    static bool IsConfigurable(int addressKind, int loginClass, int loginFlag)
    {
        return WhyNotConfigurable(addressKind, loginClass, loginFlag) == Refusal::None;
    }
    // The line above the screen: the bound device, why the chosen one cannot be configured, or
    // what to do while none is chosen.
    QString DeviceLine() const;

    void OnGetParamReply(int seq, int command, int bufferKey, int result) override;
    void OnSetParamReply(int seq, int command, int bufferKey, int result) override;

public slots:
    void slot_disable();
    void slot_currentCHNNL(int devId, int index, int nodeType);

private:
    void BuildForm();
    // Binds the screen to the device chosen, as far as it can be configured; cameBack says in
    // the device's line that it is online again.
    void Bind(int devId, bool cameBack);
    // How long the line says that the device is back online before it names the device alone.
    static constexpr int kBackOnlineShown_ms = 5000;

    // The chosen device is offline: the screen greys (keeping what it shows of that device, and
    // nothing of another) and the line says why.
    void ShowOffline(int devId, const QString& title, bool configurable);
    // Sets the line; a "back online" line waiting to be put back is forgotten.
    void SetDeviceLine(const QString& text);
    void OnDeviceLoggedOut(long devId);
    void OnDeviceLoggedIn(long devId);

    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* treewidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* widget_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* labConfigDevice = nullptr;
    CSubRemoteCfg* SubRenoteCfgwnd = nullptr;
    CLoginDeviceTree* treeWnd = nullptr;
    // The device of the tree's current item, 0 for none; and whether the page shows it offline.
    int m_nChosenDevice = 0;
    bool m_bShowsOffline = false;
    // Puts the device's title back in place of its "back online" line.
    QTimer* m_backOnlineShown = nullptr;
    QString m_strChosenTitle;
};

#pragma once

#include "MainWindowParts.h"

#include <QWidget>

class CLoginDeviceTree;
class CSubRemoteCfg;
class QHBoxLayout;
class QVBoxLayout;

// The device configuration page: the tree of the logged-in devices on the left, the host of the
// configuration screen on the right. The tree's current device binds the screen. GUI thread,
// except for the parameter replies, which the dispatcher hands over on the pump thread.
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

    // A device the screen can configure: not address kind 9, login class 0 or 5, and, for
    // address kind 3, a login flag of 1.
    static bool IsConfigurable(int addressKind, int loginClass, int loginFlag);

    void OnGetParamReply(int seq, int command, int bufferKey, int result) override;
    void OnSetParamReply(int seq, int command, int bufferKey, int result) override;

public slots:
    void slot_disable();
    void slot_currentCHNNL(int devId, int index, int nodeType);

private:
    void BuildForm();

    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* treewidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* widget_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    CSubRemoteCfg* SubRenoteCfgwnd = nullptr;
    CLoginDeviceTree* treeWnd = nullptr;
};

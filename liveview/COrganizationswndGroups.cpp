// The organisation tree's groups added from its empty area, and its channel names, which follow
// what the configuration handler reads from the devices.

#include "COrganizationswnd.h"

#include "CChannelNameWidget.h"
#include "CDataCenter.h"
#include "CDeviceTreeWidget.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "COrgTreeItem.h"
#include "CVideoGroupAddDialog.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "SdkRecords.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <iterator>
#include <memory>

// The menu lives on the stack, which is enough because exec returns only after it has closed. The
// chosen action goes to Onmenutriggered like those of the item menus, told apart by its code.
void COrganizationswnd::slot_RClickAddGroup()
{
    ASSERT_GUI_THREAD();
    QMenu menu;
    QAction* const action = menu.addAction(TranslateKey(QStringLiteral("LiveView.Add Group")));
    action->setData(int(MENU_ADD_GROUP));
    connect(&menu, &QMenu::triggered, this, &COrganizationswnd::Onmenutriggered);
    menu.exec(QCursor::pos());
}

// Adds no item itself: new groups reach the tree through slot_AddGroupOrg, which the main window's
// broadcast calls.
void COrganizationswnd::slot_AddGroup_click()
{
    ASSERT_GUI_THREAD();
    CVideoGroupAddDialog dialog(nullptr);
    dialog.SetGroupType(CVideoGroupAddDialog::ORG_GROUP);
    dialog.resize(320, 120);
    dialog.exec();
}

void COrganizationswnd::slot_sort_click()
{
}

QString COrganizationswnd::ChannelText(const VG_CHANNELNAME_CFG* names, int channel, int total)
{
    // Channels count from 0, so with a total of 16 the last ordinary channel is 15 and 16 is
    // already remote control.
    if (channel >= total)
        return TranslateKey(QStringLiteral("LiveView.RemoteControl"));
    if (!names)
        return QStringLiteral("%1%2").arg(TranslateKey(QStringLiteral("Channel"))).arg(channel + 1);
    QString text;
    // The block names channels 0-63 only.
    if (channel < int(std::size(names->channels)))
        text = QString::fromUtf8(FixedText(names->channels[channel].szName));
    // Reached with no text by an empty stored name and by a channel beyond the block: channel 70
    // is shown with the number 71.
    if (text.isEmpty())
        text = QStringLiteral("%1%2").arg(TranslateKey(QStringLiteral("LiveView.Channel"))).arg(channel + 1);
    return text;
}

void COrganizationswnd::slot_RefreshChannelName(long lDevID)
{
    ASSERT_GUI_THREAD();
    CDataCenter* const store = CDataCenter::GetInstance();
    int total = 0;
    {
        // The block ends the device reference before the store is asked again and the editor is
        // called; only the channel total is carried on.
        const DeviceRef device(store->GetDevice(int(lDevID)));
        if (!device)
            return;
        total = device->TotalChannel;
    }
    auto names = std::make_unique<VG_CHANNELNAME_CFG>();
    const bool stored = store->GetChannelNameCfg(int(lDevID), names.get()) == 0;
    // After a failed read the block is reset, so the editor gets empty names and not a partly
    // filled record.
    if (!stored)
        *names = VG_CHANNELNAME_CFG{};
    // The editor takes the names even when this page's tree shows the device nowhere.
    if (m_pChannelNameWidget && m_pChannelNameWidget->DeviceId() == lDevID)
        m_pChannelNameWidget->onGetChannelName(*names, 0);
    QTreeWidgetItem* const deviceItem = DeviceItem(int(lDevID));
    for (int i = 0; deviceItem && i < deviceItem->childCount(); ++i) {
        QTreeWidgetItem* const child = deviceItem->child(i);
        const ORGTREENODE* const node = COrgTreeItem::NodeOf(child);
        // Alarm outputs keep their text, as the name block is about channels only.
        if (!node || node->kind == NODE_ALARM_OUT)
            continue;
        // Items carry their channel: the tree leaves out channels the operator may not see.
        const QString text = ChannelText(stored ? names.get() : nullptr, node->channel, total);
        child->setText(0, text);
        child->setToolTip(0, text);
    }
}

void COrganizationswnd::slot_GetChannelNameRes(long lDevID, int nResult)
{
    ASSERT_GUI_THREAD();
    // Only the tree whose editor waits for this device answers.
    if (!m_pChannelNameWidget || m_pChannelNameWidget->DeviceId() != lDevID)
        return;
    // The signal brings a result but no names, so an empty block goes along with it; stored names
    // reach the editor through slot_RefreshChannelName.
    auto empty = std::make_unique<VG_CHANNELNAME_CFG>();
    m_pChannelNameWidget->onGetChannelName(*empty, nResult);
    if (nResult != 0)
        Tell("Config.tip.Get param error!");
}

void COrganizationswnd::slot_SetChannelResult(long lDevID, int nResult)
{
    ASSERT_GUI_THREAD();
    // Every page's tree is connected to the same handler and hears each result, so only the one
    // whose editor sent the names reacts. Zero means that nothing is awaited.
    if (m_nNamesSentDev == 0 || m_nNamesSentDev != lDevID)
        return;
    // Cleared before the message box, whose exec keeps handling events: a second result arriving
    // meanwhile is then ignored and opens no second box.
    m_nNamesSentDev = 0;
    if (nResult != 0)
        Tell("Config.tip.Set param error!");
}

void COrganizationswnd::EditChannelNames(int devId, int count)
{
    // The editor is made once and reused, so its signal is connected a single time.
    if (!m_pChannelNameWidget) {
        m_pChannelNameWidget = std::make_unique<CChannelNameWidget>(nullptr);
        connect(m_pChannelNameWidget.get(), &CChannelNameWidget::sig_NamesSent, this,
                [this](int sentDevId) { m_nNamesSentDev = sentDevId; });
    }
    m_pChannelNameWidget->show();
    if (m_pChannelNameWidget->ExecForDevice(devId, count) == CChannelNameWidget::READ_TIMED_OUT)
        Tell("Config.tip.Get param error!");
}

void COrganizationswnd::Tell(const char* key) const
{
    CInformation box(nullptr);
    box.SetText(TranslateKey(QLatin1String(key)));
    box.exec();
}

/*
 * Keeps the plan's channels twice, as tiles in m_items and as entries in m_channels, and both must
 * change together. Loading and adding both end in AddTile, which extends the two lists;
 * slot_Delete shortens both. A drop is checked by DraggedChannel and then goes through AddChannel,
 * which refuses duplicates. The store's own list stays untouched until SaveChannels replaces it as
 * a whole.
 */
#include "CChannelWidget.h"

#include "CChannelItem.h"
#include "CDataCenter.h"
#include "CInitLanguage.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "FlowLayout.h"
#include "InformationBox.h"
#include "MyMimeData.h"
#include "TreeItemRoles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTreeWidgetItem>

namespace {
// The drag tag every organisation device tree (CLoginDeviceTree) gives its items.
const char* const kLoginTreeTag = "2";
constexpr int kTileWidth_px = 150;
constexpr int kTileHeight_px = 122;

// Channel 0 of a device named Gate reads "Gate:1"; the entry itself keeps 0.
QString TileText(const QString& deviceName, int channelNo)
{
    // Operators count channels from 1.
    return QStringLiteral("%1:%2").arg(deviceName).arg(channelNo + 1);
}

QString DeviceName(const DEVICEINFO& device)
{
    return QString::fromUtf8(FixedText(device.DevName));
}
} // namespace

CChannelWidget::CChannelWidget(CDataCenter* store, QWidget* parent)
    : QWidget(parent)
    , m_pStore(store)
{
    setObjectName(QStringLiteral("CChannelWidget"));
    setAcceptDrops(true);
    m_pLayout = new FlowLayout(this);
    m_pLayout->setContentsMargins(50, 30, 50, 30);
    m_pLayout->SetItemSize(kTileWidth_px, kTileHeight_px);
    LoadChannels();
}

CChannelWidget::~CChannelWidget() = default;

void CChannelWidget::LoadChannels()
{
    // Deletes the tiles at once, so this must not run from a tile's own signal; slot_Delete defers
    // the deletion for that reason. Both lists are emptied, or a second load would double the
    // entries.
    qDeleteAll(m_items);
    m_items.clear();
    m_channels.clear();
    CXmlBackUpManager& plan = m_pStore->GetBackupManager();
    for (CXmlBackupChannel* stored = plan.GetFirstChannel(); stored; stored = plan.GetNextChannel()) {
        const DeviceRef device(m_pStore->GetDevice(stored->DevID));
        if (!device)
            continue; // a deleted device: its channel goes from the file at the next save
        // The stored kind is taken as it is, even one that SaveChannels will leave out.
        AddTile({stored->DevID, stored->ChannelNo, stored->channeltype}, DeviceName(*device));
    }
}

void CChannelWidget::AddChannel(int devId, int channelNo)
{
    // Checked before the device is looked up, so a duplicate gets the message even if its device
    // is gone. An unknown device is dropped without a message.
    if (bExitChannel(devId, channelNo)) {
        ShowInformation(TranslateKey(QStringLiteral("RecordPlan.This Channel has added!")));
        return;
    }
    const DeviceRef device(m_pStore->GetDevice(devId));
    if (!device)
        return;
    AddTile({devId, channelNo, PLAN_CHANNEL_VIDEO}, DeviceName(*device));
}

void CChannelWidget::AddTile(const Plan_Channel_t& channel, const QString& deviceName)
{
    auto* tile = new CChannelItem(this);
    tile->SetChannel(channel.nDevId, channel.nChannelNo);
    tile->SetText(TileText(deviceName, channel.nChannelNo));
    m_items.append(tile);
    m_pLayout->AddFixedSizeWidget(tile);
    connect(tile, &CChannelItem::sig_delete, this, &CChannelWidget::slot_Delete);
    m_channels.push_back(channel);
}

// The kind is not compared: a port entry 3 of device 7 also blocks adding video channel 3 of
// device 7.
bool CChannelWidget::bExitChannel(int ndevid, int nchannelno)
{
    for (const Plan_Channel_t& channel : m_channels) {
        if (channel.nDevId == ndevid && channel.nChannelNo == nchannelno)
            return true;
    }
    return false;
}

void CChannelWidget::slot_Delete()
{
    auto* tile = qobject_cast<CChannelItem*>(sender());
    // A deleted tile lives on hidden until the event loop frees it; a further signal from it finds
    // it gone from m_items and must not erase another entry.
    if (!tile || !m_items.contains(tile))
        return;
    // Erases one entry only, the first with the tile's device and number, so the two lists stay
    // equally long.
    for (auto it = m_channels.begin(); it != m_channels.end(); ++it) {
        if (it->nDevId == tile->DeviceId() && it->nChannelNo == tile->ChannelNo()) {
            m_channels.erase(it);
            break;
        }
    }
    m_items.removeOne(tile);
    // The click that sent the signal is still being delivered to the tile's button.
    tile->hide();
    tile->deleteLater();
}

void CChannelWidget::SaveChannels()
{
    CXmlBackUpManager& plan = m_pStore->GetBackupManager();
    // The store's list is rebuilt from nothing in the order of m_channels, so deleted channels
    // vanish from it without being tracked.
    plan.ClearChannels();
    for (const Plan_Channel_t& channel : m_channels) {
        QString name;
        // The saved name uses the zero-based number: the tile ending in ":1" is stored as
        // "Channel0".
        if (channel.nKind == PLAN_CHANNEL_VIDEO)
            name = QStringLiteral("Channel%1").arg(channel.nChannelNo);
        else if (channel.nKind == PLAN_CHANNEL_PORT)
            name = QStringLiteral("Port%1").arg(channel.nChannelNo);
        else
            continue;
        plan.AddChannel(channel.nDevId, channel.nChannelNo, name.toUtf8().constData(), channel.nKind);
    }
    // Zero means written. On failure m_channels is unchanged, so the operator can save again.
    if (plan.Save() != 0) {
        // Nothing new was stored: no restart of the backup program, no log entry.
        ShowInformation(TranslateKey(QStringLiteral("RecordPlan.The record plan could not be saved!")));
        return;
    }
    emit sig_save();
}

// Both the hover and the drop decide through this check, so a drop is taken only where the cursor
// promised it. The tag, the source widget and the node kind must all fit; a device node, for one,
// is refused.
QTreeWidgetItem* CChannelWidget::DraggedChannel(const QDropEvent* event)
{
    const MyMimeData* payload = MyMimeData::FromMimeData(event->mimeData());
    if (!payload || payload->text() != QLatin1String(kLoginTreeTag) || !payload->GetSourceWidget())
        return nullptr;
    QTreeWidgetItem* item = payload->GetItem();
    if (!item || item->data(0, TREE_KIND_ROLE).toInt() != TREE_NODE_CHANNEL)
        return nullptr;
    return item;
}

void CChannelWidget::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void CChannelWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DraggedChannel(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    // accept() keeps the action just set; acceptProposedAction() would put the proposed one back.
    event->accept();
}

void CChannelWidget::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* item = DraggedChannel(event);
    if (!item) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    // Accepted before AddChannel, which may open a message box; a duplicate therefore still counts
    // as a taken drop.
    event->accept();
    AddChannel(item->data(0, TREE_DEVICE_ROLE).toInt(), item->data(0, TREE_ID_ROLE).toInt());
}

#pragma once

#include <QList>
#include <QWidget>

#include <cstdint>
#include <list>

class CChannelItem;
class CDataCenter;
class FlowLayout;
class QTreeWidgetItem;

// Kinds of a record plan channel: only these two are saved.
enum PlanChannelKind : int32_t {
    PLAN_CHANNEL_VIDEO = 2,
    PLAN_CHANNEL_PORT = 3,
};

// One entry of the record plan's channel list.
struct Plan_Channel_t
{
    int32_t nDevId = 0;
    // Zero-based, as the device tree and the store give it.
    int32_t nChannelNo = 0;
    int32_t nKind = PLAN_CHANNEL_VIDEO;
};

// The channels the backup program records under the record plan, as tiles: dropped from the
// organisation device tree beside it or added by a double click there, deleted by a tile's
// button, written to backup.xml only by SaveChannels. Loads once, at construction. GUI thread
// only.
class CChannelWidget : public QWidget
{
    Q_OBJECT
public:
    // The store outlives the list; its backup channel store is the one read and written.
    CChannelWidget(CDataCenter* store, QWidget* parent);
    ~CChannelWidget() override;

    // Fills the list from the store; a channel whose device is gone is left out.
    void LoadChannels();
    // Adds a video channel of a stored device; a channel in the list already is refused with a
    // message box.
    void AddChannel(int devId, int channelNo);
    // Writes the list to backup.xml and emits sig_save(); a failed write shows an error box and
    // emits nothing, so no restart of the backup program follows.
    void SaveChannels();

    const QList<CChannelItem*>& Tiles() const { return m_items; }
    const std::list<Plan_Channel_t>& Channels() const { return m_channels; }

signals:
    // backup.xml was written.
    void sig_save();

public slots:
    // From a tile's sig_delete(): removes that tile and its entry.
    void slot_Delete();
    // Whether the list holds that channel, whatever its kind.
    bool bExitChannel(int ndevid, int nchannelno);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The device's name is read by the caller, so the store's lock is not held here.
    void AddTile(const Plan_Channel_t& channel, const QString& deviceName);
    // The channel node of the organisation device tree that the drag carries, or null.
    static QTreeWidgetItem* DraggedChannel(const QDropEvent* event);

    CDataCenter* m_pStore = nullptr;
    FlowLayout* m_pLayout = nullptr;
    QList<CChannelItem*> m_items;
    std::list<Plan_Channel_t> m_channels;
};

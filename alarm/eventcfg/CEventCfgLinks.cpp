// The Link Video tab: channels dropped on the preview grid, window exchanges, and the link table
// with its preset, stream and stay editors. Table and window texts mirror the current kind's
// links and change only together with them.
#include "CEventCfg.h"

#include "CAlarmLinkChannel.h"
#include "CDataCenter.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "CentredTableItem.h"
#include "DeviceRef.h"
#include "TreeItemRoles.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <vector>

namespace {

// Stream numbers as they are stored in ALARMLINKITEM::Stream; StreamText and slot_itemChange
// convert between them and the words in the table.
constexpr int kMainStream = 1;
constexpr int kSubStream = 2;
constexpr int kNewStay_s = 20;
constexpr int kNoDecoderChannel = -1;

// Preset 0 stands for no preset and is shown as the translated word; 3 is shown as "3".
// slot_itemChange relies on that word not being a number when it converts the text back.
QString PresetText(int preset)
{
    return preset == 0 ? TranslateKey("EventCfg.None") : QString::number(preset);
}

// A stream number other than the two known ones gives an empty cell instead of a misleading name.
QString StreamText(int stream)
{
    if (stream == kMainStream)
        return TranslateKey("EventCfg.Main Stream");
    if (stream == kSubStream)
        return TranslateKey("EventCfg.Sub Stream");
    return QString();
}

// Channels count from 0 in the record and from 1 on screen, so channel 0 of a device named Gate
// reads "Gate:1".
QString WindowText(const QString& deviceName, int channel)
{
    return deviceName + QLatin1Char(':') + QString::number(channel + 1);
}

} // namespace

// Returns false and leaves name untouched when the store has no such device. The UTF-8 name is
// converted into the caller's own string, so nothing from the device is needed once the reference
// goes out of scope.
bool CEventCfg::DeviceName(int devId, QString& name) const
{
    const DeviceRef device(m_pStore->GetDevice(devId));
    if (!device)
        return false;
    name = QString::fromUtf8(device->DevName);
    return true;
}

// The window column holds the number counted from 1, so the text "3" matches window 2. The cell
// text is the only place where a row keeps its window.
int CEventCfg::FindRowByWindow(int window) const
{
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        const QTableWidgetItem* item = m_pTable->item(row, COL_WINDOW);
        if (item && item->text().toInt() - 1 == window)
            return row;
    }
    return -1;
}

// Shows the links of m_pCurAlarm, which must not be null. Rows are dropped with setRowCount rather
// than RemoveLinkRow, because the latter would also delete the links from the record that is about
// to be shown.
void CEventCfg::RebuildLinks()
{
    {
        // Muted so that clearing the rows does not report item changes to this page's slots while
        // the table no longer matches the current kind.
        const QSignalBlocker quiet(m_pTable);
        m_pTable->setRowCount(0);
    }
    m_pMosaiq->clearText();
    // Taken first: showing a link may delete another one from the record.
    std::vector<ALARMLINKITEM> links;
    // The two link calls return 0 as long as they have filled in a link; any other result ends the
    // walk.
    ALARMLINKITEM link;
    for (int more = m_pCurAlarm->GetFirstLink(link); more == 0; more = m_pCurAlarm->GetNextLink(link))
        links.push_back(link);
    QString name;
    for (const ALARMLINKITEM& shown : links) {
        // Links of devices that left the store stay in the record without a row.
        if (DeviceName(shown.DevID, name))
            AddLinkRow(shown);
    }
}

// Inserts the row so that the table stays sorted by window, with at most one row for each window.
// It does not add the link to the record: that is the caller's part, or already true when
// RebuildLinks calls it. A link that held the same window loses both its row and its place in the
// record.
void CEventCfg::AddLinkRow(ALARMLINKITEM link)
{
    int row = 0;
    for (; row < m_pTable->rowCount(); ++row) {
        const int window = m_pTable->item(row, COL_WINDOW)->text().toInt() - 1;
        // After the removal, row points at the next higher window or past the end, and window
        // still holds the old number, so the check below stops the loop right here. With rows for
        // windows 0, 2 and 5, a link for window 2 replaces row 1, and one for window 3 goes in at
        // row 2.
        if (window == link.window)
            RemoveLinkRow(row);
        if (window >= link.window)
            break;
    }
    // Taken only after the loop, so RemoveLinkRow above still runs with signals on. From here on,
    // filling the cells must not reach slot_itemChange as if the user had edited them.
    const QSignalBlocker quiet(m_pTable);
    m_pTable->insertRow(row);
    QString name;
    const bool known = DeviceName(link.DevID, name);
    m_pTable->setItem(row, COL_WINDOW, CentredTableItem(QString::number(link.window + 1), false));
    QTableWidgetItem* device = CentredTableItem(known ? name : QString(), false);
    // Device and channel numbers are kept as item data because they are the key of the link in the
    // record, and the device name shown cannot be turned back into its number.
    device->setData(Qt::UserRole, link.DevID);
    m_pTable->setItem(row, COL_DEVICE, device);
    QTableWidgetItem* channel = CentredTableItem(QString::number(link.Channel + 1), false);
    channel->setData(Qt::UserRole, link.Channel);
    m_pTable->setItem(row, COL_CHANNEL, channel);
    m_pTable->setItem(row, COL_PRESET, CentredTableItem(PresetText(link.Prepoint), true));
    QTableWidgetItem* stream = CentredTableItem(StreamText(link.Stream), true);
    stream->setData(Qt::UserRole, link.Stream);
    m_pTable->setItem(row, COL_STREAM, stream);
    m_pTable->setItem(row, COL_DURATION, CentredTableItem(QString::number(link.stayTime), true));
    m_pTable->setItem(row, COL_OPERATION, new QTableWidgetItem);

    // The button sits in a container between two expanding spacers, which centre it. RowOfButton
    // finds the row by comparing this container with the cell widgets, so the button must stay its
    // direct child.
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* remove = new QPushButton(cell);
    remove->setObjectName(QStringLiteral("btnDelete"));
    remove->setFixedSize(18, 18);
    remove->setToolTip(TranslateKey("EventCfg.Delete"));
    layout->addWidget(remove);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pTable->setCellWidget(row, COL_OPERATION, cell);
    connect(remove, &QPushButton::clicked, this, &CEventCfg::slot_btnDeleteclick);

    if (known)
        m_pMosaiq->setAlarm(link.window, WindowText(name, link.Channel));
}

// Clears the window's text, deletes the link from the current record and drops the row, in that
// order, since the key of the link is read from the row's own items. Needs a current kind. Signals
// are not blocked, so the table may select another row and thereby change the active window.
void CEventCfg::RemoveLinkRow(int row)
{
    const QTableWidgetItem* window = m_pTable->item(row, COL_WINDOW);
    if (!window)
        return;
    m_pMosaiq->setAlarm(window->text().toInt() - 1, QString());
    m_pCurAlarm->DeleteLink(m_pTable->item(row, COL_DEVICE)->data(Qt::UserRole).toInt(),
                            m_pTable->item(row, COL_CHANNEL)->data(Qt::UserRole).toInt());
    m_pTable->removeRow(row);
}

// Searches by widget instead of remembering a row number, because rows shift whenever links are
// inserted or removed. Gives -1 for null or for a button that is in no row.
int CEventCfg::RowOfButton(const QWidget* button) const
{
    const QWidget* cell = button ? button->parentWidget() : nullptr;
    for (int row = 0; cell && row < m_pTable->rowCount(); ++row) {
        if (m_pTable->cellWidget(row, COL_OPERATION) == cell)
            return row;
    }
    return -1;
}

// The row is derived from the clicked button, as a click on a cell widget does not have to make
// its row current.
void CEventCfg::slot_btnDeleteclick()
{
    const int row = RowOfButton(qobject_cast<QWidget*>(sender()));
    if (row < 0 || !m_pCurAlarm)
        return;
    m_pTable->selectRow(row);
    RemoveLinkRow(row);
}

// Links the dropped channel to the window with fresh settings. Only channel nodes of devices known
// to the store are accepted; other drops change nothing.
void CEventCfg::slot_DragEvent(QTreeWidgetItem* item, int window)
{
    if (!item || !m_pCurAlarm || item->data(0, TREE_KIND_ROLE).toInt() != TREE_NODE_CHANNEL)
        return;
    const int devId = item->data(0, TREE_DEVICE_ROLE).toInt();
    QString name;
    if (!DeviceName(devId, name))
        return;
    const int channel = item->data(0, TREE_ID_ROLE).toInt();
    // A linked channel dropped again moves.
    ALARMLINKITEM link;
    if (m_pCurAlarm->GetLink(devId, channel, link) == 0) {
        const int row = FindRowByWindow(link.window);
        // RemoveLinkRow clears the old window's text as well. Without a row there is nothing on
        // screen to clear, so only the record is changed.
        if (row >= 0)
            RemoveLinkRow(row);
        else
            m_pCurAlarm->DeleteLink(devId, channel);
    }
    // Starts over from a default link: a channel moved from window 0 to window 3 by dropping it
    // again gets the 20 second stay and the sub stream, not its earlier settings. An exchange of
    // windows in slot_ChangeWnd keeps them.
    link = ALARMLINKITEM();
    link.DevID = devId;
    link.Channel = static_cast<int16_t>(channel);
    link.window = static_cast<int16_t>(window);
    link.stayTime = kNewStay_s;
    link.Stream = kSubStream;
    link.DecoderChanner = kNoDecoderChannel;
    // The record takes the link before the table does. If the window was occupied, AddLinkRow then
    // deletes the former link by its own device and channel, which cannot be the new one.
    m_pCurAlarm->AddLink(link);
    AddLinkRow(link);
    // Last, so that rows leaving the table cannot move the active window away again.
    m_pMosaiq->SetActiveWnd(window);
}

// Exchanges the contents of two windows; when just one of them is linked, its link simply moves.
// With A in window 0 and B in window 3, A is stored with window 3 and B with window 0, each
// keeping its preset, stream and stay.
void CEventCfg::slot_ChangeWnd(int source, int target)
{
    if (!m_pCurAlarm || source == target)
        return;
    const int rows[2] = {FindRowByWindow(source), FindRowByWindow(target)};
    const int windows[2] = {target, source};
    std::vector<ALARMLINKITEM> moved;
    for (int side = 0; side < 2; ++side) {
        if (rows[side] < 0)
            continue;
        // Copied out before any row goes, as RemoveLinkRow deletes the link from the record too.
        ALARMLINKITEM link;
        if (m_pCurAlarm->GetLink(m_pTable->item(rows[side], COL_DEVICE)->data(Qt::UserRole).toInt(),
                                 m_pTable->item(rows[side], COL_CHANNEL)->data(Qt::UserRole).toInt(), link) != 0)
            continue;
        link.window = static_cast<int16_t>(windows[side]);
        moved.push_back(link);
    }
    // Rows go from the bottom up, so the upper row's index stays valid.
    const int upper = std::min(rows[0], rows[1]);
    const int lower = std::max(rows[0], rows[1]);
    // An empty window has row -1, so with a single linked window lower is its row and upper is -1,
    // and only this removal runs.
    if (lower >= 0)
        RemoveLinkRow(lower);
    if (upper >= 0 && upper != lower)
        RemoveLinkRow(upper);
    // Added back only when both old rows are gone. Otherwise AddLinkRow would find the target
    // window still taken and delete the other link.
    for (const ALARMLINKITEM& link : moved) {
        m_pCurAlarm->AddLink(link);
        AddLinkRow(link);
    }
}

// Carries an edit of the preset, stream or stay cell into the record. Changes outside the current
// row are ignored, since the user edits only there.
void CEventCfg::slot_itemChange(QTableWidgetItem* item)
{
    if (!item || !m_pCurAlarm || item->row() != m_pTable->currentRow())
        return;
    const int row = item->row();
    const QTableWidgetItem* device = m_pTable->item(row, COL_DEVICE);
    const QTableWidgetItem* channel = m_pTable->item(row, COL_CHANNEL);
    if (!device || !channel)
        return;
    const int devId = device->data(Qt::UserRole).toInt();
    const int channelNo = channel->data(Qt::UserRole).toInt();
    ALARMLINKITEM link;
    if (m_pCurAlarm->GetLink(devId, channelNo, link) != 0)
        return;
    switch (item->column()) {
    case COL_PRESET:
        // "None", like any text that is no number, is preset 0.
        link.Prepoint = static_cast<int16_t>(item->text().toInt());
        break;
    case COL_STREAM:
        // Compares with the translated word that StreamText shows; every other text counts as the
        // sub stream.
        link.Stream = item->text() == TranslateKey("EventCfg.Main Stream") ? kMainStream : kSubStream;
        break;
    case COL_DURATION:
        link.stayTime = item->text().toInt();
        break;
    default:
        return;
    }
    // GetLink filled a local copy, so the edit takes effect only through this call. The other
    // fields go back as they were read.
    m_pCurAlarm->UpdateLink(devId, channelNo, link);
}

// Makes the grid follow the table: the window of the current row becomes the active one. Both
// arguments are ignored and the current row is read instead, which is -1 when the table has none.
void CEventCfg::slot_currentItemChanged(QTableWidgetItem*, QTableWidgetItem*)
{
    const QTableWidgetItem* window = m_pTable->currentRow() >= 0 ? m_pTable->item(m_pTable->currentRow(), COL_WINDOW) : nullptr;
    if (window)
        m_pMosaiq->SetActiveWnd(window->text().toInt() - 1);
}

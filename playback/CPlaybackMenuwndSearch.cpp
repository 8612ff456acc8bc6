// The panel's search: the checks, the conditions, device queries one after the other through
// the playback handler, the local index search, the announcements and the time-play requests.

#include "CPlaybackMenuwnd.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CRecordFileStore.h"
#include "CopyFixedText.h"
#include "DeviceRef.h"
#include "DefDateTimeEdit.h"
#include "GuiThread.h"
#include "TreeItemRoles.h"

#include <QComboBox>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <memory>

namespace {

// Record type that a search of several channels uses for pictures, in place of the 10 to 15 that a
// single channel sends.
constexpr int kSeveralPictures = 9;
// The three kinds are the last argument of sig_Searched: one device channel, the local index, or
// several device channels.
constexpr int kKindOne = 0;
constexpr int kKindLocal = 1;
constexpr int kKindSeveral = 2;

// Accepts null. The validity test is needed because a missing role would read as 0, which could
// pass for a node kind.
bool IsChannelItem(const QTreeWidgetItem* item)
{
    return item && item->data(0, TREE_KIND_ROLE).isValid() && item->data(0, TREE_KIND_ROLE).toInt() == TREE_NODE_CHANNEL;
}

int DeviceOf(const QTreeWidgetItem* item)
{
    return item->data(0, TREE_DEVICE_ROLE).toInt();
}

// Only meaningful for a channel item, where the id role is read as the channel number. The item
// must not be null.
int ChannelOf(const QTreeWidgetItem* item)
{
    return item->data(0, TREE_ID_ROLE).toInt();
}

} // namespace

// Blocks until the operator closes the box, so call it on the GUI thread and read anything the
// operator could have changed again afterwards.
void CPlaybackMenuwnd::ShowRefusal(const char* key)
{
    CInformation box(nullptr);
    box.SetText(TranslateKey(QString::fromLatin1(key)));
    box.exec();
}

// Takes the times from the edits into m_dtBegin and m_dtEnd before checking them. FillFrom,
// RangeText and the result announcements use these members, so every fill starts here.
bool CPlaybackMenuwnd::CheckTimes()
{
    m_dtBegin = m_pDateTimeEditStart->dateTime();
    m_dtEnd = m_pDateTimeEditFinish->dateTime();
    // Equal times are refused too: 10:00:00 to 10:00:00 would be an empty range.
    if (m_dtBegin.toSecsSinceEpoch() >= m_dtEnd.toSecsSinceEpoch()) {
        ShowRefusal("PlayBack.End time earlier than the start time!");
        return false;
    }
    if (m_dtBegin.date() != m_dtEnd.date()) {
        ShowRefusal("PlayBack.Start time and end times need to be on the same day!");
        return false;
    }
    return true;
}

void CPlaybackMenuwnd::FillFrom(Query_Condition_t& condition, int devId, int channel, int recordType) const
{
    // Starts from a fresh condition so that nothing of an earlier search remains. The query id is
    // not set here: StartConditionQuery assigns it, or FillCondition for a local search.
    condition = Query_Condition_t();
    condition.bPicture = m_bPicture ? 1 : 0;
    condition.lDevID = devId;
    condition.nChannel = channel;
    condition.tBegin = int32_t(m_dtBegin.toSecsSinceEpoch());
    condition.tEnd = int32_t(m_dtEnd.toSecsSinceEpoch());
    condition.nRecordType = recordType;
    condition.nMaxCount = MAX_RESULTS;
    condition.nSource = m_nMode == LOCAL_PANEL ? 1 : 0;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    if (device)
        CopyFixedText(condition.szDevAddress, device->Adress);
}

QString CPlaybackMenuwnd::RangeText() const
{
    const QString format = QStringLiteral("yyyy.MM.dd hh:mm:ss");
    return QStringLiteral("%1-%2").arg(m_dtBegin.toString(format), m_dtEnd.toString(format));
}

// Prepares m_condition for a single channel: the first checked one in the device panel, the
// current tree item in the local panel. Apart from a device that is no longer known, each failure
// is shown to the operator.
bool CPlaybackMenuwnd::FillCondition()
{
    if (!CheckTimes())
        return false;
    if (m_nMode == DEVICE_PANEL) {
        // An empty list marks a single search: GetConditionQueryId then falls back to m_condition,
        // and QueryNextCondition finds no further query and gives the Search button back.
        m_condList.m_conditions.clear();
        if (m_checkedItems.isEmpty()) {
            ShowRefusal("PlayBack.Please select one channel to search!");
            return false;
        }
        const QTreeWidgetItem* const first = m_checkedItems.first();
        FillFrom(m_condition, DeviceOf(first), ChannelOf(first), m_nRecordType);
        return true;
    }
    const QTreeWidgetItem* const current = m_pBacktree->currentItem();
    if (!IsChannelItem(current)) {
        ShowRefusal("PlayBack.Please select one channel to search!");
        return false;
    }
    if (!DeviceRef(CDataCenter::GetInstance()->GetDevice(DeviceOf(current))))
        return false;
    FillFrom(m_condition, DeviceOf(current), ChannelOf(current), m_nRecordType);
    // A local search does not pass through StartConditionQuery, so it draws its query id here.
    m_condition.nQueryID = CGlobalContext::GetInstance()->GetNextSerial();
    return true;
}

// Makes one condition for each checked channel whose device is still known. With three channels
// checked and one device gone, two conditions remain, at 0 and 1. The list may even end up empty
// although true is returned; StartConditionQuery then just enables the button again.
bool CPlaybackMenuwnd::FillMultiCondition()
{
    if (!CheckTimes())
        return false;
    m_condList.m_conditions.clear();
    const int recordType = m_bPicture ? kSeveralPictures : m_nRecordType;
    for (const QTreeWidgetItem* item : std::as_const(m_checkedItems)) {
        if (!DeviceRef(CDataCenter::GetInstance()->GetDevice(DeviceOf(item))))
            continue;
        Query_Condition_t condition;
        FillFrom(condition, DeviceOf(item), ChannelOf(item), recordType);
        m_condList.m_conditions.push_back(condition);
    }
    m_condList.m_nCondIndex = 0;
    return true;
}

// Gives the condition a new id, hands it to the store and starts the query. The handler receives
// just the id, so the condition must be in the store before StartQuery.
void CPlaybackMenuwnd::StartConditionQuery(int index)
{
    ASSERT_GUI_THREAD();
    const int queryId = CGlobalContext::GetInstance()->GetNextSerial();
    if (m_bMulti) {
        if (index < 0 || index >= int(m_condList.m_conditions.size())) {
            emit sig_EnableSearch(true);
            return;
        }
        m_condList.m_nCondIndex = index;
        // A reference, so the new id stays in the list, where GetConditionQueryId and
        // ClearLastResults look it up later.
        Query_Condition_t& condition = m_condList.m_conditions[size_t(index)];
        condition.nQueryID = queryId;
        m_pStore->SetQueryCondition(queryId, &condition);
    } else {
        m_condition.nQueryID = queryId;
        m_pStore->SetQueryCondition(queryId, &m_condition);
    }
    // Set before the query starts: the page drops replies of other ids, and a quick reply must
    // already find its own id here.
    m_nCurQueryID = queryId;
    m_pHandle->StartQuery(queryId);
}

void CPlaybackMenuwnd::QueryNextCondition()
{
    // On a foreign thread the call queues itself to the panel's thread and returns, so the
    // condition list is used on the GUI thread only.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &CPlaybackMenuwnd::QueryNextCondition, Qt::QueuedConnection);
        return;
    }
    // With three conditions the index goes from 0 to 1 to 2; after that 2 + 1 is not below 3, and
    // the button comes back.
    if (m_condList.m_nCondIndex + 1 < int(m_condList.m_conditions.size()))
        StartConditionQuery(m_condList.m_nCondIndex + 1);
    else
        emit sig_EnableSearch(true);
}

// An index inside the list gives that condition's id. Otherwise a strict call gets 0, while a
// loose one gets the single search's id if the list is empty. With two conditions, index 5 gives 0
// either way.
int CPlaybackMenuwnd::GetConditionQueryId(int index, bool strict) const
{
    if (index >= 0 && index < int(m_condList.m_conditions.size()))
        return m_condList.m_conditions[size_t(index)].nQueryID;
    if (strict)
        return 0;
    return m_condList.m_conditions.empty() ? m_condition.nQueryID : 0;
}

// Deletes the stored results of the previous search by their ids. It must run before m_bMulti and
// the conditions are overwritten, or those ids would be lost and the results would stay in the
// store.
void CPlaybackMenuwnd::ClearLastResults()
{
    if (m_nMode == LOCAL_PANEL) {
        m_pStore->DelQueryResult(m_condition.nQueryID);
        emit sig_ClearResult();
        return;
    }
    if (m_bMulti) {
        for (const Query_Condition_t& condition : m_condList.m_conditions)
            m_pStore->DelQueryResult(condition.nQueryID);
    } else {
        m_pStore->DelQueryResult(m_condition.nQueryID);
    }
}

void CPlaybackMenuwnd::EnableSearch(bool enable)
{
    // Queued to the button: callers may be on the message pump.
    emit sig_EnableSearch(enable);
}

// Starts a search from the button. The local panel finishes within this call; the device panel
// starts the first query here, and QueryNextCondition carries on from there.
void CPlaybackMenuwnd::slot_btnSearch()
{
    ASSERT_GUI_THREAD();
    ClearLastResults();
    if (m_nMode == LOCAL_PANEL) {
        SearchLocal();
        return;
    }
    m_pStore->nStreamType = m_pCmbStreamType->currentIndex();
    m_bMulti = m_checkedItems.size() > 1;
    // Disabled until the last query is through, so that a second search cannot replace the
    // conditions while the first still runs.
    m_pBtnSearch->setEnabled(false);
    if (!(m_bMulti ? FillMultiCondition() : FillCondition())) {
        m_pBtnSearch->setEnabled(true);
        return;
    }
    StartConditionQuery(0);
    // The list has an item here: FillCondition refuses an empty one, and a multiple search needs
    // more than one.
    QTreeWidgetItem* const first = m_checkedItems.first();
    // slot_ShowLastQueryResult works from the current item, so a searched channel is made current.
    m_pBacktree->setCurrentItem(first);
    emit sig_Searched(DeviceOf(first), ChannelOf(first), RangeText(), m_bMulti ? kKindSeveral : kKindOne);
}

void CPlaybackMenuwnd::SearchLocal()
{
    if (!FillCondition())
        return;
    // The size matches nMaxCount, which FillFrom sets to MAX_RESULTS; the two must stay equal.
    auto files = std::make_unique<Record_File_Info_t[]>(MAX_RESULTS);
    const int found = CRecordFileStore::GetInstance()->QueryFiles(m_condition, files.get());
    if (found > 0) {
        VG_Record_Result_Info result;
        result.nTotal = found;
        result.nLastCount = 0;
        result.pRecords = files.get();
        emit sig_InsertRecords(result);
    } else {
        ShowRefusal(m_bPicture ? "PlayBack.There is no picture!" : "PlayBack.There is no record!");
    }
    // The receivers have copied what they keep.
    files.reset();
    // Read again because the operator may have had a message box open in between. The search is
    // announced even when nothing was found, but the results are shown only for a hit.
    const QTreeWidgetItem* const current = m_pBacktree->currentItem();
    if (IsChannelItem(current)) {
        emit sig_Searched(DeviceOf(current), ChannelOf(current), RangeText(), kKindLocal);
        if (found > 0)
            emit sig_ShowSearchResults();
    }
}

// Announces the results of one channel after a search of several, by finding its condition through
// device and channel. An id below 1 counts as not queried yet, so the shown results are cleared
// instead.
void CPlaybackMenuwnd::slot_chanelListChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(DeviceOf(item)));
    if (!device)
        return;
    for (const Query_Condition_t& condition : m_condList.m_conditions) {
        if (condition.nChannel != ChannelOf(item) || condition.lDevID != device->ID)
            continue;
        if (condition.nQueryID < 1)
            emit sig_ClearResult();
        else
            emit sig_chanelListChange(device->ID, condition.nChannel, m_dtBegin, m_dtEnd, condition.nQueryID);
    }
}

// Announces the last search again for the current channel. Organisation and device items are
// ignored, as are channels whose device is no longer known.
void CPlaybackMenuwnd::slot_ShowLastQueryResult()
{
    QTreeWidgetItem* const current = m_pBacktree->currentItem();
    if (!IsChannelItem(current))
        return;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(DeviceOf(current)));
    if (!device)
        return;
    if (m_bMulti) {
        slot_chanelListChange(current);
        return;
    }
    emit sig_chanelListChange(device->ID, m_condition.nChannel, m_dtBegin, m_dtEnd, m_condition.nQueryID);
}

// The array needs room for MAX_CHECKED requests. Each return of 0 has already been explained to
// the operator. After the first two refusals several is left untouched, so look at the count
// first.
int CPlaybackMenuwnd::BuildTimePlayRequests(Time_Play_Info_t* requests, int hour, int minute, int second,
                                            bool* several)
{
    const QDate day = m_pDateTimeEditStart->date();
    const qint64 dayStart = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
    const qint64 playAt = QDateTime(day, QTime(hour, minute, second)).toSecsSinceEpoch();
    // The finish time is put on the start edit's day, so all three times belong to one day.
    const qint64 end = QDateTime(day, m_pDateTimeEditFinish->time()).toSecsSinceEpoch();
    // A play time equal to the finish is refused as well, since nothing would be left to play.
    if (playAt >= end) {
        ShowRefusal("PlayBack.The set time is error!");
        return 0;
    }
    if (m_checkedItems.isEmpty()) {
        ShowRefusal("PlayBack.Please select channel to play!");
        return 0;
    }
    int filled = 0;
    for (int i = 0; i < int(m_checkedItems.size()) && i < MAX_CHECKED; ++i) {
        const QTreeWidgetItem* const item = m_checkedItems[i];
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(DeviceOf(item)));
        // Channels without search results are passed over, and filled moves on only for the
        // others, so the requests have no gaps. If the second of three has no results, the first
        // and third go to 0 and 1.
        if (!device || !m_pStore->HasResultFor(device->ID, ChannelOf(item)))
            continue;
        Time_Play_Info_t& request = requests[filled++];
        request.nReserved1 = 0;
        request.lDevID = device->ID;
        request.nChannel = ChannelOf(item);
        // The request begins at midnight of the day, not at the start edit's time; tPlay holds the
        // chosen moment.
        request.tBegin = int32_t(dayStart);
        request.tPlay = int32_t(playAt);
        request.tEnd = int32_t(end);
    }
    *several = filled > 1;
    if (filled == 0)
        ShowRefusal("PlayBack.Please make sure you have searched the record!");
    return filled;
}

// The two searches of the log page and the rows they show.
#include "CLogWidget.h"

#include "CDataCenter.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "CTurePageWidget.h"
#include "CentredTableItem.h"
#include "DefDateTimeEdit.h"
#include "DeviceRef.h"
#include "DeviceTreeNodes.h"
#include "FixedText.h"
#include "InformationBox.h"
#include "LogAlarmTypes.h"
#include "LogQueries.h"

#include <QComboBox>
#include <QDateTime>
#include <QHash>

#include <optional>
#include <vector>

namespace {

QString ShownTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void ShowNothingFound()
{
    ShowInformation(TranslateKey(QStringLiteral("Log.No log info!")));
}

} // namespace

void CLogWidget::slot_btnSearchClick()
{
    // Emptied before the search, so a refused range leaves an empty table and not the rows of an
    // earlier search.
    InitTable();
    if (cmbLogType->currentIndex() == OPERATION_LOG)
        SearchOperateLog();
    else if (cmbLogType->currentIndex() == ALARM_LOG)
        SearchAlarmLog();
    // InitTable updated the pager for the empty table; the rows filled in since need a second
    // update.
    TurePageWnd->UpdatePageInfo();
}

bool CLogWidget::SearchRange(int64_t& start, int64_t& end) const
{
    // Both values are written even when the range is refused, so callers have to go by the return
    // value.
    start = dteStartTime->dateTime().toSecsSinceEpoch();
    end = dteLastTime->dateTime().toSecsSinceEpoch();
    if (start < end)
        return true;
    ShowInformation(TranslateKey(QStringLiteral("Log.Please make sure the search time is right!")));
    return false;
}

void CLogWidget::SearchOperateLog()
{
    Operate_Log_Query_t query;
    if (!SearchRange(query.tStart, query.tEnd))
        return;
    std::vector<Alarm_Log_Entry_t> entries(kMaxRows);
    std::vector<Operate_Log_Record_t> records(kMaxRows);
    // Each record points to the entry of the same index, so the times are read from entries and
    // the texts from records. Both vectors have their full size before the pointers are taken;
    // growing entries later could leave them dangling.
    for (int i = 0; i < kMaxRows; ++i)
        records[i].pEntry = &entries[i];
    query.pRecords = records.data();
    query.nMax = kMaxRows;
    const int count = m_pStore->GetProcessInfoDb().QueryOperations(query);

    QList<QStringList> rows;
    // A count of zero or less runs no pass and ends in the message below.
    for (int i = 0; i < count; ++i)
        rows.append(QStringList{ShownTime(entries[i].nAlarmTime), QString::fromUtf8(FixedText(records[i].szDescription))});
    ShowRows(rows);
    if (count <= 0)
        ShowNothingFound();
}

void CLogWidget::SearchAlarmLog()
{
    if (cmbAlarm->currentIndex() < 0) {
        ShowInformation(TranslateKey(QStringLiteral("Log.Please select the search alarm type!")));
        return;
    }
    Alarm_Log_Query_t query;
    if (!SearchRange(query.tStart, query.tEnd))
        return;
    query.nAlarmType = cmbAlarm->currentData().toInt();
    query.nDevID = cmbDevice->currentData().toInt();
    query.nChannel = -1;
    query.nMax = kMaxRows;
    std::vector<Alarm_Log_Entry_t> records(kMaxRows);
    query.pRecords = records.data();
    const int count = m_pStore->GetProcessInfoDb().QueryAlarms(query);

    // A search returns many alarms of few devices: each device is looked up once.
    QHash<int, std::optional<QString>> deviceNames;
    const QString channelText = TranslateKey(QStringLiteral("Log.Channel"));
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i) {
        const Alarm_Log_Entry_t& record = records[i];
        // A device missing from the store is cached too, as nullopt, so ten alarms of it still
        // cost one lookup.
        auto name = deviceNames.find(record.nDevId);
        if (name == deviceNames.end()) {
            const DeviceRef device(m_pStore->GetDevice(record.nDevId));
            name = deviceNames.insert(record.nDevId, device ? std::optional<QString>(DeviceText(*device)) : std::nullopt);
        }
        // The alarms of a device no longer in the store are not shown.
        if (!name->has_value())
            continue;
        // Channels count from 0 in the record and from 1 on the page: nChannel 0 is shown as 1.
        rows.append(QStringList{**name, channelText + QString::number(record.nChannel + 1), ShownTime(record.nAlarmTime),
                     LogAlarmTypeText(record.nAlarmType)});
    }
    ShowRows(rows);
    if (count <= 0)
        ShowNothingFound();
}

// Fills from the bottom up: of three rows, index 0 goes to table row 2 and index 2 to row 0. Each
// inner list holds one cell fewer than the table has columns.
void CLogWidget::ShowRows(const QList<QStringList>& rows)
{
    const int count = static_cast<int>(rows.size());
    // The rows must exist before setItem can place cells in them.
    tableWidget->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        const int row = count - 1 - i;
        // Column 0 is the table's numbering.
        tableWidget->setItem(row, 0, CentredTableItem(QString(), false));
        for (int column = 0; column < rows[i].size(); ++column)
            tableWidget->setItem(row, column + 1, CentredTableItem(rows[i][column], false));
    }
}

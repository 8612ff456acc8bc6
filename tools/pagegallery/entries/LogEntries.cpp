// The log page with this morning's alarms of the demo devices, and with the operator's
// operations.
#include "PageGalleryHost.h"
#include "FixedText.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CLogWidget.h"
#include "LogQueries.h"

#include <QComboBox>
#include <QDateTime>

namespace {

// Stages a log database and builds two gallery pages that show it after a search, one of alarms
// and one of operations. Both pages go through SearchedPage, which makes sure the rows exist
// before the log widget queries them. Times are built on the current date, so the entries belong
// to the day the gallery runs.
QDateTime Today(int hour, int minute, int second)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute, second));
}

// Written once per run into the gallery's own log database.
void StageLogs()
{
    // Both pages call this function; without the flag the second one would insert all the rows
    // again.
    static bool staged = false;
    if (staged)
        return;
    staged = true;
    CProcessInfoDb& db = CDataCenter::GetInstance()->GetProcessInfoDb();
    const struct
    {
        int device;
        int channel;
        int type;
        int minute;
    } alarms[] = {{1, 0, 1, 2},  {1, 2, 1, 7},  {2, 5, 3, 11}, {3, 0, 11, 15}, {4, 1, 6, 21},
                  {2, 0, 7, 26}, {1, 3, 0, 32}, {4, 6, 12, 38}, {3, 0, 1, 44}, {2, 9, 2, 51}};
    for (const auto& alarm : alarms) {
        Alarm_Log_Entry_t entry{};
        entry.nDevId = alarm.device;
        entry.nChannel = static_cast<uint8_t>(alarm.channel);
        entry.nAlarmType = static_cast<uint8_t>(alarm.type);
        // The minute doubles as the second, so the alarm with minute 11 is stamped 07:11:11.
        entry.nAlarmTime = Today(7, alarm.minute, alarm.minute % 60).toSecsSinceEpoch();
        db.InsertAlarm(entry);
    }
    const char* const operations[] = {"Log in: admin", "Open live view: Demo DVR channel 1",
                                      "Start recording: Demo NVR channel 6", "Search records: Demo IPC",
                                      "Save the alarm linkage of Demo DVR", "Add user: op3",
                                      "Export the device list"};
    int minute = 0;
    for (const char* text : operations) {
        Alarm_Log_Entry_t time{};
        // The increment comes before the use, so the first operation is at 06:04:12 and the
        // seventh at 06:28:12.
        time.nAlarmTime = Today(6, minute += 4, 12).toSecsSinceEpoch();
        Operate_Log_Record_t record;
        // The record only points at the entry, so time must stay alive until InsertOperation has
        // returned.
        record.pEntry = &time;
        CopyFixedText(record.szDescription, text);
        db.InsertOperation(record);
    }
}

QWidget* SearchedPage(int kind)
{
    StageLogs();
    auto* page = new CLogWidget(nullptr, CDataCenter::GetInstance(), CDeviceBroadcasts::GetInstance());
    // The kind is used directly as a combo index, so the combo's order must match the values of
    // ALARM_LOG and OPERATION_LOG. It is selected before the search slot runs.
    page->LogTypeCombo()->setCurrentIndex(kind);
    page->slot_btnSearchClick();
    return page;
}

} // namespace

REGISTER_GALLERY_PAGE("log_alarms", QSize(1000, 640), false,
                      [](PageGalleryHost&) -> QWidget* { return SearchedPage(CLogWidget::ALARM_LOG); });
REGISTER_GALLERY_PAGE("log_operations", QSize(1000, 640), false,
                      [](PageGalleryHost&) -> QWidget* { return SearchedPage(CLogWidget::OPERATION_LOG); });

// The events page with alarms of the demo devices, the two oldest handled and one row ticked, and
// the floating alarm counter showing seven unhandled alarms.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "AlarmEvent.h"
#include "CAlarmEventDialog.h"
#include "CDataCenter.h"
#include "CEventWidget.h"
#include "CGlobalContext.h"
#include "CPortTable.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QPushButton>

namespace {

QWidget* DemoEventsPage()
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    auto* page = new CEventWidget(nullptr, CDataCenter::GetInstance(), {});
    const struct
    {
        int devId;
        int channel;
        int type;
        int minutesAgo;
    } alarms[] = {
        {1, 0, ALARM_MOTION, 95}, {3, 0, ALARM_VIDEO_LOSS, 80}, {2, 3, ALARM_VIDEO_BLIND, 42},
        {1, 1, ALARM_INPUT, 17},  {4, 0, ALARM_DISK_FULL, 6},   {1, 2, ALARM_HUMAN, 1},
    };
    const qint64 now_s = QDateTime::currentSecsSinceEpoch();
    for (const auto& alarm : alarms) {
        Alarm_Log_Entry_t entry{};
        entry.nDevId = alarm.devId;
        entry.nChannel = static_cast<uint8_t>(alarm.channel);
        entry.nAlarmType = static_cast<uint8_t>(alarm.type);
        entry.bActive = 1;
        entry.nAlarmTime = now_s - alarm.minutesAgo * 60;
        page->slot_InsertAlarmInfo(context->NewAlarmLogEntry(entry));
    }
    // The page lists what it was handed on the event loop's next turn.
    QCoreApplication::sendPostedEvents(page, QEvent::MetaCall);
    CPortTable* table = page->Table();
    const int rows = table->rowCount();
    for (int row = rows - 2; row < rows; ++row)
        table->item(row, CEventWidget::COL_CHECK)->setCheckState(Qt::Checked);
    page->findChild<QPushButton*>(QStringLiteral("btnHandel"))->click();
    for (int row = rows - 2; row < rows; ++row)
        table->item(row, CEventWidget::COL_CHECK)->setCheckState(Qt::Unchecked);
    if (rows > 1) {
        table->item(1, CEventWidget::COL_CHECK)->setCheckState(Qt::Checked);
        table->item(1, CEventWidget::COL_REMARK)->setText(QStringLiteral("Patrol sent"));
    }
    return page;
}

} // namespace

REGISTER_GALLERY_PAGE("event_list_page", QSize(1100, 600), false,
                      [](PageGalleryHost&) -> QWidget* { return DemoEventsPage(); });
REGISTER_GALLERY_PAGE("alarm_counter", QSize(), false, [](PageGalleryHost&) -> QWidget* {
    auto* counter = new CAlarmEventDialog(nullptr, {});
    counter->UpdateCount(7);
    return counter;
});

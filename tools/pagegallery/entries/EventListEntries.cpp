// The events page with alarms of the demo devices, the two oldest handled and one row ticked, and
// the floating alarm counter showing seven unhandled alarms.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "AlarmEvent.h"
#include "CAlarmEventDialog.h"
#include "CDataCenter.h"
#include "CEventWidget.h"
#include "CGlobalContext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QPushButton>

namespace {

// Fills a new events page with six made-up alarms through its own slot, then works it as an
// operator would: tick rows, press the handle button, untick, add a remark. The steps depend on
// their order, since the rows must exist before they are ticked and the button is pressed while
// the ticks are set.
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
    // Read once, so the gaps between alarms are exact: 95 minutes ago becomes now_s - 5700.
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
    CEventRowModel* model = page->Rows();
    // Goes through the model's check role, the way a view's own check box does.
    const auto tick = [model](int row, Qt::CheckState state) {
        model->setData(model->index(row, CEventRowModel::COL_CHECK), state, Qt::CheckStateRole);
    };
    const int rows = model->rowCount();
    // The last two rows, 4 and 5 when all six alarms are listed.
    for (int row = rows - 2; row < rows; ++row)
        tick(row, Qt::Checked);
    page->findChild<QPushButton*>(QStringLiteral("btnHandel"))->click();
    for (int row = rows - 2; row < rows; ++row)
        tick(row, Qt::Unchecked);
    // Row 1 exists only from two rows up.
    if (rows > 1) {
        tick(1, Qt::Checked);
        model->setData(model->index(1, CEventRowModel::COL_REMARK), QStringLiteral("Patrol sent"), Qt::EditRole);
    }
    return page;
}

} // namespace

REGISTER_GALLERY_PAGE("event_list_page", QSize(1100, 600), false,
                      [](PageGalleryHost&) -> QWidget* { return DemoEventsPage(); });
REGISTER_GALLERY_PAGE("alarm_counter", QSize(), false, [](PageGalleryHost&) -> QWidget* {
    auto* counter = new CAlarmEventDialog(nullptr, {});
    // The count is set directly, so this picture needs no alarms.
    counter->UpdateCount(7);
    return counter;
});

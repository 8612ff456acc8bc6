// The log entries of notification 5 and the window's tips: the list entry and the signal the pages
// follow. The log database and the tip boxes come with the window's services.

#include "FatherTabWidget.h"

#include "CGlobalContext.h"
#include "MessageView.h"
#include "NotifyMessages.h"

void FatherTabWidget::InsertOperateLog(Inner_Msg_t message)
{
    const OperationLogMsg log = ReadMsg<OperationLogMsg>(message);
    Alarm_Log_Entry_t entry{};
    entry.nAlarmType = static_cast<uint8_t>(log.logKind);
    entry.nAlarmTime = log.time_s;
    const int key = CGlobalContext::GetInstance()->NewAlarmLogEntry(entry);
    emit sig_InsertOperateInfo(key, tr(message.szText1));
}

void FatherTabWidget::InsertAlarmLog(Inner_Msg_t message)
{
    const AlarmLogMsg log = ReadMsg<AlarmLogMsg>(message);
    Alarm_Log_Entry_t entry{};
    entry.nAlarmType = static_cast<uint8_t>(log.alarmKind);
    entry.bActive = 1;
    entry.nDevId = log.deviceId;
    entry.nChannel = static_cast<uint8_t>(log.channel);
    entry.nAlarmTime = log.time_s;
    emit sig_InsertAlarmInfo(CGlobalContext::GetInstance()->NewAlarmLogEntry(entry));
}

void FatherTabWidget::slot_showTipMessage(QString text, int type)
{
    Q_UNUSED(text);
    Q_UNUSED(type);
}

// The log entries of notification 5 and the window's tips: the list entry, the row of the log
// database and the signal the pages follow; a tip is a corner hint of its own.

#include "FatherTabWidget.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "LogQueries.h"
#include "MessageView.h"
#include "NotifyMessages.h"

namespace {

// The entry both logs file: type, device, channel and time of the notification, not handled.
Alarm_Log_Entry_t EntryOf(const Inner_Msg_t& message)
{
    const AlarmLogMsg log = ReadMsg<AlarmLogMsg>(message);
    Alarm_Log_Entry_t entry{};
    entry.nDevId = log.deviceId;
    entry.nChannel = static_cast<uint8_t>(log.channel);
    entry.nAlarmType = static_cast<uint8_t>(log.alarmKind);
    entry.bHandled = 0;
    entry.nAlarmTime = log.time_s;
    return entry;
}

} // namespace

void FatherTabWidget::InsertOperateLog(Inner_Msg_t message)
{
    Alarm_Log_Entry_t entry = EntryOf(message);
    entry.nKey = CGlobalContext::GetInstance()->NewAlarmLogEntry(entry);
    QString text = tr(FixedText(message.szText1).constData());
    CProcessInfoDb& db = CDataCenter::GetInstance()->GetProcessInfoDb();
    if (entry.nAlarmType == kOperationLogKind) {
        // Each row names the user who did it: the user whose operation table it goes into
        // (nobody before a login).
        const QString user = db.CurrentUser();
        if (!user.isEmpty())
            text = QStringLiteral("[%1]").arg(user) + text;
        Operate_Log_Record_t record;
        record.pEntry = &entry;
        // The row holds 255 bytes at most; a character that does not fit whole is left out.
        CopyFixedText(record.szDescription, text.toUtf8().constData());
        db.InsertOperation(record);
    }
    emit sig_InsertOperateInfo(entry.nKey, text);
}

void FatherTabWidget::InsertAlarmLog(Inner_Msg_t message)
{
    Alarm_Log_Entry_t entry = EntryOf(message);
    entry.bActive = 1;
    entry.nKey = CGlobalContext::GetInstance()->NewAlarmLogEntry(entry);
    CDataCenter::GetInstance()->GetProcessInfoDb().InsertAlarm(entry);
    emit sig_InsertAlarmInfo(entry.nKey);
}

void FatherTabWidget::slot_showTipMessage(QString text, int type)
{
    ASSERT_GUI_THREAD();
    // The hint deletes itself once it has faded out. It tells of what the page shown did, a
    // recording or a snapshot, so it shows with that page only.
    auto* tip = new CHintDialog(this);
    tip->SetHint(CInitLanguage::GetInstance()->Translate(text), type);
    tip->BelongTo(currentWidget());
    tip->ShowHint();
}

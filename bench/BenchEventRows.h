#pragma once

#include "AlarmLogEntry.h"
#include "CEventWidget.h"
#include "CGlobalContext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

// Files an alarm of the device in the context's alarm list, as the main window does for an alarm
// notification, and hands its key to the events page.
inline void FileEventRow(CEventWidget& page, int devId, int channel, int type)
{
    Alarm_Log_Entry_t entry{};
    entry.nDevId = devId;
    entry.nChannel = static_cast<uint8_t>(channel);
    entry.nAlarmType = static_cast<uint8_t>(type);
    entry.bActive = 1;
    entry.nAlarmTime = QDateTime::currentSecsSinceEpoch();
    page.slot_InsertAlarmInfo(CGlobalContext::GetInstance()->NewAlarmLogEntry(entry));
}

// Runs the event loop until the page lists `rows` rows or `wait_ms` passed; returns the rows listed.
inline int WaitForEventRows(CEventWidget& page, int rows, int wait_ms)
{
    QElapsedTimer waited;
    waited.start();
    while (page.Rows()->rowCount() < rows && waited.elapsed() < wait_ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return page.Rows()->rowCount();
}

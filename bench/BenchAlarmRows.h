#pragma once

#include "AlarmLogEntry.h"
#include "LogTimeText.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Alarm-log rows for the benches: row `index` is an alarm of device 1 + index % 50 (channel
// index % 16, type index % 9), kBenchAlarmSpacing_s after the one before it.
constexpr int kBenchAlarmSpacing_s = 5;

inline Alarm_Log_Entry_t BenchAlarmRow(int index, qint64 firstTime)
{
    Alarm_Log_Entry_t entry{};
    entry.nDevId = 1 + index % 50;
    entry.nChannel = static_cast<uint8_t>(index % 16);
    entry.nAlarmType = static_cast<uint8_t>(index % 9);
    entry.nAlarmTime = firstTime + qint64(index) * kBenchAlarmSpacing_s;
    return entry;
}

// Rows [from, to) written into the alarm table of ProcessInfo.db in one transaction on a
// connection of the bench's own: a million single commits would take too long.
inline bool FillBenchAlarmRows(const QString& dbPath, const QString& table, int from, int to, qint64 firstTime)
{
    const QString connection = QStringLiteral("bench-fill");
    bool filled = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dbPath);
        if (db.open()) {
            // The whole fill is one transaction: a cache that holds it keeps SQLite from
            // spilling pages to the log file half-way.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size=-524288"));
        }
        if (db.isOpen() && db.transaction()) {
            QSqlQuery insert(db);
            filled = insert.prepare(
                QStringLiteral("INSERT INTO %1(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)").arg(table));
            for (int i = from; filled && i < to; ++i) {
                const Alarm_Log_Entry_t entry = BenchAlarmRow(i, firstTime);
                insert.addBindValue(entry.nDevId);
                insert.addBindValue(int(entry.nChannel));
                insert.addBindValue(int(entry.nAlarmType));
                insert.addBindValue(LogTimeText(entry.nAlarmTime));
                filled = insert.exec();
            }
            filled = db.commit() && filled;
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return filled;
}

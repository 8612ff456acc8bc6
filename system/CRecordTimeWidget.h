#pragma once

#include "Record_Period_t.h"

#include <QList>
#include <QWidget>

#include <array>

class CRecordTable;
class CXmlBackupPeriodTimeManager;
class QCheckBox;
class QPushButton;

// The record plan's week: seven day rows, Sunday first, painted with the one record type chosen
// in the three type boxes, a set button per day for the day dialog, and Save. The week is read
// from the backup-period store once, at construction, and written back only by Save. GUI thread
// only.
class CRecordTimeWidget : public QWidget
{
    Q_OBJECT
public:
    // The store outlives the editor.
    CRecordTimeWidget(CXmlBackupPeriodTimeManager* store, QWidget* parent);
    ~CRecordTimeWidget() override;

    // 4 Regular, 2 MD or 1 Alarm for all seven rows.
    void SetRecordType(int type);
    // Fills the rows from the store: a day's first six usable periods, the others ignored.
    void LoadPlan();
    // Opens the day dialog for a day, 0 Sunday to 6 Saturday, and copies its result to the
    // days ticked there.
    void EditDay(int day);

    CRecordTable* Row(int day) const { return m_tables.at(day); }

signals:
    // The week was written to backupPeriod.xml.
    void sig_save();

public slots:
    void slot_setclick();
    void slot_btnSaveclick();
    void slot_ckbclick();

private:
    void BuildForm();

    CXmlBackupPeriodTimeManager* m_store = nullptr;
    QList<CRecordTable*> m_tables;
    std::array<QPushButton*, kRecordPlanDays> m_setButtons{};
    QCheckBox* m_ckbRegular = nullptr;
    QCheckBox* m_ckbMD = nullptr;
    QCheckBox* m_ckbAlarm = nullptr;
};

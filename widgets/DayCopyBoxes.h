#pragma once

#include "Time_Section_t.h"

#include <QObject>

#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;

// The copy part of the week schedules' day dialogs: "copy all" on the first line of the
// dialog's group box and a box per day below it, Sunday first. The edited day is always among
// the days copied to, and its box cannot be unticked. GUI thread only.
class DayCopyBoxes : public QObject
{
    Q_OBJECT
public:
    // Lays the boxes out in the group box; they are named "m_copyall_checkbox" and "m_ckSun",
    // "m_skMon", "m_cktue", "m_ckwed", "m_cksurs", "m_ckfr", "m_cksat".
    DayCopyBoxes(QGroupBox* groupBox, QObject* parent);

    // 0 Sunday to 6 Saturday.
    void SetCurrentDay(int day);
    bool IsCopyDay(int day) const { return m_copyDays.at(day); }

public slots:
    void slot_CheckAll();
    void slot_buttonClicked(QAbstractButton* button);

private:
    void EnableDayBoxes();

    QButtonGroup* m_dayGroup = nullptr;
    QCheckBox* m_copyAllBox = nullptr;
    int m_nCurrentDay = 0;
    std::array<bool, kScheduleDays> m_copyDays{};
};

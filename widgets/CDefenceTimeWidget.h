#pragma once

#include "Time_Section_t.h"

#include <QWidget>

#include <array>

class CTimeWidget;
class QPushButton;

// The week form of a schedule: a bar per day, Sunday to Saturday, each with a button that opens
// the day's time-section dialog. It edits the caller's week of kWeekSections slots in place.
class CDefenceTimeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CDefenceTimeWidget(QWidget* parent);
    ~CDefenceTimeWidget() override;

    // Binds the caller's week (kWeekSections slots, kept alive by the caller while bound) and
    // merges each day in place.
    void SetWeekTime(Time_Section_t* week);

    CTimeWidget* DayBar(int day) const { return m_dayBars.at(day); }

public slots:
    void slot_setclick();

private:
    void BuildForm();
    void OpenDayDialog(int day);

    std::array<CTimeWidget*, kScheduleDays> m_dayBars{};
    std::array<QPushButton*, kScheduleDays> m_setButtons{};
};

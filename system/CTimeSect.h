#pragma once

#include "CTitleDialog.h"
#include "Record_Period_t.h"

#include <array>

class DayCopyBoxes;
class QCheckBox;
class QTime;
class QTimeEdit;

// The record plan's day dialog: a day's six periods to the second with their record types, and
// the days that OK copies them to. exec() returns 1 after a valid OK, with the sections checked
// and normalised; the caller then reads Sections() and IsCopyDay(). Cancel and the title bar's
// close return 0. GUI thread only, modal.
class CTimeSect : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CTimeSect(QWidget* parent);
    ~CTimeSect() override;

    // Copies the day in; an hour 24 shows as 23:59:59, the last time an editor can show.
    void SetSections(const Record_Period_t* periods);
    // The edited day, 0 Sunday to 6 Saturday: always one of the days OK writes to.
    void SetCurrentDay(int day);

    const Record_Period_t* Sections() const { return m_sections.data(); }
    bool IsCopyDay(int day) const;

    // Sets the section's end from an edited time: any end in the day's last minute means
    // midnight at the end of the day, 24:00:00.
    static void AdjustEndTime(const QTime& end, Record_Period_t& section);

public slots:
    void slot_onBtnOk();
    void slot_onBtnCancel();

private:
    void BuildForm(QWidget* centralWidget);

    DayCopyBoxes* m_copyBoxes = nullptr;
    std::array<QTimeEdit*, kRecordPeriodsPerDay> m_beginEdits{};
    std::array<QTimeEdit*, kRecordPeriodsPerDay> m_endEdits{};
    // Regular, MD, Alarm per section.
    std::array<std::array<QCheckBox*, 3>, kRecordPeriodsPerDay> m_typeBoxes{};
    std::array<Record_Period_t, kRecordPeriodsPerDay> m_sections{};
};

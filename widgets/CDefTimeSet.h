#pragma once

#include "CTitleDialog.h"
#include "Time_Section_t.h"

#include <array>

class DayCopyBoxes;
class QTimeEdit;

// The day dialog of a week schedule: six periods of one day to the second, and the days that
// OK copies them to. exec() returns 1 after a valid OK; the caller then reads Sections() and
// IsCopyDay() and writes the week itself.
class CDefTimeSet : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CDefTimeSet(QWidget* parent);
    ~CDefTimeSet() override;

    // Copies the day in; 24:00:00 is shown as 23:59:59, the last time an editor can show.
    void SetSections(const Time_Section_t* day);
    // The day the dialog edits; it is always one of the days OK writes to.
    void SetDay(int day);

    const Time_Section_t* Sections() const { return m_sections.data(); }
    bool IsCopyDay(int day) const;

public slots:
    void slot_onBtnOk();
    void slot_onBtnCancel();

private:
    void BuildForm(QWidget* centralWidget);

    DayCopyBoxes* m_copyBoxes = nullptr;
    std::array<QTimeEdit*, kSectionsPerDay> m_beginEdits{};
    std::array<QTimeEdit*, kSectionsPerDay> m_endEdits{};
    std::array<Time_Section_t, kSectionsPerDay> m_sections{};
};

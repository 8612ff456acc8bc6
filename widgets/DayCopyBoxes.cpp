/*
 * Keeps the tick boxes in step with m_copyDays, the array that IsCopyDay reads. A table gives each
 * day its box, the button group ties the box to its day number, and the two slots record clicks on
 * the copy-all box and on the day boxes. SetCurrentDay ticks the edited day and disables its box.
 */
#include "DayCopyBoxes.h"

#include "CInitLanguage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>

#include <algorithm>

namespace {

// One day's box: its object name, the translation key of its text and its grid cell. Row 0 is left
// to the copy-all box.
struct DayBox
{
    const char* name;
    const char* key;
    int row;
    int column;
};

// Group ids are the indexes: 0 Sunday ... 6 Saturday.
const DayBox kDayBoxes[kScheduleDays] = {
    {"m_ckSun", LANG_KEY("RecordPlan.Sunday"), 1, 0},    {"m_skMon", LANG_KEY("RecordPlan.Monday"), 1, 1},
    {"m_cktue", LANG_KEY("RecordPlan.Tuesday"), 1, 2},   {"m_ckwed", LANG_KEY("RecordPlan.Webnesday"), 1, 3},
    {"m_cksurs", LANG_KEY("RecordPlan.Thursday"), 2, 0}, {"m_ckfr", LANG_KEY("RecordPlan.Friday"), 2, 1},
    {"m_cksat", LANG_KEY("RecordPlan.Saturday"), 2, 2},
};

} // namespace

DayCopyBoxes::DayCopyBoxes(QGroupBox* groupBox, QObject* parent)
    : QObject(parent)
{
    auto* grid = new QGridLayout(groupBox);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    m_copyAllBox = new QCheckBox(TranslateKey("RecordPlan.CopyAll"), groupBox);
    m_copyAllBox->setObjectName(QStringLiteral("m_copyall_checkbox"));
    grid->addWidget(m_copyAllBox, 0, 0);

    m_dayGroup = new QButtonGroup(this);
    // A button group is exclusive by default, which would allow only one ticked day.
    m_dayGroup->setExclusive(false);
    for (int day = 0; day < kScheduleDays; ++day) {
        const DayBox& box = kDayBoxes[day];
        auto* check = new QCheckBox(TranslateKey(QLatin1String(box.key)), groupBox);
        check->setObjectName(QLatin1String(box.name));
        grid->addWidget(check, box.row, box.column);
        m_dayGroup->addButton(check, day);
    }
    // Both signals come from clicks and not from setChecked, so the slots can tick each other's
    // boxes without setting one another off.
    connect(m_copyAllBox, &QCheckBox::clicked, this, &DayCopyBoxes::slot_CheckAll);
    connect(m_dayGroup, &QButtonGroup::buttonClicked, this, &DayCopyBoxes::slot_buttonClicked);
}

void DayCopyBoxes::SetCurrentDay(int day)
{
    m_nCurrentDay = day;
    // The day must be 0 to 6, as button() returns null for an unknown id. The array is set
    // separately because setChecked does not run the click slot.
    m_dayGroup->button(day)->setChecked(true);
    m_copyDays.at(day) = true;
    EnableDayBoxes();
}

void DayCopyBoxes::EnableDayBoxes()
{
    for (QAbstractButton* box : m_dayGroup->buttons())
        box->setEnabled(m_dayGroup->id(box) != m_nCurrentDay);
}

void DayCopyBoxes::slot_CheckAll()
{
    const bool all = m_copyAllBox->isChecked();
    for (QAbstractButton* box : m_dayGroup->buttons()) {
        const int day = m_dayGroup->id(box);
        // Skipping the edited day keeps it ticked even when copy-all is cleared.
        if (day == m_nCurrentDay)
            continue;
        box->setChecked(all);
        m_copyDays.at(day) = all;
    }
    EnableDayBoxes();
}

void DayCopyBoxes::slot_buttonClicked(QAbstractButton* button)
{
    const bool checked = button->isChecked();
    m_copyDays.at(m_dayGroup->id(button)) = checked;
    const bool everyDay = std::all_of(m_copyDays.begin(), m_copyDays.end(), [](bool copy) { return copy; });
    // Unticking a day clears copy-all, and ticking the last missing day sets it; this relies on
    // m_copyDays having been updated just before.
    m_copyAllBox->setChecked(checked && everyDay);
}

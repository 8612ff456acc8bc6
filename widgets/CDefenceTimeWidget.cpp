/*
 * Shows a week schedule as one bar per day, each with a button that opens the day dialog. The day
 * number ties everything together: it indexes the row table, the bars, the buttons and the blocks
 * of the week array. SetWeekTime gives each bar its block; after a confirmed dialog, the new
 * periods are copied to the bar of each chosen day and that bar is repainted.
 */
#include "CDefenceTimeWidget.h"

#include "CDefTimeSet.h"
#include "CInitLanguage.h"
#include "CTimeWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <iterator>

namespace {

// Names, text key and grid row of one day's widgets. An entry's index in the table is its day
// number, so reordering entries would attach labels to the wrong stored days.
struct DayRow
{
    const char* labelName;
    const char* labelKey;
    const char* barName;
    const char* buttonName;
    int gridRow;
};

// Sunday first, as the week is stored. Grid row 6 stays empty.
const DayRow kDayRows[kScheduleDays] = {
    {"labSun", LANG_KEY("EventCfg.Sunday"), "timeSun", "btnSetSun", 1},
    {"labMon", LANG_KEY("EventCfg.Monday"), "timeMon", "btnSetMon", 2},
    {"labTues", LANG_KEY("EventCfg.Tuesday"), "timeTues", "btnSetTues", 3},
    {"labWed", LANG_KEY("EventCfg.Webnesday"), "timeWeb", "btnSetWed", 4},
    {"labThurs", LANG_KEY("EventCfg.Thursday"), "timeThurs", "btnSetThurs", 5},
    {"labFri", LANG_KEY("EventCfg.Friday"), "timeFri", "btnSetFri", 7},
    {"labSatur", LANG_KEY("EventCfg.Saturday"), "timeSatur", "btnSetSatur", 8},
};

QLabel* NewLabel(QWidget* parent, const char* name, const char* key)
{
    auto* label = new QLabel(TranslateKey(QLatin1String(key)), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

CDefenceTimeWidget::CDefenceTimeWidget(QWidget* parent)
    : QWidget(parent)
{
    BuildForm();
    // Needs the bars that BuildForm creates, as does the loop over the buttons below.
    m_dayBars[0]->SetShowScale(true);
    for (QPushButton* button : m_setButtons)
        connect(button, &QPushButton::clicked, this, &CDefenceTimeWidget::slot_setclick);
}

CDefenceTimeWidget::~CDefenceTimeWidget() = default;

void CDefenceTimeWidget::BuildForm()
{
    setObjectName(QStringLiteral("CDefenceTimeWidget"));
    resize(586, 400);
    setMinimumHeight(400);
    setMaximumSize(600, 400);

    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(15);
    grid->addWidget(NewLabel(this, "labweek", LANG_KEY("EventCfg.Week Plan")), 0, 0);

    for (int day = 0; day < kScheduleDays; ++day) {
        const DayRow& row = kDayRows[day];
        grid->addWidget(NewLabel(this, row.labelName, row.labelKey), row.gridRow, 0);

        auto* bar = new CTimeWidget(this);
        bar->setObjectName(QLatin1String(row.barName));
        m_dayBars[day] = bar;
        if (day == 0) {
            // Sunday's bar reaches up beside the header and draws the hour scale there.
            bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            grid->addWidget(bar, 0, 1, 2, 1);
        } else {
            bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            grid->addWidget(bar, row.gridRow, 1);
        }

        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(row.buttonName));
        button->setMaximumSize(18, 18);
        m_setButtons[day] = button;
        grid->addWidget(button, row.gridRow, 2);
    }
}

void CDefenceTimeWidget::SetWeekTime(Time_Section_t* week)
{
    for (int day = 0; day < kScheduleDays; ++day) {
        CTimeWidget* bar = m_dayBars[day];
        // The week is one flat array of kScheduleDays x kSectionsPerDay entries. With six sections
        // a day, day 2 starts at entry 12. Without a week each bar is given null.
        bar->SetSections(week ? week + day * kSectionsPerDay : nullptr);
        bar->MergeSections();
        bar->update();
    }
}

void CDefenceTimeWidget::slot_setclick()
{
    // A button's position in m_setButtons is its day number. A call that comes from none of the
    // buttons falls back to day 0, Sunday.
    const auto found = std::find(m_setButtons.begin(), m_setButtons.end(), sender());
    const int day = found == m_setButtons.end() ? 0 : int(std::distance(m_setButtons.begin(), found));
    OpenDayDialog(day);
}

void CDefenceTimeWidget::OpenDayDialog(int day)
{
    // A bar without sections has nothing to edit, so no dialog opens.
    const Time_Section_t* edited = m_dayBars[day]->Sections();
    if (!edited)
        return;
    // The dialog owns the array behind its Sections() and ends with this method, so the periods
    // must be copied out before returning.
    CDefTimeSet dialog(nullptr);
    dialog.SetSections(edited);
    dialog.SetDay(day);
    // 1 is QDialog::Accepted; after Cancel no day is touched.
    if (dialog.exec() != 1)
        return;
    for (int target = 0; target < kScheduleDays; ++target) {
        if (!dialog.IsCopyDay(target))
            continue;
        // The target's earlier periods are replaced, not combined: editing Monday with Friday also
        // chosen leaves both days with the same sections.
        std::copy(dialog.Sections(), dialog.Sections() + kSectionsPerDay, m_dayBars[target]->Sections());
        m_dayBars[target]->update();
    }
}

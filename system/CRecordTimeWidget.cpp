/*
 * Edits a week of record periods, one CRecordTable row per day, and moves it between the rows and
 * the backup-period store. The rows themselves hold the working state: strokes change them
 * directly, the day dialog copies whole days into them, and the store isn't touched until the save
 * button is clicked. One record type is current for all rows at a time and is passed on to each of
 * them. The form has to be built before the plan is loaded, since loading writes into the rows.
 */
#include "CRecordTimeWidget.h"

#include "CInitLanguage.h"
#include "CRecordTable.h"
#include "CTimeSect.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "InformationBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// The names of one row's widgets and the key of its label. The position in the table is the day
// number, used alike for the grid row, m_tables, m_setButtons and the store's weeks.
struct DayLine
{
    const char* labelName;
    const char* labelKey;
    const char* tableName;
    const char* buttonName;
};

// Sunday first, as the store numbers the days.
const DayLine kDayLines[kRecordPlanDays] = {
    {"labSun", LANG_KEY("RecordPlan.Sunday"), "tableSun", "btnSetSun"},
    {"labMon", LANG_KEY("RecordPlan.Monday"), "tableMon", "btnSetMon"},
    {"labTues", LANG_KEY("RecordPlan.Tuesday"), "tableTues", "btnSetTues"},
    {"labWed", LANG_KEY("RecordPlan.Webnesday"), "tableWed", "btnSetWed"},
    {"labThurs", LANG_KEY("RecordPlan.Thursday"), "tableThurs", "btnSetThurs"},
    {"labFri", LANG_KEY("RecordPlan.Friday"), "tableFri", "btnSetFri"},
    {"labSatur", LANG_KEY("RecordPlan.Saturday"), "tableSatur", "btnSetSatur"},
};

// What the store keeps for a period written by the editor.
constexpr int kStoredStatus = 2;

QCheckBox* NewTypeBox(QWidget* parent, const char* name, const char* key)
{
    auto* box = new QCheckBox(TranslateKey(QLatin1String(key)), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

CRecordTimeWidget::CRecordTimeWidget(CXmlBackupPeriodTimeManager* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    BuildForm();
    // Only the Sunday row, the topmost, shows the hours; the rows below share its scale because
    // they stand in the same grid column.
    m_tables.front()->SetRuler(true);
    LoadPlan();
    m_ckbRegular->setChecked(true);
    // Called by hand, because setChecked doesn't emit clicked, the signal that slot_ckbclick
    // listens to.
    SetRecordType(kRecordRegular);
    for (QCheckBox* box : {m_ckbRegular, m_ckbMD, m_ckbAlarm})
        connect(box, &QCheckBox::clicked, this, &CRecordTimeWidget::slot_ckbclick);
    for (QPushButton* button : m_setButtons)
        connect(button, &QPushButton::clicked, this, &CRecordTimeWidget::slot_setclick);
}

CRecordTimeWidget::~CRecordTimeWidget() = default;

void CRecordTimeWidget::BuildForm()
{
    setObjectName(QStringLiteral("CRecordTimeWidget"));
    resize(647, 388);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));

    auto* top = new QHBoxLayout;
    top->addStretch();
    m_ckbRegular = NewTypeBox(this, "ckbRegular", LANG_KEY("RecordPlan.Regular"));
    m_ckbMD = NewTypeBox(this, "ckbMD", LANG_KEY("RecordPlan.MD"));
    m_ckbAlarm = NewTypeBox(this, "ckbAlarm", LANG_KEY("RecordPlan.Alarm"));
    for (QCheckBox* box : {m_ckbRegular, m_ckbMD, m_ckbAlarm})
        top->addWidget(box);
    outer->addLayout(top);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget"));
    auto* grid = new QGridLayout(panel);
    grid->setObjectName(QStringLiteral("gridLayout"));
    for (int day = 0; day < kRecordPlanDays; ++day) {
        const DayLine& line = kDayLines[day];
        auto* label = new QLabel(TranslateKey(QLatin1String(line.labelKey)), panel);
        label->setObjectName(QLatin1String(line.labelName));
        label->setFixedHeight(23);
        if (day != kRecordPlanDays - 1)
            label->setMinimumWidth(75);
        grid->addWidget(label, day, 0);

        auto* table = new CRecordTable(panel);
        table->setObjectName(QLatin1String(line.tableName));
        table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Appended in day order, so the index in m_tables is the day. A second BuildForm would
        // break this by adding seven more.
        m_tables << table;
        grid->addWidget(table, day, 1);

        auto* button = new QPushButton(panel);
        button->setObjectName(QLatin1String(line.buttonName));
        button->setFixedSize(18, 18);
        m_setButtons[day] = button;
        grid->addWidget(button, day, 2);
    }
    outer->addWidget(panel, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* save = new QPushButton(TranslateKey("RecordPlan.Save"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    save->setMinimumSize(75, 23);
    connect(save, &QPushButton::clicked, this, &CRecordTimeWidget::slot_btnSaveclick);
    bottom->addWidget(save);
    outer->addLayout(bottom);
}

void CRecordTimeWidget::SetRecordType(int type)
{
    for (CRecordTable* table : m_tables)
        table->SetRecordType(type);
}

void CRecordTimeWidget::LoadPlan()
{
    for (int day = 0; day < kRecordPlanDays; ++day) {
        Record_Period_t* periods = m_tables.at(day)->Periods();
        // Clears the row first, so a day with fewer periods than before, or with no week in the
        // store, keeps nothing old.
        std::fill(periods, periods + kRecordPeriodsPerDay, Record_Period_t());
        CXmlBackupWeek* week = m_store->GetWeek(day);
        int slot = 0;
        for (CXmlBackupPeriod* period = week ? week->GetFirstPeriod() : nullptr; period && slot < kRecordPeriodsPerDay;
             period = week->GetNextPeriod()) {
            // Empty periods and ones outside the day, as a hand-edited file may hold, are skipped.
            if (period->StartTime < 0 || period->StartTime >= period->EndTime || period->EndTime > kSecondsPerRecordDay)
                continue;
            // The slot number advances only for a period that is taken, so skipped ones use up no
            // room. The mask drops type bits that the editor doesn't know.
            periods[slot++] =
                Record_Period_t::FromSeconds(period->StartTime, period->EndTime, period->type & kRecordAllTypes);
        }
        // The slots were written through a bare pointer, which the row can't notice, so the
        // repaint has to be asked for.
        m_tables.at(day)->update();
    }
}

void CRecordTimeWidget::slot_btnSaveclick()
{
    // The store's weeks are dropped and rebuilt from the rows, which hold the whole plan. This
    // happens in memory before Save, so after a failed save the store already has the new weeks,
    // and the rows still show them for another try.
    m_store->ClearWeeks();
    for (int day = 0; day < kRecordPlanDays; ++day) {
        CXmlBackupWeek* week = m_store->AddWeek(day);
        const Record_Period_t* periods = m_tables.at(day)->Periods();
        for (int key = 0; key < kRecordPeriodsPerDay; ++key) {
            const int begin = periods[key].BeginSeconds();
            // The slot's position in the row becomes its key in the store, and a key that the week
            // already has is not added twice.
            const int end = periods[key].EndSeconds();
            // Free slots are written too: 0 to 86399, type 0.
            if (end > begin && !week->GetPeriod(key))
                week->AddPeriod(key, kStoredStatus, begin, end, periods[key].Type);
        }
    }
    if (m_store->Save() != 0) {
        // Nothing was stored: no restart of the backup program, no log entry.
        ShowInformation(TranslateKey("RecordPlan.The record plan could not be saved!"));
        return;
    }
    // Sent only after a successful save, so listeners can rely on the stored plan being the one
    // shown.
    emit sig_save();
}

void CRecordTimeWidget::slot_ckbclick()
{
    auto* clicked = qobject_cast<QCheckBox*>(sender());
    if (!clicked)
        return;
    // Makes the three boxes act like radio buttons. A click on the checked box would clear it, and
    // this loop sets it again, so one type is chosen at any time. setChecked emits no clicked, so
    // the slot isn't entered again.
    for (QCheckBox* box : {m_ckbRegular, m_ckbMD, m_ckbAlarm})
        box->setChecked(box == clicked);
    SetRecordType(clicked == m_ckbRegular ? kRecordRegular : clicked == m_ckbMD ? kRecordMD : kRecordAlarm);
}

void CRecordTimeWidget::slot_setclick()
{
    // One slot serves all seven buttons; the sender's place in m_setButtons is the day. A call
    // from elsewhere finds no button and does nothing.
    const auto found = std::find(m_setButtons.begin(), m_setButtons.end(), sender());
    if (found != m_setButtons.end())
        EditDay(int(std::distance(m_setButtons.begin(), found)));
}

void CRecordTimeWidget::EditDay(int day)
{
    CTimeSect dialog(nullptr);
    dialog.SetSections(m_tables.at(day)->Periods());
    dialog.SetCurrentDay(day);
    // Any result but 1 leaves all rows as they were.
    if (dialog.exec() != 1)
        return;
    for (int target = 0; target < kRecordPlanDays; ++target) {
        if (!dialog.IsCopyDay(target))
            continue;
        // Replaces the whole day, so periods the target day had before are gone. The edited day
        // itself changes only if the dialog reports it as a copy day too. Nothing reaches the
        // store until the week is saved.
        std::copy(dialog.Sections(), dialog.Sections() + kRecordPeriodsPerDay, m_tables.at(target)->Periods());
        m_tables.at(target)->update();
    }
}

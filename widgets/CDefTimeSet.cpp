#include "CDefTimeSet.h"

#include "CInitLanguage.h"
#include "DaySections.h"
#include "InformationBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

namespace {

struct DayBox
{
    const char* name;
    const char* key;
    int row;
    int column;
};

// Group ids are the indexes: 0 Sunday ... 6 Saturday.
const DayBox kDayBoxes[kScheduleDays] = {
    {"m_ckSun", LANG_KEY("RecordPlan.Sunday"), 1, 0},
    {"m_skMon", LANG_KEY("RecordPlan.Monday"), 1, 1},
    {"m_cktue", LANG_KEY("RecordPlan.Tuesday"), 1, 2},
    {"m_ckwed", LANG_KEY("RecordPlan.Webnesday"), 1, 3},
    {"m_cksurs", LANG_KEY("RecordPlan.Thursday"), 2, 0},
    {"m_ckfr", LANG_KEY("RecordPlan.Friday"), 2, 1},
    {"m_cksat", LANG_KEY("RecordPlan.Saturday"), 2, 2},
};

const char* const kSectionKeys[kSectionsPerDay] = {
    LANG_KEY("RecordPlan.Sect_1"), LANG_KEY("RecordPlan.Sect_2"), LANG_KEY("RecordPlan.Sect_3"),
    LANG_KEY("RecordPlan.Sect_4"), LANG_KEY("RecordPlan.Sect_5"), LANG_KEY("RecordPlan.Sect_6"),
};

const char* const kDashNames[kSectionsPerDay] = {"label", "label_5", "label_6", "label_7", "label_8", "label_9"};

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QTimeEdit* NewTimeEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return edit;
}

QToolButton* NewButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(TranslateKey(QLatin1String(key)));
    button->setStyleSheet(QStringLiteral("QToolButton{ border:0px;}"));
    return button;
}

// A time editor cannot show 24:00:00; the last second of the day stands for it.
void ShowableInEditor(int32_t& hour, int32_t& minute, int32_t& second)
{
    if (hour != 24)
        return;
    hour = 23;
    minute = 59;
    second = 59;
}

} // namespace

CDefTimeSet::CDefTimeSet(QWidget* parent)
    : CTitleDialog(parent, true)
{
    BuildForm(AddContentForm(QStringLiteral("CDefTimeSet"), QSize(330, 314)));
    SetTitle(TranslateKey("EventCfg.Defence Time"));
}

CDefTimeSet::~CDefTimeSet() = default;

void CDefTimeSet::BuildForm(QWidget* centralWidget)
{
    auto* grid = new QGridLayout(centralWidget);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->addWidget(NewLabel(centralWidget, QStringLiteral("m_lbStart"), TranslateKey("RecordPlan.StartTime")), 0, 1);
    grid->addWidget(NewLabel(centralWidget, QStringLiteral("m_lbStop"), TranslateKey("RecordPlan.StopTime")), 0, 3);
    for (int k = 0; k < kSectionsPerDay; ++k) {
        const int row = k + 1;
        const QString number = QString::number(row);
        grid->addWidget(NewLabel(centralWidget, QStringLiteral("m_lbSect_") + number, TranslateKey(QLatin1String(kSectionKeys[k]))), row, 0);
        m_beginEdits[k] = NewTimeEdit(centralWidget, QStringLiteral("m_edbeg") + number);
        grid->addWidget(m_beginEdits[k], row, 1);
        grid->addWidget(NewLabel(centralWidget, QLatin1String(kDashNames[k]), QStringLiteral("——")), row, 2);
        m_endEdits[k] = NewTimeEdit(centralWidget, QStringLiteral("m_edend") + number);
        grid->addWidget(m_endEdits[k], row, 3);
    }

    auto* groupBox = new QGroupBox(centralWidget);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    AddDayBoxes(groupBox);
    grid->addWidget(groupBox, 7, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 0, 20, 0);
    buttons->addStretch();
    QToolButton* ok = NewButton(centralWidget, "btnOk", LANG_KEY("RecordPlan.OK"));
    QToolButton* cancel = NewButton(centralWidget, "btnCancel", LANG_KEY("RecordPlan.Cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 8, 0, 1, 4);

    connect(ok, &QToolButton::clicked, this, &CDefTimeSet::slot_onBtnOk);
    connect(cancel, &QToolButton::clicked, this, &CDefTimeSet::slot_onBtnCancel);
    connect(m_copyAllBox, &QCheckBox::clicked, this, &CDefTimeSet::slot_CheckAll);
    connect(m_dayGroup, &QButtonGroup::buttonClicked, this, &CDefTimeSet::slot_buttonClicked);
}

void CDefTimeSet::AddDayBoxes(QWidget* groupBox)
{
    auto* grid = new QGridLayout(groupBox);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    m_copyAllBox = new QCheckBox(TranslateKey("RecordPlan.CopyAll"), groupBox);
    m_copyAllBox->setObjectName(QStringLiteral("m_copyall_checkbox"));
    grid->addWidget(m_copyAllBox, 0, 0);

    m_dayGroup = new QButtonGroup(this);
    m_dayGroup->setExclusive(false);
    for (int day = 0; day < kScheduleDays; ++day) {
        const DayBox& box = kDayBoxes[day];
        auto* check = new QCheckBox(TranslateKey(QLatin1String(box.key)), groupBox);
        check->setObjectName(QLatin1String(box.name));
        grid->addWidget(check, box.row, box.column);
        m_dayGroup->addButton(check, day);
    }
}

void CDefTimeSet::SetSections(const Time_Section_t* day)
{
    std::copy(day, day + kSectionsPerDay, m_sections.begin());
    for (int k = 0; k < kSectionsPerDay; ++k) {
        Time_Section_t& slot = m_sections[k];
        ShowableInEditor(slot.BeginHour, slot.BeginMin, slot.BeginSec);
        ShowableInEditor(slot.EndHour, slot.EndMin, slot.EndSec);
        m_beginEdits[k]->setTime(QTime(slot.BeginHour, slot.BeginMin, slot.BeginSec));
        m_endEdits[k]->setTime(QTime(slot.EndHour, slot.EndMin, slot.EndSec));
    }
}

void CDefTimeSet::SetDay(int day)
{
    m_day = day;
    for (QAbstractButton* box : m_dayGroup->buttons()) {
        const bool edited = m_dayGroup->id(box) == day;
        box->setEnabled(!edited);
        if (edited)
            box->setChecked(true);
    }
    m_copyDays.at(day) = true;
}

void CDefTimeSet::slot_onBtnOk()
{
    bool inverted = false;
    for (int k = 0; k < kSectionsPerDay; ++k) {
        const int begin = m_beginEdits[k]->time().msecsSinceStartOfDay() / 1000;
        const QTime stop = m_endEdits[k]->time();
        inverted = inverted || begin > stop.msecsSinceStartOfDay() / 1000;
        // Any stop in the day's last minute means the end of the day.
        const bool dayEnd = stop.hour() == 23 && stop.minute() == 59;
        const int end = dayEnd ? DaySections::kSecondsPerDay : stop.msecsSinceStartOfDay() / 1000;
        m_sections[k] = DaySections::FromSeconds(begin, end);
    }
    if (inverted) {
        ShowInformation(TranslateKey("RecordPlan.The begin time should smaller than the end time"));
        return;
    }
    DaySections::Merge(m_sections.data());
    accept();
}

void CDefTimeSet::slot_onBtnCancel()
{
    reject();
}

void CDefTimeSet::slot_CheckAll()
{
    const bool all = m_copyAllBox->isChecked();
    for (QAbstractButton* box : m_dayGroup->buttons()) {
        const int day = m_dayGroup->id(box);
        if (day == m_day)
            continue;
        box->setChecked(all);
        m_copyDays.at(day) = all;
        box->setEnabled(true);
    }
}

void CDefTimeSet::slot_buttonClicked(QAbstractButton* button)
{
    const bool checked = button->isChecked();
    m_copyDays.at(m_dayGroup->id(button)) = checked;
    const bool everyDay = std::all_of(m_copyDays.begin(), m_copyDays.end(), [](bool copy) { return copy; });
    m_copyAllBox->setChecked(checked && everyDay);
}

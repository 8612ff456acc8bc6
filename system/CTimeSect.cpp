#include "CTimeSect.h"

#include "CInitLanguage.h"
#include "InformationBox.h"
#include "RecordPeriodRules.h"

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

// Group ids are the day indexes: 0 Sunday ... 6 Saturday.
const DayBox kDayBoxes[kRecordPlanDays] = {
    {"m_ckSun", LANG_KEY("RecordPlan.Sunday"), 1, 0},
    {"m_skMon", LANG_KEY("RecordPlan.Monday"), 1, 1},
    {"m_cktue", LANG_KEY("RecordPlan.Tuesday"), 1, 2},
    {"m_ckwed", LANG_KEY("RecordPlan.Webnesday"), 1, 3},
    {"m_cksurs", LANG_KEY("RecordPlan.Thursday"), 2, 0},
    {"m_ckfr", LANG_KEY("RecordPlan.Friday"), 2, 1},
    {"m_cksat", LANG_KEY("RecordPlan.Saturday"), 2, 2},
};

const char* const kSectionKeys[kRecordPeriodsPerDay] = {
    LANG_KEY("RecordPlan.Sect_1"), LANG_KEY("RecordPlan.Sect_2"), LANG_KEY("RecordPlan.Sect_3"),
    LANG_KEY("RecordPlan.Sect_4"), LANG_KEY("RecordPlan.Sect_5"), LANG_KEY("RecordPlan.Sect_6"),
};

// Type columns: Regular, MD, Alarm.
const int kTypeBits[3] = {kRecordRegular, kRecordMD, kRecordAlarm};
const char* const kTypeHeads[3][2] = {
    {"labRegular", LANG_KEY("RecordPlan.Regular")},
    {"labMD", LANG_KEY("RecordPlan.MD")},
    {"labAlarm", LANG_KEY("RecordPlan.Alarm")},
};

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QToolButton* NewButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(TranslateKey(QLatin1String(key)));
    return button;
}

// A time editor cannot show 24:00:00; the last second of the day stands for it.
QTime Showable(int32_t hour, int32_t minute, int32_t second)
{
    return hour == 24 ? QTime(23, 59, 59) : QTime(hour, minute, second);
}

} // namespace

CTimeSect::CTimeSect(QWidget* parent)
    : CTitleDialog(parent, true)
{
    BuildForm(AddContentForm(QStringLiteral("CTimeSect"), QSize(514, 331)));
    SetTitle(TranslateKey("RecordPlan.Record Plan Time"));
}

CTimeSect::~CTimeSect() = default;

void CTimeSect::BuildForm(QWidget* centralWidget)
{
    auto* grid = new QGridLayout(centralWidget);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->addWidget(NewLabel(centralWidget, QStringLiteral("m_lbStart"), TranslateKey("RecordPlan.StartTime")), 0, 1);
    grid->addWidget(NewLabel(centralWidget, QStringLiteral("m_lbStop"), TranslateKey("RecordPlan.StopTime")), 0, 3);
    for (int t = 0; t < 3; ++t) {
        QLabel* head = NewLabel(centralWidget, QLatin1String(kTypeHeads[t][0]), TranslateKey(QLatin1String(kTypeHeads[t][1])));
        grid->addWidget(head, 0, 4 + t, Qt::AlignCenter);
    }
    for (int k = 0; k < kRecordPeriodsPerDay; ++k) {
        const int row = k + 1;
        const QString number = QString::number(row);
        grid->addWidget(NewLabel(centralWidget, QStringLiteral("m_lbSect_") + number, TranslateKey(QLatin1String(kSectionKeys[k]))), row, 0);
        m_beginEdits[k] = new QTimeEdit(centralWidget);
        m_beginEdits[k]->setObjectName(QStringLiteral("m_edbeg") + number);
        grid->addWidget(m_beginEdits[k], row, 1);
        grid->addWidget(NewLabel(centralWidget, QStringLiteral("m_lbDash_") + number, QStringLiteral("——")), row, 2);
        m_endEdits[k] = new QTimeEdit(centralWidget);
        m_endEdits[k]->setObjectName(QStringLiteral("m_edend") + number);
        grid->addWidget(m_endEdits[k], row, 3);
        for (QTimeEdit* edit : {m_beginEdits[k], m_endEdits[k]})
            edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        for (int t = 0; t < 3; ++t) {
            auto* box = new QCheckBox(centralWidget);
            box->setObjectName(QStringLiteral("ckb%1%2").arg(row).arg(t + 1));
            m_typeBoxes[k][t] = box;
            grid->addWidget(box, row, 4 + t, Qt::AlignCenter);
        }
    }

    auto* groupBox = new QGroupBox(centralWidget);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    AddDayBoxes(groupBox);
    grid->addWidget(groupBox, 7, 0, 1, 7);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->addStretch();
    QToolButton* ok = NewButton(centralWidget, "btnOk", LANG_KEY("RecordPlan.OK"));
    QToolButton* cancel = NewButton(centralWidget, "btnCancel", LANG_KEY("RecordPlan.Cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 8, 0, 1, 7);

    connect(ok, &QToolButton::clicked, this, &CTimeSect::slot_onBtnOk);
    connect(cancel, &QToolButton::clicked, this, &CTimeSect::slot_onBtnCancel);
    connect(m_copyAllBox, &QCheckBox::clicked, this, &CTimeSect::slot_CheckAll);
    connect(m_dayGroup, &QButtonGroup::buttonClicked, this, &CTimeSect::slot_buttonClicked);
}

void CTimeSect::AddDayBoxes(QWidget* groupBox)
{
    auto* grid = new QGridLayout(groupBox);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    m_copyAllBox = new QCheckBox(TranslateKey("RecordPlan.CopyAll"), groupBox);
    m_copyAllBox->setObjectName(QStringLiteral("m_copyall_checkbox"));
    grid->addWidget(m_copyAllBox, 0, 0);

    m_dayGroup = new QButtonGroup(this);
    m_dayGroup->setExclusive(false);
    for (int day = 0; day < kRecordPlanDays; ++day) {
        const DayBox& box = kDayBoxes[day];
        auto* check = new QCheckBox(TranslateKey(QLatin1String(box.key)), groupBox);
        check->setObjectName(QLatin1String(box.name));
        grid->addWidget(check, box.row, box.column);
        m_dayGroup->addButton(check, day);
    }
}

void CTimeSect::SetSections(const Record_Period_t* periods)
{
    std::copy(periods, periods + kRecordPeriodsPerDay, m_sections.begin());
    for (int k = 0; k < kRecordPeriodsPerDay; ++k) {
        const Record_Period_t& section = m_sections[k];
        m_beginEdits[k]->setTime(Showable(section.BeginHour, section.BeginMin, section.BeginSec));
        m_endEdits[k]->setTime(Showable(section.EndHour, section.EndMin, section.EndSec));
        for (int t = 0; t < 3; ++t)
            m_typeBoxes[k][t]->setChecked((section.Type & kTypeBits[t]) != 0);
    }
}

void CTimeSect::SetCurrentDay(int day)
{
    m_nCurrentDay = day;
    QAbstractButton* box = m_dayGroup->button(day);
    box->setChecked(true);
    m_copyDays.at(day) = true;
    EnableDayBoxes();
}

void CTimeSect::EnableDayBoxes()
{
    for (QAbstractButton* box : m_dayGroup->buttons())
        box->setEnabled(m_dayGroup->id(box) != m_nCurrentDay);
}

void CTimeSect::AdjustEndTime(const QTime& end, Record_Period_t& section)
{
    if (end.hour() == 23 && end.minute() == 59) {
        section.EndHour = 24;
        section.EndMin = 0;
        section.EndSec = 0;
        return;
    }
    section.EndHour = end.hour();
    section.EndMin = end.minute();
    section.EndSec = end.second();
}

void CTimeSect::slot_onBtnOk()
{
    std::array<Record_Period_t, kRecordPeriodsPerDay> sections{};
    bool inverted = false;
    for (int k = 0; k < kRecordPeriodsPerDay; ++k) {
        const QTime begin = m_beginEdits[k]->time();
        const QTime end = m_endEdits[k]->time();
        inverted = inverted || begin > end;
        Record_Period_t& section = sections[k];
        section.BeginHour = begin.hour();
        section.BeginMin = begin.minute();
        section.BeginSec = begin.second();
        AdjustEndTime(end, section);
        section.Type = 0;
        for (int t = 0; t < 3; ++t) {
            if (m_typeBoxes[k][t]->isChecked())
                section.Type |= kTypeBits[t];
        }
    }
    if (inverted) {
        ShowInformation(TranslateKey("RecordPlan.The begin time should smaller than the end time"));
        return;
    }
    // Six sections never need more than six slots once joined, so nothing is dropped here.
    NormalizeRecordPeriods(sections.data());
    m_sections = sections;
    accept();
}

void CTimeSect::slot_onBtnCancel()
{
    reject();
}

void CTimeSect::slot_CheckAll()
{
    const bool all = m_copyAllBox->isChecked();
    for (QAbstractButton* box : m_dayGroup->buttons()) {
        const int day = m_dayGroup->id(box);
        if (day == m_nCurrentDay)
            continue;
        box->setChecked(all);
        m_copyDays.at(day) = all;
    }
    EnableDayBoxes();
}

void CTimeSect::slot_buttonClicked(QAbstractButton* button)
{
    const bool checked = button->isChecked();
    m_copyDays.at(m_dayGroup->id(button)) = checked;
    const bool everyDay = std::all_of(m_copyDays.begin(), m_copyDays.end(), [](bool copy) { return copy; });
    m_copyAllBox->setChecked(checked && everyDay);
}

/*
 * Lets the user edit one day's record periods in a grid of time editors and type boxes.
 * SetSections copies the periods into m_sections and the controls; slot_onBtnOk reads the controls
 * into a separate array, checks and normalises it, and only then replaces m_sections. Until
 * SetSections or a valid OK, Sections() points at zeroed periods. Showable and AdjustEndTime are a
 * pair: one turns 24:00:00 into an editable time, the other turns it back.
 */
#include "CTimeSect.h"
#include "WheelNeedsFocus.h"

#include "CInitLanguage.h"
#include "DayCopyBoxes.h"
#include "InformationBox.h"
#include "RecordPeriodRules.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

namespace {

// Row labels in grid order. If kRecordPeriodsPerDay grew, the added entries would be null until
// keys are supplied here.
const char* const kSectionKeys[kRecordPeriodsPerDay] = {
    LANG_KEY("RecordPlan.Sect_1"), LANG_KEY("RecordPlan.Sect_2"), LANG_KEY("RecordPlan.Sect_3"),
    LANG_KEY("RecordPlan.Sect_4"), LANG_KEY("RecordPlan.Sect_5"), LANG_KEY("RecordPlan.Sect_6"),
};

// Type columns: Regular, MD, Alarm.
const int kTypeBits[3] = {kRecordRegular, kRecordMD, kRecordAlarm};
// Column t uses kTypeHeads[t] for its heading and kTypeBits[t] for its value, so the two tables
// must keep the same order.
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
    // QTime(24, 0, 0) is invalid and QTimeEdit ignores an invalid time, so the editor would keep
    // its old value. Minute and second are dropped for hour 24.
    return hour == 24 ? QTime(23, 59, 59) : QTime(hour, minute, second);
}

} // namespace

CTimeSect::CTimeSect(QWidget* parent)
    : CTitleDialog(parent, true)
{
    BuildForm(AddContentForm(QStringLiteral("CTimeSect"), QSize(514, 331)));
    SetTitle(TranslateKey("RecordPlan.Record Plan Time"));
    WheelNeedsFocus(this);
}

CTimeSect::~CTimeSect() = default;

// Row 0 holds the headings, rows 1 to 6 the sections, row 7 the copy days and row 8 the buttons.
// Columns 0 to 3 are label, begin, dash and end; 4 to 6 are the types. Rows 7 and 8 are fixed
// numbers, so more periods per day would need them moved.
void CTimeSect::BuildForm(QWidget* centralWidget)
{
    auto* grid = new QGridLayout(centralWidget);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->addWidget(NewLabel(centralWidget, QStringLiteral("m_lbStart"), TranslateKey("RecordPlan.StartTime")), 0, 1);
    grid->addWidget(NewLabel(centralWidget, QStringLiteral("m_lbStop"), TranslateKey("RecordPlan.StopTime")), 0, 3);
    for (int t = 0; t < 3; ++t) {
        QLabel* head =
            NewLabel(centralWidget, QLatin1String(kTypeHeads[t][0]), TranslateKey(QLatin1String(kTypeHeads[t][1])));
        grid->addWidget(head, 0, 4 + t, Qt::AlignCenter);
    }
    for (int k = 0; k < kRecordPeriodsPerDay; ++k) {
        const int row = k + 1;
        const QString number = QString::number(row);
        grid->addWidget(
            NewLabel(centralWidget, QStringLiteral("m_lbSect_") + number, TranslateKey(QLatin1String(kSectionKeys[k]))),
            row, 0);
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
            // Both numbers count from 1: ckb23 is the Alarm box of section 2.
            box->setObjectName(QStringLiteral("ckb%1%2").arg(row).arg(t + 1));
            m_typeBoxes[k][t] = box;
            grid->addWidget(box, row, 4 + t, Qt::AlignCenter);
        }
    }

    auto* groupBox = new QGroupBox(centralWidget);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    m_copyBoxes = new DayCopyBoxes(groupBox, this);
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
}

// Reads exactly kRecordPeriodsPerDay entries from the pointer, so the caller must supply that
// many. Type bits outside kTypeBits have no box and are lost on OK, which rebuilds Type from the
// boxes.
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
    m_copyBoxes->SetCurrentDay(day);
}

bool CTimeSect::IsCopyDay(int day) const
{
    return m_copyBoxes->IsCopyDay(day);
}

void CTimeSect::AdjustEndTime(const QTime& end, Record_Period_t& section)
{
    // Seconds are not looked at: 23:59:00 and 23:59:59 both become 24:00:00, while 23:58:59 stays
    // as it is.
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
    // Filled apart from m_sections, so a refused OK leaves the stored periods as they were.
    std::array<Record_Period_t, kRecordPeriodsPerDay> sections{};
    bool inverted = false;
    for (int k = 0; k < kRecordPeriodsPerDay; ++k) {
        const QTime begin = m_beginEdits[k]->time();
        const QTime end = m_endEdits[k]->time();
        // Compares the times as edited, before an end becomes hour 24. Equal times pass; 09:00:00
        // to 08:00:00 does not. A section is tested even when none of its types is ticked.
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
    // Returning without accept() keeps the dialog open with the user's entries in place.
    if (inverted) {
        ShowInformation(TranslateKey("RecordPlan.The begin time should smaller than the end time"));
        return;
    }
    // Six sections never need more than six slots once joined, so nothing is dropped here.
    NormalizeRecordPeriods(sections.data());
    // Stored before accept(), because the caller reads Sections() once exec() returns.
    m_sections = sections;
    accept();
}

void CTimeSect::slot_onBtnCancel()
{
    reject();
}

/*
 * Edits the periods of one day in pairs of time editors and picks the days that receive them.
 * SetSections fills the editors from a copy of the day, and OK reads them back, turns them into
 * sections and merges these before closing. The editors cannot hold 24:00:00, so the end of the
 * day is shown as 23:59:59 on the way in and restored on the way out. The caller's own data is not
 * written here; it fetches the result after exec() returns.
 */
#include "CDefTimeSet.h"

#include "CInitLanguage.h"
#include "DayCopyBoxes.h"
#include "DaySections.h"
#include "InformationBox.h"
#include "WheelNeedsFocus.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

namespace {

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
    // The seconds have to be visible because the periods are kept to the second.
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
    // QTime accepts hours 0 to 23 only, so 24 would give an invalid time. Other values pass
    // through unchanged.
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
    WheelNeedsFocus(this);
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
        // Row 0 holds the column headings, so section k sits in row k + 1, and the same number
        // ends its object names: k = 0 gives m_edbeg1. The fixed rows 7 and 8 further down rely on
        // the sections ending at row 6.
        const int row = k + 1;
        const QString number = QString::number(row);
        grid->addWidget(
            NewLabel(centralWidget, QStringLiteral("m_lbSect_") + number, TranslateKey(QLatin1String(kSectionKeys[k]))),
            row, 0);
        m_beginEdits[k] = NewTimeEdit(centralWidget, QStringLiteral("m_edbeg") + number);
        grid->addWidget(m_beginEdits[k], row, 1);
        grid->addWidget(NewLabel(centralWidget, QLatin1String(kDashNames[k]), QStringLiteral("——")), row, 2);
        m_endEdits[k] = NewTimeEdit(centralWidget, QStringLiteral("m_edend") + number);
        grid->addWidget(m_endEdits[k], row, 3);
    }

    auto* groupBox = new QGroupBox(centralWidget);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    m_copyBoxes = new DayCopyBoxes(groupBox, this);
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
}

void CDefTimeSet::SetSections(const Time_Section_t* day)
{
    // `day` must point to kSectionsPerDay entries and may not be null.
    std::copy(day, day + kSectionsPerDay, m_sections.begin());
    for (int k = 0; k < kSectionsPerDay; ++k) {
        // A reference into the dialog's copy, so Sections() also holds the 23:59:59 form until OK
        // computes the sections anew.
        Time_Section_t& slot = m_sections[k];
        ShowableInEditor(slot.BeginHour, slot.BeginMin, slot.BeginSec);
        ShowableInEditor(slot.EndHour, slot.EndMin, slot.EndSec);
        m_beginEdits[k]->setTime(QTime(slot.BeginHour, slot.BeginMin, slot.BeginSec));
        m_endEdits[k]->setTime(QTime(slot.EndHour, slot.EndMin, slot.EndSec));
    }
}

void CDefTimeSet::SetDay(int day)
{
    m_copyBoxes->SetCurrentDay(day);
}

bool CDefTimeSet::IsCopyDay(int day) const
{
    return m_copyBoxes->IsCopyDay(day);
}

void CDefTimeSet::slot_onBtnOk()
{
    bool inverted = false;
    for (int k = 0; k < kSectionsPerDay; ++k) {
        const int begin = m_beginEdits[k]->time().msecsSinceStartOfDay() / 1000;
        const QTime stop = m_endEdits[k]->time();
        // Compares the times as entered, before the end is stretched to the end of the day:
        // 23:59:30 to 23:59:10 is 86370 > 86350 and counts as inverted. Equal times pass, so a
        // period such as 08:00:00 to 08:00:00 is allowed.
        inverted = inverted || begin > stop.msecsSinceStartOfDay() / 1000;
        // Any stop in the day's last minute means the end of the day.
        const bool dayEnd = stop.hour() == 23 && stop.minute() == 59;
        // This undoes the substitution made by SetSections: a stop of 23:59:59 becomes the full
        // day again, and so does 23:59:00, while 23:58:59 stays 86339.
        const int end = dayEnd ? DaySections::kSecondsPerDay : stop.msecsSinceStartOfDay() / 1000;
        // Stored even when a period is inverted. The dialog then stays open, and the next OK
        // computes every section from the editors again.
        m_sections[k] = DaySections::FromSeconds(begin, end);
    }
    if (inverted) {
        ShowInformation(TranslateKey("RecordPlan.The begin time should smaller than the end time"));
        return;
    }
    // Has to run before accept(), because the caller reads Sections() once exec() has returned.
    DaySections::Merge(m_sections.data());
    accept();
}

void CDefTimeSet::slot_onBtnCancel()
{
    // exec() then returns 0, which tells the caller to leave the week alone.
    reject();
}

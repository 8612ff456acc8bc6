/*
 * Builds a small form with two clock-time fields and turns what the operator enters into the two
 * ends of a clip on one calendar day. The day has no field of its own: the button's slot derives
 * it from m_clip.tBegin, so the caller must set that before the dialog runs. The same slot then
 * writes both ends back into m_clip and either accepts or leaves a hint on the form.
 */
#include "CTimeClipDialog.h"
#include "WheelNeedsFocus.h"

#include "CInitLanguage.h"
#include "GuiThread.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

namespace {

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QTimeEdit* NewTimeEdit(QWidget* parent, const QString& name, const QTime& time)
{
    auto* edit = new QTimeEdit(time, parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return edit;
}

// The moment of that clock time on the local date; a time that a daylight-saving change skips
// moves forward with it, never onto another day.
qint64 SecondsAt(const QDate& day, const QTime& time)
{
    return QDateTime(day, time).toSecsSinceEpoch();
}

} // namespace

CTimeClipDialog::CTimeClipDialog(QWidget* parent)
    : CTitleDialog(parent, true)
{
    ASSERT_GUI_THREAD();
    BuildForm(AddContentForm(QStringLiteral("CTimeClipDialog"), QSize(185, 103)));
    SetTitle(TranslateKey("PlayBack.Time Clip"));
    WheelNeedsFocus(this);
}

CTimeClipDialog::~CTimeClipDialog() = default;

void CTimeClipDialog::BuildForm(QWidget* centralWidget)
{
    auto* grid = new QGridLayout(centralWidget);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->addWidget(NewLabel(centralWidget, QStringLiteral("labStartTime"), TranslateKey("PlayBack.Start Time")), 0, 0,
                    1, 2);
    m_startEdit = NewTimeEdit(centralWidget, QStringLiteral("StartTimeEdit"), QTime(0, 0, 0));
    grid->addWidget(m_startEdit, 0, 2, 1, 2);
    grid->addWidget(NewLabel(centralWidget, QStringLiteral("labEndTime"), TranslateKey("PlayBack.Finsh Time")), 1, 0, 1,
                    2);
    // With the start at 00:00:00, the untouched fields span the whole day up to its last second.
    m_endEdit = NewTimeEdit(centralWidget, QStringLiteral("EndTimeEdit"), QTime(23, 59, 59));
    grid->addWidget(m_endEdit, 1, 2, 1, 2);
    m_hintLabel = NewLabel(centralWidget, QStringLiteral("labHint"), QString());
    m_hintLabel->setMinimumHeight(23);
    grid->addWidget(m_hintLabel, 2, 1, 1, 2);
    auto* download = new QPushButton(TranslateKey("PlayBack.Download"), centralWidget);
    download->setObjectName(QStringLiteral("btnDownSeleted"));
    download->setMinimumWidth(75);
    download->setFixedHeight(23);
    grid->addWidget(download, 3, 1, 1, 2);
    connect(download, &QPushButton::clicked, this, &CTimeClipDialog::btnDownSeleted_click);
}

void CTimeClipDialog::btnDownSeleted_click()
{
    ASSERT_GUI_THREAD();
    // A refused attempt has already replaced tBegin with the start that was tried, but that moment
    // lies on the same local day, so the next press derives the same date again.
    const QDate day = QDateTime::fromSecsSinceEpoch(m_clip.tBegin).date();
    m_clip.tBegin = int32_t(SecondsAt(day, m_startEdit->time()));
    m_clip.tEnd = int32_t(SecondsAt(day, m_endEdit->time()));
    // Equal times are refused as well as reversed ones. Both ends lie on one day, so a clip cannot
    // run over midnight: 23:00:00 to 01:00:00 gives an end 22 hours before the start and only
    // shows the hint.
    if (m_clip.tBegin < m_clip.tEnd) {
        accept();
        return;
    }
    m_hintLabel->setText(TranslateKey("PlayBack.Start time is greater than or equal to the end time!"));
}

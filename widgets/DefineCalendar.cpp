/*
 * Extends QCalendarWidget with year and month lists above the days and a time row below them.
 * Lists and page follow each other: a list change goes through UpdatePage to setCurrentPage, and a
 * page change returns through CurPageChange to the lists. The loop ends because setting an index
 * or page that is already current sends no signal. OK reports the selected date and the time
 * together through setFinished.
 */
#include "DefineCalendar.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTimeEdit>

// The year list counts from this date's year. The upper limit is 1 January, so that is the only
// day of 2050 that can be chosen.
const QDate DefineCalendar::MINIMUM_DATE(2000, 1, 1);
const QDate DefineCalendar::MAXIMUM_DATE(2050, 1, 1);

namespace {

// The order matters: a month's number is its list index plus one.
const char* const MONTH_KEYS[] = {
    LANG_KEY("MyCtrl.Jan"), LANG_KEY("MyCtrl.Feb"), LANG_KEY("MyCtrl.Mar"), LANG_KEY("MyCtrl.Apr"),
    LANG_KEY("MyCtrl.May"), LANG_KEY("MyCtrl.Jun"), LANG_KEY("MyCtrl.Jul"), LANG_KEY("MyCtrl.Aug"),
    LANG_KEY("MyCtrl.Sep"), LANG_KEY("MyCtrl.Oct"), LANG_KEY("MyCtrl.Nov"), LANG_KEY("MyCtrl.Dec"),
};

constexpr int ARROW_BUTTON_PX = 24;
constexpr int ARROW_ICON_PX = 20;
constexpr int TIME_BUTTON_WIDTH_PX = 50;
constexpr int TIME_BUTTON_HEIGHT_PX = 24;
constexpr int MINIMUM_HEIGHT_PX = 240;

QPushButton* MakeArrowButton(QWidget* parent, const QString& picture)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("CalPushBtnT1"));
    button->setIcon(QIcon(CGlobalContext::GetInstance()->m_strSkinPath + picture));
    button->setFixedSize(ARROW_BUTTON_PX, ARROW_BUTTON_PX);
    button->setIconSize(QSize(ARROW_ICON_PX, ARROW_ICON_PX));
    return button;
}

QComboBox* MakeList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("CalComboBox"));
    // An explicit list view makes the pop-up a plain list whose items a style sheet can reach.
    list->setView(new QListView(list));
    return list;
}

QPushButton* MakeTimeButton(QWidget* parent, const QString& key)
{
    auto* button = new QPushButton(TranslateKey(key), parent);
    button->setObjectName(QStringLiteral("CalPushBtnT2"));
    button->setFixedSize(TIME_BUTTON_WIDTH_PX, TIME_BUTTON_HEIGHT_PX);
    return button;
}

// A year list index for a year; years outside the list land on its nearer end.
int YearIndex(int year)
{
    // 2000 gives 0 and 2024 gives 24, while 1990 gives 0 and 2060 gives 50.
    return qBound(0, year - DefineCalendar::MINIMUM_DATE.year(),
                  DefineCalendar::MAXIMUM_DATE.year() - DefineCalendar::MINIMUM_DATE.year());
}

} // namespace

DefineCalendar::DefineCalendar(QWidget* parent)
    : QCalendarWidget(parent)
{
    // The limits are set before UpdateYear runs, since it fills the year list from them.
    setMinimumDate(MINIMUM_DATE);
    setMaximumDate(MAXIMUM_DATE);

    BuildNavigationBar();
    BuildTimeRow();
    // QCalendarWidget lays itself out in a vertical box, so the added rows can go before and after
    // its own parts. The lines below rely on this cast succeeding.
    auto* calendarLayout = qobject_cast<QVBoxLayout*>(layout());
    calendarLayout->insertWidget(0, m_topWidget);
    calendarLayout->addWidget(m_bottomWidget);

    // These five buttons share one slot, which tells them apart by sender().
    for (QPushButton* button : {m_prevYearButton, m_nextYearButton, m_prevMonthButton, m_nextMonthButton, m_okButton})
        connect(button, &QPushButton::clicked, this, &DefineCalendar::BtnSlots);
    connect(m_todayButton, &QPushButton::clicked, this, &DefineCalendar::SetToday);
    connect(m_clearButton, &QPushButton::clicked, this, &DefineCalendar::ClearTime);
    connect(m_yearCombo, &QComboBox::currentIndexChanged, this, &DefineCalendar::ComboBoxSlots);
    connect(m_monthCombo, &QComboBox::currentIndexChanged, this, &DefineCalendar::ComboBoxSlots);

    setMinimumHeight(MINIMUM_HEIGHT_PX);
    // The built-in navigation bar is hidden because the added row does its work.
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendarLayout->setSizeConstraint(QLayout::SetFixedSize);

    connect(this, &QCalendarWidget::currentPageChanged, this, &DefineCalendar::CurPageChange);
    // Adding the first year selects it and, with the lists already connected, turns the page to
    // January 2000 until another date is shown.
    UpdateYear();
}

void DefineCalendar::BuildNavigationBar()
{
    m_topWidget = new QWidget(this);
    m_topWidget->setObjectName(QStringLiteral("CalTopWidget"));
    m_prevYearButton = MakeArrowButton(m_topWidget, QStringLiteral("/Playback/al.png"));
    m_yearCombo = MakeList(m_topWidget);
    m_nextYearButton = MakeArrowButton(m_topWidget, QStringLiteral("/Playback/ar.png"));
    m_prevMonthButton = MakeArrowButton(m_topWidget, QStringLiteral("/Playback/al.png"));
    m_monthCombo = MakeList(m_topWidget);
    m_nextMonthButton = MakeArrowButton(m_topWidget, QStringLiteral("/Playback/ar.png"));
    // The months are added before the constructor connects the list, so filling it turns no page.
    for (const char* key : MONTH_KEYS)
        m_monthCombo->addItem(TranslateKey(QLatin1String(key)));

    auto* bar = new QHBoxLayout(m_topWidget);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(0);
    bar->addWidget(m_prevYearButton);
    bar->addWidget(m_yearCombo);
    bar->addWidget(m_nextYearButton);
    bar->addStretch(1);
    bar->addWidget(m_prevMonthButton);
    bar->addWidget(m_monthCombo);
    bar->addWidget(m_nextMonthButton);
}

void DefineCalendar::BuildTimeRow()
{
    m_bottomWidget = new QWidget(this);
    m_bottomWidget->setObjectName(QStringLiteral("CalBottomWidget"));
    m_timeLabel = new QLabel(TranslateKey(QStringLiteral("MyCtrl.Time")), m_bottomWidget);
    m_timeLabel->setObjectName(QStringLiteral("CalLabel"));
    m_timeEdit = new QTimeEdit(m_bottomWidget);
    m_timeEdit->setObjectName(QStringLiteral("CalTimeEdit"));
    m_timeEdit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_clearButton = MakeTimeButton(m_bottomWidget, QStringLiteral("MyCtrl.Clear"));
    m_todayButton = MakeTimeButton(m_bottomWidget, QStringLiteral("MyCtrl.Today"));
    m_okButton = MakeTimeButton(m_bottomWidget, QStringLiteral("MyCtrl.Ok"));

    auto* row = new QHBoxLayout(m_bottomWidget);
    row->setSpacing(0);
    row->addWidget(m_timeLabel);
    row->addWidget(m_timeEdit);
    row->addSpacing(4);
    row->addStretch(1);
    row->addWidget(m_clearButton);
    row->addWidget(m_todayButton);
    row->addWidget(m_okButton);
}

void DefineCalendar::UpdateYear()
{
    // The years come from the calendar's current limits, while YearIndex counts from MINIMUM_DATE;
    // both must start at the same year or the indexes shift.
    m_yearCombo->clear();
    // The year is kept beside its shown text, which a language may decorate ("2024年").
    for (int year = minimumDate().year(); year <= maximumDate().year(); ++year)
        m_yearCombo->addItem(TranslateKey(QStringLiteral("%1")).arg(year), year);
}

void DefineCalendar::UpdatePage()
{
    // A list being refilled has no current item and names no page.
    if (m_yearCombo->currentIndex() < 0 || m_monthCombo->currentIndex() < 0)
        return;
    // The list counts months from 0 and the page from 1, so index 4 shows May.
    setCurrentPage(m_yearCombo->currentData().toInt(), m_monthCombo->currentIndex() + 1);
}

void DefineCalendar::ComboBoxSlots(int /*index*/)
{
    UpdatePage();
}

void DefineCalendar::CurPageChange(int year, int month)
{
    // Only year and month matter here; day 1 just makes a valid date.
    ShowPageOf(QDate(year, month, 1));
}

void DefineCalendar::ShowPageOf(QDate date)
{
    // Setting the year already turns the page while the month list still has its old value. Going
    // from March 2023 to July 2024 passes through March 2024, and the month line then brings the
    // page to July.
    m_yearCombo->setCurrentIndex(YearIndex(date.year()));
    m_monthCombo->setCurrentIndex(date.month() - 1);
}

QDateTime DefineCalendar::CurrentDateTime() const
{
    return QDateTime::currentDateTime();
}

void DefineCalendar::SetToday()
{
    // A system date outside the range shows the nearer end of it.
    const QDateTime now = CurrentDateTime();
    const QDate today = qBound(minimumDate(), now.date(), maximumDate());
    setSelectedDate(today);
    // The lists are set directly too, so they agree with the date even when the page did not
    // change and sent no signal.
    ShowPageOf(today);
    // The time comes from the same clock reading as the date, so midnight cannot fall between the
    // two.
    m_timeEdit->setTime(now.time());
}

void DefineCalendar::ClearTime()
{
    // Only the time goes back to midnight; the selected day and the page stay.
    m_timeEdit->setTime(QTime(0, 0, 0, 0));
}

void DefineCalendar::StepIndex(QComboBox* list, int step)
{
    // At either end the index stays the same, so no signal follows. The list must not be empty, or
    // the upper bound would be -1, below the lower one.
    list->setCurrentIndex(qBound(0, list->currentIndex() + step, list->count() - 1));
}

void DefineCalendar::BtnSlots()
{
    // sender() is set only while a signal runs the slot; a direct call would match no button and
    // just reach UpdatePage.
    const QObject* button = sender();
    if (button == m_okButton) {
        // The full date and time go out first, since activated is what makes a QDateTimeEdit close
        // its pop-up. The plain dates sent afterwards repeat the same day.
        emit setFinished(QDateTime(selectedDate(), m_timeEdit->time()));
        emit clicked(selectedDate());
        emit activated(selectedDate());
        return;
    }
    // The arrows stop at the ends of the lists: January does not turn back into last December.
    if (button == m_prevYearButton)
        StepIndex(m_yearCombo, -1);
    else if (button == m_nextYearButton)
        StepIndex(m_yearCombo, 1);
    else if (button == m_prevMonthButton)
        StepIndex(m_monthCombo, -1);
    else if (button == m_nextMonthButton)
        StepIndex(m_monthCombo, 1);
    UpdatePage();
}

void DefineCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    // The order of the tests decides the look: the selected day is marked even when it belongs to
    // a neighbouring month, the other days of the shown month are left to the base class, and the
    // rest are filled as outside days. Style 2 changes only the selection colour and style 1 only
    // the outside fill.
    const int style = CGlobalContext::GetInstance()->m_nStyle;
    if (date == selectedDate()) {
        PaintMarkedCell(painter, rect, date, style == 2 ? QColor(0, 120, 215) : QColor(198, 1, 35), Qt::white);
        return;
    }
    if (date.year() == yearShown() && date.month() == monthShown()) {
        QCalendarWidget::paintCell(painter, rect, date);
        return;
    }
    PaintMarkedCell(painter, rect, date, style == 1 ? QColor(25, 28, 32) : QColor(174, 182, 197), QColor(65, 65, 65));
}

void DefineCalendar::PaintMarkedCell(QPainter* painter, const QRect& rect, QDate date, const QColor& fill,
                                     const QColor& text)
{
    // The calendar passes in its own painter, so the pen and render hint changed here must be put
    // back before it goes on with other cells.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->fillRect(rect, fill);
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

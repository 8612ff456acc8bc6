/*
 * Joins a date-and-time field to a DefineCalendar pop-up: the calendar's setFinished brings date
 * and time together to getDateTime, which puts them into the field. Both keep to the same date
 * range.
 */
#include "DefDateTimeEdit.h"

#include "CGlobalContext.h"
#include "DefineCalendar.h"
#include "SkinStyleSheet.h"

DefDateTimeEdit::DefDateTimeEdit(QWidget* parent)
    : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    m_calendar = new DefineCalendar(this);
    m_calendar->setLocale(QLocale(QLocale::English));
    setDisplayFormat(QStringLiteral("yyyy/M/d H:mm:ss"));

    // This must precede the disconnect, because installing the calendar makes the pop-up's
    // connection to clicked that the disconnect removes.
    setCalendarWidget(m_calendar);
    // A single click only selects a day; the pop-up closes on OK.
    disconnect(m_calendar, &QCalendarWidget::clicked, nullptr, nullptr);
    connect(m_calendar, &DefineCalendar::setFinished, this, &DefDateTimeEdit::getDateTime);

    const CGlobalContext* context = CGlobalContext::GetInstance();
    setStyleSheet(
        ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/Calendarsheet.qss"), context->m_strSkinPath));
    setMinimumDate(DefineCalendar::MINIMUM_DATE);
    setMaximumDate(DefineCalendar::MAXIMUM_DATE);
    m_calendar->SetToday();
}

void DefDateTimeEdit::getDateTime(QDateTime dateTime)
{
    setDateTime(dateTime);
}

#pragma once

#include <QDateTimeEdit>

class DefineCalendar;

// The date-and-time field of the record search and the log viewer: its pop-up is the kit's
// calendar, where a click only selects a day and OK confirms date and time together.
class DefDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit DefDateTimeEdit(QWidget* parent = nullptr);

public slots:
    void getDateTime(QDateTime dateTime);

private:
    DefineCalendar* m_calendar = nullptr;
};

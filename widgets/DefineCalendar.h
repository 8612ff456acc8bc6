#pragma once

#include <QCalendarWidget>
#include <QDateTime>

class QComboBox;
class QLabel;
class QPushButton;
class QTimeEdit;

// The month calendar of the date-time pop-up: year and month lists with arrow buttons above
// the day grid, a time row with Clear, Today and OK below it. Dates run from 2000-01-01 to
// 2050-01-01; OK hands date and time together to the owner.
class DefineCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    static const QDate MINIMUM_DATE;
    static const QDate MAXIMUM_DATE;

    explicit DefineCalendar(QWidget* parent = nullptr);

signals:
    void setFinished(QDateTime dateTime);

public slots:
    void UpdateYear();
    void UpdatePage();
    void SetToday();
    void ClearTime();

protected slots:
    void BtnSlots();
    void ComboBoxSlots(int index);
    void CurPageChange(int year, int month);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    // The clock behind Today.
    virtual QDateTime CurrentDateTime() const;

private:
    void BuildNavigationBar();
    void BuildTimeRow();
    void ShowPageOf(QDate date);
    static void StepIndex(QComboBox* list, int step);
    static void PaintMarkedCell(QPainter* painter, const QRect& rect, QDate date, const QColor& fill,
                                const QColor& text);

    QWidget* m_topWidget = nullptr;
    QPushButton* m_prevYearButton = nullptr;
    QComboBox* m_yearCombo = nullptr;
    QPushButton* m_nextYearButton = nullptr;
    QPushButton* m_prevMonthButton = nullptr;
    QComboBox* m_monthCombo = nullptr;
    QPushButton* m_nextMonthButton = nullptr;
    QWidget* m_bottomWidget = nullptr;
    QLabel* m_timeLabel = nullptr;
    QTimeEdit* m_timeEdit = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_todayButton = nullptr;
    QPushButton* m_okButton = nullptr;
};

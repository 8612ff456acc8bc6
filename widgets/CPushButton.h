#pragma once

#include <QToolButton>

// A tool button that reports press (phase 0) and release (phase 1) with its id, and shows its
// text bold while pressed or checked. The release is reported wherever the pointer is, so
// every reported press is followed by exactly one release.
class CPushButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CPushButton(QWidget* parent);

    // Only a button with an id reports sig_btnClick.
    void SetButtonId(int id);
    // Resets the look from outside: runs setChecked(bool) through sig_btnChecked.
    void SetCheckedState(bool checked);

signals:
    void sig_btnClick(int id, int phase);
    void sig_btnChecked(bool checked);

public slots:
    void setChecked(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetBold(bool bold);

    bool m_hasId = false;
    int m_id = 0;
};

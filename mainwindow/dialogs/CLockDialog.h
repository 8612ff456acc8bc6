#pragma once

#include "CTitleDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Keeps the program out of reach until the logged-in user's password is typed again. The
// password is read from the user store at every attempt, so a change made meanwhile counts.
// Nothing closes the dialog before the right password: not Escape, not the title bar (which
// has no close button), not the window manager. GUI thread.
class CLockDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CLockDialog(QWidget* parent);

public slots:
    // Ignored until unlocked: Escape and close requests end here.
    void reject() override;

private slots:
    void slo_btnOk_click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_labPassword = nullptr;
    QLineEdit* m_linePassword = nullptr;
    QLabel* m_labError = nullptr;
    QPushButton* m_btnOk = nullptr;
    bool m_bUnlocked = false;
};

#pragma once

#include "CTitleDialog.h"
#include "PasswordRules.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// Gives the local user "admin" a new password once the three security questions set at the first
// run are answered. Its only lasting effect is the new password in the user store. GUI thread.
class CForgotpwd : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CForgotpwd(QWidget* parent);

    enum { PAGE_PASSWORD = 0, PAGE_QUESTIONS = 1 };

private slots:
    void butNext_click();
    void butCancel_click();
    void butOK_click();
    void GradeChanged(const QString& text);

private:
    void BuildQuestionsPage(QWidget* page);
    void BuildPasswordPage(QWidget* page);

    QStackedWidget* m_stackedWidget = nullptr;
    QLabel* m_labQuestion[3] = {};
    QLineEdit* m_lineAnswer[3] = {};
    QLabel* m_labError = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_butCancel = nullptr;
    PasswordForm m_password;
    QPushButton* m_btnOk = nullptr;

    int m_nGrade = 0;
};

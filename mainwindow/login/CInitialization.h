#pragma once

#include "CTitleDialog.h"
#include "PasswordRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The first-run wizard: the administrator's password, then three security questions. Finishing
// creates the administrator role and user, the default view group and (when there is none) an
// empty device file, writes the first-run defaults into Config.ini and leaves in the context
// whether the login dialog comes next (m_bLoginRequired). Files of an earlier set-up that hold
// records are renamed "<name>.before-setup-<time>" first. GUI thread only.
class CInitialization : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CInitialization(QWidget* parent = nullptr);

    enum { PAGE_PASSWORD = 0, PAGE_QUESTIONS = 1 };

    // The Alarm keys' defaults for a System/Language value, as Config.ini gets them.
    static QList<QPair<QString, QString>> AlarmSoundDefaults(const QString& programFolder, const QString& language);

private slots:
    void butNext_click();
    void butCancel_click();
    void butFinsh_click();
    void GradeChanged(const QString& text);

private:
    void BuildPasswordPage(QWidget* page, const QString& skin);
    void BuildQuestionsPage(QWidget* page, const QString& skin);
    bool CheckAnswers();
    // False when a file of an earlier set-up could not be kept aside; nothing is written then.
    bool WriteStores();
    void WriteDefaults();

    QStackedWidget* m_stackedWidget = nullptr;
    PasswordForm m_password;
    QCheckBox* m_checkLogin = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_butCancel = nullptr;

    QComboBox* m_comQuestion[3] = {};
    QLineEdit* m_lineAnswer[3] = {};
    QLabel* m_labAnswerError[3] = {};
    QPushButton* m_btnOk = nullptr;
    QLabel* m_labLanguage = nullptr;
    QComboBox* m_cmbLanguage = nullptr;

    int m_nGrade = 0;
};

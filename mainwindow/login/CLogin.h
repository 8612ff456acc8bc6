#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
struct UserInfo_t;

// The gate of the program: checks a local user against userinfo.xml, remembers the last user and
// the two check boxes in Config.ini, fills the context with the user and its rights and loads the
// data store. With auto login it does all this without showing itself. GUI thread only.
class CLogin : public QDialog
{
    Q_OBJECT
public:
    explicit CLogin(QWidget* parent = nullptr);

    // With auto login checked, one attempt at once: accepted without ever being shown when it
    // succeeds; otherwise (or after the failure message) the modal run of the dialog.
    int exec() override;

public slots:
    void btnSee_click();
    void butclose_click();
    void butForget_click();
    void autologin_click();
    void remember_click();
    void butLogin_click();
    void lineUserName_Changed(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildForm(QWidget* form);
    void ReadRemembered();
    void CompleteLogin(const UserInfo_t& user, const QString& password);

    QLineEdit* m_lineUserName = nullptr;
    QLineEdit* m_linePassword = nullptr;
    QLabel* m_labUserName = nullptr;
    QLabel* m_labPassword = nullptr;
    QCheckBox* m_checkRemember = nullptr;
    QCheckBox* m_checkAutoLogin = nullptr;
    QPushButton* m_butLogin = nullptr;
    QPushButton* m_butForget = nullptr;
    QPushButton* m_butclose = nullptr;
    QLabel* m_labImageCode = nullptr;
    QLineEdit* m_lineImageCode = nullptr;
    QPushButton* m_btnSee = nullptr;

    QPoint m_dragOffset;
    bool m_bPressed = false;
    bool m_bLoginFailed = false;
    QPixmap m_background;
    QVBoxLayout* m_layout = nullptr;
};

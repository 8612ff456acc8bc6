#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class CWaitingDialog;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// What the two cloud-account login panels share: their form, the remembered account in
// Config.ini, the field checks and the login message with its 30-second watch. GUI thread only.
class CloudLoginCore : public QObject
{
    Q_OBJECT
public:
    // Builds the form on the panel; `group` is the panel's Config.ini group.
    CloudLoginCore(QWidget* panel, QSize formSize, const QString& group);

    // A login that has no answer by then counts as a network failure.
    static constexpr int kAnswerTimeout_ms = 30000;
    void SetAnswerTimeout(int timeout_ms) { m_watch.setInterval(timeout_ms); }
    // The most a text field of a message carries.
    static constexpr int kMaxTextBytes = 255;

    QWidget* Widget() const { return m_widget; }
    QPushButton* LoginButton() const { return m_butLogin; }

    // The field checks, the remembered values, the spinner and the panel disabled, then the
    // message posted. False (nothing written or posted) when a check failed.
    bool StartLogin(int msgId);
    // Stops the spinner and the watch and enables the panel again.
    void EndLogin();

signals:
    // The watch ran out before a result arrived; the panel is usable again.
    void sig_TimedOut();

private:
    void ReadRemembered();
    void WriteRemembered();

    QWidget* m_panel = nullptr;
    QString m_group;
    QWidget* m_widget = nullptr;
    QLineEdit* m_lineUserName = nullptr;
    QLineEdit* m_linePassword = nullptr;
    QLabel* m_labUserName = nullptr;
    QLabel* m_labPassword = nullptr;
    QCheckBox* m_checkRemember = nullptr;
    QCheckBox* m_checkAutoLogin = nullptr;
    QPushButton* m_butLogin = nullptr;
    CWaitingDialog* m_waiting = nullptr;
    QTimer m_watch;
};

// Shows a translated text in the client's message box.
void ShowCloudMessage(const QString& text);
// Posts a cloud notification through the main window with up to three UTF-8 texts; false
// (nothing posted) when a text is longer than a message carries, which the operator is told.
bool PostCloudNotify(int msgId, const QString& text1, const QString& text2 = QString(), const QString& text3 = QString());

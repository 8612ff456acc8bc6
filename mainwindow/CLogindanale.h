#pragma once

#include <QWidget>

class CloudLoginCore;

// The Danale cloud-account login panel of the devices page: posts the login (207), opens the
// registration and password-recovery dialogs, and receives every Danale cloud result (19 to 27),
// the devices page's own requests' included. GUI thread only.
class CLogindanale : public QWidget
{
    Q_OBJECT
public:
    explicit CLogindanale(QWidget* parent = nullptr);

    // How long a login waits for its result (30 s unless a test shortens it).
    void SetAnswerTimeout(int timeout_ms);

signals:
    void sig_LoginSuccess();
    void sig_code();
    void sig_updataTable();

public slots:
    void btnLoginclicked();
    void btnInitclicked();
    void btnForgrtclicked();
    // type: the result's notification id; error 0 means success.
    void slot_DanaResult(int type, int error);

private:
    CloudLoginCore* m_core = nullptr;
};

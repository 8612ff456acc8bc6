#pragma once

#include <QWidget>

class CloudLoginCore;

// The Ali cloud-account login panel of the devices page: posts the login (218) and shows the
// outcome of its result (34). GUI thread only.
class CLoginAli : public QWidget
{
    Q_OBJECT
public:
    explicit CLoginAli(QWidget* parent = nullptr);

    // How long a login waits for its result (30 s unless a test shortens it).
    void SetAnswerTimeout(int timeout_ms);

signals:
    void sig_LoginSuccess();

public slots:
    void btnLoginclicked();
    // ok non-zero: logged in; otherwise code 0 means the cloud was not reached.
    void slot_AliLoginResult(int ok, int code);

private:
    CloudLoginCore* m_core = nullptr;
};

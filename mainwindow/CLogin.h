#pragma once

#include <QDialog>

class QLineEdit;

// Local login. With Login/AutoLogin set it logs in without showing itself.
class CLogin : public QDialog
{
    Q_OBJECT
public:
    explicit CLogin(QWidget* parent = nullptr);

    int exec() override;

private slots:
    void slot_Login();

private:
    QLineEdit* m_pUser = nullptr;
    QLineEdit* m_pPassword = nullptr;
};

#pragma once

#include <QDialog>

class QCheckBox;

// First-run wizard. Finishing it writes Login/First "false" and reloads the settings; it leaves
// the login-required flag in the context when automatic login is not chosen.
class CInitialization : public QDialog
{
    Q_OBJECT
public:
    explicit CInitialization(QWidget* parent = nullptr);

private slots:
    void slot_Finish();

private:
    QCheckBox* m_pAutoLogin = nullptr;
};

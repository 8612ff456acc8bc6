#pragma once

#include "CTitleDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The two-step cloud-account dialogs (registration and password recovery): a verification code
// is asked for a phone number or e-mail address, then sent back with the (new) password. The
// Danale login panel receives the cloud's answers and reports them. GUI thread only.
class CloudAccountDialog : public CTitleDialog
{
    Q_OBJECT
public:
    struct Texts
    {
        const char* formName;
        const char* title;
        const char* passwordLabel;
        const char* okButton;
        QSize formSize;
        int codeRequestMsg;
        int confirmMsg;
    };
    CloudAccountDialog(QWidget* parent, const Texts& texts);

public slots:
    void btnGetCode();
    void btnOK();
    void btnCancel();
    // The code request was answered with success: a new code may be asked for.
    void slot_code();

private:
    Texts m_texts;
    QLineEdit* m_linePhone = nullptr;
    QLineEdit* m_lineCode = nullptr;
    QLineEdit* m_linePassword = nullptr;
    QPushButton* m_btnGetcode = nullptr;
};

#pragma once

#include "CTitleDialog.h"

class QLabel;
class QPushButton;

// The client's message box: a warning picture, a word-wrapped text, OK and an optional Cancel.
// exec() returns 1 for OK, 0 for Cancel or the title bar's close button.
class CInformation : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CInformation(QWidget* parent);

    // The caller passes text already translated. A text longer than the form's text area (a
    // path, several sentences) grows the text and the box, so that none of it is cut.
    void SetText(QString text);
    // Shows the Cancel button, for questions.
    void ShowCancel();

public slots:
    void btnOk_click();
    void btnCancel_click();

private:
    void BuildForm(QWidget* centralWidget);
    void FitText();

    QLabel* m_labtext = nullptr;
    QLabel* m_labpix = nullptr;
    QWidget* m_buttonRow = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

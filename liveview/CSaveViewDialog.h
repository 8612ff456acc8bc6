#pragma once

#include "CTitleDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The name and view group of a view the live-view page saves. Accepted only with a view group
// and a name no view has yet; the page then reads m_strViewName and m_strGroupID. GUI thread only.
class CSaveViewDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CSaveViewDialog(QWidget* parent);

    QString m_strViewName;
    QString m_strGroupID;

public slots:
    void btnOk_click();
    void btnCancel_click();

private:
    void BuildForm(QWidget* centralWidget);
    void FillGroups();
    void ShowHint(const char* key);

    QLabel* labName = nullptr;
    QLineEdit* lineName = nullptr;
    QLabel* labHint = nullptr;
    QLabel* labGroup = nullptr;
    QComboBox* cmbGroup = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

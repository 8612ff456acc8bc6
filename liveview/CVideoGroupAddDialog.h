#pragma once

#include "CTitleDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The name of a new organisation group or view group, or the new name of an organisation group,
// view group or view. Organisation groups go through the main window, which keeps every tree in
// step; view groups and views go into the view file, after which sig_updateView() tells the view
// trees. GUI thread only.
class CVideoGroupAddDialog : public CTitleDialog
{
    Q_OBJECT
public:
    enum GroupType { ORG_GROUP = 0, VIEW_GROUP = 1, VIEW = 2 };
    // An organisation group's name field holds this many UTF-8 bytes and its terminating zero.
    static constexpr int kMaxOrgNameBytes = 63;

    explicit CVideoGroupAddDialog(QWidget* parent);

    void SetGroupType(int type) { m_nGroupType = type; }
    // OK renames m_lID from now on; the Save and Continue button goes.
    void SetRenameMode();

    // Adds the typed name; false, with the reason in the hint, when it was refused.
    bool SaveNew();
    // Renames m_lID; false when refused or when the organisation group is gone.
    bool SaveRename();

    bool m_bAddMode = true;
    int m_nGroupType = ORG_GROUP;
    int m_lID = 0;

signals:
    void sig_updateView();

public slots:
    void slot_btnAdd();
    void slot_btnSave();
    void slot_btnCancel();

private:
    void BuildForm(QWidget* centralWidget);
    void ShowHint(const char* key);
    // Whether an organisation group (other than exceptId) may take the name; else the hint says why.
    bool CheckOrgName(const QString& name, int exceptId);

    QLabel* labGroudName = nullptr;
    QLineEdit* lineGroudName = nullptr;
    QLabel* labHint = nullptr;
    QPushButton* btnSaveContinue = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

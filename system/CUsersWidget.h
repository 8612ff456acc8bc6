#pragma once

#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QWidget>

class CEditDelegate;
class CPasswordlineEdit;
class CSearchEdit;
class CUserDeviceTree;
class CUsertreewidget;
class FlowLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTreeWidgetItem;

// The rights' boxes and labels: 120 x 23 each, wider where a right's text needs it.
inline constexpr QSize kRightItemSize(120, 23);

// The users page (page kind 11): the roles with their users as a tree on the left; on the right
// the information pane of the selected role or user, or the edit pane that adds or edits one.
// Roles and users are read from and written to their stores at once; the page keeps nothing but
// its widgets. Everything runs on the GUI thread.
class CUsersWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CUsersWidget(QWidget* parent = nullptr);
    ~CUsersWidget() override;

    // Rebuilds the tree and shows the first role.
    void RefreshTree();
    // Selects channel-rights tab 0 to 4 in both panes; any other index only resets the tabs.
    void SelectRightsTab(int index);

    // Sets into the mask the bit of every menu right whose translated key equals the label.
    static void AddMenuRightBit(int& mask, const QString& label);
    // The stored text of the checked menu-rights boxes, enciphered with the name being edited;
    // empty when the name is too long for the cipher.
    QString MenuRightsText() const;
    // The checked channels of the five edit trees, each with the OR of its kinds' bits.
    void CollectChannelRights(QMap<QString, QString>& out) const;

    // Offered to the tests and the gallery.
    CUsertreewidget* UsersTree() const { return userstree; }
    QStackedWidget* RightStack() const { return stackedRight; }
    const QList<QLabel*>& MenuRightLabels() const { return menuRightLabels; }
    const QList<QCheckBox*>& MenuRightChecks() const { return menuRightChecks; }
    CUserDeviceTree* InfoTree(int kind) const { return infoTrees[kind]; }
    CUserDeviceTree* EditTree(int kind) const { return editTrees[kind]; }
    QPushButton* InfoTab(int kind) const { return infoTabs[kind]; }
    QPushButton* EditTab(int kind) const { return editTabs[kind]; }
    int EditMode() const { return editMode; }
    int PasswordGradeValue() const { return passwordGrade; }

    // What a save does.
    enum { EDIT_ROLE = 1, EDIT_USER = 2, ADD_ROLE = 3, ADD_USER = 4 };
    static constexpr int kRightsKinds = 5;

public slots:
    void Updatewidgetedit();
    void Updatewidget();
    void Updatelistcheck(int index);
    void stateCheckAll();
    void onStateChanged(int state);
    void GradeChanged(QString text);
    void clearPassword();
    void addRole();
    void addUser();
    void deleteRoleOrUser();
    void quit();
    void save();
    void slo_drop(QTreeWidgetItem* userItem, QTreeWidgetItem* roleItem);
    void btnclick();

private:
    void BuildForm();
    QWidget* BuildLeftColumn();
    QWidget* BuildInfoPane();
    QWidget* BuildEditPane();
    QFrame* BuildRightsFrame(QWidget* parent, int pane);
    void SetTexts();
    void ConnectSignals();

    // Edit pane.
    void OpenEditPane(const char* titleKey, const char* captionKey);
    void ShowUserWidgets(bool show);
    void ReplaceMenuRightChecks(int mask, bool withUserRight, bool checkAll, int checkedMask);
    void LoadEditTrees(int editable, const QMap<QString, QString>& allowed, const QMap<QString, QString>& checked);
    void FillRoleChoice(const QString& preselected);
    void ShowGrade();
    void CheckAllMenuRights();
    void UncheckAllMenuRights();
    bool IsEditedItemUser() const;
    QString CurrentName() const;

    // Saving.
    void SaveRole(bool adding);
    void SaveUser(bool adding);
    // The password rules in their order; true with the enciphered password in pwd.
    bool CheckPassword(const QString& name, QString& pwd);
    void Refuse(const QString& text);
    void ReturnToInfo();

    // Left column.
    QWidget* wndLeftContainer = nullptr;
    QLabel* labTitle = nullptr;
    QPushButton* btnAddRole = nullptr;
    QPushButton* btnAddUser = nullptr;
    QPushButton* btnDel = nullptr;
    CSearchEdit* lineSearch = nullptr;
    CUsertreewidget* userstree = nullptr;
    // Right column.
    QLabel* labTitle_2 = nullptr;
    QStackedWidget* stackedRight = nullptr;
    // Information pane.
    QLabel* labName_1 = nullptr;
    QLabel* linename_1 = nullptr;
    QLabel* labRole_1 = nullptr;
    QLabel* lineRole_1 = nullptr;
    QLabel* labRemake_1 = nullptr;
    QLabel* lineRemark_1 = nullptr;
    QLabel* labMenuRight_1 = nullptr;
    QWidget* wndRight_1 = nullptr;
    QLabel* labChannel_1 = nullptr;
    // Edit pane.
    QLabel* labName_2 = nullptr;
    QLineEdit* lineName_2 = nullptr;
    QLabel* labRole_2 = nullptr;
    QComboBox* comRole_2 = nullptr;
    QLabel* labPassword_2 = nullptr;
    CPasswordlineEdit* linePassword_2 = nullptr;
    QLabel* labGrade1_2 = nullptr;
    QLabel* labGrade2_2 = nullptr;
    QLabel* labGrade3_2 = nullptr;
    QLabel* labConfirm_2 = nullptr;
    CPasswordlineEdit* lineConfirm_2 = nullptr;
    QLabel* labRemark_2 = nullptr;
    QTextEdit* lineRemark_2 = nullptr;
    QLabel* labMenuRight_2 = nullptr;
    QWidget* wndRight_2 = nullptr;
    QCheckBox* checkRightAll_2 = nullptr;
    QLabel* labChannel_2 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    // Both panes: tabs and trees of kinds 0 to 4.
    QPushButton* infoTabs[kRightsKinds] = {};
    QPushButton* editTabs[kRightsKinds] = {};
    QStackedWidget* stackedChannel_1 = nullptr;
    QStackedWidget* stackedChannel_2 = nullptr;
    CUserDeviceTree* infoTrees[kRightsKinds] = {};
    CUserDeviceTree* editTrees[kRightsKinds] = {};
    CEditDelegate* treeDelegate = nullptr;

    QList<QLabel*> menuRightLabels;
    QList<QCheckBox*> menuRightChecks;
    FlowLayout* infoRightsLayout = nullptr;
    FlowLayout* editRightsLayout = nullptr;
    QMap<QString, QString> allRightsMap;
    QMap<QString, QString> newRecordMap;
    bool passwordUntouched = false;
    int editMode = EDIT_ROLE;
    int passwordGrade = 0;
};

// The users page's form: the left column with the tree, the information pane and the edit pane.
#include "CUsersWidget.h"

#include "CPasswordlineEdit.h"
#include "CSearchEdit.h"
#include "CUserDeviceTree.h"
#include "CUsertreewidget.h"
#include "NamedWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Indexed by pane, 0 for information and 1 for edit, then by rights kind in the order of kTabKeys.
// The kind is also the page number in the channel stacks.
const char* const kTabNames[2][CUsersWidget::kRightsKinds] = {
    {"btnPreview_1", "btnPlayback_1", "btnBackup_1", "btnPTZ_1", "btnEfocus_1"},
    {"btnPreview_2", "btnPlayback_2", "btnBackup_2", "btnPTZ_2", "btnEfocus_2"},
};
// These become the trees' object names, by which Qt style sheets and findChild can select a
// widget, so a renamed entry may no longer be matched.
const char* const kTreeNames[2][CUsersWidget::kRightsKinds] = {
    {"Preview_1", "Playback_1", "Backup_1", "PTZ_1", "Efocus_1"},
    {"Preview_2", "Playback_2", "Backup_2", "PTZ_2", "Efocus_2"},
};

} // namespace

// Must run before the page's other methods, since it creates the widgets they use. It sets up
// structure only: texts, signals and the layouts of the two menu-rights areas are added by the
// constructor afterwards.
void CUsersWidget::BuildForm()
{
    setObjectName(QStringLiteral("CUserClass"));
    resize(965, 662);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuildLeftColumn());

    auto* wndRightContainer = Named<QWidget>(this, "wndRightContainer");
    auto* rightLayout = new QVBoxLayout(wndRightContainer);
    rightLayout->setSpacing(0);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    labTitle_2 = Named<QLabel>(wndRightContainer, "labTitle_2");
    labTitle_2->setMinimumHeight(40);
    rightLayout->addWidget(labTitle_2);
    stackedRight = Named<QStackedWidget>(wndRightContainer, "stackedRight");
    // The order fixes the page numbers that setCurrentIndex uses elsewhere: 0 is the information
    // pane and 1 the edit pane. stackedRight must exist by now, because both builders pass it on
    // as the parent of their page.
    stackedRight->addWidget(BuildInfoPane());
    stackedRight->addWidget(BuildEditPane());
    rightLayout->addWidget(stackedRight);
    // The stretch of 1 gives added width to the right column, while the left one is capped at 200.
    layout->addWidget(wndRightContainer, 1);
}

// Buttons, search field and tree share wndLeftContainer, so that OpenEditPane can lock them with
// one setEnabled call.
QWidget* CUsersWidget::BuildLeftColumn()
{
    wndLeftContainer = Named<QWidget>(this, "wndLeftContainer");
    wndLeftContainer->setMaximumWidth(200);
    auto* layout = new QVBoxLayout(wndLeftContainer);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    labTitle = Named<QLabel>(wndLeftContainer, "labTitle");
    labTitle->setMinimumHeight(40);
    layout->addWidget(labTitle);

    auto* hlayBtn = new QHBoxLayout;
    hlayBtn->setObjectName(QStringLiteral("hlayBtn"));
    hlayBtn->setSpacing(8);
    hlayBtn->setContentsMargins(8, 8, 8, 8);
    btnAddRole = Named<QPushButton>(wndLeftContainer, "btnAddRole");
    btnAddUser = Named<QPushButton>(wndLeftContainer, "btnAddUser");
    btnDel = Named<QPushButton>(wndLeftContainer, "btnDel");
    for (QPushButton* button : {btnAddRole, btnAddUser, btnDel}) {
        button->setMaximumSize(18, 18);
        hlayBtn->addWidget(button);
    }
    // Takes up the rest of the row, so that the small buttons stay together at the left.
    hlayBtn->addStretch();
    layout->addLayout(hlayBtn);

    lineSearch = Named<CSearchEdit>(wndLeftContainer, "lineSearch");
    lineSearch->setMinimumHeight(23);
    layout->addWidget(lineSearch);
    userstree = Named<CUsertreewidget>(wndLeftContainer, "userstree");
    layout->addWidget(userstree);
    return wndLeftContainer;
}

// The pane number picks the member arrays, which are filled through plain pointers, so one loop
// writes either infoTabs and infoTrees or editTabs and editTrees. The trees enter the new stack in
// the order of their kinds, so page number and kind agree, as SelectRightsTab needs.
QFrame* CUsersWidget::BuildRightsFrame(QWidget* parent, int pane)
{
    auto* frame = Named<QFrame>(parent, pane == 0 ? "frame_1" : "frame_2");
    frame->setMaximumWidth(500);
    auto* layout = new QVBoxLayout(frame);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(0);
    QPushButton** tabs = pane == 0 ? infoTabs : editTabs;
    CUserDeviceTree** trees = pane == 0 ? infoTrees : editTrees;
    auto* stack = Named<QStackedWidget>(frame, pane == 0 ? "stackedChannel_1" : "stackedChannel_2");
    for (int kind = 0; kind < kRightsKinds; ++kind) {
        tabs[kind] = Named<QPushButton>(frame, kTabNames[pane][kind]);
        // The edit tabs are at least 109 wide; the information tabs have no minimum width, only
        // the common height of 40.
        tabs[kind]->setMinimumSize(pane == 0 ? 0 : 109, 40);
        tabRow->addWidget(tabs[kind]);
        trees[kind] = new CUserDeviceTree(stack);
        trees[kind]->setObjectName(QLatin1String(kTreeNames[pane][kind]));
        stack->addWidget(trees[kind]);
    }
    tabRow->addStretch();
    layout->addLayout(tabRow);
    layout->addWidget(stack);
    (pane == 0 ? stackedChannel_1 : stackedChannel_2) = stack;
    return frame;
}

// The values are plain labels, so nothing can be edited here. Updatewidget hides row 1 when a role
// is selected, and the grid then closes the gap.
QWidget* CUsersWidget::BuildInfoPane()
{
    auto* page = Named<QWidget>(stackedRight, "page");
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(20, 10, 20, 10);
    grid->setHorizontalSpacing(10);
    labName_1 = Named<QLabel>(page, "labName_1");
    linename_1 = Named<QLabel>(page, "linename_1");
    labRole_1 = Named<QLabel>(page, "labRole_1");
    lineRole_1 = Named<QLabel>(page, "lineRole_1");
    lineRole_1->setFixedHeight(25);
    lineRole_1->setMinimumWidth(100);
    labRemake_1 = Named<QLabel>(page, "labRemake_1");
    lineRemark_1 = Named<QLabel>(page, "lineRemark_1");
    lineRemark_1->setFixedHeight(25);
    labMenuRight_1 = Named<QLabel>(page, "labMenuRight_1");
    labMenuRight_1->setMinimumHeight(23);
    // Stays empty here: Updatewidget adds a label for each right to be shown, placed by the flow
    // layout that the constructor installs.
    wndRight_1 = Named<QWidget>(page, "wndRight_1");
    labChannel_1 = Named<QLabel>(page, "labChannel_1");
    grid->addWidget(labName_1, 0, 0);
    grid->addWidget(linename_1, 0, 1);
    grid->addWidget(labRole_1, 1, 0);
    grid->addWidget(lineRole_1, 1, 1);
    grid->addWidget(labRemake_1, 2, 0);
    grid->addWidget(lineRemark_1, 2, 1);
    grid->addWidget(labMenuRight_1, 3, 0, Qt::AlignTop);
    grid->addWidget(wndRight_1, 3, 1);
    grid->addWidget(labChannel_1, 4, 0, Qt::AlignTop);
    grid->addWidget(BuildRightsFrame(page, 0), 4, 1);
    grid->setColumnStretch(1, 1);
    // Spare height goes to the channel trees in row 4 and doesn't spread the lines above them.
    grid->setRowStretch(4, 1);
    return page;
}

// Rows 1 to 3 hold the role, the password with its meter and the confirmation. ShowUserWidgets
// hides them while a role is added or edited, and the remark then moves up below the name. The
// fields get their contents from the methods that open the pane.
QWidget* CUsersWidget::BuildEditPane()
{
    auto* page = Named<QWidget>(stackedRight, "page_2");
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(20, 10, 20, 10);
    grid->setHorizontalSpacing(10);
    labName_2 = Named<QLabel>(page, "labName_2");
    lineName_2 = Named<QLineEdit>(page, "lineName_2");
    lineName_2->setFixedWidth(150);
    labRole_2 = Named<QLabel>(page, "labRole_2");
    labRole_2->setMaximumWidth(60);
    comRole_2 = Named<QComboBox>(page, "comRole_2");
    comRole_2->setFixedWidth(150);
    labPassword_2 = Named<QLabel>(page, "labPassword_2");
    linePassword_2 = Named<CPasswordlineEdit>(page, "linePassword_2");
    labConfirm_2 = Named<QLabel>(page, "labConfirm_2");
    lineConfirm_2 = Named<CPasswordlineEdit>(page, "lineConfirm_2");
    for (QLineEdit* field : {static_cast<QLineEdit*>(linePassword_2), static_cast<QLineEdit*>(lineConfirm_2)}) {
        field->setFixedWidth(150);
        // Masks whatever the field holds, so the placeholder for a stored password looks like a
        // typed one.
        field->setEchoMode(QLineEdit::Password);
    }
    auto* meter = new QHBoxLayout;
    meter->setSpacing(2);
    labGrade1_2 = Named<QLabel>(page, "labGrade1_2");
    labGrade2_2 = Named<QLabel>(page, "labGrade2_2");
    labGrade3_2 = Named<QLabel>(page, "labGrade3_2");
    for (QLabel* bar : {labGrade1_2, labGrade2_2, labGrade3_2}) {
        bar->setFixedSize(50, 10);
        meter->addWidget(bar);
    }
    meter->addStretch();
    labRemark_2 = Named<QLabel>(page, "labRemark_2");
    lineRemark_2 = Named<QTextEdit>(page, "lineRemark_2");
    lineRemark_2->setMaximumHeight(60);
    labMenuRight_2 = Named<QLabel>(page, "labMenuRight_2");
    // Placed beside wndRight_2 and not inside it, so disabling that area doesn't reach this box;
    // Updatewidgetedit therefore switches it separately.
    checkRightAll_2 = Named<QCheckBox>(page, "checkRightAll_2");
    wndRight_2 = Named<QWidget>(page, "wndRight_2");
    labChannel_2 = Named<QLabel>(page, "labChannel_2");
    btnSave = Named<QPushButton>(page, "btnSave");
    btnCancel = Named<QPushButton>(page, "btnCancel");
    for (QPushButton* button : {btnSave, btnCancel})
        button->setFixedSize(70, 24);

    grid->addWidget(labName_2, 0, 0);
    grid->addWidget(lineName_2, 0, 1, Qt::AlignLeft);
    grid->addWidget(labRole_2, 1, 0);
    grid->addWidget(comRole_2, 1, 1, Qt::AlignLeft);
    grid->addWidget(labPassword_2, 2, 0);
    // Field and meter share one grid cell, so the bars stay next to the field and don't need a
    // grid column of their own.
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(linePassword_2);
    passwordRow->addLayout(meter);
    grid->addLayout(passwordRow, 2, 1);
    grid->addWidget(labConfirm_2, 3, 0);
    grid->addWidget(lineConfirm_2, 3, 1, Qt::AlignLeft);
    grid->addWidget(labRemark_2, 4, 0, Qt::AlignTop);
    grid->addWidget(lineRemark_2, 4, 1);
    grid->addWidget(labMenuRight_2, 5, 0, Qt::AlignTop);
    auto* rightsColumn = new QVBoxLayout;
    rightsColumn->addWidget(checkRightAll_2);
    rightsColumn->addWidget(wndRight_2);
    grid->addLayout(rightsColumn, 5, 1);
    grid->addWidget(labChannel_2, 6, 0, Qt::AlignTop);
    grid->addWidget(BuildRightsFrame(page, 1), 6, 1);
    // The leading stretch pushes both buttons to the right edge.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 7, 1);
    grid->setColumnStretch(1, 1);
    // The channel trees take the spare height here too, but they are in row 6 because of the
    // additional user rows.
    grid->setRowStretch(6, 1);
    return page;
}

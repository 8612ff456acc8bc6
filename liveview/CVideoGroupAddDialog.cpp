/*
 * Asks for one name and stores it as a new group or as a new name for an existing entry. The
 * caller chooses the group type and, for a rename, calls SetRenameMode and sets m_lID before
 * showing the dialog. The OK button then runs SaveNew or SaveRename, which check the name and hand
 * it to the main window for organisation groups or to XMLViewInfo for view groups and views. Their
 * result decides whether the dialog closes; a refused name keeps it open, usually with the reason
 * in the red hint line.
 */
#include "CVideoGroupAddDialog.h"

#include "CDataCenter.h"
#include "CInitLanguage.h"
#include "FatherTabWidget.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "XMLViewInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Shared by the label, the input, the hint and the buttons so that the rows line up.
constexpr int kRowHeight = 23;

// Returns a new spacer on each call because the layout that receives it takes ownership. The
// expanding ones share the spare height between the rows.
QSpacerItem* VerticalSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// The text is set first because the size hint depends on it. Asked for 75, a button whose
// translated text needs 90 becomes 90 wide, and one that needs 60 stays at 75.
QPushButton* NewButton(QWidget* parent, const char* name, const char* key, int width)
{
    auto* button = new QPushButton(TranslateKey(QLatin1String(key)), parent);
    button->setObjectName(QLatin1String(name));
    // Wider than asked where the text needs it.
    button->setFixedSize(qMax(width, button->sizeHint().width()), kRowHeight);
    return button;
}

// Whether an organisation group other than exceptId has that name (the root and the cloud
// account groups included).
bool OrgNameTaken(const QByteArray& name, int exceptId)
{
    CDataCenter* const store = CDataCenter::GetInstance();
    ORGINFO org;
    // A result of 0 means that org was filled with a record; anything else ends the walk. The
    // names are compared byte for byte, so a difference in case makes a different name.
    for (int more = store->GetFirstOrg(&org); more == 0; more = store->GetNextOrg(&org)) {
        if (org.ID != exceptId && FixedText(org.OrgName) == name)
            return true;
    }
    return false;
}

} // namespace

CVideoGroupAddDialog::CVideoGroupAddDialog(QWidget* parent)
    : CTitleDialog(parent, true)
{
    ASSERT_GUI_THREAD();
    // Creates the widgets that the following lines hide and connect, so it has to come first.
    BuildForm(AddContentForm(QStringLiteral("CVideoGroupAddDialog"), QSize(318, 127)));
    SetTitle(TranslateKey(QStringLiteral("LiveView.Add Group")));
    labHint->hide();
    connect(btnSaveContinue, &QPushButton::clicked, this, &CVideoGroupAddDialog::slot_btnSave);
    connect(btnOk, &QPushButton::clicked, this, &CVideoGroupAddDialog::slot_btnAdd);
    connect(btnCancel, &QPushButton::clicked, this, &CVideoGroupAddDialog::slot_btnCancel);
}

void CVideoGroupAddDialog::BuildForm(QWidget* centralWidget)
{
    auto* verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->addItem(VerticalSpacer());
    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setContentsMargins(20, 0, 20, 0);
    labGroudName = new QLabel(TranslateKey(QStringLiteral("LiveView.Groud Name:")), centralWidget);
    labGroudName->setObjectName(QStringLiteral("labGroudName"));
    labGroudName->setFixedHeight(kRowHeight);
    lineGroudName = new QLineEdit(centralWidget);
    lineGroudName->setObjectName(QStringLiteral("lineGroudName"));
    lineGroudName->setFixedHeight(kRowHeight);
    lineGroudName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalLayout_2->addWidget(labGroudName);
    horizontalLayout_2->addWidget(lineGroudName);
    verticalLayout->addLayout(horizontalLayout_2);
    verticalLayout->addItem(VerticalSpacer());
    labHint = new QLabel(centralWidget);
    labHint->setObjectName(QStringLiteral("labHint"));
    labHint->setFixedHeight(kRowHeight);
    labHint->setStyleSheet(QStringLiteral("color:red;"));
    labHint->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(labHint);
    verticalLayout->addItem(VerticalSpacer());
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnSaveContinue = NewButton(centralWidget, "btnSaveContinue", "LiveView.Save Add Cantinue", 130);
    btnOk = NewButton(centralWidget, "btnOk", "LiveView.Add", 75);
    btnCancel = NewButton(centralWidget, "btnCancel", "LiveView.Cancel", 75);
    horizontalLayout->addWidget(btnSaveContinue);
    horizontalLayout->addWidget(btnOk);
    horizontalLayout->addWidget(btnCancel);
    verticalLayout->addLayout(horizontalLayout);
    verticalLayout->addItem(VerticalSpacer());
}

// Switches what slot_btnAdd does. The Save and Continue button has to go because its slot calls
// SaveNew whatever the mode is.
void CVideoGroupAddDialog::SetRenameMode()
{
    m_bAddMode = false;
    SetTitle(TranslateKey(QStringLiteral("LiveView.Rename")));
    btnSaveContinue->hide();
}

void CVideoGroupAddDialog::ShowHint(const char* key)
{
    labHint->setText(TranslateKey(QLatin1String(key)));
    labHint->show();
}

bool CVideoGroupAddDialog::CheckOrgName(const QString& name, int exceptId)
{
    const QByteArray utf8 = name.toUtf8();
    // The limit counts UTF-8 bytes, not characters: 21 characters of three bytes make 63 and pass,
    // while 22 make 66 and are refused.
    if (utf8.size() > kMaxOrgNameBytes) {
        ShowHint("LiveView.Groud name is too long.");
        return false;
    }
    if (OrgNameTaken(utf8, exceptId)) {
        ShowHint("LiveView.Groud name existed.");
        return false;
    }
    return true;
}

bool CVideoGroupAddDialog::SaveNew()
{
    const QString name = lineGroudName->text();
    if (name.isEmpty()) {
        ShowHint("LiveView.Place input a Groud Name.");
        return false;
    }
    switch (m_nGroupType) {
    case ORG_GROUP: {
        // A new group has no id of its own to leave out of the duplicate search, hence -1.
        if (!CheckOrgName(name, -1))
            return false;
        ORGINFO org;
        org.OrgID = 0;
        org.ID = 0;
        org.OrgType = 0;
        CopyFixedText(org.OrgName, name.toUtf8().constData());
        if (FatherTabWidget* const window = FatherTabWidget::Instance())
            window->AddGroupOrg(org);
        return true;
    }
    // The duplicate check covers view groups only, and the byte limit of organisation names does
    // not apply here.
    case VIEW_GROUP:
        if (XMLViewInfo::GroupNameExists(name)) {
            ShowHint("LiveView.Groud name existed.");
            return false;
        }
        XMLViewInfo::AddGroup(name);
        emit sig_updateView();
        return true;
    // VIEW ends here as well: this dialog can rename a view but not create one. No hint is shown.
    default:
        return false;
    }
}

bool CVideoGroupAddDialog::SaveRename()
{
    const QString name = lineGroudName->text();
    if (name.isEmpty()) {
        ShowHint("LiveView.Place input a Groud Name.");
        return false;
    }
    switch (m_nGroupType) {
    case ORG_GROUP: {
        ORGINFO org;
        // Loads the stored record first, so that only the name is replaced and the other fields go
        // back as they were. A group that no longer exists ends the rename without a hint.
        if (CDataCenter::GetInstance()->GetOrg(m_lID, &org) != 0)
            return false;
        // The group's own id is left out of the search. Confirming group 5 with its name unchanged
        // would otherwise be refused as a duplicate of itself.
        if (!CheckOrgName(name, m_lID))
            return false;
        CopyFixedText(org.OrgName, name.toUtf8().constData());
        if (FatherTabWidget* const window = FatherTabWidget::Instance())
            window->EditGroupOrg(org);
        return true;
    }
    case VIEW_GROUP:
        // XMLViewInfo takes its ids as text, while the dialog holds a number.
        XMLViewInfo::RenameGroup(QString::number(m_lID), name);
        emit sig_updateView();
        return true;
    case VIEW:
        XMLViewInfo::RenameView(QString::number(m_lID), name);
        emit sig_updateView();
        return true;
    default:
        return false;
    }
}

// Closes only on success, so that a refused name stays in the field and can be corrected.
void CVideoGroupAddDialog::slot_btnAdd()
{
    if (m_bAddMode ? SaveNew() : SaveRename())
        close();
}

// The dialog stays open with an empty field, ready for the next name.
void CVideoGroupAddDialog::slot_btnSave()
{
    SaveNew();
    lineGroudName->clear();
}

void CVideoGroupAddDialog::slot_btnCancel()
{
    close();
}

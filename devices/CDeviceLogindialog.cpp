/*
 * Runs the small form that takes the user name, password and group for devices about to be added.
 * The constructor builds the widgets, fills the group list and may pre-fill the credentials from
 * the global context. From then on control lies with the two buttons: btnOk_click checks the
 * entries and either shows a hint and stays open, or copies them into the public result fields and
 * accepts. The caller must read those fields after exec() returns 1, since no other path sets
 * them.
 */
#include "CDeviceLogindialog.h"
#include "WheelNeedsFocus.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "DeviceCombos.h"
#include "GuiThread.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kFieldWidth = 130;
constexpr int kRowHeight = 23;

QLabel* RowLabel(QWidget* parent, const char* name, const char* key)
{
    auto* label = new QLabel(TranslateKey(QLatin1String(key)), parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(kRowHeight);
    return label;
}

// One template serves both the line edits and the combo box, so the input column keeps one width
// and height. Field has to be a widget that can be built from a parent alone.
template <class Field>
Field* FixedField(QWidget* parent, const char* name)
{
    auto* field = new Field(parent);
    field->setObjectName(QLatin1String(name));
    field->setFixedSize(kFieldWidth, kRowHeight);
    return field;
}

QPushButton* DialogButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QPushButton(TranslateKey(QLatin1String(key)), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(75, kRowHeight);
    return button;
}

} // namespace

// The form has to be built first: the hint, the group list and the pre-filled texts live in
// widgets that BuildForm creates.
CDeviceLogindialog::CDeviceLogindialog(QWidget* parent)
    : CTitleDialog(parent, true)
{
    ASSERT_GUI_THREAD();
    SetTitle(TranslateKey(QStringLiteral("Device.Login information")));
    BuildForm(AddContentForm(QStringLiteral("CDeviceLogindialog"), QSize(265, 170)));
    // A hidden widget takes no room in a grid layout, so the hint's row opens up only once
    // ShowHint is called.
    labHintUserName->hide();
    FillOrgCombo(0, cmbGroup, true);
    const CGlobalContext* context = CGlobalContext::GetInstance();
    if (context->m_bAutoFill) {
        lineUserName->setText(context->m_strUserName);
        linePassword->setText(context->m_strPassWord);
    }
    resize(250, 150);
    WheelNeedsFocus(this);
}

CDeviceLogindialog::~CDeviceLogindialog() = default;

void CDeviceLogindialog::BuildForm(QWidget* centralWidget)
{
    centralWidget->parentWidget()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(9, 9, 9, 9);
    auto* gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(10, 10, 10, 10);

    // Qt's default tab order follows the order of creation, so Tab goes from name to password to
    // group; keep that in mind when moving these lines.
    lineUserName = FixedField<QLineEdit>(centralWidget, "lineUserName");
    labHintUserName = new QLabel(centralWidget);
    labHintUserName->setObjectName(QStringLiteral("labHintUserName"));
    linePassword = FixedField<QLineEdit>(centralWidget, "linePassword");
    linePassword->setEchoMode(QLineEdit::Password);
    cmbGroup = FixedField<QComboBox>(centralWidget, "cmbGroup");
    cmbGroup->setIconSize(QSize(1, 24));

    gridLayout->addWidget(RowLabel(centralWidget, "labUserName", LANG_KEY("Device.User name:")), 0, 0);
    gridLayout->addWidget(lineUserName, 0, 1);
    gridLayout->addWidget(labHintUserName, 1, 1);
    gridLayout->addWidget(RowLabel(centralWidget, "labPassword", LANG_KEY("Device.Password:")), 2, 0);
    gridLayout->addWidget(linePassword, 2, 1);
    gridLayout->addWidget(RowLabel(centralWidget, "labDeviceGroup", LANG_KEY("Device.Group Name:")), 3, 0);
    gridLayout->addWidget(cmbGroup, 3, 1);
    verticalLayout->addLayout(gridLayout);

    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->addStretch();
    auto* btnOk = DialogButton(centralWidget, "btnOk", LANG_KEY("Device.Ok"));
    auto* btnCancel = DialogButton(centralWidget, "btnCancel", LANG_KEY("Device.Cancel"));
    horizontalLayout->addWidget(btnOk);
    horizontalLayout->addWidget(btnCancel);
    verticalLayout->addLayout(horizontalLayout);
    connect(btnOk, &QPushButton::clicked, this, &CDeviceLogindialog::btnOk_click);
    connect(btnCancel, &QPushButton::clicked, this, &CDeviceLogindialog::btnCancel_click);
}

void CDeviceLogindialog::ShowHint(const char* key)
{
    labHintUserName->setText(TranslateKey(QLatin1String(key)));
    labHintUserName->show();
}

// An empty password is let through; only an empty name is refused. Lengths are counted in UTF-8
// bytes, not letters: 32 letters of two bytes each make 64 and are refused, while 63 plain ASCII
// letters pass.
void CDeviceLogindialog::btnOk_click()
{
    const QString name = lineUserName->text();
    if (name.isEmpty()) {
        ShowHint(LANG_KEY("Device.Please input a user name!"));
        return;
    }
    // A device record keeps 63 bytes of each; a longer entry would be cut.
    if (name.toUtf8().size() > kMaxTextBytes || linePassword->text().toUtf8().size() > kMaxTextBytes) {
        ShowHint(LANG_KEY("Device.The entry is longer than 63 bytes!"));
        return;
    }
    userName = name;
    password = linePassword->text();
    // An empty combo box has index -1 and no data to read, which gives group 0.
    groupId = cmbGroup->currentIndex() < 0 ? 0 : static_cast<int>(cmbGroup->currentData().toLongLong());
    accept();
}

void CDeviceLogindialog::btnCancel_click()
{
    reject();
}

/*
 * Asks for a view's name and group, and accepts only when both can be used. The constructor builds
 * the form and then fills the group combo from XMLViewInfo; with no groups it shows a hint and
 * disables OK. On OK the name is refused if it is empty or already taken, and a refusal writes to
 * the one red hint label and leaves the dialog open. The two result strings are set just before
 * accept(), so they hold the user's entry only after an accepted run.
 */
#include "CSaveViewDialog.h"
#include "WheelNeedsFocus.h"

#include "CInitLanguage.h"
#include "GuiThread.h"
#include "XMLViewInfo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 23;
// The combo's rows take their height from a transparent picture of this size.
constexpr QSize kRowIcon(1, 24);

// A null key gives an empty label whose text is set later, as for labHint.
QLabel* NewLabel(QWidget* parent, const char* name, const char* key)
{
    auto* label = new QLabel(key ? TranslateKey(QLatin1String(key)) : QString(), parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(kRowHeight);
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QPushButton(TranslateKey(QLatin1String(key)), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(75, kRowHeight);
    return button;
}

} // namespace

CSaveViewDialog::CSaveViewDialog(QWidget* parent)
    : CTitleDialog(parent, true)
{
    ASSERT_GUI_THREAD();
    BuildForm(AddContentForm(QStringLiteral("CSaveViewDialog"), QSize(263, 132)));
    SetTitle(TranslateKey(QStringLiteral("LiveView.Save View")));
    // Must come before FillGroups, which shows the label again when there are no groups; the other
    // way round that message would be hidden.
    labHint->hide();
    FillGroups();
    resize(263, 130);
    connect(btnCancel, &QPushButton::clicked, this, &CSaveViewDialog::btnCancel_click);
    connect(btnOk, &QPushButton::clicked, this, &CSaveViewDialog::btnOk_click);
    WheelNeedsFocus(this);
}

void CSaveViewDialog::BuildForm(QWidget* centralWidget)
{
    auto* verticalLayout_2 = new QVBoxLayout(centralWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(11, 11, 11, 11);
    auto* gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(20, 0, 20, 0);
    labName = NewLabel(centralWidget, "labName", "LiveView.View Name:");
    lineName = new QLineEdit(centralWidget);
    lineName->setObjectName(QStringLiteral("lineName"));
    lineName->setMinimumHeight(kRowHeight);
    labHint = NewLabel(centralWidget, "labHint", nullptr);
    labHint->setStyleSheet(QStringLiteral("color:red;"));
    labGroup = NewLabel(centralWidget, "labGroup", "LiveView.View Group:");
    cmbGroup = new QComboBox(centralWidget);
    cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    cmbGroup->setMinimumHeight(kRowHeight);
    cmbGroup->setIconSize(kRowIcon);
    gridLayout->addWidget(labName, 0, 0);
    gridLayout->addWidget(lineName, 0, 1);
    gridLayout->addWidget(labHint, 1, 1);
    gridLayout->addWidget(labGroup, 2, 0);
    gridLayout->addWidget(cmbGroup, 2, 1);
    verticalLayout_2->addLayout(gridLayout);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnOk = NewButton(centralWidget, "btnOk", "LiveView.Ok");
    btnCancel = NewButton(centralWidget, "btnCancel", "LiveView.Cancel");
    horizontalLayout->addWidget(btnOk);
    horizontalLayout->addWidget(btnCancel);
    verticalLayout_2->addLayout(horizontalLayout);
}

// The combo shows the group's name and carries its id as item data. The map is ordered by the id
// as text, so "10" is listed before "2".
void CSaveViewDialog::FillGroups()
{
    QMap<QString, QString> groups;
    XMLViewInfo::GetGroups(groups);
    QPixmap rowPicture(kRowIcon);
    rowPicture.fill(Qt::transparent);
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        cmbGroup->addItem(QIcon(rowPicture), group.value(), group.key().toInt());
    if (groups.isEmpty()) {
        // A view stored without a group would be reachable from no tree.
        ShowHint("LiveView.Please create a view group!");
        btnOk->setEnabled(false);
    }
}

// One label serves all messages, so a new one replaces the last.
void CSaveViewDialog::ShowHint(const char* key)
{
    labHint->setText(TranslateKey(QLatin1String(key)));
    labHint->show();
}

void CSaveViewDialog::btnOk_click()
{
    const QString name = lineName->text();
    // OK is disabled without groups, but this slot is public. With an empty combo, currentData()
    // would be invalid and convert to group id 0.
    if (cmbGroup->count() == 0)
        return;
    if (name.isEmpty()) {
        ShowHint("LiveView.Please input a view name!");
        return;
    }
    if (XMLViewInfo::ViewNameExists(name)) {
        ShowHint("LiveView.View name existed.");
        return;
    }
    m_strViewName = name;
    // The id went into the item data as an int and goes back to text here, so group 7 is returned
    // as "7".
    m_strGroupID = QString::number(cmbGroup->currentData().toInt());
    accept();
}

void CSaveViewDialog::btnCancel_click()
{
    reject();
}

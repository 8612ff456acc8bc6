/*
 * Builds the about box in its constructor: an icon row on top, then one caption and value row for
 * each entry of a table. The values are read from the global context once, while the dialog is
 * built, so later changes do not reach an open box.
 */
#include "CAboutDialog.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// Describes one row: the base of the label names, the name of the row's widget, the caption's
// translation key, the layout's name and the setting to show.
struct AboutRow
{
    const char* widget;
    const char* caption;
    const char* key;
    const char* layout;
    // A pointer to member names the setting without an object; the constructor applies it to the
    // global context.
    QString CConfigSettings::*value;
};

// The rows appear in this order. The strings serve as object names and translation keys, so
// correcting a spelling here alone would break any lookup that uses it.
const AboutRow kRows[] = {
    {"Name", "NameWnd", "Main.User Name:", "horizontalLayout", &CConfigSettings::m_strAboutName},
    {"Version", "VersionWnd", "Main.Version:", "horizontalLayout_2", &CConfigSettings::m_strAboutVersion},
    {"RealseData", "RealseDataWnd", "Main.Realse Data:", "horizontalLayout_3", &CConfigSettings::m_strAboutReleaseDate},
    {"Email", "EmailWnd", "Main.Email:", "horizontalLayout_4", &CConfigSettings::m_strAboutEmail},
    {"Home", "HomeWnd", "Main.Home Page:", "horizontalLayout_5", &CConfigSettings::m_strAboutHome},
    {"Contact", "ContactWnd", "Main.Contact No:", "horizontalLayout_6", &CConfigSettings::m_strAboutContact},
};
} // namespace

CAboutDialog::CAboutDialog(QWidget* parent)
    : CTitleDialog(parent, true)
{
    setObjectName(QStringLiteral("CAboutDialog"));
    QWidget* central = AddContentForm(QStringLiteral("CAboutDialogClass"), QSize(271, 254));
    auto* verticalLayout2 = new QVBoxLayout(central);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(0);

    auto* iconRow = new QHBoxLayout;
    iconRow->setObjectName(QStringLiteral("horizontalLayout_7"));
    auto* labIcon = new QLabel(central);
    labIcon->setObjectName(QStringLiteral("labIcon"));
    labIcon->setFixedSize(96, 96);
    // Equal expanding spacers on both sides keep the icon centred.
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    iconRow->addWidget(labIcon);
    iconRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout2->addLayout(iconRow);

    SetTitle(TranslateKey(QStringLiteral("Main.About")));
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const QPixmap icon(context->m_strSkinPath + QStringLiteral("/TabImages/icon.ico"));
    // A picture that fails to load leaves the 96 by 96 space empty. Others are stretched to the
    // square, whatever their proportions.
    if (!icon.isNull())
        labIcon->setPixmap(icon.scaled(96, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    for (const AboutRow& row : kRows) {
        const QString name = QLatin1String(row.widget);
        auto* rowWidget = new QWidget(central);
        rowWidget->setObjectName(QLatin1String(row.caption));
        auto* layout = new QHBoxLayout(rowWidget);
        layout->setObjectName(QLatin1String(row.layout));
        layout->setSpacing(10);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(TranslateKey(QLatin1String(row.key)), rowWidget);
        // For "Name" the caption becomes labName and the value labName_d, inside the row widget
        // NameWnd.
        caption->setObjectName(QStringLiteral("lab") + name);
        caption->setMinimumHeight(23);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* value = new QLabel(rowWidget);
        value->setObjectName(QStringLiteral("lab") + name + QStringLiteral("_d"));
        // Plain text keeps a value containing markup characters from being rendered as rich text.
        value->setTextFormat(Qt::PlainText);
        layout->addWidget(caption);
        layout->addWidget(value);
        verticalLayout2->addWidget(rowWidget);
        const QString& text = context->*row.value;
        // Hiding the row widget takes the caption away too, and the layout closes the gap.
        if (text.isEmpty())
            rowWidget->hide();
        else
            value->setText(text);
    }
}

/*
 * Builds the widgets of the map editing page by hand and gives them their translated texts.
 * BuildForm() stacks four parts in one column: the device tree beside the map, the caption row,
 * the picture list and the button row. Controls used later are kept in members, while plain
 * captions are known just by their object names. SetTexts() finds those captions by name, so it
 * must run after BuildForm(). No signals are connected here.
 */
#include "CEMapEditPage.h"

#include "CInitLanguage.h"
#include "CListWidgetWithDrag.h"
#include "CLoginDeviceTree.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTreeWidth = 230;
// Used for the picture list and for the widget around it, which must agree. Pictures 90 high with
// a spacing of 12 above and below take 114 pixels, leaving 26 for names and frame.
constexpr int kListHeight = 140;

// Leaves the label without text. SetTexts() looks its labels up by this object name, so renaming
// one here means renaming it there too.
QLabel* NewLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The size is fixed, so a longer translation does not widen the button or shift its neighbours.
QToolButton* NewButton(QWidget* parent, const char* name, QSize size)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size);
    return button;
}

// Starts from the application's default font, so the family follows the system and just size and
// weight are set.
QFont LabelFont(int points, bool bold)
{
    QFont font;
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

} // namespace

// Runs once per page: Qt refuses a second layout on a widget that already has one.
void CEMapEditPage::BuildForm()
{
    setObjectName(QStringLiteral("CEMapEditPage"));
    resize(757, 575);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    outer->addWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(3);
    column->setContentsMargins(0, 0, 0, 0);

    // The device tree beside the map, the map under its name.
    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_deviceTreeWidget = new CLoginDeviceTree(central, 1);
    m_deviceTreeWidget->setObjectName(QStringLiteral("m_deviceTreeWidget"));
    // With the tree held at this width, extra window width goes to the map beside it.
    m_deviceTreeWidget->setFixedWidth(kTreeWidth);
    m_deviceTreeWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    top->addWidget(m_deviceTreeWidget);
    auto* mapWidget = new QWidget(central);
    mapWidget->setObjectName(QStringLiteral("widget"));
    // Kept in a member because just the title row is added here; a widget added later lands below
    // the title.
    m_mapviewLayout = new QVBoxLayout(mapWidget);
    m_mapviewLayout->setObjectName(QStringLiteral("mapviewLayout"));
    m_mapviewLayout->setSpacing(0);
    m_mapviewLayout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QWidget(mapWidget);
    title->setObjectName(QStringLiteral("title"));
    // The row's margins take 3 pixels above and 3 below, which leaves 24 for the name field.
    title->setFixedHeight(30);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    titleRow->setSpacing(10);
    // The name field keeps its text whole inside the row's 30 pixels.
    titleRow->setContentsMargins(6, 3, 6, 3);
    titleRow->addWidget(NewLabel(title, "label_3"));
    m_leMapName = new QLineEdit(title);
    m_leMapName->setObjectName(QStringLiteral("m_leMapName"));
    // The field shows the map's name without letting the user type in it; nothing in this form
    // enables it.
    m_leMapName->setEnabled(false);
    m_leMapName->setContextMenuPolicy(Qt::NoContextMenu);
    titleRow->addWidget(m_leMapName);
    // SetTexts() gives this label no text.
    QLabel* corner = NewLabel(title, "label_4");
    corner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleRow->addWidget(corner);
    m_mapviewLayout->addWidget(title);
    top->addWidget(mapWidget);
    // The row had no parent until now; the column takes ownership of it here. Its widgets already
    // belong to the central widget.
    column->addLayout(top);

    // The caption of the picture list.
    auto* mid = new QWidget(central);
    mid->setObjectName(QStringLiteral("mid"));
    mid->setMinimumHeight(30);
    auto* midRow = new QHBoxLayout(mid);
    midRow->setObjectName(QStringLiteral("horizontalLayout"));
    QLabel* preview = NewLabel(mid, "label");
    preview->setFont(LabelFont(10, true));
    midRow->addWidget(preview);
    QLabel* dragHint = NewLabel(mid, "label_2");
    dragHint->setFont(LabelFont(9, false));
    midRow->addWidget(dragHint);
    m_newMapSource = NewButton(mid, "newMapSource", QSize(86, 23));
    midRow->addWidget(m_newMapSource);
    // Takes up the spare width, so the captions and the button stay together at the left.
    midRow->addStretch();
    column->addWidget(mid);

    auto* pictures = new QWidget(central);
    pictures->setObjectName(QStringLiteral("widget_2"));
    pictures->setFixedHeight(kListHeight);
    auto* picturesRow = new QHBoxLayout(pictures);
    picturesRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    picturesRow->setSpacing(0);
    picturesRow->setContentsMargins(0, 0, 0, 0);
    m_mapSourceList = new CListWidgetWithDrag(pictures);
    m_mapSourceList->setObjectName(QStringLiteral("mapSourceList"));
    m_mapSourceList->setFixedHeight(kListHeight);
    m_mapSourceList->setViewMode(QListView::IconMode);
    m_mapSourceList->setIconSize(QSize(130, 90));
    // Icon mode would by default let entries be moved about and wrap into rows. These settings
    // keep one fixed row that scrolls sideways.
    m_mapSourceList->setMovement(QListView::Static);
    m_mapSourceList->setWrapping(false);
    m_mapSourceList->setResizeMode(QListView::Adjust);
    m_mapSourceList->setSpacing(12);
    // The list starts its own drags, which carry the picture to the map.
    m_mapSourceList->setDragEnabled(false);
    picturesRow->addWidget(m_mapSourceList);
    column->addWidget(pictures);

    auto* bottom = new QWidget(central);
    bottom->setObjectName(QStringLiteral("bottom"));
    bottom->setMinimumHeight(35);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    bottomRow->setSpacing(6);
    // Pushes the buttons to the right edge. The 396 is a preferred width, and the spacer grows or
    // shrinks with the window.
    bottomRow->addItem(new QSpacerItem(396, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_saveBtn = NewButton(bottom, "saveBtn", QSize(100, 24));
    m_clearBtn = NewButton(bottom, "clearBtn", QSize(100, 24));
    m_backBtn = NewButton(bottom, "backBtn", QSize(100, 24));
    m_cancelBtn = NewButton(bottom, "cancelBtn", QSize(100, 24));
    // The order of this list is the order of the buttons from left to right.
    for (QToolButton* button : {m_saveBtn, m_clearBtn, m_backBtn, m_cancelBtn})
        bottomRow->addWidget(button);
    // A hidden widget takes no room in a layout, so the other three buttons close up. It stays
    // hidden when the page is shown, until it is shown explicitly.
    m_cancelBtn->hide();
    column->addWidget(bottom);
}

// Sets texts and creates nothing, so it can be run again, for instance after a change of language.
void CEMapEditPage::SetTexts()
{
    const auto setText = [this](const char* label, const char* key) {
        // The search goes through the page's whole widget tree and its result is used unchecked,
        // so each name must exist and be unique among the labels below the page.
        findChild<QLabel*>(QLatin1String(label))->setText(TranslateKey(QLatin1String(key)));
    };
    setText("label", LANG_KEY("Emap.Preview"));
    setText("label_3", LANG_KEY("Emap.Name"));
    setText("label_2", LANG_KEY("(Emap.Please drag the picture to emap for adding hot point)"));
    m_newMapSource->setText(TranslateKey(QStringLiteral("Emap.Add picture")));
    m_saveBtn->setText(TranslateKey(QStringLiteral("Emap.Save")));
    m_clearBtn->setText(TranslateKey(QStringLiteral("Emap.Clear")));
    // The button called backBtn is captioned with the text for Emap.Recover.
    m_backBtn->setText(TranslateKey(QStringLiteral("Emap.Recover")));
    m_cancelBtn->setText(TranslateKey(QStringLiteral("Emap.Cancel")));
}

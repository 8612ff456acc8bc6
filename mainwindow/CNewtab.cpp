/*
 * Builds the start page from one table of tiles and turns pointer events on them into descriptions
 * and page requests. The constructor makes three frames, looks up their labels by name, then walks
 * the table and puts a button into the row of its group. Each button carries its table position as
 * a property, and the slots read it back from the sender to find the description or the page kind.
 * So the table, the group numbers and the label names have to stay in step.
 */
#include "CNewtab.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CPictureToolButton.h"
#include "PageKinds.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <array>

namespace {

// The values index both the frames and the hover labels; GROUPS is the count and must stay last.
enum Group { OPERATION, SEARCH, CONFIGURATION, GROUPS };

constexpr int kGroupHeight = 200;
constexpr int kTileSize = 121;
constexpr int kTileSpacing = 20;
// Name of the dynamic property that links a button to its entry in the table; it is written in the
// constructor and read in SenderTile().
const char* const kTileIndex = "tileIndex";

// One row of the table. The texts are language keys, translated when they are shown and not when
// the table is built.
struct Tile
{
    // Becomes the button's object name, so a change also affects anything that looks the button up
    // by it.
    const char* name;
    int group;
    // Under the skin folder, without an extension: the loader tries the image formats in turn.
    const char* picture;
    const char* text;
    const char* description;
    // Serves twice: it decides whether the rights allow the tile, and it is what a click sends
    // out.
    tab_type kind;
};

// In row order; a tile shows only while the user's rights allow its page.
const Tile kTiles[] = {
    {"LiveView", OPERATION, "/Newtab/LiveView", LANG_KEY("NewTab.Live View"),
     LANG_KEY("NewTab.The channel group liveview operation. Here you can record, snapshot and realize PTZ operation."),
     TAB_LIVEVIEW},
    {"Event", OPERATION, "/Newtab/Event", LANG_KEY("NewTab.Event"),
     LANG_KEY("NewTab.Real-time display device upload alarm information."), TAB_EVENT},
    {"Playback", SEARCH, "/Newtab/Playback", LANG_KEY("NewTab.Playback"),
     LANG_KEY("NewTab.Search and playback remote video files of the channel group, and export operation."),
     TAB_PLAYBACK},
    {"E_Map", SEARCH, "/Newtab/Map", LANG_KEY("NewTab.E-Map"), LANG_KEY("NewTab.set E-Map"), TAB_EMAP},
    {"Log", SEARCH, "/Newtab/Log", LANG_KEY("NewTab.Log"),
     LANG_KEY("NewTab.Log search. It is to search client log and device log."), TAB_LOG},
    {"DevideCFG", CONFIGURATION, "/Newtab/DeviceCFG", LANG_KEY("NewTab.Devide CFG"),
     LANG_KEY("NewTab.Configure the devices and channels."), TAB_DEVICECFG},
    {"User", CONFIGURATION, "/Newtab/User2", LANG_KEY("NewTab.User"),
     LANG_KEY("NewTab.Add, delete, modify Welo users, roles, set user authorities and role authorities."), TAB_USER},
    {"Device", CONFIGURATION, "/Newtab/Devices", LANG_KEY("NewTab.Devices"), LANG_KEY("NewTab.Add,delete, modify device."),
     TAB_DEVICES},
    {"TourTask", CONFIGURATION, "/Newtab/TourTask", LANG_KEY("NewTab.Tour & Task"), LANG_KEY("NewTab.Set tour task."),
     TAB_TOURTASK},
    {"EventConfig", CONFIGURATION, "/Newtab/EventConfig", LANG_KEY("NewTab.Event Congfig"),
     LANG_KEY("NewTab.Device corresponding alarm setup. It includes alarm arm/disarm, alarm trigger and etc."),
     TAB_EVENTCFG},
    {"RecordPlan", CONFIGURATION, "/Newtab/RecordPlan", LANG_KEY("NewTab.Record Plan"),
     LANG_KEY("NewTab.set Record Plan."), TAB_RECORDPLAN},
};

} // namespace

CNewtab::CNewtab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CnewtabClass"));
    setWindowTitle(QStringLiteral("Cnewtab"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    resize(955, 722);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout->addWidget(centralWidget);

    auto* gridLayout = new QGridLayout(centralWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);
    // Each call makes a new item because the grid takes ownership of what it is given; one item
    // must not be added twice.
    const auto horizontalSpacer = [] { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); };
    const auto verticalSpacer = [] { return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding); };
    gridLayout->addItem(horizontalSpacer(), 0, 1);
    gridLayout->addItem(horizontalSpacer(), 2, 1, 2, 1);
    gridLayout->addItem(horizontalSpacer(), 6, 1);
    gridLayout->addItem(verticalSpacer(), 1, 0, 8, 1);
    gridLayout->addItem(verticalSpacer(), 1, 2, 8, 1);

    // The frames go to rows 1, 4 and 7 of the middle column, with the spacers in the rows between
    // them.
    std::array<QFrame*, GROUPS> frames{};
    frames[OPERATION] = NewGroup(QStringLiteral("Operation"), QRect(0, 0, 131, 31), QRect(20, 170, 711, 21),
                                 QRect(50, 40, 831, 123));
    frames[SEARCH] =
        NewGroup(QStringLiteral("Seach"), QRect(0, 0, 131, 31), QRect(20, 176, 751, 20), QRect(50, 40, 841, 123));
    frames[CONFIGURATION] = NewGroup(QStringLiteral("Configration"), QRect(0, 0, 141, 31), QRect(20, 170, 751, 21),
                                     QRect(50, 40, 848, 123));
    gridLayout->addWidget(frames[OPERATION], 1, 1);
    gridLayout->addWidget(frames[SEARCH], 4, 1);
    gridLayout->addWidget(frames[CONFIGURATION], 7, 1);

    // These names are put together in NewGroup() from prefix, group name and suffix, odd spellings
    // included. A mismatch would give null here and crash at setText() below.
    lable_Operation_title = frames[OPERATION]->findChild<QLabel*>(QStringLiteral("lable_Operation_title"));
    label_Seach_title = frames[SEARCH]->findChild<QLabel*>(QStringLiteral("label_Seach_title"));
    label_Configration_title = frames[CONFIGURATION]->findChild<QLabel*>(QStringLiteral("label_Configration_title"));
    lable_Operation_hover = frames[OPERATION]->findChild<QLabel*>(QStringLiteral("lable_Operation_hover"));
    label_Seach_hover = frames[SEARCH]->findChild<QLabel*>(QStringLiteral("label_Seach_hover"));
    label_Configration_hover = frames[CONFIGURATION]->findChild<QLabel*>(QStringLiteral("label_Configration_hover"));
    lable_Operation_title->setText(TranslateKey(QStringLiteral("NewTab.Operation")));
    label_Seach_title->setText(TranslateKey(QStringLiteral("NewTab.Seach")));
    label_Configration_title->setText(TranslateKey(QStringLiteral("NewTab.Configration")));

    const CGlobalContext* context = CGlobalContext::GetInstance();
    const int rights = context->m_nUserRights;
    for (int i = 0; i < int(std::size(kTiles)); ++i) {
        const Tile& tile = kTiles[i];
        // The search goes through all descendants, and the row layout is the only QHBoxLayout
        // inside a frame, so no name is needed.
        auto* row = frames[tile.group]->findChild<QHBoxLayout*>();
        auto* button = new CPictureToolButton(row->parentWidget());
        button->setObjectName(QLatin1String(tile.name));
        button->setMinimumSize(kTileSize, kTileSize);
        // The position in the table, not in the row: the first Search tile gets 2, since two
        // Operation tiles precede it.
        button->setProperty(kTileIndex, i);
        // Before the closing spacer, so the tiles sit at the left.
        row->insertWidget(row->count() - 1, button);
        button->setImage(context->m_strSkinPath + QLatin1String(tile.picture));
        button->setText(TranslateKey(QLatin1String(tile.text)));
        // A hidden widget takes no space in the layout, so the remaining tiles close up. The
        // button still exists and keeps its index.
        if (!MayOpenPage(tile.kind, rights))
            button->hide();
        connect(button, &CPictureToolButton::sig_mousestay, this, &CNewtab::slot_tabstay);
        connect(button, &CPictureToolButton::sig_mouseleave, this, &CNewtab::slot_tableave);
        connect(button, &CPictureToolButton::clicked, this, &CNewtab::slot_tabclick);
    }
}

// Makes one frame with a title, an empty description line and a row for tiles. The rectangles are
// in the frame's own coordinates. The row starts out holding only its closing spacer, which the
// constructor relies on when it inserts each tile at count() - 1: position 0 for the first, 1 for
// the second.
QFrame* CNewtab::NewGroup(const QString& name, const QRect& title, const QRect& hover, const QRect& row)
{
    // The first group's labels are spelled "lable" in the form.
    const QString labelPrefix = name == QLatin1String("Operation") ? QStringLiteral("lable_") : QStringLiteral("label_");
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame_") + name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Equal minimum and maximum fix the height, which the absolute positions of the labels and the
    // row depend on; the width stays free.
    frame->setMinimumSize(0, kGroupHeight);
    frame->setMaximumSize(QWIDGETSIZE_MAX, kGroupHeight);

    auto* titleLabel = new QLabel(frame);
    titleLabel->setObjectName(labelPrefix + name + QStringLiteral("_title"));
    titleLabel->setGeometry(title);
    auto* hoverLabel = new QLabel(frame);
    hoverLabel->setObjectName(labelPrefix + name + QStringLiteral("_hover"));
    hoverLabel->setGeometry(hover);
    QFont font = hoverLabel->font();
    font.setFamily(QStringLiteral("微软雅黑"));
    hoverLabel->setFont(font);

    auto* rowWidget = new QWidget(frame);
    rowWidget->setGeometry(row);
    auto* rowLayout = new QHBoxLayout(rowWidget);
    // The fullest row, Configuration, needs 6 × 121 + 5 × 20 = 826 pixels and has 848.
    rowLayout->setSpacing(kTileSpacing);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return frame;
}

// Works only inside a slot called through a signal: sender() is null on a direct call, which gives
// -1 just as a sender without the property does.
int CNewtab::SenderTile() const
{
    const QObject* tile = sender();
    const QVariant index = tile ? tile->property(kTileIndex) : QVariant();
    if (!index.isValid() || index.toInt() < 0 || index.toInt() >= int(std::size(kTiles)))
        return -1;
    return index.toInt();
}

void CNewtab::slot_tabstay()
{
    const int index = SenderTile();
    if (index < 0)
        return;
    // The order must follow the Group values, since the tile's group is used as the index.
    QLabel* const hovers[GROUPS] = {lable_Operation_hover, label_Seach_hover, label_Configration_hover};
    hovers[kTiles[index].group]->setText(TranslateKey(QLatin1String(kTiles[index].description)));
}

// Clears all three lines without asking which tile was left, so it needs no valid sender.
void CNewtab::slot_tableave()
{
    lable_Operation_hover->setText(QString());
    label_Seach_hover->setText(QString());
    label_Configration_hover->setText(QString());
}

// Only announces the wanted kind; opening the page is left to whoever is connected to the signal.
// An unknown sender is ignored.
void CNewtab::slot_tabclick()
{
    const int index = SenderTile();
    if (index >= 0)
        emit sig_TabOpen(kTiles[index].kind);
}

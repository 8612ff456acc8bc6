// The context's pictures: device-tree icons, title-bar images and picture slicing.
#include "CGlobalContext.h"
#include "GuiThread.h"

namespace {

// A row's kind and state are used unchecked as indexes into m_treeIconIndex, so a new row must
// stay below TREE_ICON_KINDS and TREE_ICON_STATES.
struct TreeIconCell
{
    int kind;
    int state;
    const char* name;
};

// In the order the icons are created; kind 5 shares one icon between its two states.
const TreeIconCell TREE_ICON_CELLS[] = {
    {0, 0, "Group"},        {1, 0, "DVROnline"},     {1, 1, "DVROffline"},     {2, 0, "CameraMonitor"},
    {2, 1, "CameraOnline"}, {2, 2, "CameraMonitor"}, {2, 3, "CameraPlayback"}, {3, 0, "IPCOnline"},
    {3, 1, "IPCOffline"},   {3, 2, "IPCMonitor"},    {3, 3, "IPCPlayback"},    {4, 1, "AlarmOut"},
    {4, 0, "AlarmIn"},
};

// LoadImages appends the images in this order, so a name's place here is its index in
// m_titleBarImages: "close" is 6. Inserting a name in the middle shifts the indexes of those after
// it.
const char* const TITLE_BAR_IMAGES[CGlobalContext::TITLE_BAR_IMAGE_COUNT] = {
    "addtab",
    "addtab_pass",
    "tab_list",
    "tab_list_pass",
    "title",
    "blank",
    "close",
    "close_pass",
    "min",
    "min_pass",
    "max",
    "max_pass",
    "reinstate",
    "reinstate_pass",
    "user",
    "user_pass",
    "setting",
    "setting_pass",
    "cpu",
    "cpu_red",
    "alarm_voice_on",
    "alarm_voice_off",
    "alarm_warning",
};

} // namespace

QString CGlobalContext::GetTreeIconPath(const QString& name) const
{
    return m_strSkinPath + QStringLiteral("/TreeIcon/") + name + QStringLiteral(".png");
}

// Fills the icon and title-bar tables from the current skin folder, and can run again after
// m_strSkinPath changes. m_iconStore is not cleared with m_treeIcons, so QIcon pointers handed out
// before a reload stay valid.
void CGlobalContext::LoadImages()
{
    ASSERT_GUI_THREAD();
    m_treeIcons.clear();
    // The store owns the icon and m_treeIcons borrows its pointer; the value returned is the
    // icon's index in m_treeIcons.
    const auto addIcon = [this](const char* name) {
        m_iconStore.push_back(std::make_unique<QIcon>(GetTreeIconPath(QLatin1String(name))));
        m_treeIcons.append(m_iconStore.back().get());
        return static_cast<int>(m_treeIcons.size() - 1);
    };
    // Indexes follow the row order: "Group" gets 0 and "AlarmIn" 12, so the shared icon added next
    // gets 13.
    for (const TreeIconCell& cell : TREE_ICON_CELLS)
        m_treeIconIndex[cell.kind][cell.state] = addIcon(cell.name);
    const int sharedAlarmOut = addIcon("AlarmOut");
    m_treeIconIndex[5][0] = sharedAlarmOut;
    m_treeIconIndex[5][1] = sharedAlarmOut;

    // An image that cannot be read is still appended, as a null QImage, which keeps the later
    // indexes in place.
    m_titleBarImages.clear();
    for (const char* name : TITLE_BAR_IMAGES)
        m_titleBarImages.append(
            QImage(m_strSkinPath + QStringLiteral("/TabImages/") + QLatin1String(name) + QStringLiteral(".png")));
}

// The icon stays owned by the context. Null comes back for a kind or state out of range, and also
// while no icons are loaded, because the index is checked against the list's size.
QIcon* CGlobalContext::GetTreeIcon(int kind, int state) const
{
    if (kind < 0 || kind >= TREE_ICON_KINDS || state < 0 || state >= TREE_ICON_STATES)
        return nullptr;
    const int index = m_treeIconIndex[kind][state];
    return index >= 0 && index < m_treeIcons.size() ? m_treeIcons.at(index) : nullptr;
}

// Cuts the picture into count columns of equal width and returns the one at index, counted from 0.
// The division drops the remainder: with a width of 103 and a count of 4 each slice is 25 wide,
// index 2 starts at x = 50, and the last 3 pixels belong to no slice.
QPixmap CGlobalContext::GetHSlicePixmap(const QString& file, int count, int index) const
{
    if (file.isEmpty() || count <= 0)
        return QPixmap();
    const QPixmap picture(file);
    const int sliceWidth = picture.width() / count;
    return picture.copy(sliceWidth * index, 0, sliceWidth, picture.height());
}

QPixmap CGlobalContext::GetVSlicePixmap(const QString& file, int count, int index) const
{
    // Refusing a count of 0 here keeps the division below from failing.
    if (file.isEmpty() || count <= 0)
        return QPixmap();
    const QPixmap picture(file);
    if (picture.isNull())
        return QPixmap();
    const int sliceHeight = picture.height() / count;
    return picture.copy(0, sliceHeight * index, picture.width(), sliceHeight);
}

/*
 * Shows the saved view groups and their views as a two-level tree and turns clicks on it into
 * edits or into an opened view. Each item carries its id and its kind, and the menu and
 * double-click handlers read both from the tree's current item. Edits go to XMLViewInfo and are
 * then announced through the main window, whose signal makes the trees rebuild themselves from the
 * stored data. Opening a view does not start any video directly: it registers a reopen target for
 * each usable window and then starts the reconnect timer.
 */
#include "CViewTreeWidget.h"

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CVideoGroupAddDialog.h"
#include "DeviceRef.h"
#include "FatherTabWidget.h"
#include "GuiThread.h"
#include "IMainWindowCalls.h"
#include "LiveViewRight.h"
#include "XMLViewInfo.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>

#include <memory>

namespace {

constexpr int kOpenedByOperator = 1;
constexpr int kWndsPerPage = CGlobalContext::LIVE_WNDS_PER_PAGE;

// The code travels in the action's data, where Onmenutriggered reads it back, so the translated
// text plays no part in choosing the action.
void AddEntry(QMenu* menu, const char* key, int code)
{
    menu->addAction(TranslateKey(QLatin1String(key)))->setData(code);
}

// Blocks until the box is closed. Only a result of 1 counts as consent; any other way out means
// no.
bool Ask(const char* key)
{
    CInformation box(nullptr);
    box.SetText(TranslateKey(QLatin1String(key)));
    box.ShowCancel();
    return box.exec() == 1;
}

// Goes through the main window instead of rebuilding one tree, because the other pages show the
// same views.
void UpdateViews()
{
    if (FatherTabWidget* const window = FatherTabWidget::Instance())
        window->EmitUpdateView();
}

} // namespace

CViewTreeWidget::CViewTreeWidget(int nPage, QWidget* parent)
    : QWidget(parent)
    , m_nPage(nPage)
{
    ASSERT_GUI_THREAD();
    setObjectName(QStringLiteral("CViewTreeWidget"));
    setWindowTitle(QStringLiteral("CViewTreeWidget"));
    resize(225, 345);
    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(11, 11, 11, 11);
    treeWidget = new CDeviceTreeWidget(this);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    // Not visible to the user, as the header is hidden below.
    treeWidget->headerItem()->setText(0, QStringLiteral("1"));
    horizontalLayout->addWidget(treeWidget);
    treeWidget->SetDragEnable(false);
    treeWidget->DisableDrop();
    treeWidget->header()->hide();
    treeWidget->m_strTag = QStringLiteral("1");
    // The first fill is done by hand; later ones come with the main window's update signal.
    slot_updatetree();
    connect(treeWidget, &CDeviceTreeWidget::sig_RclickAddGroup, this, &CViewTreeWidget::slot_RClickAddGroup);
    connect(treeWidget, &CDeviceTreeWidget::rightClicked, this, &CViewTreeWidget::slot_rightClicked);
    connect(treeWidget, &QTreeWidget::doubleClicked, this, &CViewTreeWidget::OnNMDblclkTree);
    if (FatherTabWidget* const window = FatherTabWidget::Instance())
        connect(window, &FatherTabWidget::sig_updateView, this, &CViewTreeWidget::slot_updatetree);
}

// Rebuilds the whole tree from the stored views. clear() deletes all items, so no item pointer and
// no current item survives this call; code that needs an id afterwards must have copied it before.
void CViewTreeWidget::slot_updatetree()
{
    ASSERT_GUI_THREAD();
    treeWidget->clear();
    const QString skin = CGlobalContext::GetInstance()->m_strSkinPath;
    const QIcon groupIcon(skin + QStringLiteral("/TreeIcon/Group.png"));
    const QIcon viewIcon(skin + QStringLiteral("/Common/view.png"));
    // The map sorts by id as text, so the groups appear in that order and not by name: id "10"
    // comes before id "2".
    QMap<QString, QString> groups;
    XMLViewInfo::GetGroups(groups);
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        auto* groupItem = new QTreeWidgetItem(treeWidget, QStringList{group.value()});
        groupItem->setIcon(0, groupIcon);
        groupItem->setData(0, ID_ROLE, group.key());
        // Groups and views keep their ids in the same role, so an id says nothing without the kind
        // stored here.
        groupItem->setData(0, KIND_ROLE, int(ITEM_GROUP));
        QMap<QString, QString> views;
        XMLViewInfo::GetViewsOfGroup(group.key(), views);
        for (auto view = views.cbegin(); view != views.cend(); ++view) {
            auto* viewItem = new QTreeWidgetItem(groupItem, QStringList{view.value()});
            viewItem->setIcon(0, viewIcon);
            viewItem->setData(0, ID_ROLE, view.key());
            viewItem->setData(0, KIND_ROLE, int(ITEM_VIEW));
        }
    }
    treeWidget->expandAll();
}

// The unique_ptr frees the menu on the path that returns null, for an item of unknown kind. The
// other paths release it to the caller.
QMenu* CViewTreeWidget::BuildMenu(QTreeWidgetItem* item) const
{
    auto menu = std::make_unique<QMenu>();
    if (!item) {
        AddEntry(menu.get(), "LiveView.New Group", MENU_NEW_GROUP);
        return menu.release();
    }
    switch (item->data(0, KIND_ROLE).toInt()) {
    case ITEM_GROUP:
        AddEntry(menu.get(), "LiveView.Delete Group", MENU_DELETE_GROUP);
        AddEntry(menu.get(), "LiveView.Edit Group", MENU_EDIT_GROUP);
        return menu.release();
    case ITEM_VIEW:
        AddEntry(menu.get(), "LiveView.Delete View", MENU_DELETE_VIEW);
        AddEntry(menu.get(), "LiveView.Edit View", MENU_EDIT_VIEW);
        return menu.release();
    default:
        return nullptr;
    }
}

// Takes ownership of the menu and accepts null, for which nothing is shown. exec() blocks, and the
// chosen entry runs through Onmenutriggered while the menu still exists; it is deleted when this
// method returns.
void CViewTreeWidget::RunMenu(QMenu* menu)
{
    std::unique_ptr<QMenu> owned(menu);
    if (!owned)
        return;
    connect(owned.get(), &QMenu::triggered, this, &CViewTreeWidget::Onmenutriggered);
    owned->exec(QCursor::pos());
}

void CViewTreeWidget::slot_RClickAddGroup()
{
    RunMenu(BuildMenu(nullptr));
}

void CViewTreeWidget::slot_rightClicked(QModelIndex index)
{
    // The index only decides which menu appears. The chosen entry then works on the tree's current
    // item.
    if (QTreeWidgetItem* const item = treeWidget->itemFromIndex(index))
        RunMenu(BuildMenu(item));
}

void CViewTreeWidget::Onmenutriggered(QAction* action)
{
    if (action)
        RunMenuAction(action->data().toInt());
}

void CViewTreeWidget::RunMenuAction(int code)
{
    switch (code) {
    case MENU_DELETE_GROUP:
        slot_DelGroup_click();
        break;
    case MENU_NEW_GROUP:
        slot_NewGroup_click();
        break;
    case MENU_EDIT_GROUP:
        slot_EditGroup_click();
        break;
    case MENU_DELETE_VIEW:
        slot_DelView_click();
        break;
    case MENU_EDIT_VIEW:
        slot_EditView_click();
        break;
    default:
        break;
    }
}

// Gives 0 when nothing is selected or the id is not a number, so callers check CurrentKind first.
int CViewTreeWidget::CurrentId() const
{
    const QTreeWidgetItem* const item = treeWidget->currentItem();
    return item ? item->data(0, ID_ROLE).toInt() : 0;
}

// 0 stands for no selection and equals neither item kind, so the kind tests in the slots also
// cover an empty selection.
int CViewTreeWidget::CurrentKind() const
{
    const QTreeWidgetItem* const item = treeWidget->currentItem();
    return item ? item->data(0, KIND_ROLE).toInt() : 0;
}

// A negative id means add. An id of 0 or more switches to rename mode, which must be set up before
// exec() blocks.
void CViewTreeWidget::RunNameDialog(int groupType, int id)
{
    CVideoGroupAddDialog dialog(nullptr);
    dialog.SetGroupType(groupType);
    if (id >= 0) {
        dialog.SetRenameMode();
        dialog.m_lID = id;
    }
    // Connects signal to signal, so each saved name makes the trees rebuild while the dialog may
    // still be open, as it is after Save and Continue.
    if (FatherTabWidget* const window = FatherTabWidget::Instance())
        connect(&dialog, &CVideoGroupAddDialog::sig_updateView, window, &FatherTabWidget::sig_updateView);
    dialog.resize(320, 120);
    dialog.exec();
}

void CViewTreeWidget::slot_NewGroup_click()
{
    RunNameDialog(CVideoGroupAddDialog::VIEW_GROUP, -1);
}

void CViewTreeWidget::slot_EditGroup_click()
{
    // The kind test keeps the id of a view from being used as the id of a group.
    if (CurrentKind() == ITEM_GROUP)
        RunNameDialog(CVideoGroupAddDialog::VIEW_GROUP, CurrentId());
}

void CViewTreeWidget::slot_EditView_click()
{
    if (CurrentKind() == ITEM_VIEW)
        RunNameDialog(CVideoGroupAddDialog::VIEW, CurrentId());
}

void CViewTreeWidget::slot_DelGroup_click()
{
    // The kind is tested first, so the question appears only when a group is selected.
    if (CurrentKind() != ITEM_GROUP || !Ask("LiveView.Are you sure to delete the groud?"))
        return;
    const QString id = QString::number(CurrentId());
    // Its views go with it: no tree could reach them any more.
    QMap<QString, QString> views;
    // The ids are collected into a separate map first, so deleting views does not disturb the
    // loop. The group goes last, and one update at the end covers all the deletions.
    XMLViewInfo::GetViewsOfGroup(id, views);
    for (auto view = views.cbegin(); view != views.cend(); ++view)
        XMLViewInfo::DeleteView(view.key());
    XMLViewInfo::DeleteGroup(id);
    UpdateViews();
}

void CViewTreeWidget::slot_DelView_click()
{
    if (CurrentKind() != ITEM_VIEW || !Ask("LiveView.Are you sure to delete the view?"))
        return;
    XMLViewInfo::DeleteView(QString::number(CurrentId()));
    UpdateViews();
}

// The key joins device id and channel number with a colon, for example "5:2", as OpenView builds
// it.
bool CViewTreeWidget::HasViewRight(const QString& key)
{
    return GrantsLiveView(CGlobalContext::GetInstance()->userChannelRights, key);
}

void CViewTreeWidget::OnNMDblclkTree(QModelIndex)
{
    ASSERT_GUI_THREAD();
    // Sent before OpenView, so the request to close comes ahead of the messages and targets for
    // the new view.
    emit sig_closeAllWnd();
    if (CurrentKind() != ITEM_VIEW)
        return;
    OpenView(QString::number(CurrentId()));
}

// Walks the saved window entries and prepares those that were playing. An entry with an empty
// field, an unusable window number, an unknown device or no window record on this page is passed
// over, and the rest go on.
bool CViewTreeWidget::OpenView(const QString& viewId)
{
    VIEWINFO view;
    XMLViewInfo::GetView(viewId, view);
    // An empty or non-numeric count becomes 0, and the page then keeps its current division.
    const int screens = view.ScreenNumber.toInt();
    if (screens > 0)
        emit sig_setPageNum(screens);
    CDataCenter* const store = CDataCenter::GetInstance();
    CGlobalContext* const context = CGlobalContext::GetInstance();
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    IMainWindowCalls* const window = IMainWindowCalls::Installed();
    const QString connecting = TranslateKey(QStringLiteral("LiveView.Connecting device now"));
    bool prepared = false;
    for (const VIEWWNDINFO& entry : view.WndList) {
        if (!HasViewRight(entry.DevID + QLatin1Char(':') + entry.ChannelNo))
            break;
        if (entry.PlayStatus.isEmpty() || entry.WndNo.isEmpty() || entry.DevID.isEmpty() ||
            entry.ChannelNo.isEmpty() || entry.RealPlayType.isEmpty() || entry.PlayStatus.toInt() != 1)
            continue;
        bool valid = false;
        // The flag is needed because toInt() also returns 0 for text that is not a number, and 0
        // is a valid window index.
        const int index = entry.WndNo.toInt(&valid);
        // A window number from the file indexes the records only inside the page.
        if (!valid || index < 0 || index >= kWndsPerPage)
            continue;
        const int devId = entry.DevID.toInt();
        const int channel = entry.ChannelNo.toInt();
        if (!DeviceRef(store->GetDevice(devId)) || !context->GetLiveWndInfo(m_nPage, index))
            continue;
        // Puts the page in the thousands: window 5 of page 2 becomes 2005. The messages, the title
        // and the reopen target all use this number.
        const int wndNo = m_nPage * 1000 + index;
        // The main window calls may not be installed. The texts are then left out, but the target
        // is still registered.
        if (window)
            window->EmitSetWndMessage(wndNo, 0, connecting);
        handle->NotifyDeviceAdded(devId);
        if (window)
            window->EmitSetWndTitle(wndNo, 0, store->GetChannelDisplayName(devId, channel));
        ReopenTarget target;
        target.devId = devId;
        target.channel = channel;
        target.streamType = entry.RealPlayType.toInt();
        target.openKind = kOpenedByOperator;
        target.neverFocus = entry.NerverFocus.toInt();
        handle->WaitForReopen(wndNo, target);
        prepared = true;
    }
    // Started once after the loop, when all targets are registered, and not at all when no window
    // was prepared.
    if (prepared && window)
        window->EmitStartReconnectTimer();
    return prepared;
}

/*
 * Edits a tour task: its name, its time, its number of windows and the channels of each window.
 * The table shows the active window only and holds its unsaved changes, while the XMLTask holds
 * the rest. slot_saveTable writes the table into a window and slot_updateTable fills it from one;
 * the grid's signals sig_Activechangebefor and sig_activeWnd call them. Channels dragged from the
 * tree become table rows, and OK saves the shown table, checks the entries and accepts. SetTask
 * has to supply the task first, as OK does nothing without one.
 */
#include "CTaskEditDialog.h"
#include "WheelNeedsFocus.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "CMosaiq.h"
#include "CPortTable.h"
#include "CentredTableItem.h"
#include "CmbStreamDelegate.h"
#include "DeviceRef.h"
#include "InformationBox.h"
#include "SkinStyleSheet.h"
#include "TaskNameRules.h"
#include "TimeDelegate.h"
#include "TreeItemRoles.h"
#include "XMLTask.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

// The stream numbers stored with a channel in the task. The table keeps them as item data, and
// StreamText turns them into words.
constexpr int kMainStream = 1;
constexpr int kSubStream = 2;
constexpr int kGridWindows = 75;
constexpr int kNewTaskWindows = 4;
// One literal, as the language file spells the key.
// clang-format off
constexpr char kStaySumQuestion[] = LANG_KEY("TourTask.The task time is less than the sum of the channel time under a certain window, which will cause certain channel rounds to fail and continue to be saved?");
// clang-format on

struct ColumnForm
{
    const char* header;
    int width;
};

// Indexed by column number, so the entries must stay in the order of the COL_ constants;
// BuildTable takes both header and width from here.
const ColumnForm kColumns[CTaskEditDialog::COLUMNS] = {
    {LANG_KEY("TourTask.No."), 90},          {LANG_KEY("TourTask.Device Name"), 140},
    {LANG_KEY("TourTask.Channel No"), 90},   {LANG_KEY("TourTask.Stay Time(s)"), 120},
    {LANG_KEY("TourTask.Stream Type"), 140}, {LANG_KEY("TourTask.Operation"), 140},
};

// A positive whole number without a leading zero.
QRegularExpressionValidator* PositiveNumber(QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]*")), parent);
}

QString StreamText(int stream)
{
    if (stream == kMainStream)
        return TranslateKey("TourTask.Main Stream");
    if (stream == kSubStream)
        return TranslateKey("TourTask.Sub Stream");
    // A stream number other than 1 or 2 is shown as it is, so the row stays readable.
    return QString::number(stream);
}

// Channels count from 0 in the data and from 1 on screen, so channel 0 is shown with the number 1.
QString ChannelText(int channel)
{
    return TranslateKey("TourTask.channel") + QLatin1Char(' ') + QString::number(channel + 1);
}

QLabel* FormLabel(QWidget* parent, const char* name, const char* key)
{
    auto* label = new QLabel(TranslateKey(QLatin1String(key)), parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(23);
    return label;
}

QLineEdit* FormLine(QWidget* parent, const char* name)
{
    auto* line = new QLineEdit(parent);
    line->setObjectName(QLatin1String(name));
    line->setMinimumHeight(23);
    return line;
}

QPushButton* FormButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QPushButton(TranslateKey(QLatin1String(key)), parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(75, 23);
    return button;
}

} // namespace

CTaskEditDialog::CTaskEditDialog(QWidget* parent, CDataCenter* store)
    : CTitleDialog(parent, true)
    , m_pStore(store)
{
    SetTitle(TranslateKey("TourTask.Task Editor"));
    // Creates m_pGridHost, which the grid below needs as its parent, so the form is built first.
    BuildForm(AddContentForm(QStringLiteral("CTaskEditDialog"), QSize(827, 663)));

    m_pGrid = new CMosaiq(m_pGridHost, WND_TYPE_TOUR, kGridWindows);
    auto* gridLayout = new QGridLayout(m_pGridHost);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);
    gridLayout->setSizeConstraint(QLayout::SetMaximumSize);
    gridLayout->addWidget(m_pGrid, 0, 0);
    // Set before the signals are connected, so this first layout does not reach the slots. SetTask
    // replaces it with the task's own count.
    m_pGrid->SetShowWndNo(kNewTaskWindows);
    // Adds its widgets to m_pGrid, so the grid must exist by now.
    BuildToolBarWidgets();

    connect(m_pGrid, &CMosaiq::sig_wndNumberChanged, this, &CTaskEditDialog::slot_wndNumberChanged);
    connect(m_pGrid, &CMosaiq::sig_activeWnd, this, &CTaskEditDialog::slot_updateTable);
    connect(m_pGrid, &CMosaiq::sig_ChangeWnd, this, &CTaskEditDialog::slot_ChangeWnd);
    connect(m_pGrid, &CMosaiq::sig_Activechangebefor, this, &CTaskEditDialog::slot_saveTable);
    connect(m_pGrid, &CMosaiq::sig_DragEvent, this, &CTaskEditDialog::slot_DragEvent);
    connect(m_pBtnOk, &QPushButton::clicked, this, &CTaskEditDialog::slot_btnOkclick);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &CTaskEditDialog::slot_btnCancelclick);
    WheelNeedsFocus(this);
}

CTaskEditDialog::~CTaskEditDialog() = default;

void CTaskEditDialog::BuildForm(QWidget* centralWidget)
{
    auto* gridLayout = new QGridLayout(centralWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(9, 9, 9, 9);
    gridLayout->addLayout(horizontalLayout, 0, 0);

    m_pTree = new CLoginDeviceTree(centralWidget, 0);
    m_pTree->setObjectName(QStringLiteral("TreeWnd"));
    m_pTree->setMinimumWidth(210);
    m_pTree->setMaximumWidth(230);
    horizontalLayout->addWidget(m_pTree);

    auto* taskWnd = new QWidget(centralWidget);
    taskWnd->setObjectName(QStringLiteral("TaskWnd"));
    taskWnd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* verticalLayout = new QVBoxLayout(taskWnd);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addWidget(taskWnd);

    auto* nameRow = new QWidget(taskWnd);
    nameRow->setObjectName(QStringLiteral("widget_5"));
    nameRow->setMinimumHeight(23);
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    nameLayout->setSpacing(9);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->addWidget(FormLabel(nameRow, "labTaskName", LANG_KEY("TourTask.Task Name:")));
    m_pLineTaskName = FormLine(nameRow, "lineTaskName");
    nameLayout->addWidget(m_pLineTaskName);
    nameLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    nameLayout->addWidget(FormLabel(nameRow, "labTaskTime", LANG_KEY("TourTask.Task Time:")));
    m_pLineTaskTime = FormLine(nameRow, "lineTaskTime");
    m_pLineTaskTime->setValidator(PositiveNumber(m_pLineTaskTime));
    nameLayout->addWidget(m_pLineTaskTime);
    nameLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addWidget(nameRow);

    m_pGridHost = new QWidget(taskWnd);
    m_pGridHost->setObjectName(QStringLiteral("widget_3"));
    m_pGridHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout->addWidget(m_pGridHost, 1);

    m_pTable = new CPortTable(taskWnd);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    m_pTable->setMaximumHeight(200);
    verticalLayout->addWidget(m_pTable);
    BuildTable();

    auto* buttonRow = new QWidget(centralWidget);
    buttonRow->setObjectName(QStringLiteral("widget_2222"));
    buttonRow->setMinimumHeight(30);
    auto* buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttonLayout->setSpacing(6);
    buttonLayout->setContentsMargins(11, 11, 11, 11);
    buttonLayout->addItem(new QSpacerItem(626, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnOk = FormButton(buttonRow, "btnOk", LANG_KEY("TourTask.Ok"));
    m_pBtnCancel = FormButton(buttonRow, "btnCancel", LANG_KEY("TourTask.Cancel"));
    buttonLayout->addWidget(m_pBtnOk);
    buttonLayout->addWidget(m_pBtnCancel);
    gridLayout->addWidget(buttonRow, 1, 0);
}

void CTaskEditDialog::BuildTable()
{
    m_pTable->setColumnCount(COLUMNS);
    QStringList headers;
    for (const ColumnForm& column : kColumns)
        headers << TranslateKey(QLatin1String(column.header));
    m_pTable->setHorizontalHeaderLabels(headers);
    for (int column = 0; column < COLUMNS; ++column)
        m_pTable->setColumnWidth(column, kColumns[column].width);
    m_pTable->verticalHeader()->hide();
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pTable->EnableRowNumber();
    // The row buttons take their pictures from the tour page's sheet.
    const CGlobalContext* context = CGlobalContext::GetInstance();
    m_pTable->setStyleSheet(
        ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/tourtasksheet.qss"), context->m_strSkinPath));
    // Only the stay and stream columns get a delegate, and AppendRow makes just these two cells
    // editable.
    m_pTable->setItemDelegateForColumn(COL_STAY, new TimeDelegate(m_pTable));
    m_pTable->setItemDelegateForColumn(
        COL_STREAM, new CmbStreamDelegate(m_pTable, LANG_KEY("TourTask.Main Stream"), LANG_KEY("TourTask.Sub Stream")));
}

void CTaskEditDialog::BuildToolBarWidgets()
{
    m_pStayLabel = new QLabel(TranslateKey("TourTask.Stay Time(S):"), this);
    m_pStayLabel->setObjectName(QStringLiteral("labStayTime"));
    m_pStreamLabel = new QLabel(TranslateKey("TourTask.Stream Type:"), this);
    m_pStreamLabel->setObjectName(QStringLiteral("labStreamType"));
    // These two inputs are defaults for channels dropped later: slot_DragEvent copies them into
    // the new row, and changing them leaves existing rows alone.
    m_pStayEdit = new QLineEdit(QStringLiteral("10"), this);
    m_pStayEdit->setObjectName(QStringLiteral("lineStayTime"));
    m_pStayEdit->setValidator(PositiveNumber(m_pStayEdit));
    m_pStreamCombo = new QComboBox(this);
    m_pStreamCombo->setObjectName(QStringLiteral("cmbStream"));
    // A transparent 1 x 24 icon gives the combo's rows their height.
    QPixmap rowHeight(1, 24);
    rowHeight.fill(Qt::transparent);
    m_pStreamCombo->setIconSize(QSize(1, 24));
    // slot_DragEvent decides by position, with index 0 as main stream and anything else as sub
    // stream, so the order of these two items matters.
    m_pStreamCombo->addItem(QIcon(rowHeight), TranslateKey("TourTask.Main Stream"), kMainStream);
    m_pStreamCombo->addItem(QIcon(rowHeight), TranslateKey("TourTask.Sub Stream"), kSubStream);
    // New channels start with the sub stream unless the user picks another.
    m_pStreamCombo->setCurrentIndex(1);
    m_pGrid->addWidget(m_pStreamCombo);
    m_pGrid->addWidget(m_pStreamLabel);
    m_pGrid->addWidget(m_pStayEdit);
    m_pGrid->addWidget(m_pStayLabel);
}

// Loads a task for editing, or empties the table when given null. The pointer is kept and the
// slots write through it, so the task must stay alive while the dialog is in use; channel changes
// can reach it before OK is pressed.
void CTaskEditDialog::SetTask(XMLTask* task)
{
    // The old task is dropped before the table is emptied, so the empty table cannot be saved into
    // it.
    m_pTask = nullptr;
    m_pTable->setRowCount(0);
    // Resets the result of an earlier run, so a reused dialog does not still report that it was
    // accepted.
    setResult(QDialog::Rejected);
    if (!task)
        return;
    m_pTask = task;
    // The window count is set before the table is filled, because slot_updateTable asks the grid
    // for its active window.
    m_pGrid->SetShowWndNo(task->GetWindowCount());
    m_pLineTaskName->setText(QString::fromUtf8(task->GetName()));
    m_pLineTaskTime->setText(QString::number(task->GetTime()));
    RefreshWindowCounts();
    slot_updateTable();
}

// Shows each window's number of stored channels on the grid. The numbers come from the task, so
// rows that are still only in the table are not counted; the drag and delete slots set the active
// window's number from the table instead.
void CTaskEditDialog::RefreshWindowCounts()
{
    if (!m_pTask)
        return;
    for (int window = 0; window < m_pTask->GetWindowCount(); ++window) {
        const XMLWindow* w = m_pTask->GetWindow(window);
        m_pGrid->setTour(window, w ? w->GetChannelCount() : 0);
    }
}

bool CTaskEditDialog::DeviceExists(int deviceId) const
{
    return DeviceRef(m_pStore->GetDevice(deviceId)) != nullptr;
}

// Adds one channel at the end of the table. The device id, channel number and stream go into
// Qt::UserRole, and slot_saveTable reads them from there, so the shown words can be translated
// freely. The stay time is the exception: it is read back from the cell's text.
void CTaskEditDialog::AppendRow(const QString& deviceName, int deviceId, int channel, const QString& stay, int stream)
{
    const int row = m_pTable->rowCount();
    m_pTable->insertRow(row);
    m_pTable->setItem(row, COL_NO, CentredTableItem(QString(), false));
    QTableWidgetItem* device = CentredTableItem(deviceName, false);
    device->setData(Qt::UserRole, deviceId);
    m_pTable->setItem(row, COL_DEVICE, device);
    QTableWidgetItem* channelItem = CentredTableItem(ChannelText(channel), false);
    channelItem->setData(Qt::UserRole, channel);
    m_pTable->setItem(row, COL_CHANNEL, channelItem);
    m_pTable->setItem(row, COL_STAY, CentredTableItem(stay, true));
    QTableWidgetItem* streamItem = CentredTableItem(StreamText(stream), true);
    streamItem->setData(Qt::UserRole, stream);
    m_pTable->setItem(row, COL_STREAM, streamItem);
    SetRowButtons(row);
}

// Gives a row its up, down and delete buttons. The buttons do not store a row number, as it would
// go stale when rows move; SenderRow finds the row by comparing cell widgets. For that to work
// each button must stay a direct child of the cell.
void CTaskEditDialog::SetRowButtons(int row)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const struct
    {
        const char* name;
        const char* tip;
        void (CTaskEditDialog::*slot)();
    } buttons[] = {
        {"btnMoveup", LANG_KEY("TourTask.Move up"), &CTaskEditDialog::btnup_click},
        {"btnMovedown", LANG_KEY("TourTask.Move down"), &CTaskEditDialog::btndown_click},
        {"btnDelete", LANG_KEY("TourTask.Delete"), &CTaskEditDialog::btnDelete_click},
    };
    for (const auto& form : buttons) {
        auto* button = new QPushButton(cell);
        button->setObjectName(QLatin1String(form.name));
        button->setFixedSize(18, 18);
        button->setToolTip(TranslateKey(QLatin1String(form.tip)));
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, form.slot);
    }
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pTable->setCellWidget(row, COL_OPERATION, cell);
}

void CTaskEditDialog::slot_wndNumberChanged(int count)
{
    // A count that the task refuses, shown by a nonzero result, leaves the active window and the
    // numbers as they are.
    if (!m_pTask || m_pTask->SetWindowCount(count) != 0)
        return;
    // Windows count from 0. Going from 9 to 4 windows with window 6 active moves the active one to
    // 3, the last that remains.
    if (m_pGrid->activeWndNo() >= count)
        m_pGrid->SetActiveWnd(count - 1);
    RefreshWindowCounts();
}

// Refills the table from the task's copy of the active window. Rows not yet saved are discarded,
// so slot_saveTable has to run before this when they matter.
void CTaskEditDialog::slot_updateTable()
{
    m_pTable->setRowCount(0);
    if (!m_pTask)
        return;
    XMLWindow* window = m_pTask->GetWindow(m_pGrid->activeWndNo());
    if (!window)
        return;
    // Channels of deleted devices are left out, and so leave the window at its next save.
    for (const auto& channel : window->Channels()) {
        // The reference lasts until the end of this pass, so DevName can be read while the row is
        // made.
        const DeviceRef device(m_pStore->GetDevice(channel->id));
        if (!device)
            continue;
        AppendRow(QString::fromUtf8(device->DevName), channel->id, channel->no, QString::number(channel->timeSpan),
                  channel->subStream);
    }
}

// Replaces a window's channels with the table's rows, in table order. The window is a parameter
// because the table may belong to a window that is about to stop being active. Without a task or
// such a window nothing is written.
void CTaskEditDialog::slot_saveTable(int window)
{
    XMLWindow* w = m_pTask ? m_pTask->GetWindow(window) : nullptr;
    if (!w)
        return;
    // The list is rebuilt from nothing, so deleted and moved rows need no tracking of their own.
    w->ClearChannels();
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        const int deviceId = m_pTable->item(row, COL_DEVICE)->data(Qt::UserRole).toInt();
        // A device may have been deleted since its row was added; such a row is left out of the
        // task but stays in the table.
        if (!DeviceExists(deviceId))
            continue;
        w->AddChannel(deviceId, m_pTable->item(row, COL_CHANNEL)->data(Qt::UserRole).toInt(),
                      m_pTable->item(row, COL_STREAM)->data(Qt::UserRole).toInt(),
                      m_pTable->item(row, COL_STAY)->text().toInt(), 0);
    }
}

// Adds a channel dropped from the tree to the window it was dropped on. Tree nodes of another kind
// are ignored. The same channel may be dropped more than once, and each drop makes a row of its
// own.
void CTaskEditDialog::slot_DragEvent(QTreeWidgetItem* item, int window)
{
    if (!item || item->data(0, TREE_KIND_ROLE).toInt() != TREE_NODE_CHANNEL)
        return;
    const int deviceId = item->data(0, TREE_DEVICE_ROLE).toInt();
    // The name is copied inside the block, so the device reference ends before the grid and table
    // are changed.
    QString deviceName;
    {
        const DeviceRef device(m_pStore->GetDevice(deviceId));
        if (!device)
            return;
        deviceName = QString::fromUtf8(device->DevName);
    }
    // AppendRow adds to whatever the table shows, so the target window has to be active first.
    // This comes after the device check, so a drop that fails does not switch windows.
    m_pGrid->SetActiveWnd(window);
    const int stream = m_pStreamCombo->currentIndex() == 0 ? kMainStream : kSubStream;
    AppendRow(deviceName, deviceId, item->data(0, TREE_ID_ROLE).toInt(), m_pStayEdit->text(), stream);
    // The new row is not in the task yet, so the number is taken from the table.
    m_pGrid->setTour(window, m_pTable->rowCount());
}

// Shows a message for the first entry that fails and stops there, so the user sees one message at
// a time. It only reads the two lines and changes nothing in the task.
bool CTaskEditDialog::CheckEntries()
{
    const QString name = m_pLineTaskName->text();
    if (name.isEmpty()) {
        ShowInformation(TranslateKey("TourTask.input Task Name!"));
        return false;
    }
    if (m_pLineTaskTime->text().isEmpty()) {
        ShowInformation(TranslateKey("TourTask.input Task Time!"));
        return false;
    }
    if (TaskNameRules::IsTooLong(name)) {
        ShowInformation(TranslateKey("TourTask.Task Name too long!"));
        return false;
    }
    return true;
}

// Compares each window's total with the task time. Only a larger total counts: with a task time of
// 60, a total of 60 passes and 61 does not. It reads the task, not the table, and needs m_pTask to
// be set.
bool CTaskEditDialog::StaysExceedTaskTime() const
{
    for (int window = 0; window < m_pTask->GetWindowCount(); ++window) {
        const XMLWindow* w = m_pTask->GetWindow(window);
        if (w && w->GetTotalTime() > m_pTask->GetTime())
            return true;
    }
    return false;
}

void CTaskEditDialog::slot_btnOkclick()
{
    if (!m_pTask)
        return;
    // Saved before the checks, because the time comparison below reads the task. The rows are
    // therefore stored even when an entry is then refused.
    slot_saveTable(m_pGrid->activeWndNo());
    if (!CheckEntries())
        return;
    // Name and time go into the task before the question, as StaysExceedTaskTime compares with the
    // stored time. If the user declines, the dialog stays open and both remain set.
    m_pTask->SetName(m_pLineTaskName->text().toUtf8().constData());
    m_pTask->SetTime(m_pLineTaskTime->text().toInt());
    if (StaysExceedTaskTime()) {
        CInformation question(this);
        question.SetText(TranslateKey(QLatin1String(kStaySumQuestion)));
        question.ShowCancel();
        // Totals that are too long are a warning, not an error: the answer 1 goes on to accept().
        if (question.exec() != 1)
            return;
    }
    accept();
}

void CTaskEditDialog::slot_btnCancelclick()
{
    reject();
}

void CTaskEditDialog::slot_Closewindow()
{
    reject();
}

// Swaps the contents of two windows after one was dragged onto the other, leaving the target
// active.
void CTaskEditDialog::slot_ChangeWnd(int source, int target)
{
    m_pGrid->SetActiveWnd(target);
    if (m_pTask)
        m_pTask->SwapWindows(source, target);
    RefreshWindowCounts();
    // The swap changes what the active window holds, so the table has to be read again.
    slot_updateTable();
}

// Finds the row whose button was clicked, or -1. sender() is only set while a slot runs from a
// signal, so a direct call of the button slots ends here with -1 and does nothing.
int CTaskEditDialog::SenderRow() const
{
    const auto* button = qobject_cast<QWidget*>(sender());
    if (!button)
        return -1;
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        if (m_pTable->cellWidget(row, COL_OPERATION) == button->parentWidget())
            return row;
    }
    return -1;
}

void CTaskEditDialog::btnup_click()
{
    const int row = SenderRow();
    if (row < 0)
        return;
    // Selected even when the row is already at the top and cannot move, so the click still shows
    // which row it meant.
    m_pTable->selectRow(row);
    if (row == 0)
        return;
    MoveRow(row, row - 1);
    m_pTable->selectRow(row - 1);
}

void CTaskEditDialog::btndown_click()
{
    const int row = SenderRow();
    if (row < 0)
        return;
    m_pTable->selectRow(row);
    if (row + 1 >= m_pTable->rowCount())
        return;
    // Moves the lower neighbour up instead of this row down. MoveRow counts its target before the
    // old row is removed, so MoveRow(row, row + 1) would leave the order unchanged.
    MoveRow(row + 1, row);
    m_pTable->selectRow(row + 1);
}

void CTaskEditDialog::btnDelete_click()
{
    const int row = SenderRow();
    if (row < 0)
        return;
    m_pTable->selectRow(row);
    m_pTable->removeRow(row);
    // The task still has the deleted channel until the next save, so the number comes from the
    // table.
    m_pGrid->setTour(m_pGrid->activeWndNo(), m_pTable->rowCount());
}

// Moves a row to stand before the row that is at index to when the call starts; to may equal the
// row count, which means the end. Invalid indexes and a move onto itself are ignored.
void CTaskEditDialog::MoveRow(int from, int to)
{
    const int rows = m_pTable->rowCount();
    if (from == to || from < 0 || to < 0 || from >= rows || to > rows)
        return;
    const bool downwards = from < to;
    m_pTable->insertRow(to);
    // The insertion pushes down the rows from index to onwards. Moving 3 to 2 leaves the old row
    // at 4, while moving 1 to 3 leaves it at 1.
    const int source = downwards ? from : from + 1;
    // takeItem hands over the item itself, so the ids in Qt::UserRole and any edited text move
    // along. The operation column holds a widget, not an item, and is left out.
    for (int column = COL_NO; column < COL_OPERATION; ++column)
        m_pTable->setItem(to, column, m_pTable->takeItem(source, column));
    // The old row's button cell goes with its row; the moved row gets one of its own.
    SetRowButtons(to);
    m_pTable->removeRow(source);
    // Removing an old row above the target shifts the moved one up by one: moving 1 to 3 ends at
    // row 2, while moving 3 to 2 ends at row 2 directly.
    m_pTable->selectRow(downwards ? to - 1 : to);
}

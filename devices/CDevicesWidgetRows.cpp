// The rows of the device page's tables and what their buttons do.
#include "CDevicesWidget.h"

#include "CConfigureHandle.h"
#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CIPTableWidgetItem.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "DeviceOperationLog.h"
#include "DeviceRef.h"
#include "DeviceTableRoles.h"
#include "FatherTabWidget.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "UserRights.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// The menu right that lets the operator configure devices.
// The SDK factory whose devices are configured by a request to the logic, not on the page.
constexpr int kRequestConfiguredFactory = 12;
// Counted from 0. The Ali table has one column fewer than the other two, so it ends at the status
// column and has no column for row buttons.
constexpr int kOperationColumn = 9;
constexpr int kStatusColumn = 8;

QPushButton* RowButton(QWidget* cell, const char* name, const char* tipKey)
{
    auto* button = new QPushButton(cell);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(18, 18);
    button->setMaximumSize(18, 18);
    button->setToolTip(TranslateKey(QLatin1String(tipKey)));
    return button;
}

// Gives null for a missing item, for an empty role and for an object that is not a push button, so
// callers need just one test. Ali rows rely on this, as their roles hold null pointers.
QPushButton* ButtonUnder(const QTableWidgetItem* item, int role)
{
    return item ? qobject_cast<QPushButton*>(item->data(role).value<QObject*>()) : nullptr;
}

// The text of a cell, making its item first when the row has none there yet.
QTableWidgetItem* SetCellText(QTableWidget* table, int row, int column, const QString& text)
{
    QTableWidgetItem* item = table->item(row, column);
    if (item) {
        item->setText(text);
        return item;
    }
    // The item class is chosen only when the cell is first made. Later calls change the text of
    // the same item, so the address column keeps its own class and data stored under the item's
    // roles survives.
    item = column == 2 ? new CIPTableWidgetItem(text) : new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    table->setItem(row, column, item);
    return item;
}

// Runs its own event loop until the operator answers, so broadcasts can change the tables before
// it returns. Row numbers taken before the call must not be used after it.
bool AskDelete()
{
    CInformation box(nullptr);
    box.SetText(TranslateKey(QStringLiteral("Device.Are you sure to delete the device?")));
    box.ShowCancel();
    return box.exec() == 1;
}

} // namespace

void CDevicesWidget::InsertLocalDeviceRow(int row, DEVICEINFO* device, const QString& groupName)
{
    InsertDeviceRow(tableAll, DeviceTableKind::Local, row, *device, groupName);
}

void CDevicesWidget::InsertDanaDeviceRow(int row, DEVICEINFO* device, const QString& groupName)
{
    InsertDeviceRow(tableDana, DeviceTableKind::Danale, row, *device, groupName);
}

void CDevicesWidget::InsertAliDeviceRow(int row, DEVICEINFO* device, const QString& groupName)
{
    InsertDeviceRow(tableAli, DeviceTableKind::Ali, row, *device, groupName);
}

// Builds one row in a fixed order: button cell, column 0, the text cells, then the button states.
// The row may be at most rowCount(), because Qt ignores an insert beyond the end. For an existing
// row the cells are reused, while column 0 and the button cell are replaced.
void CDevicesWidget::InsertDeviceRow(QTableWidget* table, DeviceTableKind kind, int row, const DEVICEINFO& device,
                                     const QString& groupName)
{
    if (row >= table->rowCount())
        table->insertRow(row);
    QWidget* cell = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnConfig = nullptr;
    // Ali rows get no buttons at all, Danale rows get modify, login and delete, and local rows get
    // the configuration button as well. Pointers left null here are still stored in the items
    // below.
    if (kind != DeviceTableKind::Ali) {
        cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setSpacing(10);
        layout->setContentsMargins(0, 0, 0, 0);
        QPushButton* btnModify = RowButton(cell, "btnModify", LANG_KEY("Device.Modify"));
        layout->addWidget(btnModify);
        if (kind == DeviceTableKind::Local) {
            btnConfig = RowButton(cell, "btnConfig", LANG_KEY("Device.Go to device config"));
            // The right is read once, when the row is made; the click handler reads it again.
            btnConfig->setVisible(HasMenuRight(m_pContext->m_nUserRights, MENU_RIGHT_DEVICECFG));
            layout->addWidget(btnConfig);
            connect(btnConfig, &QPushButton::clicked, this, &CDevicesWidget::btnConfig_click);
        }
        btnLogin = RowButton(cell, "btnLogin", LANG_KEY("Device.Login"));
        // Checked stands for logged in. Qt toggles a checkable button before it emits clicked,
        // which btnLogInOrOut_click has to undo.
        btnLogin->setCheckable(true);
        layout->addWidget(btnLogin);
        QPushButton* btndelete = RowButton(cell, "btndelete", LANG_KEY("Device.Delete"));
        layout->addWidget(btndelete);
        layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        connect(btnModify, &QPushButton::clicked, this, &CDevicesWidget::btnModify_click);
        connect(btnLogin, &QPushButton::clicked, this, &CDevicesWidget::btnLogInOrOut_click);
        connect(btndelete, &QPushButton::clicked, this, &CDevicesWidget::btnDelete_click);
    }

    // Column 0 first and whole: each change there makes the page read column 0 of every row.
    auto* first = new QTableWidgetItem(QString::number(row + 1));
    first->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    if (kind == DeviceTableKind::Local)
        first->setCheckState(Qt::Unchecked);
    // The table finds the login button through this item later, without searching the cell widget.
    // It is set before setItem so that the item enters the table complete.
    first->setData(LOGIN_BUTTON_ROLE, QVariant::fromValue<QObject*>(btnLogin));
    table->setItem(row, 0, first);
    FillRow(table, kind, row, device, groupName);
    // The table takes ownership of the cell, which was made without a parent; the layout's buttons
    // go with it when the row is removed.
    if (cell)
        table->setCellWidget(row, kOperationColumn, cell);
    // Must follow FillRow, which creates the status item; before that, item() would return null on
    // a new row. SetRowButtons comes last because it reads both button pointers back from the
    // items.
    table->item(row, kStatusColumn)->setData(CONFIG_BUTTON_ROLE, QVariant::fromValue<QObject*>(btnConfig));
    SetRowButtons(table, row, device.LoginHandle != 0, device.LoginHandle != 0 && IsConfigurableDevice(device));
}

// Leaves column 0 alone, so an update keeps the row's check mark and login button pointer. The
// status item is changed in place too, which keeps its configuration button pointer.
void CDevicesWidget::FillRow(QTableWidget* table, DeviceTableKind kind, int row, const DEVICEINFO& device,
                             const QString& groupName)
{
    const QByteArray name = FixedText(device.DevName);
    // A device without a name shows its address in column 1 as well as in column 2. The id stored
    // on the column 1 item is what ties the row to the store, whatever text the cell shows.
    const QByteArray address = FixedText(device.Adress);
    SetCellText(table, row, 1, QString::fromUtf8(name.isEmpty() ? address : name))
        ->setData(DEVICE_ID_ROLE, qint64(device.ID));
    SetCellText(table, row, 2, QString::fromUtf8(address));
    SetCellText(table, row, 3, ModelText(device.DevFac));
    SetCellText(table, row, 4, TranslateKey(QLatin1String(DeviceTypeKey(device.DevType))));
    SetCellText(table, row, 5, QString::number(static_cast<unsigned>(device.Port)));
    SetCellText(table, row, 6, QString::fromUtf8(FixedText(device.MAC)));
    SetCellText(table, row, 7, groupName);
    SetRowStatus(table, row, DeviceRowStatus(kind, device.ConnState, device.LoginHandle));
}

// pictureHalf indexes the two state icons directly, so it must be 0 for online or 1 for offline.
void CDevicesWidget::SetRowStatus(QTableWidget* table, int row, const RowStatus& status)
{
    SetCellText(table, row, kStatusColumn, TranslateKey(QLatin1String(status.textKey)))
        ->setIcon(m_stateIcons[status.pictureHalf]);
}

// A row without one of the buttons is simply passed over for it. setChecked does not emit clicked,
// so showing a new state here does not start a login or logout.
void CDevicesWidget::SetRowButtons(QTableWidget* table, int row, bool loggedIn, bool configEnabled)
{
    if (QPushButton* btnConfig = ButtonUnder(table->item(row, kStatusColumn), CONFIG_BUTTON_ROLE))
        btnConfig->setEnabled(configEnabled);
    if (QPushButton* btnLogin = ButtonUnder(table->item(row, 0), LOGIN_BUTTON_ROLE)) {
        btnLogin->setChecked(loggedIn);
        btnLogin->setToolTip(TranslateKey(loggedIn ? QStringLiteral("Device.LogOut") : QStringLiteral("Device.Login")));
    }
}

QString CDevicesWidget::ModelText(int sdkFactory) const
{
    // The factory's Info text serves as a translation key. When the store has no such factory, the
    // "Device.Ny" text is shown instead.
    SDKFACINFO factory;
    if (CDataCenter::GetInstance()->GetSdkFactory(sdkFactory, &factory) != 0)
        return TranslateKey(QStringLiteral("Device.Ny"));
    return TranslateKey(QString::fromUtf8(FixedText(factory.Info)));
}

// Works only inside a slot that a row button's signal called, since it starts from sender(). The
// button's parent is the cell widget, and the row is the one where the table holds that very
// widget. Searching afresh at each click keeps the result right after rows were removed above it.
// *table is written only on success. The Ali table is not searched, as its rows have no buttons.
int CDevicesWidget::SenderRow(QTableWidget** table)
{
    const auto* button = qobject_cast<QWidget*>(sender());
    const QWidget* cell = button ? button->parentWidget() : nullptr;
    if (!cell)
        return -1;
    for (QTableWidget* candidate : {static_cast<QTableWidget*>(tableAll), static_cast<QTableWidget*>(tableDana)}) {
        for (int row = 0; row < candidate->rowCount(); ++row) {
            if (candidate->cellWidget(row, kOperationColumn) == cell) {
                candidate->selectRow(row);
                *table = candidate;
                return row;
            }
        }
    }
    return -1;
}

void CDevicesWidget::btnConfig_click()
{
    // The button is hidden without the right; a click reaching here anyway is refused.
    if (!HasMenuRight(m_pContext->m_nUserRights, MENU_RIGHT_DEVICECFG))
        return;
    QTableWidget* table = nullptr;
    const int row = SenderRow(&table);
    if (row < 0)
        return;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(RowDeviceId(table, row)));
    if (!device)
        return;
    setCursor(Qt::WaitCursor);
    // Such a device gets a request by id; for the others the main window is handed the record
    // itself and opens the page.
    if (device->DevFac == kRequestConfiguredFactory) {
        CConfigureHandle::GetInstance()->GetRemoteConfig(device->ID, 0, 0, 0, 0, 0);
    } else if (FatherTabWidget* window = FatherTabWidget::Instance()) {
        // The configuration page opens beside this one, on this device.
        window->slot_ShowRemoteConfigure(device.get());
    }
    setCursor(Qt::ArrowCursor);
}

void CDevicesWidget::btnLogInOrOut_click()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    QTableWidget* table = nullptr;
    const int row = SenderRow(&table);
    if (!button || row < 0)
        return;
    // The button shows the device's state until a login or logout is reported.
    button->setChecked(!button->isChecked());
    if (!table->item(row, 1))
        return;
    const int devId = static_cast<int>(RowDeviceId(table, row));
    if (button->isChecked())
        CDeviceHandle::GetInstance()->LogoutDevice(devId);
    else
        CDeviceHandle::GetInstance()->LoginDevice(devId);
}

void CDevicesWidget::btnDelete_click()
{
    QTableWidget* table = nullptr;
    int row = SenderRow(&table);
    if (row < 0 || !table->item(row, 1))
        return;
    // The id is kept instead of the row: if row 3 is removed while the question is open, a device
    // on row 5 moves to row 4 and FindRow still finds it. The table pointer stays usable because
    // self shows that the page still exists.
    const long devId = RowDeviceId(table, row);
    // The question is modal: rows may come and go meanwhile, so the row is found again after it.
    const QPointer<CDevicesWidget> self(this);
    if (!AskDelete() || !self)
        return;
    row = FindRow(table, devId);
    if (row < 0)
        return;
    // A local device is deleted through the main window at once. A Danale device is only requested
    // from the logic, by its address; its row stays until slot_DelDevice reports the deletion.
    if (table == tableAll) {
        DeleteRow(row);
        return;
    }
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    FatherTabWidget* window = FatherTabWidget::Instance();
    if (!device || !window)
        return;
    Inner_Msg_t message{};
    message.nMsgId = MSG_CLOUD_DEL_DEVICE;
    message.nMsgType = INNER_MSG_NOTIFY;
    CopyFixedText(message.szText1, FixedText(device->Adress));
    window->PostLogicMsg(message);
}

// Asks nothing, so the callers here put the question first. The row itself is not removed in this
// method; that is left to slot_DelDevice or to a rebuild.
void CDevicesWidget::DeleteRow(int row)
{
    ASSERT_GUI_THREAD();
    if (!tableAll->item(row, 1))
        return;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(RowDeviceId(tableAll, row)));
    FatherTabWidget* window = FatherTabWidget::Instance();
    if (!device || !window)
        return;
    // The log entry names the device by its MAC field for these two address kinds and by its
    // address for the others. It is written before DelDevice is called, from the record still at
    // hand.
    const bool bySerial = device->bIp == kAddressDdns || device->bIp == kAddressP2pV1;
    const QByteArray value = bySerial ? FixedText(device->MAC) : FixedText(device->Adress);
    PushDeviceLog(m_pContext, DeviceLogPrefix(DeviceOperation::Delete, device->bIp) + QString::fromUtf8(value));
    window->DelDevice(*device);
}

QList<int> CDevicesWidget::CheckedRows() const
{
    QList<int> rows;
    // Bottom first, so that removing a row does not shift the ones still to be deleted: with rows
    // 1, 4 and 7 checked the list is 7, 4, 1, and taking row 7 away leaves 4 and 1 in place.
    for (int row = tableAll->rowCount() - 1; row >= 0; --row) {
        const QTableWidgetItem* first = tableAll->item(row, 0);
        if (tableAll->item(row, 1) && first && first->checkState() == Qt::Checked)
            rows << row;
    }
    return rows;
}

void CDevicesWidget::btnCheckDelete_click()
{
    // This first list only decides whether to ask at all. The one collected after the answer is
    // what gets deleted, and it may be empty.
    QList<int> rows = CheckedRows();
    if (rows.isEmpty())
        return;
    // One question for all the checked rows, as for a single one; it is modal, so the rows are
    // collected again after it.
    const QPointer<CDevicesWidget> self(this);
    if (!AskDelete() || !self)
        return;
    rows = CheckedRows();

    FatherTabWidget* window = FatherTabWidget::Instance();
    // Many rows: one rebuild at the end instead of one removal each.
    const bool rebuild = rows.size() > 10 && window;
    // While disconnected, the page's rows stay put during the loop and the counters are not
    // rewritten for each device. The connection must be restored below, or later deletions would
    // leave their rows standing.
    if (rebuild)
        disconnect(window, &FatherTabWidget::sig_DelDevice, this, &CDevicesWidget::slot_DelDevice);
    for (int row : rows)
        DeleteRow(row);
    if (rebuild) {
        updateLocalTableWidgetinfo();
        WriteOnlineCounter();
        connect(window, &FatherTabWidget::sig_DelDevice, this, &CDevicesWidget::slot_DelDevice);
    }
}

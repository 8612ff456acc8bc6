// How the device page follows the main window's broadcasts, row by row.
#include "CDevicesWidget.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CPortTable.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "LoginConnState.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// An unknown group gives an empty name, so an updated device keeps its row with a blank group
// cell.
QString GroupName(int orgId)
{
    ORGINFO org;
    if (CDataCenter::GetInstance()->GetOrg(orgId, &org) != 0)
        return QString();
    return QString::fromUtf8(FixedText(org.OrgName));
}

} // namespace

// The row goes to the end of the table that fits the device's address kind. A device that has left
// the store by the time this runs, or whose group is unknown, gets no row. The total is written in
// either case and counts only the device table, so cloud devices do not change it.
void CDevicesWidget::slot_AddDevice(long devId)
{
    CDataCenter* store = CDataCenter::GetInstance();
    if (const DeviceRef device{store->GetDevice(static_cast<int>(devId))}) {
        ORGINFO org;
        if (store->GetOrg(device->OrgID, &org) == 0) {
            const QString groupName = QString::fromUtf8(FixedText(org.OrgName));
            switch (TableKindOf(device->bIp)) {
            case DeviceTableKind::Danale:
                InsertDanaDeviceRow(tableDana->rowCount(), device.get(), groupName);
                break;
            case DeviceTableKind::Ali:
                InsertAliDeviceRow(tableAli->rowCount(), device.get(), groupName);
                break;
            case DeviceTableKind::Local:
                InsertLocalDeviceRow(tableAll->rowCount(), device.get(), groupName);
                break;
            }
        }
    }
    numAllCDevices->setText(QString::number(tableAll->rowCount()));
}

void CDevicesWidget::slot_DelDevice(long devId, long /*orgId*/)
{
    // By id in every table, so a deletion that arrives after the store forgot the device (a
    // cloud account's, deleted on a logic thread) still takes its row away.
    for (CPortTable* table : {tableAll, tableDana, tableAli}) {
        // The search ends with the first table that holds the id, so at most one row is removed.
        // An id found nowhere is no error; the counters are simply written again.
        const int row = FindRow(table, devId);
        if (row >= 0) {
            table->removeRow(row);
            break;
        }
    }
    WriteCounters();
}

// Rewrites the matching rows from the stored record and adds or removes none. When the device is
// no longer stored, its row is left as it is and only the online counter is refreshed.
void CDevicesWidget::slot_UpdateDevice(long devId)
{
    if (const DeviceRef device{CDataCenter::GetInstance()->GetDevice(static_cast<int>(devId))}) {
        const QString groupName = GroupName(device->OrgID);
        const bool loggedIn = device->LoginHandle != 0;
        const bool configEnabled = loggedIn && IsConfigurableDevice(*device);
        const struct
        {
            QTableWidget* table;
            DeviceTableKind kind;
        } tables[] = {
            {tableAll, DeviceTableKind::Local}, {tableDana, DeviceTableKind::Danale}, {tableAli, DeviceTableKind::Ali}};
        for (const auto& entry : tables) {
            // The scan stops at the first row without a column 1 item, since such a row has no id
            // to compare.
            for (int row = 0; row < entry.table->rowCount() && entry.table->item(row, 1); ++row) {
                if (RowDeviceId(entry.table, row) != devId)
                    continue;
                FillRow(entry.table, entry.kind, row, *device, groupName);
                SetRowButtons(entry.table, row, loggedIn, configEnabled);
            }
        }
    }
    WriteOnlineCounter();
}

// The row is shown as logged in even if the store no longer has the device; only the configuration
// button then stays disabled.
void CDevicesWidget::slot_LonginDevice(long devId)
{
    bool configEnabled = false;
    if (const DeviceRef device{CDataCenter::GetInstance()->GetDevice(static_cast<int>(devId))})
        configEnabled = IsConfigurableDevice(*device);
    SetLoginState(devId, true, configEnabled);
}

// Needs no record from the store, so a logout reported after the device was forgotten can still
// update its row. Without a login there is nothing to configure, hence the second false.
void CDevicesWidget::slot_LongoutDevice(long devId, long /*orgId*/)
{
    SetLoginState(devId, false, false);
}

// Takes the state from the event and not from the record. The tables are tried in the order local,
// Danale, Ali, each only if the one before had no such row: an id missing from the first but on
// row 2 of the second gives table tableDana and row 2. An id in none of them changes nothing.
void CDevicesWidget::SetLoginState(long devId, bool loggedIn, bool configEnabled)
{
    QTableWidget* table = tableAll;
    int row = FindLocalRow(devId);
    if (row < 0) {
        table = tableDana;
        row = FindDanaRow(devId);
    }
    if (row < 0) {
        table = tableAli;
        row = FindAliRow(devId);
    }
    if (row < 0)
        return;
    const DeviceTableKind kind = table == tableAll ? DeviceTableKind::Local : DeviceTableKind::Danale;
    // Logged in is online state 11 with a login; logged out is state 0 without one.
    SetRowStatus(table, row, loggedIn ? DeviceRowStatus(kind, kConnLoggedIn, 1) : DeviceRowStatus(kind, 0, 0));
    SetRowButtons(table, row, loggedIn, configEnabled);
    // The online counter covers the device table alone, so a login in a cloud table cannot change
    // it.
    if (table == tableAll)
        WriteOnlineCounter();
}

// The group name is copied into column 7 of each device row. A rebuild refreshes the copies in the
// three tables without looking for the rows of that group, which is why the id is not needed.
void CDevicesWidget::slot_EditGroupOrg(long /*orgId*/)
{
    updateLocalTableWidgetinfo();
}

// Index 1 takes the place of the login panel at index 0. The rebuild then fills the tables from
// the store as it stands after the login.
void CDevicesWidget::slot_LoginSuccess()
{
    danaSwnd->setCurrentIndex(1);
    m_pContext->m_bCloudLogin = 1;
    updateLocalTableWidgetinfo();
}

// Same steps for the Ali tab, but the context's cloud login flag is left untouched.
void CDevicesWidget::slot_LoginAliSuccess()
{
    AliSwnd->setCurrentIndex(1);
    updateLocalTableWidgetinfo();
}

// Zero disables the status button and any other result enables it.
void CDevicesWidget::slot_DevStutasResult(int result)
{
    btnUpStatus->setEnabled(result != 0);
}

// Reads each state from the store, not from the row's text, so the count does not depend on the
// cells being up to date. A row whose device is gone from the store counts as offline. Only
// ConnState decides: among rows with states 11, 12 and 0 the result is 2.
int CDevicesWidget::CountOnlineDevices() const
{
    CDataCenter* store = CDataCenter::GetInstance();
    int online = 0;
    for (int row = 0; row < tableAll->rowCount(); ++row) {
        const DeviceRef device(store->GetDevice(static_cast<int>(RowDeviceId(tableAll, row))));
        if (device && (device->ConnState == kConnLoggedIn || device->ConnState == kConnCloudOnline))
            ++online;
    }
    return online;
}

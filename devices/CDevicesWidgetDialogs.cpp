// The device page's openers of the LAN search and of the add and edit dialog.
#include "CDevicesWidget.h"

#include "CDataCenter.h"
#include "CDeviceAddDialog.h"
#include "CDeviceSearchDialog.h"
#include "DeviceRef.h"

#include <QTableWidget>

namespace {
constexpr int kDialogWidth = 468;
constexpr int kDialogHeight = 387;
constexpr int kSearchWidth = 717;
constexpr int kSearchHeight = 455;
} // namespace

void CDevicesWidget::btnAutoSearch_click()
{
    // One dialog for the page's life: it keeps its results between showings, and it is the one
    // receiver of the network-change replies.
    if (!m_pSearchDialog) {
        m_pSearchDialog = new CDeviceSearchDialog(this);
        m_pSearchDialog->resize(kSearchWidth, kSearchHeight);
        m_pSearchDialog->setModal(true);
    }
    m_pSearchDialog->show();
    m_pSearchDialog->raise();
}

void CDevicesWidget::btnAdd_click()
{
    CDeviceAddDialog dialog(this);
    dialog.InitDevice(0, nullptr);
    dialog.resize(kDialogWidth, kDialogHeight);
    dialog.exec();
}

void CDevicesWidget::btnModify_click()
{
    QTableWidget* table = nullptr;
    const int row = SenderRow(&table);
    if (row < 0)
        return;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(static_cast<int>(RowDeviceId(table, row))));
    if (!device)
        return;
    CDeviceAddDialog dialog(this);
    dialog.InitDevice(0, device.get());
    dialog.resize(kDialogWidth, kDialogHeight);
    dialog.exec();
}

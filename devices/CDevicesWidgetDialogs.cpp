// The device page's openers of the add and edit dialog.
#include "CDevicesWidget.h"

#include "CDataCenter.h"
#include "CDeviceAddDialog.h"
#include "DeviceRef.h"

#include <QTableWidget>

namespace {
constexpr int kDialogWidth = 468;
constexpr int kDialogHeight = 387;
} // namespace

void CDevicesWidget::btnAdd_click()
{
    CDeviceAddDialog dialog(nullptr);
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
    CDeviceAddDialog dialog(nullptr);
    dialog.InitDevice(0, device.get());
    dialog.resize(kDialogWidth, kDialogHeight);
    dialog.exec();
}

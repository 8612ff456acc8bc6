// The device filter following the main window's device broadcasts.
#include "CLogWidget.h"

#include "CDataCenter.h"
#include "DeviceRef.h"
#include "DeviceTreeNodes.h"

#include <QComboBox>

// A device already listed is not added twice, and one the store does not return is skipped.
void CLogWidget::slot_addDevice(long lDevID)
{
    const DeviceRef device(m_pStore->GetDevice(static_cast<int>(lDevID)));
    if (device && FindDeviceIndex(lDevID) < 0)
        AddComboItem(cmbDevice, DeviceText(*device), device->ID);
}

void CLogWidget::slot_delDevice(long lDevID, long)
{
    const int index = FindDeviceIndex(lDevID);
    if (index >= 0)
        cmbDevice->removeItem(index);
    // Runs even when the device had no item in the combo box.
    m_pStore->GetProcessInfoDb().DeleteAlarmsOfDevice(static_cast<int>(lDevID));
}

void CLogWidget::slot_UpDateDevice(long lDevID)
{
    const DeviceRef device(m_pStore->GetDevice(static_cast<int>(lDevID)));
    const int index = FindDeviceIndex(lDevID);
    // Only the text changes; the item keeps its id, its place and the user's selection.
    if (device && index >= 0)
        cmbDevice->setItemText(index, DeviceText(*device));
}

// CPlayWndInfo::GetDeviceName looks the window's device up in the store, so it is built with it.

#include "CDataCenter.h"
#include "CPlayWndInfo.h"
#include "DeviceRef.h"
#include "FixedText.h"

bool CPlayWndInfo::GetDeviceName(QString& name) const
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(m_nDevId));
    if (!device)
        return false;
    const QByteArray deviceName = FixedText(device->DevName);
    name = QString::fromUtf8(deviceName.isEmpty() ? FixedText(device->Adress) : deviceName);
    return true;
}

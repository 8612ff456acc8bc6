// The live-view page's snapshots and local recordings of a window.

#include "CLiveViewWidget.h"

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "CaptureFileNames.h"
#include "DeviceRef.h"
#include "FixedText.h"

#include <QDateTime>
#include <QDir>

namespace {

constexpr int kRecordNoFolder = -1;
constexpr int kRecordNoSpace = -2;

} // namespace

CLiveViewWidget::SnapshotTarget CLiveViewWidget::MakeSnapshotPath(int index) const
{
    SnapshotTarget target;
    const CPlayWndInfo* const wnd = WndInfo(index);
    if (!wnd || wnd->m_nPlayState != PLAY_LIVE)
        return target;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(wnd->m_nDevId));
    if (!device)
        return target;
    const CGlobalContext* const context = CGlobalContext::GetInstance();
    QString deviceText = QString::fromUtf8(FixedText(device->DevName));
    if (deviceText.isEmpty())
        deviceText = QString::fromUtf8(FixedText(device->Adress));
    target.pictureFormat = context->m_nPictureType;
    const QString folder = context->m_strPicturePath;
    // A folder that cannot be made shows as the logic's failed write.
    QDir().mkpath(folder);
    // The device's name comes from devices and users: it may not lead out of the folder, and a
    // second picture in the same second gets a name of its own.
    const QString name = QStringLiteral("%1_%2_%3-%4%5")
                             .arg(SafeFileNamePart(deviceText), TranslateKey(QStringLiteral("LiveView.Channel")),
                                  QString::number(wnd->m_nChannel + 1),
                                  FileTimeStamp(QDateTime::currentSecsSinceEpoch()),
                                  target.pictureFormat == 0 ? QStringLiteral(".jpg") : QStringLiteral(".bmp"));
    target.path = FreeFilePath(folder, name);
    return target;
}

void CLiveViewWidget::TakeSnapshot(CPlayWndInfo* R)
{
    if (!R || R->m_nPlayState != PLAY_LIVE)
        return;
    const int index = R->m_nWndNo % 1000;
    const SnapshotTarget target = MakeSnapshotPath(index);
    if (!target.path.isEmpty())
        CDeviceHandle::GetInstance()->CaptureWindow(m_nPage * 1000 + index, target.path, target.pictureFormat);
}

void CLiveViewWidget::ToggleRecord(CPlayWndInfo* R)
{
    if (!R)
        return;
    const int index = R->m_nWndNo % 1000;
    const int result = CDeviceHandle::GetInstance()->ToggleLocalRecord(m_nPage * 1000 + index);
    if (result != kRecordNoFolder && result != kRecordNoSpace)
        return;
    // Nothing records: the button says so rather than waiting for the next refresh.
    m_pMosaiq->SetWndBtnState(index, BTN_LOCAL_RECORD, 0);
    CInformation box(nullptr);
    box.SetText(TranslateKey(result == kRecordNoFolder ? QStringLiteral("LiveView.The directory is not exist!")
                                                       : QStringLiteral("LiveView.There is no enough disk space!")));
    box.exec();
}

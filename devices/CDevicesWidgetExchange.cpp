// The device page's backup to and import from a device-list file, and the import of a maker's
// cloud account.
#include "CDevicesWidget.h"

#include "CDataCenter.h"
#include "CDeviceExport.h"
#include "CDeviceImport.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "DeviceListFile.h"
#include "DeviceOperationLog.h"
#include "FatherTabWidget.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "InformationBox.h"

#include <QProgressDialog>

#include <memory>

namespace {

constexpr int kDialogWidth = 419;
constexpr int kDialogHeight = 238;
// A longer list shows its progress and can be stopped; the devices added so far stay.
constexpr int kImportProgressFrom_devices = 20;

// The keys are Latin-1 literals, so they are widened as they stand before the lookup; text that
// came from a device or a file goes through QString::fromUtf8 instead.
QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

} // namespace

// Leaving the dialog without accepting it ends the backup silently. Once a path is accepted, the
// operator gets exactly one message, for success or for failure.
void CDevicesWidget::btnBackup_click()
{
    ASSERT_GUI_THREAD();
    CDeviceExport dialog(nullptr);
    dialog.resize(kDialogWidth, kDialogHeight);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!WriteDeviceListFile(CDataCenter::GetInstance(), dialog.GetLocalPath())) {
        ShowInformation(Tr(LANG_KEY("Device.Failed to export device config filr!")));
        return;
    }
    ShowInformation(Tr(LANG_KEY("Device.Successfully exported device config filr!")));
}

// Tab 0 of the dialog imports a file right here, record by record; another tab only hands the
// account to the logic and returns, so no report is made on that path.
void CDevicesWidget::btnImport_click()
{
    ASSERT_GUI_THREAD();
    CDeviceImport dialog(nullptr);
    dialog.resize(kDialogWidth, kDialogHeight);
    if (dialog.exec() != QDialog::Accepted)
        return;
    FatherTabWidget* window = FatherTabWidget::Instance();
    if (dialog.GetCurrentTab() != 0) {
        // The login module signs in, adds the account's devices and reports the outcome.
        Inner_Msg_t message{};
        // The message starts zeroed, so the fields not set here reach the logic as 0. The user
        // name travels in szText1 and the password in szText2, both as UTF-8.
        message.nMsgId = MSG_CLOUD_IMPORT_DEVICES;
        message.nMsgType = INNER_MSG_NOTIFY;
        CopyFixedText(message.szText1, dialog.GetUserName().toUtf8().constData());
        CopyFixedText(message.szText2, dialog.GetPassword().toUtf8().constData());
        if (window)
            window->PostLogicMsg(message);
        return;
    }
    const DeviceListContents contents = ReadDeviceListFile(dialog.GetLocalPath());
    int added = 0;
    bool cancelled = false;
    // An unreadable file or an absent main window skips the whole loop. added then stays 0 and the
    // failure text below covers both cases.
    if (contents.valid && window) {
        const QString logPrefix = Tr(LANG_KEY("Device.Add device,CloudID:"));
        const int total = static_cast<int>(contents.devices.size());
        // The dialog lives only in this block, so it is gone before the report is shown, also
        // after a break. With a limit of 20, a list of 20 devices runs without a dialog and one of
        // 21 gets it; the pointer is then tested at each step.
        std::unique_ptr<QProgressDialog> progress;
        if (total > kImportProgressFrom_devices) {
            progress = std::make_unique<QProgressDialog>(Tr(LANG_KEY("Device.Importing devices...")),
                                                         Tr(LANG_KEY("Device.Cancel")), 0, total, this);
            // With a modal progress dialog, Qt processes events inside setValue. That is how a
            // click on Cancel gets noticed while this loop holds the GUI thread.
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(0);
        }
        for (int index = 0; index < total; ++index) {
            if (progress) {
                progress->setValue(index);
                // Checked before the record at index is added: a stop seen at index 5 means
                // records 0 to 4 were tried and record 5 was not.
                if (progress->wasCanceled()) {
                    cancelled = true;
                    break;
                }
            }
            const DEVICEFIELDS& fields = contents.devices[static_cast<size_t>(index)];
            // A new record for each entry, with only the DEVICEFIELDS part taken from the file.
            // The runtime members, such as the login handle, are not in the file and nothing
            // carries over from the entry before.
            DEVICEINFO device;
            static_cast<DEVICEFIELDS&>(device) = fields;
            // An equal device already stored is passed over.
            if (window->AddDevice(device) != 0)
                continue;
            PushDeviceLog(m_pContext, logPrefix + QString::fromUtf8(FixedText(fields.Adress)));
            ++added;
        }
    }
    QString report;
    // Counts devices really added, not entries read: a file of 8 devices that are all stored
    // already also ends here. The table rebuild is needed only in the other branch.
    if (added == 0) {
        report = Tr(LANG_KEY("Device.Failed to import device config filr!"));
    } else {
        updateLocalTableWidgetinfo();
        report = Tr(LANG_KEY("Device.Successfully to import device config filr!")) + QLatin1Char('\n') +
                 Tr(LANG_KEY("Device.Devices added:")) + QLatin1Char(' ') + QString::number(added);
    }
    if (cancelled)
        report += QLatin1Char('\n') + Tr(LANG_KEY("Device.The import was stopped."));
    if (contents.skipped > 0)
        report += QLatin1Char('\n') + Tr(LANG_KEY("Device.Entries left out (too long or damaged):")) +
                  QLatin1Char(' ') + QString::number(contents.skipped);
    ShowInformation(report);
}

// The record plan page on both tabs, its week editor at the size of the record plan tab, the
// day dialog, on the demo organisation's plan, and what the backup controller tells the operator.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "BackupCommands.h"
#include "BackupProgramNotes.h"
#include "BackupStatusFile.h"
#include "CBackupStatusList.h"
#include "CClient.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInformation.h"
#include "CRecordPlanWidget.h"
#include "CRecordTable.h"
#include "CRecordTimeWidget.h"
#include "CTimeSect.h"

#include <QDir>
#include <QPushButton>

namespace {

CXmlBackupPeriodTimeManager* DemoWeek()
{
    return &CDataCenter::GetInstance()->GetBackupPeriodManager();
}

} // namespace

REGISTER_GALLERY_PAGE("record_plan_week", QSize(1000, 720), false,
                      [](PageGalleryHost&) -> QWidget* { return new CRecordTimeWidget(DemoWeek(), nullptr); });
REGISTER_GALLERY_PAGE("record_plan_day_tuesday", QSize(514, 331), false, [](PageGalleryHost&) -> QWidget* {
    const CRecordTimeWidget week(DemoWeek(), nullptr);
    auto* dialog = new CTimeSect(nullptr);
    dialog->SetSections(week.Row(2)->Periods());
    dialog->SetCurrentDay(2);
    return dialog;
});

// The whole page on each tab, with the demo devices logged in so the tree beside the demo plan's
// channel tiles lists their channels.
REGISTER_GALLERY_PAGE("record_plan_page_channels", QSize(1000, 640), true, [](PageGalleryHost&) -> QWidget* {
    return new CRecordPlanWidget(nullptr, CGlobalContext::GetInstance(), CDataCenter::GetInstance(), nullptr);
});
REGISTER_GALLERY_PAGE("record_plan_page_week", QSize(1000, 720), true, [](PageGalleryHost&) -> QWidget* {
    auto* page = new CRecordPlanWidget(nullptr, CGlobalContext::GetInstance(), CDataCenter::GetInstance(), nullptr);
    page->findChild<QPushButton*>(QStringLiteral("btnRecordPlan"))->click();
    return page;
});
// The page while the backup program records: what it says of each plan channel, one device lost.
REGISTER_GALLERY_PAGE("record_plan_page_running", QSize(1000, 640), true, [](PageGalleryHost&) -> QWidget* {
    CGlobalContext* context = CGlobalContext::GetInstance();
    const QString folder = context->m_strBackupRecordPath;
    QDir().mkpath(folder);
    const QString day = folder + QStringLiteral("/20261217/");
    WriteBackupStatus(
        BackupStatusFilePath(folder),
        {{1, 0, QStringLiteral("Demo DVR:1"), kBackupStateRecording, day + "00_Demo DVR_1_20261217_101500.mp4"},
         {1, 1, QStringLiteral("Demo DVR:2"), kBackupStateRecording, day + "00_Demo DVR_2_20261217_101500.mp4"},
         {3, 0, QStringLiteral("Demo IPC:1"), kBackupStateLost, QString()}});
    context->m_nBackupState = kBackupRecording;
    auto* page = new CRecordPlanWidget(nullptr, context, CDataCenter::GetInstance(), nullptr);
    // The other pages show the program stopped again.
    QObject::connect(page, &QObject::destroyed, [context] { context->m_nBackupState = kBackupNotRunning; });
    return page;
});
// The page while the backup program has stopped recording for space, and says why over its port.
REGISTER_GALLERY_PAGE("record_plan_page_disk_full", QSize(1000, 640), true, [](PageGalleryHost&) -> QWidget* {
    CGlobalContext* context = CGlobalContext::GetInstance();
    const QString folder = context->m_strBackupRecordPath;
    QDir().mkpath(folder);
    WriteBackupStatus(BackupStatusFilePath(folder),
                      {{1, 0, QStringLiteral("Demo DVR:1"), kBackupStateDiskFull, QString()},
                       {1, 1, QStringLiteral("Demo DVR:2"), kBackupStateDiskFull, QString()}});
    context->m_nBackupState = kBackupRecording;
    auto* page = new CRecordPlanWidget(nullptr, context, CDataCenter::GetInstance(), nullptr);
    page->BackupStatusList()->ShowNotes(
        {{QString::fromLatin1(kBackupNoteDiskFull),
          QStringLiteral("812 MiB free, not above the 1024 MiB limit, and deleting all 0 recordings of this program "
                         "(0 MiB) cannot make room: other files hold 114651 MiB of the disk's 121856 MiB, and the file "
                         "system keeps 6093 MiB for the administrator")},
         {QString::fromLatin1(kBackupNoteJournalFile),
          QStringLiteral("/var/records/Vaultix3.log cannot be written (Is a directory)")}});
    QObject::connect(page, &QObject::destroyed, [context] { context->m_nBackupState = kBackupNotRunning; });
    return page;
});
// The backup program could not start: another program holds its control port.
REGISTER_GALLERY_PAGE("record_plan_backup_port_taken", QSize(), false, [](PageGalleryHost&) -> QWidget* {
    auto* box = new CInformation(nullptr);
    box->SetText(CClient::PortTakenText(CClient::Settings().port));
    return box;
});

/*
 * Passes clicks and saves between the device tree, the two editors and the backup program, while
 * the page itself keeps no backup state. A double-clicked channel goes to the channel editor; a
 * save in either editor comes back as sig_save, and slot_save then asks about a restart and logs
 * the edit. Run only sends a request, and slot_ChangeBackUpBtn draws whatever m_nBackupState
 * holds. In the constructor BuildForm comes before the texts, images and connections, which use
 * the widgets it creates.
 */
#include "CRecordPlanWidget.h"
#include "WheelNeedsFocus.h"

#include "BackupCommands.h"
#include "CBackupStatusList.h"
#include "CChannelWidget.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CIconButton.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "CRecordTimeWidget.h"
#include "FixedText.h"
#include "IBackupControl.h"
#include "MessageView.h"
#include "NotifyMessages.h"
#include "SkinStyleSheet.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {
// These two are page indexes in m_stackedWidget and must follow the order of its pages.
constexpr int kChannelPage = 0;
constexpr int kSchedulePage = 1;
constexpr int kRestartBackup = 4;
} // namespace

CRecordPlanWidget::CRecordPlanWidget(QWidget* parent, CGlobalContext* context, CDataCenter* store,
                                     IBackupControl* backup)
    : QWidget(parent)
    , m_pContext(context)
    , m_pStore(store)
    , m_pBackup(backup)
{
    setStyleSheet(ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/RecordPlansheet.qss"),
                                     context->m_strSkinPath));
    BuildForm();

    m_btnChannelManagement->setText(TranslateKey(QStringLiteral("RecordPlan.Channel Management")));
    m_btnRecordPlan->setText(TranslateKey(QStringLiteral("RecordPlan.Record Plan")));
    m_btnSave->setText(TranslateKey(QStringLiteral("RecordPlan.Save")));
    m_labBackupStatus->setText(TranslateKey(QStringLiteral("RecordPlan.Backup channels")));
    m_btnChannelManagement->SetImage(context->m_strSkinPath + QStringLiteral("/RecordPlan/channelmgr.png"));
    m_btnRecordPlan->SetImage(context->m_strSkinPath + QStringLiteral("/RecordPlan/record_plan.png"));

    for (CIconButton* tab : {m_btnChannelManagement, m_btnRecordPlan}) {
        tab->setCheckable(true);
        tab->setIconSize(QSize(26, 26));
    }
    m_btnChannelManagement->setChecked(true);
    m_stackedWidget->setCurrentIndex(kChannelPage);
    // setChecked has no effect on a button that is not checkable, so this comes before
    // slot_ChangeBackUpBtn, called here once to show the state the page opens with.
    m_btnRun->setCheckable(true);
    slot_ChangeBackUpBtn();

    connect(m_btnRun, &QPushButton::clicked, this, &CRecordPlanWidget::slot_btnRunclick);
    connect(m_btnSave, &QPushButton::clicked, this, &CRecordPlanWidget::slot_btnSaveclick);
    for (CIconButton* tab : {m_btnChannelManagement, m_btnRecordPlan})
        connect(tab, &QPushButton::clicked, this, &CRecordPlanWidget::slot_tabclick);
    connect(m_pTreeWidget, &CLoginDeviceTree::sig_ChannelDouble, this, &CRecordPlanWidget::slot_ChannelDouble);
    connect(m_pTimeWidget, &CRecordTimeWidget::sig_save, this, &CRecordPlanWidget::slot_save);
    connect(m_pChannelWidget, &CChannelWidget::sig_save, this, &CRecordPlanWidget::slot_save);
    WheelNeedsFocus(this);
}

CRecordPlanWidget::~CRecordPlanWidget() = default;

void CRecordPlanWidget::slot_tabclick()
{
    // A direct call has no sender; the cast then gives null, which matches neither tab, and the
    // slot returns before using it.
    auto* clicked = qobject_cast<CIconButton*>(sender());
    if (clicked != m_btnChannelManagement && clicked != m_btnRecordPlan)
        return;
    // A click toggles a checkable button, so clicking the current tab has just unchecked it;
    // clearing both and checking the clicked one keeps exactly one checked.
    m_btnChannelManagement->setChecked(false);
    m_btnRecordPlan->setChecked(false);
    clicked->setChecked(true);
    m_stackedWidget->setCurrentIndex(clicked == m_btnChannelManagement ? kChannelPage : kSchedulePage);
}

void CRecordPlanWidget::slot_ChannelDouble(int devId, int channel)
{
    m_pChannelWidget->AddChannel(devId, channel);
}

void CRecordPlanWidget::slot_btnSaveclick()
{
    m_pChannelWidget->SaveChannels();
}

void CRecordPlanWidget::slot_save()
{
    CInformation question(this);
    question.SetText(TranslateKey(QStringLiteral("RecordPlan.Restart the backup progress to use the configure?")));
    question.ShowCancel();
    // exec blocks until the dialog closes, so the log entry below is stamped with the time of the
    // answer, not of the save.
    if (question.exec() == 1)
        emit sig_SendBackUpProgressInfo(kRestartBackup);
    // What was saved stays saved whatever the answer, so the edit is logged either way.
    PushEditLog();
}

void CRecordPlanWidget::PushEditLog()
{
    // The braces zero the message, so fields not set below go out as zero.
    Inner_Msg_t message{};
    message.nMsgId = MSG_NOTIFY_LOG;
    message.nMsgType = INNER_MSG_NOTIFY;
    WriteMsg(OperationLogMsg{kOperationLogKind, static_cast<int32_t>(QDateTime::currentSecsSinceEpoch())}, message);
    // The field holds 255 bytes; a character that does not fit whole is left out.
    CopyFixedText(message.szText1, TranslateKey(QStringLiteral("RecordPlan.Edit backup configure!")).toUtf8().constData());
    m_pContext->PushGuiMsg(message);
}

void CRecordPlanWidget::slot_btnRunclick()
{
    // The button shows the stored state, not the click, until the backup program answers.
    m_btnRun->setChecked(m_pContext->m_nBackupState.load() == kBackupRecording);
    if (!m_pBackup)
        return;
    // While recording, a click asks for a pause and the button stays checked; it changes when
    // slot_ChangeBackUpBtn runs with the new state. A state outside these three sends nothing.
    switch (m_pContext->m_nBackupState.load()) {
    case kBackupNotRunning:
        m_pBackup->StartBackUpProcess(true);
        break;
    case kBackupRecording:
        m_pBackup->PauseBackUp();
        break;
    case kBackupPaused:
        m_pBackup->ContinueBackUp();
        break;
    default:
        break;
    }
}

void CRecordPlanWidget::slot_ChangeBackUpBtn()
{
    const bool recording = m_pContext->m_nBackupState.load() == kBackupRecording;
    m_btnRun->setChecked(recording);
    m_labRun->setText(TranslateKey(recording ? QStringLiteral("RecordPlan.Running") : QStringLiteral("RecordPlan.Stop")));
    // Only a running program says what it is doing.
    const bool running = m_pContext->m_nBackupState.load() != kBackupNotRunning;
    // A paused program still counts as running: the button is unchecked and the label takes the
    // stop text, yet the status list stays visible. Only kBackupNotRunning hides it.
    m_labBackupStatus->setVisible(running);
    m_listBackupStatus->setVisible(running);
    m_listBackupStatus->Refresh();
}

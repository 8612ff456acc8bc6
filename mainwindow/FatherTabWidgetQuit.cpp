// The quit sequence: local recordings stop, the pump stops before the hub goes, then the
// services are released in their order.

#include "FatherTabWidget.h"

#include "CAlarmHandle.h"
#include "ChildTabWidget.h"
#include "CConfigureHandle.h"
#include "CDataCenter.h"
#include "CDecodeManager.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CMyLabel.h"
#include "CPUandRAM.h"
#include "CRecordFileStore.h"
#include "CSdkManager.h"
#include "GuiThread.h"
#include "MessageView.h"
#include "RealPlayMessages.h"

#include <QDeadlineTimer>
#include <QDebug>

#include <chrono>

namespace {
constexpr int kRecordScanPeriod_ms = 1000;
constexpr int kTourRunning = 1;
} // namespace

FatherTabWidget::~FatherTabWidget()
{
    ASSERT_GUI_THREAD();
    // From here on no handler or module reaches the window through the interfaces.
    IMainWindowCalls::Install(nullptr);
    IMainWindowDevices::Install(nullptr);
    SetInstance(nullptr);
    // A backup program the client started ends with it; its end is then no breakdown.
    m_pClient.reset();
    delete m_pTimeLabel;
    m_pTimeLabel = nullptr;
    for (ChildTabWidget*& window : m_pTearOffWindows) {
        delete window;
        window = nullptr;
    }
    StopLocalRecordsOnExit();
    ReleaseAll();
    // The pump may call the pop-up until it has stopped, so the pop-up goes only now.
    if (m_pAlarmVideoDlg) {
        QWidget* dialog = m_pAlarmVideoDlg->Widget();
        m_pAlarmVideoDlg = nullptr;
        delete dialog;
    }
    delete m_pGauge;
    m_pGauge = nullptr;
    delete m_pAlarmCounter;
    m_pAlarmCounter = nullptr;
}

QStringList FatherTabWidget::RecordingChannels()
{
    QStringList keys;
    CDataCenter* store = CDataCenter::GetInstance();
    bool recording = false;
    QString key;
    for (int more = store->GetFirstRecordingChannel(recording, key); more == 0;
         more = store->GetNextRecordingChannel(recording, key)) {
        if (recording)
            keys << key;
    }
    return keys;
}

void FatherTabWidget::StopLocalRecordsOnExit()
{
    ASSERT_GUI_THREAD();
    {
        std::lock_guard<std::mutex> lock(m_recordStopMutex);
        m_bRecordStopAbort = false;
    }
    m_recordStopThread.SetThreadFunc(&FatherTabWidget::LocalRecordStopThreadProc, this);
    m_recordStopThread.start(QThread::InheritPriority);
    if (m_recordStopThread.wait(QDeadlineTimer(m_nRecordStopLimit_ms)))
        return;
    {
        std::lock_guard<std::mutex> lock(m_recordStopMutex);
        m_bRecordStopAbort = true;
    }
    m_recordStopWake.notify_all();
    qWarning().noquote() << "Quit goes on while these channels still record:"
                         << RecordingChannels().join(QStringLiteral(", "));
    // Only the wait between two scans was left, and that ends now.
    m_recordStopThread.wait();
}

void FatherTabWidget::LocalRecordStopThreadProc(void* window)
{
    if (window)
        static_cast<FatherTabWidget*>(window)->StopLocalRecordsLoop();
}

void FatherTabWidget::StopLocalRecordsLoop()
{
    for (;;) {
        const QStringList keys = RecordingChannels();
        if (keys.isEmpty())
            return;
        for (const QString& key : keys) {
            const int colon = key.indexOf(QLatin1Char(':'));
            Inner_Msg_t stop{};
            stop.nMsgId = MSG_REALPLAY_STOP_RECORD;
            stop.nMsgType = INNER_MSG_REQUEST;
            WriteMsg(RealPlayRecordMsg{key.mid(colon + 1).toInt(), 0, key.left(colon).toInt()}, stop);
            PostLogicMsg(stop);
        }
        // The live-view module clears each flag once its recording has stopped.
        std::unique_lock<std::mutex> lock(m_recordStopMutex);
        if (m_recordStopWake.wait_for(lock, std::chrono::milliseconds(kRecordScanPeriod_ms),
                                      [this] { return m_bRecordStopAbort; }))
            return;
    }
}

void FatherTabWidget::StopLogicPump()
{
    ASSERT_GUI_THREAD();
    m_bPumpStop.store(true);
    if (!m_pumpThread.wait(QDeadlineTimer(m_nPumpStopLimit_ms)))
        qWarning() << "Quit goes on while the message pump is still busy after" << m_nPumpStopLimit_ms << "ms";
}

void FatherTabWidget::ReleaseAll()
{
    ASSERT_GUI_THREAD();
    if (m_pGauge)
        m_pGauge->StopMonitor();
    CAlarmHandle::GetInstance()->Stop(-1);
    CAlarmHandle::ReleaseInstance();
    if (m_parts.stopPlayback)
        m_parts.stopPlayback();
    if (m_pAlarmVideoDlg)
        m_pAlarmVideoDlg->StopTimer();
    CGlobalContext* context = CGlobalContext::GetInstance();
    if (context->m_nTourRunning == kTourRunning && m_parts.stopTour)
        m_parts.stopTour();
    if (m_parts.releaseSchemes)
        m_parts.releaseSchemes();
    // The pump's handlers post to the hub, so the pump stops first; a post still on its way in
    // holds the lock, and every later one finds no hub: the context is told not to make another.
    StopLogicPump();
    {
        std::lock_guard<std::mutex> lock(m_hubMutex);
        context->SetLogicMdlFactory({});
        context->ReleaseLogicMdl();
    }
    if (m_parts.releasePlayback)
        m_parts.releasePlayback();
    CDeviceHandle::ReleaseInstance();
    CDecodeManager::ReleaseInstance();
    CConfigureHandle::ReleaseInstance();
    CRecordFileStore::ReleaseInstance();
    CDataCenter::ReleaseInstance();
    CSdkManager::ReleaseInstance();
}

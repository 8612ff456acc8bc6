// The quit sequence: local recordings stop before the window is gone, and neither a recording
// that never stops nor a pump stuck in a handler keeps the quit from ending.

#include "CDataCenter.h"
#include "CGuiCenter.h"
#include "ChannelKey.h"
#include "MainWindowRig.h"
#include "NotifyMessages.h"
#include "RealPlayMessages.h"

#include <QtTest>

#include <condition_variable>
#include <mutex>

namespace {

// The live-view module as far as the quit needs it: a stop-recording request (158) clears the
// channel's recording flag once stopping is allowed, as the module does when its file is closed.
class RecordStopper
{
public:
    explicit RecordStopper(bool stops)
        : m_stops(stops)
    {
    }

    CLogicMdl::ModuleFactory Factory()
    {
        return [this](CProcessBase* router) {
            m_module = new RecordingModule(MODULE_REALPLAY, router);
            m_module->onRequest = [this](RecordingModule&, const Inner_Msg_Envelope_t& request) {
                if (request.nMsgId == MSG_REALPLAY_STOP_RECORD && m_stops) {
                    const RealPlayRecordMsg stop = ReadMsg<RealPlayRecordMsg>(request);
                    CDataCenter::GetInstance()->SetChannelRecording(MakeChannelKey(stop.deviceId, stop.channel), false);
                }
                return 0;
            };
            return m_module;
        };
    }

    // The channels asked to stop, "device:channel", in arrival order.
    QStringList Asked() const { return m_asked; }

    // Called from the module's destructor observer: the log is read before the module goes.
    void Collect()
    {
        for (const Received& entry : m_module->log.Entries()) {
            if (entry.envelope.nMsgId == MSG_REALPLAY_STOP_RECORD) {
                const RealPlayRecordMsg stop = ReadMsg<RealPlayRecordMsg>(entry.envelope);
                m_asked << MakeChannelKey(stop.deviceId, stop.channel);
            }
        }
    }

    RecordingModule* m_module = nullptr;

private:
    bool m_stops;
    QStringList m_asked;
};

// A playback page whose notification handling blocks until released, as a hung handler would.
class BlockingPlaybackPage : public QWidget, public IPlaybackPageReplies
{
public:
    void OnLogicMsgAck(const Inner_Msg_t&, const Inner_Msg_t&) override {}
    void OnLogicMsgNotify(const Inner_Msg_t&) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }
    void ShowWndMessage(int, const QString&) override {}

    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_entered; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
};

} // namespace

class tst_MainWindowQuit : public QObject
{
    Q_OBJECT
private slots:
    void recordingsStopBeforeTheWindowGoes();
    void recordingThatNeverStopsIsLogged();
    void stuckPumpDoesNotHoldTheQuit();
};

void tst_MainWindowQuit::recordingsStopBeforeTheWindowGoes()
{
    RecordStopper stopper(true);
    MainWindowRig rig({}, {{MODULE_REALPLAY, stopper.Factory()}});
    stopper.m_module->onDestroy = [&](int, bool) { stopper.Collect(); };
    CDataCenter* store = CDataCenter::GetInstance();
    store->SetChannelRecording(MakeChannelKey(3, 1), true);
    store->SetChannelRecording(MakeChannelKey(12, 0), true);
    store->SetChannelRecording(MakeChannelKey(4, 2), false);

    rig.DestroyWindow();
    QStringList asked = stopper.Asked();
    asked.sort();
    QCOMPARE(asked, (QStringList{"12:0", "3:1"}));
}

void tst_MainWindowQuit::recordingThatNeverStopsIsLogged()
{
    RecordStopper stopper(false);
    MainWindowRig rig({}, {{MODULE_REALPLAY, stopper.Factory()}});
    stopper.m_module->onDestroy = [&](int, bool) { stopper.Collect(); };
    rig.Window()->SetQuitLimits(300, FatherTabWidget::kPumpStopLimit_ms);
    CDataCenter::GetInstance()->SetChannelRecording(MakeChannelKey(5, 0), true);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("still record.*5:0"));
    rig.DestroyWindow();
    // Asked again on each scan until the limit passed.
    const QStringList asked = stopper.Asked();
    QVERIFY(!asked.isEmpty());
    QCOMPARE(QSet<QString>(asked.begin(), asked.end()), QSet<QString>{"5:0"});
}

void tst_MainWindowQuit::stuckPumpDoesNotHoldTheQuit()
{
    CGuiCenter::SetPageFactory(TAB_PLAYBACK, [](int) { return new BlockingPlaybackPage; });
    auto& page = dynamic_cast<BlockingPlaybackPage&>(*CGuiCenter::GetInstance()->GetPlayBackWidget());
    bool releasedWhileStuck = false;
    MainWindowParts parts;
    // A later release step: the quit went past the pump while its handler still blocked. The
    // handler may end now, so the pump thread ends before the window does.
    parts.releasePlayback = [&] {
        releasedWhileStuck = true;
        page.Release();
    };
    MainWindowRig rig(parts);
    rig.Window()->SetQuitLimits(FatherTabWidget::kRecordStopLimit_ms, 300);
    rig.Push(MainWindowRig::Notify(MSG_NOTIFY_PLAYBACK_EVENT));
    QVERIFY(page.WaitEntered());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("message pump"));
    rig.DestroyWindow();
    QVERIFY(releasedWhileStuck);
}

QTEST_MAIN(tst_MainWindowQuit)
#include "tst_mainwindowquit.moc"

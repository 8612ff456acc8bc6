/*
 * Drives a CLogicMdl hub with recording modules in place of the real ones and checks where
 * messages go, what comes back to the user interface and how the hub shuts down. The factories are
 * installed before the CLogicMdl is built, which then creates its modules through them; what the
 * modules and the interface receive lands in logs the tests wait on. Since the work runs on other
 * threads, several tests that expect silence post a sentinel last and compare the logs once its
 * echo is back. The factories are static to CLogicMdl, so they are cleared again after use.
 */
#include "CLogicMdl.h"
#include "TestModules.h"

#include <QtTest>
#include <condition_variable>
#include <memory>
#include <thread>

namespace {

// Also the list over which factories are cleared, so a module missing here would keep its factory
// from one test to the next.
constexpr int kAllModules[] = {MODULE_REALPLAY, MODULE_LOGINDEVICE, MODULE_CONFIGURE, MODULE_DEVTALK, MODULE_PLAYBACK};

// Module 1 answers this notification with one to the user interface, so a test knows that
// everything the hub took before it has been handled.
constexpr int kSentinelId = MSG_REALPLAY_SOUND_ON;
constexpr int kSentinelEchoId = MSG_NOTIFY_VOLUME;

// Copies only the Inner_Msg_t part of the envelope, which is what the callback gets; the module
// fields of the entry are not filled from the message. The log passed as user must outlive the hub
// that calls this.
int RecordGuiMessage(const Inner_Msg_t* message, void* user)
{
    Received received;
    static_cast<Inner_Msg_t&>(received.envelope) = *message;
    received.hook = Hook::Gui;
    static_cast<MessageLog*>(user)->Add(received);
    return 0;
}

// A hub whose modules are recording test modules; the module ids left out have no module.
class Hub
{
public:
    // All factories are cleared first, so an id left out of moduleIds has none, whatever ran
    // before. The installed ones capture this, so the object must stay where it is until they are
    // cleared.
    explicit Hub(std::vector<int> moduleIds = {std::begin(kAllModules), std::end(kAllModules)})
    {
        for (int id : kAllModules)
            CLogicMdl::SetModuleFactory(id, {});
        for (int id : moduleIds) {
            CLogicMdl::SetModuleFactory(id, [this, id](CProcessBase* router) {
                auto* module = new RecordingModule(id, router);
                // Every module gets this hook, but the sentinel's id leads to module 1, so one
                // echo comes back for each sentinel. Other notifications are only recorded.
                module->onNotify = [](RecordingModule& self, const Inner_Msg_Envelope_t& notify) {
                    if (notify.nMsgId == kSentinelId) {
                        Inner_Msg_Envelope_t echo = self.Message(kSentinelEchoId, INNER_MSG_NOTIFY, MODULE_GUI);
                        self.SendMsg(echo);
                    }
                    return 0;
                };
                // Notes the order of deletion and whether the module's thread was still running at
                // that moment; the lock guards the list, as deletions need not come from the
                // test's thread.
                module->onDestroy = [this](int destroyedId, bool running) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    destroyed.push_back({destroyedId, running});
                };
                created.push_back(id);
                // The hub deletes its modules, so these pointers are good only until hub is reset.
                modules[id] = module;
                return module;
            });
        }
        hub = std::make_unique<CLogicMdl>();
    }

    ~Hub()
    {
        hub.reset(); // its threads use the logs below
        for (int id : kAllModules)
            CLogicMdl::SetModuleFactory(id, {});
    }

    // Parameter 6 carries the device id; the fields not set here stay zero.
    void PostFromGui(int msgId, int kind, int device = 0)
    {
        Inner_Msg_t message{};
        message.nMsgId = msgId;
        message.nMsgType = kind;
        message.nParam[6] = device;
        hub->PostFromGui(message);
    }

    // Returns once the hub and module 1 have handled everything posted before.
    bool Settle(int expectedGuiCount)
    {
        // The expected count includes the echo itself: Settle(1) fits a test in which nothing else
        // may reach the interface. It needs module 1 and a callback that records into gui,
        // otherwise the echo is not seen. It says nothing about how far the other modules have
        // come.
        PostFromGui(kSentinelId, INNER_MSG_NOTIFY);
        return gui.WaitForCount(expectedGuiCount);
    }

    std::unique_ptr<CLogicMdl> hub;
    std::map<int, RecordingModule*> modules;
    std::vector<int> created;
    // Module id and whether it was still running, in order of deletion.
    std::vector<std::pair<int, bool>> destroyed;
    MessageLog gui;

private:
    std::mutex m_mutex;
};

} // namespace

class tst_LogicHub : public QObject
{
    Q_OBJECT
private slots:
    void routesGuiMessagesByIdRange_data();
    void routesGuiMessagesByIdRange();
    void hubIdsGetNoAnswer_data();
    void hubIdsGetNoAnswer();
    void guiMessagesReachCallback();
    void guiMessagesWithoutCallbackDropped();
    void deviceDisconnectedReachesLiveViewAndTalk();
    void absentModuleDropsItsMessages();
    void moduleRequestAnsweredThroughHub();
    void eachSendersOrderKept();
    void modulesCreatedStoppedAndDeletedInOrder();
    void moduleThatDoesNotStopIsNamedAndLeft();
};

// Tries both ends of every range, where a wrong comparison would show: 152 and 199 must both reach
// live view, while 202 already belongs to the login module.
void tst_LogicHub::routesGuiMessagesByIdRange_data()
{
    QTest::addColumn<int>("msgId");
    QTest::addColumn<int>("module");
    const struct
    {
        int first;
        int last;
        int module;
    } ranges[] = {
        {152, 199, MODULE_REALPLAY}, {202, 249, MODULE_LOGINDEVICE}, {252, 349, MODULE_CONFIGURE},
        {352, 399, MODULE_DEVTALK},  {402, 499, MODULE_PLAYBACK},
    };
    for (const auto& range : ranges) {
        for (int id : {range.first, range.last})
            QTest::addRow("%d", id) << id << range.module;
    }
}

void tst_LogicHub::routesGuiMessagesByIdRange()
{
    QFETCH(int, msgId);
    QFETCH(int, module);
    Hub hub;
    hub.hub->SetGuiCallback(RecordGuiMessage, &hub.gui);
    Inner_Msg_t message{};
    message.nMsgId = msgId;
    message.nMsgType = INNER_MSG_REQUEST;
    message.nSeq = 77; // numbered by the context, kept by the hub
    // The message is posted without source or destination; the module must see the user interface
    // as source and itself as destination, both filled in on the way.
    hub.hub->PostFromGui(message);

    RecordingModule* target = hub.modules.at(module);
    QVERIFY(target->log.WaitForCount(1));
    const Received received = target->log.Entries().front();
    QCOMPARE(received.envelope.nMsgId, msgId);
    QCOMPARE(received.envelope.nSrcModule, int(MODULE_GUI));
    QCOMPARE(received.envelope.nDstModule, module);
    QCOMPARE(received.envelope.nSeq, 77);
    // Every unknown request is answered -1, back to the user interface with the caller's number.
    QVERIFY(hub.gui.WaitForCount(1));
    QCOMPARE(hub.gui.Entries().front().envelope.nSeq, 77);
    QCOMPARE(hub.gui.Entries().front().envelope.nResult, -1);
}

// These ids lie outside the module ranges tested above: 200, for example, falls between 199 and
// 202, and 500 comes just after the last one.
void tst_LogicHub::hubIdsGetNoAnswer_data()
{
    QTest::addColumn<int>("msgId");
    for (int id : {150, 200, 250, 350, 400, 500, 0, 101})
        QTest::addRow("%d", id) << id;
}

void tst_LogicHub::hubIdsGetNoAnswer()
{
    QFETCH(int, msgId);
    Hub hub;
    hub.hub->SetGuiCallback(RecordGuiMessage, &hub.gui);
    // Sent as a request on purpose: a module would answer an unknown one with -1, so a wrongly
    // routed id would show up in the interface's log as well as in the module's.
    hub.PostFromGui(msgId, INNER_MSG_REQUEST);

    QVERIFY(hub.Settle(1));
    QCOMPARE(hub.gui.Ids(), std::vector<int>({kSentinelEchoId}));
    for (int id : kAllModules) {
        for (int received : hub.modules.at(id)->log.Ids())
            QVERIFY(received == kSentinelId);
    }
}

void tst_LogicHub::guiMessagesReachCallback()
{
    Hub hub;
    MessageLog other;
    hub.hub->SetGuiCallback(RecordGuiMessage, &other);
    hub.hub->SetGuiCallback(RecordGuiMessage, &hub.gui); // the last one set counts
    Inner_Msg_Envelope_t notify{};
    notify.nMsgId = MSG_NOTIFY_DEVICE_ALARM;
    notify.nMsgType = INNER_MSG_NOTIFY;
    notify.nSrcModule = MODULE_LOGINDEVICE;
    notify.nDstModule = MODULE_GUI;
    notify.nParam[1] = 3;
    // Posted straight into the hub's queue with the interface as destination, the way a module's
    // message arrives, instead of through PostFromGui.
    CProcessBase::PostMsg(hub.hub.get(), notify);

    QVERIFY(hub.gui.WaitForCount(1));
    const Received received = hub.gui.Entries().front();
    QCOMPARE(received.envelope.nMsgId, int(MSG_NOTIFY_DEVICE_ALARM));
    QCOMPARE(received.envelope.nParam[1], 3);
    QVERIFY(other.Entries().empty());
}

void tst_LogicHub::guiMessagesWithoutCallbackDropped()
{
    Hub hub;
    Inner_Msg_Envelope_t early{};
    early.nMsgId = MSG_NOTIFY_SAVE_DEVICE;
    early.nMsgType = INNER_MSG_NOTIFY;
    early.nDstModule = MODULE_GUI;
    CProcessBase::PostMsg(hub.hub.get(), early);
    // Once module 1 sees this, the hub has handled the early message.
    hub.PostFromGui(MSG_REALPLAY_OPEN, INNER_MSG_NOTIFY);
    // The callback may be set only after this wait. Set earlier, it could still be in time for the
    // first message, and the test would no longer show that messages without a callback are
    // dropped.
    QVERIFY(hub.modules.at(MODULE_REALPLAY)->log.WaitForCount(1));

    hub.hub->SetGuiCallback(RecordGuiMessage, &hub.gui);
    QVERIFY(hub.Settle(1));
    QCOMPARE(hub.gui.Ids(), std::vector<int>({kSentinelEchoId}));
}

// One notification to the hub becomes two new ones, each with an id of its own for its receiver.
// Only the device in parameter 6 is taken over: 42 arrives, while the 5 in parameter 0 arrives as
// 0, and the source is the hub itself.
void tst_LogicHub::deviceDisconnectedReachesLiveViewAndTalk()
{
    Hub hub;
    Inner_Msg_t message{};
    message.nMsgId = MSG_DEVICE_DISCONNECTED;
    message.nMsgType = INNER_MSG_NOTIFY;
    message.nParam[6] = 42;
    message.nParam[0] = 5; // not passed on
    hub.hub->PostFromGui(message);

    const struct
    {
        int module;
        int msgId;
    } expected[] = {{MODULE_REALPLAY, MSG_REALPLAY_DEVICE_LOST}, {MODULE_DEVTALK, MSG_TALK_DEVICE_LOST}};
    for (const auto& e : expected) {
        RecordingModule* module = hub.modules.at(e.module);
        QVERIFY(module->log.WaitForCount(1));
        const Received received = module->log.Entries().front();
        QVERIFY(received.hook == Hook::Notify);
        QCOMPARE(received.envelope.nMsgId, e.msgId);
        QCOMPARE(received.envelope.nParam[6], 42);
        QCOMPARE(received.envelope.nParam[0], 0);
        QCOMPARE(received.envelope.nSrcModule, int(MODULE_LOGIC));
        QCOMPARE(received.envelope.nDstModule, e.module);
    }
}

void tst_LogicHub::absentModuleDropsItsMessages()
{
    Hub hub({MODULE_REALPLAY});
    hub.hub->SetGuiCallback(RecordGuiMessage, &hub.gui);
    // One request for each of the four modules that do not exist. None may be answered, not even
    // with -1, and none may end up in live view.
    for (int id : {int(MSG_LOGIN_DEVICE), int(MSG_PTZ_MOVE), int(MSG_TALK_START), int(MSG_PLAYBACK_QUERY)})
        hub.PostFromGui(id, INNER_MSG_REQUEST);
    hub.PostFromGui(MSG_DEVICE_DISCONNECTED, INNER_MSG_NOTIFY, 7);

    QVERIFY(hub.Settle(1));
    QCOMPARE(hub.gui.Ids(), std::vector<int>({kSentinelEchoId}));
    // The disconnect still reaches live view although its other receiver, the talk module, is
    // absent; the sentinel posted after it comes second.
    QCOMPARE(hub.modules.at(MODULE_REALPLAY)->log.Ids(), std::vector<int>({MSG_REALPLAY_DEVICE_LOST, kSentinelId}));
}

// A request between two modules goes through the hub both ways. The login module does not know it
// and answers -1, and the configure module gets that answer together with its own request, where
// the 3 in parameter 6 is found again.
void tst_LogicHub::moduleRequestAnsweredThroughHub()
{
    Hub hub;
    RecordingModule* configure = hub.modules.at(MODULE_CONFIGURE);
    Inner_Msg_Envelope_t login = configure->Message(MSG_LOGIN_DEVICE, INNER_MSG_REQUEST, MODULE_LOGINDEVICE);
    login.nParam[6] = 3;
    configure->SendMsg(login);

    QVERIFY(configure->log.WaitForCount(1));
    const Received answer = configure->log.Entries().front();
    QVERIFY(answer.hook == Hook::Response);
    QCOMPARE(answer.envelope.nResult, -1);
    QCOMPARE(answer.envelope.nSrcModule, int(MODULE_LOGINDEVICE));
    QCOMPARE(answer.request.nParam[6], 3);
}

void tst_LogicHub::eachSendersOrderKept()
{
    // Three senders number their own messages; the hub and the module fall asleep and are woken
    // between them and must neither lose nor reorder any.
    constexpr int kSenders = 3;
    constexpr int kPerSender = 2000;
    Hub hub({MODULE_REALPLAY});
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&hub, s] {
            for (int i = 0; i < kPerSender; ++i) {
                Inner_Msg_t message{};
                message.nMsgId = MSG_REALPLAY_OPEN;
                message.nMsgType = INNER_MSG_NOTIFY;
                // Holds sender and position in one number: message 5 of sender 1 is 1 * 2000 + 5 =
                // 2005.
                message.nSeq = s * kPerSender + i;
                hub.hub->PostFromGui(message);
                // The pauses at messages 0, 500, 1000 and 1500 give the queues time to run empty,
                // so the threads also go through sleeping and waking.
                if (i % 500 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();

    RecordingModule* module = hub.modules.at(MODULE_REALPLAY);
    QVERIFY(module->log.WaitForCount(kSenders * kPerSender));
    std::vector<int> next(kSenders, 0);
    // Senders may be mixed in any way, but each one's numbers must rise by one. For 2005 the
    // division gives sender 1, and next[1] must stand at 5; a lost, doubled or swapped message
    // breaks the comparison.
    for (const Received& received : module->log.Entries()) {
        const int sender = received.envelope.nSeq / kPerSender;
        QCOMPARE(received.envelope.nSeq, sender * kPerSender + next[sender]);
        ++next[sender];
    }
    QCOMPARE(next, std::vector<int>(kSenders, kPerSender));
}

void tst_LogicHub::modulesCreatedStoppedAndDeletedInOrder()
{
    Hub hub;
    QCOMPARE(hub.created, std::vector<int>({MODULE_REALPLAY, MODULE_LOGINDEVICE, MODULE_CONFIGURE, MODULE_DEVTALK,
                                            MODULE_PLAYBACK}));
    for (int id : kAllModules)
        QVERIFY(hub.modules.at(id)->isRunning());
    QVERIFY(hub.hub->isRunning());
    // Queued work is discarded with the modules.
    for (int i = 0; i < 100; ++i)
        hub.PostFromGui(MSG_REALPLAY_OPEN, INNER_MSG_NOTIFY);

    hub.hub.reset();
    // Deletion follows the order of creation except for the login module, which goes last. The
    // false in each pair means that the module's thread had ended before the module was deleted.
    const std::vector<std::pair<int, bool>> expected = {{MODULE_REALPLAY, false},
                                                        {MODULE_CONFIGURE, false},
                                                        {MODULE_DEVTALK, false},
                                                        {MODULE_PLAYBACK, false},
                                                        {MODULE_LOGINDEVICE, false}};
    QCOMPARE(hub.destroyed, expected);
}

// Installs its own factories instead of using Hub, as the playback module must block and the hub
// needs a short stop limit. The hooks capture the locals below by reference, so these are declared
// before the hub and stay alive until the stuck module is deleted.
void tst_LogicHub::moduleThatDoesNotStopIsNamedAndLeft()
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inHook = false;
    bool released = false;
    std::vector<int> deleted;
    RecordingModule* stuck = nullptr;
    for (int id : kAllModules) {
        CLogicMdl::SetModuleFactory(id, [&, id](CProcessBase* router) {
            auto* module = new RecordingModule(id, router);
            module->onDestroy = [&](int destroyedId, bool) { deleted.push_back(destroyedId); };
            if (id == MODULE_PLAYBACK) {
                // Its notification hook waits for the test, as a hook stuck on a device would.
                module->onNotify = [&](RecordingModule&, const Inner_Msg_Envelope_t&) {
                    std::unique_lock<std::mutex> lock(mutex);
                    inHook = true;
                    changed.notify_all();
                    // Waiting gives up the mutex, so the test can take it to see inHook and later
                    // to set released.
                    changed.wait(lock, [&] { return released; });
                    return 0;
                };
                stuck = module;
            }
            return module;
        });
    }
    // The warning expected below contains this number, so both have to change together.
    constexpr int kStopWait_ms = 100;
    auto hub = std::make_unique<CLogicMdl>(kStopWait_ms);
    Inner_Msg_t message{};
    message.nMsgId = MSG_PLAYBACK_STOP;
    message.nMsgType = INNER_MSG_NOTIFY;
    hub->PostFromGui(message);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Without this wait the hub could stop the playback module before its hook had begun, and
        // nothing would be stuck.
        QVERIFY(changed.wait_for(lock, std::chrono::seconds(20), [&] { return inHook; }));
    }

    // Must be announced before the reset that prints it; Qt Test also fails the test if the
    // message does not come.
    QTest::ignoreMessage(QtWarningMsg, "logic hub: the playback module did not stop within 100 ms; the quit goes "
                                       "on without it");
    hub.reset();
    // Playback is missing from the list: the hub must not delete a module whose thread is still
    // running, while the others are deleted in the usual order.
    QCOMPARE(deleted, std::vector<int>({MODULE_REALPLAY, MODULE_CONFIGURE, MODULE_DEVTALK, MODULE_LOGINDEVICE}));
    QVERIFY(stuck->isRunning());

    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only now can the hook return and the thread end. The hub has let go of the module, so
        // the test waits for it and deletes it.
        released = true;
    }
    changed.notify_all();
    QVERIFY(stuck->wait(20000));
    delete stuck;
    // The factories hold references to this function's locals and would dangle in the next test if
    // left installed.
    for (int id : kAllModules)
        CLogicMdl::SetModuleFactory(id, {});
}

QTEST_GUILESS_MAIN(tst_LogicHub)
#include "tst_logichub.moc"

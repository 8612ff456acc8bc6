/*
 * Exercises the message loop that CProcessBase gives each module: numbering requests, matching
 * answers to them, parking a request while another is made, and starting and stopping. Most tests
 * use Modules, where SendMsg goes through a router that logs each message and passes it to the
 * module named as destination. A test sets the hooks first, then starts the threads, sends from
 * module a and waits on the logs. Where nothing should happen, a second message sent afterwards
 * over the same path marks the point at which the logs can be compared.
 */
#include "TestModules.h"

#include <QtTest>
#include <atomic>
#include <condition_variable>

namespace {

constexpr int kPriorityInherit = 7;

// Three modules behind a router playing the hub. The router stops first so nothing is forwarded
// into a module that is already gone.
struct Modules
{
    // Declared first because the modules take its address; it is also destroyed after them.
    TestRouter router;
    RecordingModule a{MODULE_REALPLAY, &router};
    RecordingModule b{MODULE_CONFIGURE, &router};
    RecordingModule c{MODULE_LOGINDEVICE, &router};

    Modules()
    {
        for (RecordingModule* module : {&a, &b, &c})
            router.Attach(module, module->Id());
    }
    // The body runs before the members are destroyed, so the router's thread has ended while all
    // three modules still exist.
    ~Modules() { router.Stop(-1); }

    // Kept apart from the constructor so that a test can install its hooks before any thread may
    // call them, or leave the threads out altogether.
    void StartAll()
    {
        router.Start(kPriorityInherit);
        for (RecordingModule* module : {&a, &b, &c})
            module->Start(kPriorityInherit);
    }
};

// Meant for a hook that answers by itself and then returns 0. A return value other than 0 would be
// sent as a further answer.
int AnswerItself(RecordingModule& module, const Inner_Msg_Envelope_t& request, int value)
{
    Inner_Msg_Envelope_t response{};
    CProcessBase::MakeResponse(request, response, value);
    return module.SendMsg(response);
}

// Looks at what passed through the router, which also shows answers that the receiving module
// dropped and so never logged.
int CountRouted(const MessageLog& log, int msgId, int kind)
{
    int count = 0;
    for (const Received& entry : log.Entries())
        count += entry.envelope.nMsgId == msgId && entry.envelope.nMsgType == kind;
    return count;
}

} // namespace

class tst_ProcessBase : public QObject
{
    Q_OBJECT
private slots:
    void requestsNumberedFromOnePerModule();
    void sameNumbersReachOnlyTheirOwnSender();
    void handlerResultBecomesAnswer_data();
    void handlerResultBecomesAnswer();
    void selfAnsweredRequestGetsOneAnswer();
    void replyMatchedAtMostOnce();
    void notificationsNeverAnswered();
    void chainedRequestParksAndResumes();
    void sendWithoutRouterIsRefused();
    void postedBeforeStartRunsAfterStart();
    void stopEndsAfterCurrentMessage();
    void destroyingRunningModuleStopsIt();
};

void tst_ProcessBase::requestsNumberedFromOnePerModule()
{
    Modules modules; // not started: sends only fill the router's queue
    std::vector<int> numbersOfA;
    for (int i = 0; i < 3; ++i) {
        Inner_Msg_Envelope_t request = modules.a.Message(MSG_REALPLAY_STOP, INNER_MSG_REQUEST, MODULE_CONFIGURE);
        request.nParam[0] = i;
        // SendMsg writes the number it has given into the caller's envelope, which is where the
        // test reads it.
        QCOMPARE(modules.a.SendMsg(request), 0);
        numbersOfA.push_back(request.nSeq);
    }
    QCOMPARE(numbersOfA, std::vector<int>({1, 2, 3}));

    Inner_Msg_Envelope_t notify = modules.a.Message(MSG_REALPLAY_OPEN, INNER_MSG_NOTIFY, MODULE_CONFIGURE);
    QCOMPARE(modules.a.SendMsg(notify), 0);
    QCOMPARE(notify.nSeq, 0); // notifications take no number

    Inner_Msg_Envelope_t requestOfB = modules.b.Message(MSG_LOGIN_DEVICE, INNER_MSG_REQUEST, MODULE_LOGINDEVICE);
    modules.b.SendMsg(requestOfB);
    // Module b starts at 1 again although a has already used 1 to 3, so a number identifies a
    // request only together with its sender.
    QCOMPARE(requestOfB.nSeq, 1);

    // Each request is kept under its number until taken once.
    Inner_Msg_Envelope_t kept{};
    QCOMPARE(modules.a.TakePendingRequest(2, kept), 0);
    QCOMPARE(kept.nSeq, 2);
    QCOMPARE(kept.nParam[0], 1);
    // Taking removes the entry: the second attempt with the same number finds nothing and returns
    // -1.
    QCOMPARE(modules.a.TakePendingRequest(2, kept), -1);
}

void tst_ProcessBase::sameNumbersReachOnlyTheirOwnSender()
{
    Modules modules;
    modules.c.onRequest = [](RecordingModule& self, const Inner_Msg_Envelope_t& request) {
        AnswerItself(self, request, 0);
        return 0;
    };
    modules.StartAll();

    Inner_Msg_Envelope_t fromA = modules.a.Message(MSG_LOGIN_DEVICE, INNER_MSG_REQUEST, MODULE_LOGINDEVICE);
    Inner_Msg_Envelope_t fromB = modules.b.Message(MSG_LOGIN_DEVICE, INNER_MSG_REQUEST, MODULE_LOGINDEVICE);
    modules.a.SendMsg(fromA);
    modules.b.SendMsg(fromB);
    // Both requests carry number 1, so the number alone could not tell the answers apart. Each
    // sender must get exactly one, paired with the request it sent itself.
    QCOMPARE(fromA.nSeq, fromB.nSeq);

    for (RecordingModule* sender : {&modules.a, &modules.b}) {
        QVERIFY(sender->log.WaitForCount(1));
        const std::vector<Received> entries = sender->log.Entries();
        QCOMPARE(entries.size(), size_t(1));
        QVERIFY(entries[0].hook == Hook::Response);
        QCOMPARE(entries[0].envelope.nDstModule, sender->Id());
        QCOMPARE(entries[0].request.nSrcModule, sender->Id());
    }
}

// Any result other than 0 has to be sent back unchanged, positive ones included; 0 is left out
// because it stands for no automatic answer.
void tst_ProcessBase::handlerResultBecomesAnswer_data()
{
    QTest::addColumn<int>("returned");
    QTest::newRow("unknown id answered -1") << -1;
    QTest::newRow("failure code") << -5;
    QTest::newRow("positive code") << 1;
}

void tst_ProcessBase::handlerResultBecomesAnswer()
{
    QFETCH(int, returned);
    Modules modules;
    modules.b.onRequest = [returned](RecordingModule&, const Inner_Msg_Envelope_t&) { return returned; };
    modules.StartAll();

    Inner_Msg_Envelope_t request = modules.a.Message(MSG_PTZ_MOVE, INNER_MSG_REQUEST, MODULE_CONFIGURE);
    request.nParam[6] = 42;
    qstrcpy(request.szText1, "preset");
    modules.a.SendMsg(request);

    QVERIFY(modules.a.log.WaitForCount(1));
    // The answer is the request turned round: source and destination are swapped, while id,
    // number, parameter 6 and text come back as sent. The kept request is handed over along with
    // it.
    const Received answer = modules.a.log.Entries().front();
    QVERIFY(answer.hook == Hook::Response);
    QCOMPARE(answer.envelope.nResult, returned);
    QCOMPARE(answer.envelope.nMsgType, int(INNER_MSG_RESPONSE));
    QCOMPARE(answer.envelope.nMsgId, int(MSG_PTZ_MOVE));
    QCOMPARE(answer.envelope.nSeq, request.nSeq);
    QCOMPARE(answer.envelope.nSrcModule, int(MODULE_CONFIGURE));
    QCOMPARE(answer.envelope.nDstModule, int(MODULE_REALPLAY));
    QCOMPARE(answer.envelope.nParam[6], 42);
    QCOMPARE(QByteArray(answer.envelope.szText1), QByteArray("preset"));
    QCOMPARE(answer.request.nSeq, request.nSeq);
}

void tst_ProcessBase::selfAnsweredRequestGetsOneAnswer()
{
    Modules modules;
    modules.b.onRequest = [](RecordingModule& self, const Inner_Msg_Envelope_t& request) {
        if (request.nMsgId != MSG_PTZ_MOVE)
            return -1;
        AnswerItself(self, request, 0);
        return 0;
    };
    modules.StartAll();

    Inner_Msg_Envelope_t handled = modules.a.Message(MSG_PTZ_MOVE, INNER_MSG_REQUEST, MODULE_CONFIGURE);
    // Module b does not know this one and answers -1. Messages keep their order, so a surplus
    // answer to the first request would have passed the router before this answer arrived.
    Inner_Msg_Envelope_t sentinel = modules.a.Message(MSG_PTZ_LENS, INNER_MSG_REQUEST, MODULE_CONFIGURE);
    modules.a.SendMsg(handled);
    modules.a.SendMsg(sentinel);

    QVERIFY(modules.a.log.WaitForCount(2));
    const std::vector<Received> answers = modules.a.log.Entries();
    QCOMPARE(answers[0].envelope.nResult, 0);
    QCOMPARE(answers[1].envelope.nResult, -1);
    // Counted at the router, because module a would drop a second answer and its log would look
    // right either way.
    QCOMPARE(CountRouted(modules.router.log, MSG_PTZ_MOVE, INNER_MSG_RESPONSE), 1);
}

void tst_ProcessBase::replyMatchedAtMostOnce()
{
    Modules modules;
    modules.b.onRequest = [](RecordingModule& self, const Inner_Msg_Envelope_t& request) {
        AnswerItself(self, request, 0);
        AnswerItself(self, request, 0);
        // Follows the two answers on the same path. Once a has logged it, the second answer has
        // been dealt with and is not merely late.
        Inner_Msg_Envelope_t sentinel = self.Message(MSG_REALPLAY_OPEN, INNER_MSG_NOTIFY, request.nSrcModule);
        self.SendMsg(sentinel);
        return 0;
    };
    modules.StartAll();

    Inner_Msg_Envelope_t request = modules.a.Message(MSG_PTZ_MOVE, INNER_MSG_REQUEST, MODULE_CONFIGURE);
    modules.a.SendMsg(request);

    QVERIFY(modules.a.log.WaitForCount(2));
    const std::vector<Received> entries = modules.a.log.Entries();
    QCOMPARE(entries.size(), size_t(2));
    QVERIFY(entries[0].hook == Hook::Response);
    QVERIFY(entries[1].hook == Hook::Notify); // the second answer was dropped before it
    // Both answers did travel; it was module a that dropped the second, its pending request having
    // been taken by the first.
    QCOMPARE(CountRouted(modules.router.log, MSG_PTZ_MOVE, INNER_MSG_RESPONSE), 2);
}

void tst_ProcessBase::notificationsNeverAnswered()
{
    Modules modules;
    // A result that would be sent back for a request. For a notification it has to be ignored.
    modules.b.onNotify = [](RecordingModule&, const Inner_Msg_Envelope_t&) { return -7; };
    modules.StartAll();

    Inner_Msg_Envelope_t notify = modules.a.Message(MSG_CFG_SYNC_TIME, INNER_MSG_NOTIFY, MODULE_CONFIGURE);
    Inner_Msg_Envelope_t sentinel = modules.a.Message(MSG_PTZ_LENS, INNER_MSG_REQUEST, MODULE_CONFIGURE);
    modules.a.SendMsg(notify);
    modules.a.SendMsg(sentinel);

    QVERIFY(modules.a.log.WaitForCount(1));
    const std::vector<int> received = modules.a.log.Ids();
    QCOMPARE(received, std::vector<int>({MSG_PTZ_LENS}));
    QCOMPARE(CountRouted(modules.router.log, MSG_CFG_SYNC_TIME, INNER_MSG_RESPONSE), 0);
}

void tst_ProcessBase::chainedRequestParksAndResumes()
{
    Modules modules;
    // Atomic because module b's thread writes it and the test's thread reads it.
    std::atomic<int> parkingKey{0};
    // b needs a login from c before it can serve a's request.
    modules.b.onRequest = [&parkingKey](RecordingModule& self, const Inner_Msg_Envelope_t& request) {
        // Puts a's request aside under a key. Returning 0 below sends no answer yet, so a goes on
        // waiting until onResponse picks the request up again.
        const int key = self.SaveWaitingMsg(request);
        parkingKey = key;
        // A copy of a's request, so device and text go along to the login. Source and destination
        // must be replaced, or the answer would not come back to b.
        Inner_Msg_Envelope_t login = request;
        login.nMsgId = MSG_LOGIN_DEVICE;
        // The key travels in the login request, which b gets back with the answer; that is how it
        // finds the parked request again.
        login.nOrigKey = key;
        login.nSrcModule = MODULE_CONFIGURE;
        login.nDstModule = MODULE_LOGINDEVICE;
        self.SendMsg(login);
        return 0;
    };
    // A positive result is enough for the automatic answer; with 0 the login would stay unanswered
    // and a's request parked.
    modules.c.onRequest = [](RecordingModule&, const Inner_Msg_Envelope_t&) { return 1; }; // already logged in
    modules.b.onResponse = [](RecordingModule& self, const Inner_Msg_Envelope_t& response,
                              const Inner_Msg_Envelope_t& login) {
        Inner_Msg_Envelope_t parked{};
        if (self.TakeWaitingMsg(login.nOrigKey, parked) != 0)
            return -1;
        // Built from the parked request and not from the login, so a sees its own id, number and
        // text. A login result of 1 becomes 0, any other becomes -2.
        return AnswerItself(self, parked, response.nResult == 1 ? 0 : -2);
    };
    modules.StartAll();

    Inner_Msg_Envelope_t request = modules.a.Message(MSG_CFG_GET_DEVICE_INFO, INNER_MSG_REQUEST, MODULE_CONFIGURE);
    request.nParam[6] = 9;
    qstrcpy(request.szText1, "origin");
    modules.a.SendMsg(request);

    QVERIFY(modules.a.log.WaitForCount(1));
    const Received answer = modules.a.log.Entries().front();
    QCOMPARE(answer.envelope.nMsgId, int(MSG_CFG_GET_DEVICE_INFO));
    QCOMPARE(answer.envelope.nSeq, request.nSeq);
    QCOMPARE(answer.envelope.nResult, 0);
    QCOMPARE(QByteArray(answer.envelope.szText1), QByteArray("origin"));

    const Received login = modules.c.log.Entries().front();
    QCOMPARE(login.envelope.nMsgId, int(MSG_LOGIN_DEVICE));
    QVERIFY(parkingKey != 0);
    QCOMPARE(login.envelope.nOrigKey, parkingKey.load());
    Inner_Msg_Envelope_t gone{};
    QCOMPARE(modules.b.TakeWaitingMsg(parkingKey, gone), -1); // resumed exactly once
}

// With neither a router nor a given target, SendMsg returns -1, leaves the number at 0 and keeps
// no pending request. Naming a target makes the same envelope deliverable, and it then gets number
// 1.
void tst_ProcessBase::sendWithoutRouterIsRefused()
{
    RecordingModule lone(MODULE_DEVTALK, nullptr);
    RecordingModule target(MODULE_PLAYBACK, nullptr);
    Inner_Msg_Envelope_t request = lone.Message(MSG_TALK_START, INNER_MSG_REQUEST, MODULE_PLAYBACK);
    QCOMPARE(lone.SendMsg(request), -1);
    QCOMPARE(request.nSeq, 0);
    Inner_Msg_Envelope_t kept{};
    QCOMPARE(lone.TakePendingRequest(1, kept), -1);

    QCOMPARE(lone.SendMsg(request, &target), 0);
    QCOMPARE(request.nSeq, 1); // the refused send used no number
}

void tst_ProcessBase::postedBeforeStartRunsAfterStart()
{
    RecordingModule module(MODULE_PLAYBACK, nullptr);
    Inner_Msg_Envelope_t notify = module.Message(MSG_PLAYBACK_STOP, INNER_MSG_NOTIFY, MODULE_PLAYBACK);
    QCOMPARE(CProcessBase::PostMsg(&module, notify), 0);
    // The message waits in the queue, as there is no thread yet to handle it; starting the module
    // later must not lose it.
    QVERIFY(module.log.Entries().empty());
    module.Start(kPriorityInherit);
    QVERIFY(module.log.WaitForCount(1));
    QCOMPARE(module.log.Ids(), std::vector<int>({MSG_PLAYBACK_STOP}));
}

void tst_ProcessBase::stopEndsAfterCurrentMessage()
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;

    RecordingModule module(MODULE_PLAYBACK, nullptr);
    module.onNotify = [&](RecordingModule&, const Inner_Msg_Envelope_t&) {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        return 0;
    };
    // All three are queued before the start, so two are certain to be waiting while the hook holds
    // the first.
    for (int i = 0; i < 3; ++i)
        CProcessBase::PostMsg(&module, module.Message(MSG_PLAYBACK_PAUSE, INNER_MSG_NOTIFY, MODULE_PLAYBACK));
    module.Start(kPriorityInherit);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Stopping before the hook has been entered could end the loop without handling any
        // message, and the count of one below would fail.
        QVERIFY(changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered; }));
    }

    // A limit of 0 does not wait, so the result is false while the hook is held. The request to
    // stop remains, which is why the loop ends after this message instead of going on to the next.
    QVERIFY(!module.Stop(0)); // busy with the first message
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
    }
    changed.notify_all();
    QVERIFY(module.Stop(-1));
    QCOMPARE(module.log.Entries().size(), size_t(1)); // the other two stay queued, unprocessed
}

void tst_ProcessBase::destroyingRunningModuleStopsIt()
{
    // A plain CProcessBase, so no derived destructor can do the stopping. Qt aborts the program
    // when a QThread is destroyed while it runs, so the thread has to be ended before the base
    // destructor is reached.
    auto* module = new CProcessBase(nullptr, false);
    module->Start(kPriorityInherit);
    QVERIFY(module->isRunning());
    delete module; // must end the loop and wait, not abort the process
}

QTEST_GUILESS_MAIN(tst_ProcessBase)
#include "tst_processbase.moc"

/*
 * Posts numbered requests and unnumbered notifications to a hub whose talk module is built on the
 * rig's SDKs. The hub's callback files each response under its sequence number in a mutex-guarded
 * table, and Ask polls that table while Qt events are served, until the answer is there or the
 * wait runs out.
 */
#include "TalkHub.h"

#include "CDevTalkMdl.h"
#include "TalkRig.h"

#include <QtTest>

namespace {

constexpr int kAnswerWait_ms = 10000;

} // namespace

TalkHub::TalkHub(TalkRig& rig)
{
    // The factory is registered with the class, not with one hub, and holds the rig by reference:
    // the rig must outlive this object, and the destructor takes the factory out again.
    CLogicMdl::SetModuleFactory(MODULE_DEVTALK, [&rig](CProcessBase* router) {
        return new CDevTalkMdl(router, &rig.SdkManager(), &rig.DecodeManager());
    });
    m_hub = std::make_unique<CLogicMdl>();
    m_hub->SetGuiCallback(&TalkHub::OnGuiMessage, this);
}

TalkHub::~TalkHub()
{
    m_hub.reset();
    CLogicMdl::SetModuleFactory(MODULE_DEVTALK, {});
}

int TalkHub::OnGuiMessage(const Inner_Msg_t* message, void* user)
{
    auto* const hub = static_cast<TalkHub*>(user);
    QMutexLocker lock(&hub->m_mutex);
    if (message->nMsgType == INNER_MSG_RESPONSE)
        hub->m_results.insert(message->nSeq, message->nResult);
    return 0;
}

int TalkHub::Result(int seq)
{
    QMutexLocker lock(&m_mutex);
    return m_results.value(seq, kNoAnswer);
}

int TalkHub::Ask(int msgId, int deviceId, int audioType)
{
    Inner_Msg_t request{};
    request.nMsgId = msgId;
    request.nMsgType = INNER_MSG_REQUEST;
    request.nSeq = ++m_nSeq;
    request.nParam[0] = audioType;
    request.nParam[6] = deviceId;
    m_hub->PostFromGui(request);
    const int seq = m_nSeq;
    return QTest::qWaitFor([&] { return Result(seq) != kNoAnswer; }, kAnswerWait_ms) ? Result(seq) : kNoAnswer;
}

void TalkHub::Notify(int msgId, int deviceId)
{
    Inner_Msg_t notify{};
    notify.nMsgId = msgId;
    notify.nMsgType = INNER_MSG_NOTIFY;
    notify.nParam[6] = deviceId;
    m_hub->PostFromGui(notify);
}

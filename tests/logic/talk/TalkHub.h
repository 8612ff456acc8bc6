#pragma once

#include "CLogicMdl.h"

#include <QHash>
#include <QMutex>

#include <memory>

class TalkRig;

// The logic hub with the talk module on the rig's SDKs, driven as the user interface drives it:
// requests numbered by the caller, answers caught from the hub's user-interface callback.
class TalkHub
{
public:
    static constexpr int kNoAnswer = 1000;

    explicit TalkHub(TalkRig& rig);
    // Deletes the hub and its modules (the module ends a talk still running).
    ~TalkHub();

    // The answer's nResult; kNoAnswer when none came within the test's patience.
    int Ask(int msgId, int deviceId, int audioType = 2);
    void Notify(int msgId, int deviceId);

private:
    static int OnGuiMessage(const Inner_Msg_t* message, void* user);
    int Result(int seq);

    QMutex m_mutex;
    QHash<int, int> m_results;
    std::unique_ptr<CLogicMdl> m_hub;
    int m_nSeq = 0;
};

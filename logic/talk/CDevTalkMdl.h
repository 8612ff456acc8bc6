#pragma once

#include "CProcessBase.h"

class CDecodeManager;
class CSdkManager;
class CTalkSession;

// The talk module (module id 2): starts and stops two-way talk, at most one in the whole client.
// The audio work is the talk worker's; the module owns it and decides when it exists. Only the
// module's thread touches the worker pointer.
class CDevTalkMdl : public CProcessBase
{
public:
    // Null services take the process-wide SDK manager and decode pool.
    explicit CDevTalkMdl(CProcessBase* router, CSdkManager* sdkManager = nullptr,
                         CDecodeManager* decodeManager = nullptr);
    // Stops the module's thread if its owner did not, then a running talk.
    ~CDevTalkMdl() override;

protected:
    int OnRequest(const Inner_Msg_Envelope_t& request) override;
    int OnNotify(const Inner_Msg_Envelope_t& notify) override;
    int OnResponse(const Inner_Msg_Envelope_t& response, const Inner_Msg_Envelope_t& request) override;

private:
    // 0 with the answer sent, else the result to answer: -2 a talk runs, -1 no such device,
    // -3 the talk could not start.
    int StartTalk(const Inner_Msg_Envelope_t& request);
    // -1 when a talk runs for another device; else 0, with the answer sent for a request.
    int StopTalk(const Inner_Msg_Envelope_t& message);
    void OnDeviceLost(const Inner_Msg_Envelope_t& notify);
    void EndTalk();
    void AnswerZero(const Inner_Msg_Envelope_t& request);

    CSdkManager* const m_pSdkManager;
    CDecodeManager* const m_pDecodeManager;
    CTalkSession* m_pTalkSession = nullptr;
};

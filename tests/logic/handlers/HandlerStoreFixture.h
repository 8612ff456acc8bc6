#pragma once

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "FixtureTree.h"

#include <vector>

// The response to a request with that result.
inline Inner_Msg_t ReplyTo(const Inner_Msg_t& request, int result)
{
    Inner_Msg_t response = request;
    response.nMsgType = INNER_MSG_RESPONSE;
    response.nResult = result;
    return response;
}

// A fresh organisation folder with the context and the store on it, for the handler tests.
class HandlerStoreFixture
{
public:
    HandlerStoreFixture();
    ~HandlerStoreFixture();

    CDataCenter* Store() const { return CDataCenter::GetInstance(); }
    CGlobalContext* Context() const { return CGlobalContext::GetInstance(); }
    // A device of that type added to the store; its id.
    int AddDevice(int devType = 1);
    // Every message in the user-interface queue, oldest first; the queue is left empty.
    std::vector<Inner_Msg_t> TakeGuiMessages() const;

private:
    FixtureTree m_tree;
};

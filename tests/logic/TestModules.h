#pragma once

// Modules for the logic tests: a module that records what reaches its hooks and answers as the
// test tells it, and a router that plays the hub by forwarding on destination ids.

#include "CProcessBase.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

enum class Hook { Request, Notify, Response, Gui };

struct Received
{
    Hook hook = Hook::Notify;
    Inner_Msg_Envelope_t envelope{};
    Inner_Msg_Envelope_t request{}; // the matched request of a response
};

// What arrived, in order, safe to read from the test thread while modules add to it.
class MessageLog
{
public:
    void Add(const Received& received)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries.push_back(received);
        }
        m_arrived.notify_all();
    }

    // Waits until at least count entries arrived; the limit only keeps a broken test from hanging.
    bool WaitForCount(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return m_entries.size() >= count; });
    }

    std::vector<Received> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }

    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const Received& entry : Entries())
            ids.push_back(entry.envelope.nMsgId);
        return ids;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Received> m_entries;
};

class RecordingModule : public CProcessBase
{
public:
    using Handler = std::function<int(RecordingModule&, const Inner_Msg_Envelope_t&)>;
    using ResponseHandler =
        std::function<int(RecordingModule&, const Inner_Msg_Envelope_t&, const Inner_Msg_Envelope_t&)>;
    using DestroyObserver = std::function<void(int id, bool running)>;

    RecordingModule(int id, CProcessBase* router)
        : CProcessBase(router, false)
        , m_id(id)
    {
    }

    ~RecordingModule() override
    {
        if (onDestroy)
            onDestroy(m_id, isRunning());
        // Hooks of this class must not run while it is being torn down.
        Stop(-1);
    }

    int Id() const { return m_id; }

    // An envelope from this module to another, ready to send.
    Inner_Msg_Envelope_t Message(int msgId, int kind, int dstModule) const
    {
        Inner_Msg_Envelope_t envelope{};
        envelope.nMsgId = msgId;
        envelope.nMsgType = kind;
        envelope.nSrcModule = m_id;
        envelope.nDstModule = dstModule;
        return envelope;
    }

    // Set before Start; unknown requests are answered -1 by default, as every module does.
    Handler onRequest = [](RecordingModule&, const Inner_Msg_Envelope_t&) { return -1; };
    Handler onNotify;
    ResponseHandler onResponse;
    DestroyObserver onDestroy;

    MessageLog log;

protected:
    int OnRequest(const Inner_Msg_Envelope_t& request) override
    {
        log.Add({Hook::Request, request, {}});
        return onRequest ? onRequest(*this, request) : 0;
    }

    int OnNotify(const Inner_Msg_Envelope_t& notify) override
    {
        log.Add({Hook::Notify, notify, {}});
        return onNotify ? onNotify(*this, notify) : 0;
    }

    int OnResponse(const Inner_Msg_Envelope_t& response, const Inner_Msg_Envelope_t& request) override
    {
        log.Add({Hook::Response, response, request});
        return onResponse ? onResponse(*this, response, request) : 0;
    }

private:
    int m_id;
};

// Plays the hub for modules tested without it: forwards every envelope to the module of its
// destination id.
class TestRouter : public CProcessBase
{
public:
    TestRouter()
        : CProcessBase(this, true)
    {
    }

    ~TestRouter() override { Stop(-1); }

    // Before Start.
    void Attach(CProcessBase* module, int id) { m_modules[id] = module; }

    // Every envelope that passed through, in order.
    MessageLog log;

protected:
    int OnRouteMessage(const Inner_Msg_Envelope_t& envelope) override
    {
        log.Add({Hook::Notify, envelope, {}});
        const auto it = m_modules.find(envelope.nDstModule);
        if (it != m_modules.end())
            PostMsg(it->second, envelope);
        return 0;
    }

private:
    std::map<int, CProcessBase*> m_modules;
};

#pragma once

#include <functional>
#include <set>
#include <shared_mutex>

// The objects that SDK callbacks may still reach. An SDK can be calling back while its callback
// is being cleared, so a callback runs only while its target is registered, and unregistering
// waits for the callbacks already running.
class CCallbackTargets
{
public:
    void Register(void* target);
    // Returns once no callback runs on the target, and none will.
    void Unregister(void* target);
    // Runs the body when the target is registered; false when it is not.
    bool Run(void* target, const std::function<void()>& body);

private:
    std::shared_mutex m_mutex;
    std::set<void*> m_targets;
};

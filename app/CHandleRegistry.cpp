/*
 * Maps 32-bit keys to object pointers in one table shared by the whole process. Add stores the
 * pointer with its type and an optional deleter, Find gives it back only for the same type, and
 * Release drops it and runs the deleter. One mutex guards the table and the key counter, but
 * deleters run outside it.
 */
#include "CHandleRegistry.h"

#include <limits>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace {

struct Entry
{
    void* object = nullptr;
    std::type_index type = typeid(void);
    // Null when the caller keeps ownership; Release then just forgets the object.
    void (*deleter)(void*) = nullptr;
};

struct Registry
{
    std::mutex mutex;
    std::unordered_map<int32_t, Entry> entries;
    int32_t lastKey = 0;
};

Registry& TheRegistry()
{
    // Built on first use, so keys can be registered even while other static objects are being
    // constructed.
    static Registry registry;
    return registry;
}

} // namespace

int32_t CHandleRegistry::Add(void* object, const std::type_info& type, Deleter deleter)
{
    if (!object)
        return 0;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Keys wrap after 2^31 - 1 registrations; a key still live is skipped, never shared.
    do {
        // Going from 2147483647 to 1 avoids signed overflow and skips 0, which Add returns for a
        // null object.
        registry.lastKey = registry.lastKey == std::numeric_limits<int32_t>::max() ? 1 : registry.lastKey + 1;
    } while (registry.entries.count(registry.lastKey) != 0);
    registry.entries.emplace(registry.lastKey, Entry{object, std::type_index(type), deleter});
    return registry.lastKey;
}

// The lock covers the lookup alone, so the caller must make sure the key is not released while it
// uses the object.
void* CHandleRegistry::Find(int32_t key, const std::type_info& type)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto it = registry.entries.find(key);
    // The types must be identical: an object registered as a derived class is not found under its
    // base class.
    if (it == registry.entries.end() || it->second.type != std::type_index(type))
        return nullptr;
    return it->second.object;
}

bool CHandleRegistry::Release(int32_t key)
{
    Entry entry;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        const auto it = registry.entries.find(key);
        if (it == registry.entries.end())
            return false;
        // Copied and erased under the lock, so of two threads releasing the same key only one
        // finds it and the deleter runs once.
        entry = it->second;
        registry.entries.erase(it);
    }
    // Outside the lock: the object's destructor may itself register or release keys.
    if (entry.deleter)
        entry.deleter(entry.object);
    return true;
}

int32_t CHandleRegistry::NewestKey()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.lastKey;
}

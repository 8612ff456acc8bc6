#pragma once

#include <cstdint>
#include <typeinfo>

// Message words and record fields are 32 bits wide, addresses are not: whoever must pass a
// widget, buffer, callback or handle through such a field registers it here and passes the key;
// the receiver resolves the key. Keys are positive, never 0, and never handed out twice while
// live. Thread-safe.
class CHandleRegistry
{
public:
    // The object stays owned by the caller; Release only forgets it.
    template <class T>
    static int32_t Register(T* object)
    {
        return Add(static_cast<void*>(object), typeid(T), nullptr);
    }

    // The registry takes the object over: Release deletes it.
    template <class T>
    static int32_t RegisterOwned(T* object)
    {
        return Add(static_cast<void*>(object), typeid(T), [](void* owned) { delete static_cast<T*>(owned); });
    }

    // The object under the key, or null when the key is not live or was registered with
    // another type than T (so a stale or forged word cannot be used as the wrong object).
    template <class T>
    static T* Resolve(int32_t key)
    {
        return static_cast<T*>(Find(key, typeid(T)));
    }

    // Forgets the key, deleting the object when the registry owns it; false for a key that is
    // not live.
    static bool Release(int32_t key);

    // The key handed out last, 0 before the first: a key above it was handed out later.
    static int32_t NewestKey();

private:
    using Deleter = void (*)(void*);
    static int32_t Add(void* object, const std::type_info& type, Deleter deleter);
    static void* Find(int32_t key, const std::type_info& type);
};

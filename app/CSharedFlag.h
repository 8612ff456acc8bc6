#pragma once

#include <atomic>

// A setting that the message pump reads while the GUI thread may change it: a bool whose every
// read and write is atomic. It copies like a bool, so the settings it sits in stay values.
class CSharedFlag
{
public:
    CSharedFlag(bool value = false) : m_value(value) {}
    CSharedFlag(const CSharedFlag& other) : m_value(other.m_value.load()) {}
    CSharedFlag& operator=(const CSharedFlag& other)
    {
        m_value.store(other.m_value.load());
        return *this;
    }
    CSharedFlag& operator=(bool value)
    {
        m_value.store(value);
        return *this;
    }
    operator bool() const { return m_value.load(); }

private:
    std::atomic<bool> m_value;
};

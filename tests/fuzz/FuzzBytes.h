#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads a fuzz input from the front: whatever is asked past its end comes back empty or 0, so a
// target never reads past the input, however short.
class FuzzBytes
{
public:
    FuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_left(data ? size : 0) {}

    bool empty() const { return m_left == 0; }
    size_t left() const { return m_left; }
    const uint8_t* data() const { return m_data; }

    uint8_t Byte()
    {
        if (m_left == 0)
            return 0;
        --m_left;
        return *m_data++;
    }
    uint32_t Be32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        return value;
    }
    // Up to count bytes.
    std::string Take(size_t count)
    {
        const size_t taken = count < m_left ? count : m_left;
        std::string bytes(reinterpret_cast<const char*>(m_data), taken);
        m_data += taken;
        m_left -= taken;
        return bytes;
    }
    // The bytes up to the next one equal to separator (which is skipped), or the rest.
    std::string Until(uint8_t separator)
    {
        size_t length = 0;
        while (length < m_left && m_data[length] != separator)
            ++length;
        std::string part = Take(length);
        if (m_left > 0)
            Byte();
        return part;
    }
    std::string Rest() { return Take(m_left); }

private:
    const uint8_t* m_data;
    size_t m_left;
};

// Read with a bounded AMF0 reader of our own rather than librtmp's decoder, which keeps what it
// decoded of a nested object cut short where no caller can free it (a leak per hostile message),
// and nests without a bound.
#include "RtmpStatusCode.h"

#include <string_view>

namespace {

enum AmfMarker : uint8_t {
    kNumber = 0x00,
    kBoolean = 0x01,
    kString = 0x02,
    kObject = 0x03,
    kNull = 0x05,
    kUndefined = 0x06,
    kReference = 0x07,
    kEcmaArray = 0x08,
    kObjectEnd = 0x09,
    kStrictArray = 0x0A,
    kDate = 0x0B,
    kLongString = 0x0C,
    kUnsupported = 0x0D,
    kXmlDocument = 0x0F,
    kTypedObject = 0x10,
};

// Objects nested deeper than this are refused.
constexpr int kMaxDepth = 32;

class AmfReader
{
public:
    AmfReader(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}

    bool AtEnd() const { return m_left == 0; }

    // One value: its marker; a string's text in text; an object's (or an ECMA array's) string
    // member "code" in code. False when it runs past the end or is not AMF0.
    bool Value(int depth, uint8_t& marker, std::string_view* text, std::string_view* code)
    {
        const uint8_t* at = nullptr;
        if (depth > kMaxDepth || !Take(1, &at))
            return false;
        marker = *at;
        size_t length = 0;
        switch (marker) {
        case kNumber: return Take(8);
        case kBoolean: return Take(1);
        case kString: return Read(2, length) && Text(length, text);
        case kLongString: return Read(4, length) && Text(length, text);
        case kXmlDocument: return Read(4, length) && Take(length);
        case kNull:
        case kUndefined:
        case kUnsupported: return true;
        case kReference: return Take(2);
        case kDate: return Take(10);
        case kObject: return Members(depth, code);
        case kEcmaArray: return Take(4) && Members(depth, code);
        case kTypedObject: return Read(2, length) && Take(length) && Members(depth, code);
        case kStrictArray: {
            size_t count = 0;
            if (!Read(4, count) || count > m_left) // every value takes a byte at least
                return false;
            for (size_t i = 0; i < count; ++i) {
                uint8_t element = 0;
                if (!Value(depth + 1, element, nullptr, nullptr))
                    return false;
            }
            return true;
        }
        default: return false; // movie clips, record sets, AMF3, an end where a value belongs
        }
    }

private:
    // Named values up to the end marker (an empty name and kObjectEnd).
    bool Members(int depth, std::string_view* code)
    {
        for (;;) {
            size_t nameLength = 0;
            if (!Read(2, nameLength))
                return false;
            if (nameLength == 0 && m_left > 0 && *m_data == kObjectEnd)
                return Take(1);
            std::string_view name;
            std::string_view value;
            uint8_t marker = 0;
            if (!Text(nameLength, &name) || !Value(depth + 1, marker, &value, nullptr))
                return false;
            if (code && marker == kString && name == "code")
                *code = value;
        }
    }

    bool Take(size_t count, const uint8_t** at = nullptr)
    {
        if (count > m_left)
            return false;
        if (at)
            *at = m_data;
        m_data += count;
        m_left -= count;
        return true;
    }

    // A big-endian number of bytes bytes.
    bool Read(size_t bytes, size_t& value)
    {
        const uint8_t* at = nullptr;
        if (!Take(bytes, &at))
            return false;
        value = 0;
        for (size_t i = 0; i < bytes; ++i)
            value = value << 8 | at[i];
        return true;
    }

    bool Text(size_t length, std::string_view* text)
    {
        const uint8_t* at = nullptr;
        if (!Take(length, &at))
            return false;
        if (text)
            *text = std::string_view(reinterpret_cast<const char*>(at), length);
        return true;
    }

    const uint8_t* m_data;
    size_t m_left;
};

} // namespace

bool RtmpStatusCode(const char* body, uint32_t size, const char* method, int objectIndex, std::string& code)
{
    code.clear();
    if (!body || !method || size < 1 || static_cast<uint8_t>(body[0]) != kString)
        return false;
    AmfReader reader(reinterpret_cast<const uint8_t*>(body), size);
    std::string_view name;
    std::string_view statusCode;
    bool info = false;
    for (int index = 0; !reader.AtEnd(); ++index) {
        uint8_t marker = 0;
        std::string_view text;
        std::string_view objectCode;
        if (!reader.Value(0, marker, &text, &objectCode))
            return false;
        if (index == 0)
            name = text;
        if (index == objectIndex) {
            info = marker == kObject || marker == kEcmaArray;
            statusCode = objectCode;
        }
    }
    if (name != method || !info)
        return false;
    code.assign(statusCode.data(), statusCode.size());
    return true;
}

#include "AmfStatusMessage.h"

#include <cstdint>
#include <cstring>

namespace {

enum AmfType : uint8_t {
    kNumber = 0x00,
    kBoolean = 0x01,
    kString = 0x02,
    kObject = 0x03,
    kNull = 0x05,
    kUndefined = 0x06,
    kEcmaArray = 0x08,
    kStrictArray = 0x0A,
    kDate = 0x0B,
    kLongString = 0x0C,
    kUnsupported = 0x0D,
    kXmlDocument = 0x0F,
};

constexpr uint8_t kObjectEnd[3] = {0x00, 0x00, 0x09};

// One value read: its type, and for a string its text, for an object the bytes of its
// properties (end marker included).
struct AmfValue
{
    uint8_t type = kUndefined;
    const uint8_t* text = nullptr;
    size_t textLen = 0;
    const uint8_t* properties = nullptr;
    size_t propertiesLen = 0;
};

class AmfReader
{
public:
    AmfReader(const uint8_t* data, size_t len, size_t valuesLimit = SIZE_MAX)
        : m_pData(data)
        , m_nLeft(len)
        , m_nValuesLeft(valuesLimit)
    {
    }

    bool AtEnd() const { return m_nLeft == 0; }

    // One value, depth objects deep; false when it is cut short, too deep or of a kind not read.
    bool Value(int depth, AmfValue* value)
    {
        uint8_t type = 0;
        if (m_nValuesLeft == 0 || !Byte(&type))
            return false;
        --m_nValuesLeft;
        AmfValue read;
        read.type = type;
        bool whole = false;
        switch (type) {
        case kNumber:
            whole = Skip(8);
            break;
        case kBoolean:
            whole = Skip(1);
            break;
        case kString:
        case kLongString:
        case kXmlDocument: {
            uint32_t len = 0;
            whole = (type == kString ? Number(2, &len) : Number(4, &len)) && Take(len, &read.text);
            read.textLen = len;
            break;
        }
        case kNull:
        case kUndefined:
        case kUnsupported:
            whole = true;
            break;
        case kDate:
            whole = Skip(10);
            break;
        case kObject:
        case kEcmaArray: {
            // An ECMA array's count is a hint; its properties end as an object's do.
            const uint8_t* start = m_pData;
            whole = depth < kAmfDepthLimit && (type == kObject || Skip(4)) && Properties(depth + 1);
            read.properties = start;
            read.propertiesLen = static_cast<size_t>(m_pData - start);
            break;
        }
        case kStrictArray: {
            uint32_t count = 0;
            whole = depth < kAmfDepthLimit && Number(4, &count) && count <= m_nLeft;
            for (uint32_t i = 0; whole && i < count; ++i)
                whole = Value(depth + 1, nullptr);
            break;
        }
        default:
            break;
        }
        if (whole && value)
            *value = read;
        return whole;
    }

    // Named properties up to and with the end marker; name and value of each to visit, when given.
    template <typename Visit>
    bool Properties(int depth, Visit visit)
    {
        while (true) {
            if (m_nLeft >= sizeof(kObjectEnd) && memcmp(m_pData, kObjectEnd, sizeof(kObjectEnd)) == 0)
                return Skip(sizeof(kObjectEnd));
            uint32_t nameLen = 0;
            const uint8_t* name = nullptr;
            AmfValue value;
            if (!Number(2, &nameLen) || !Take(nameLen, &name) || !Value(depth, &value))
                return false;
            visit(name, nameLen, value);
        }
    }
    bool Properties(int depth)
    {
        return Properties(depth, [](const uint8_t*, size_t, const AmfValue&) {});
    }

private:
    bool Take(size_t n, const uint8_t** at)
    {
        if (n > m_nLeft)
            return false;
        *at = m_pData;
        m_pData += n;
        m_nLeft -= n;
        return true;
    }
    bool Skip(size_t n)
    {
        const uint8_t* at = nullptr;
        return Take(n, &at);
    }
    bool Byte(uint8_t* byte)
    {
        const uint8_t* at = nullptr;
        if (!Take(1, &at))
            return false;
        *byte = *at;
        return true;
    }
    // A big-endian number of bytes bytes.
    bool Number(size_t bytes, uint32_t* number)
    {
        const uint8_t* at = nullptr;
        if (!Take(bytes, &at))
            return false;
        *number = 0;
        for (size_t i = 0; i < bytes; ++i)
            *number = (*number << 8) | at[i];
        return true;
    }

    const uint8_t* m_pData;
    size_t m_nLeft;
    size_t m_nValuesLeft; // values still to be read before the body counts as too many
};

bool IsText(const AmfValue& value, const char* text)
{
    const size_t len = strlen(text);
    return value.type == kString && value.textLen == len && memcmp(value.text, text, len) == 0;
}

} // namespace

namespace {

bool BodyWhole(const uint8_t* body, size_t len, size_t valuesLimit)
{
    if (!body)
        return len == 0;
    AmfReader reader(body, len, valuesLimit);
    while (!reader.AtEnd())
        if (!reader.Value(0, nullptr))
            return false;
    return true;
}

} // namespace

bool AmfBodyWhole(const uint8_t* body, size_t len)
{
    return BodyWhole(body, len, SIZE_MAX);
}

bool AmfBodyDecodable(const uint8_t* body, size_t len)
{
    return len <= kAmfDecodableLimit_bytes && BodyWhole(body, len, kAmfDecodableValuesLimit);
}

bool AmfStatusCode(const uint8_t* body, size_t len, const char* method, int objectIndex, std::string& code)
{
    code.clear();
    if (!body || len == 0 || body[0] != kString)
        return false;
    if (objectIndex < 0)
        return false;
    AmfValue name;
    AmfValue info;
    AmfReader reader(body, len);
    for (int index = 0; !reader.AtEnd(); ++index) {
        AmfValue value;
        if (!reader.Value(0, &value))
            return false;
        if (index == 0)
            name = value;
        if (index == objectIndex)
            info = value;
    }
    if (!IsText(name, method) || info.type != kObject)
        return false;
    // The first property of that name, when it is a string.
    bool found = false;
    AmfReader fields(info.properties, info.propertiesLen);
    fields.Properties(1, [&](const uint8_t* field, size_t fieldLen, const AmfValue& value) {
        if (found || fieldLen != 4 || memcmp(field, "code", 4) != 0)
            return;
        found = true;
        if (value.type == kString)
            code.assign(reinterpret_cast<const char*>(value.text), value.textLen);
    });
    return true;
}

#include "AnnexB.h"

namespace {

// Position just after the next start code at or after pos, or size when there is none.
size_t NextUnitStart(const std::vector<uint8_t>& data, size_t pos)
{
    for (size_t i = pos; i + 3 <= data.size(); ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i + 3;
    }
    return data.size();
}

bool IsParameterSet(uint8_t firstByte, bool h265)
{
    if (h265) {
        const int type = (firstByte >> 1) & 0x3F;
        return type >= 32 && type <= 34;
    }
    const int type = firstByte & 0x1F;
    return type == 7 || type == 8;
}

bool IsDelimiterOrParameterSet(uint8_t firstByte, bool h265)
{
    if (h265)
        return IsParameterSet(firstByte, h265) || ((firstByte >> 1) & 0x3F) == 35;
    return IsParameterSet(firstByte, h265) || (firstByte & 0x1F) == 9;
}

// Position of the next start code (its first zero, a zero before a 3-byte code included) at or
// after pos, or size when there is none.
size_t NextStartCode(const uint8_t* data, size_t size, size_t pos)
{
    for (size_t i = pos; i + 3 <= size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            return i > pos && data[i - 1] == 0 ? i - 1 : i;
    }
    return size;
}

} // namespace

std::vector<uint8_t> AnnexBParameterSets(const std::vector<uint8_t>& accessUnit, bool h265)
{
    static const uint8_t kStartCode[4] = {0, 0, 0, 1};
    std::vector<uint8_t> sets;
    size_t start = NextUnitStart(accessUnit, 0);
    while (start < accessUnit.size()) {
        const size_t nextStart = NextUnitStart(accessUnit, start);
        size_t end = nextStart < accessUnit.size() ? nextStart - 3 : accessUnit.size();
        // A 4-byte start code leaves one zero behind the unit before it.
        while (end > start && accessUnit[end - 1] == 0)
            --end;
        if (end > start && IsParameterSet(accessUnit[start], h265)) {
            sets.insert(sets.end(), kStartCode, kStartCode + 4);
            sets.insert(sets.end(), accessUnit.begin() + static_cast<std::ptrdiff_t>(start),
                        accessUnit.begin() + static_cast<std::ptrdiff_t>(end));
        }
        start = nextStart;
    }
    return sets;
}

size_t AnnexBParameterSetPrefix(const uint8_t* data, size_t size, bool h265)
{
    size_t code = NextStartCode(data, size, 0);
    if (code != 0)
        return 0;
    while (code < size) {
        size_t unit = code;
        while (unit < size && data[unit] == 0)
            ++unit;
        ++unit; // the 1 of the start code
        if (unit >= size || !IsDelimiterOrParameterSet(data[unit], h265))
            return code;
        code = NextStartCode(data, size, unit);
    }
    return size;
}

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

#include "HlsConfigRecord.h"

namespace {

const uint8_t kStartCode[4] = {0, 0, 0, 1};

int Read16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

bool AppendNal(const uint8_t* record, int size, int& offset, std::vector<uint8_t>& annexB)
{
    if (offset + 2 > size)
        return false;
    const int length = Read16(record + offset);
    offset += 2;
    if (length > size - offset)
        return false;
    annexB.insert(annexB.end(), kStartCode, kStartCode + 4);
    annexB.insert(annexB.end(), record + offset, record + offset + length);
    offset += length;
    return true;
}

bool AvcParamSets(const uint8_t* record, int size, std::vector<uint8_t>& annexB, int& lengthSize)
{
    if (size < 7)
        return false;
    lengthSize = (record[4] & 3) + 1;
    int offset = 5;
    const int spsCount = record[offset++] & 0x1f;
    for (int i = 0; i < spsCount; ++i)
        if (!AppendNal(record, size, offset, annexB))
            return false;
    if (offset >= size)
        return false;
    const int ppsCount = record[offset++];
    for (int i = 0; i < ppsCount; ++i)
        if (!AppendNal(record, size, offset, annexB))
            return false;
    return true;
}

bool HevcParamSets(const uint8_t* record, int size, std::vector<uint8_t>& annexB, int& lengthSize)
{
    if (size < 23)
        return false;
    lengthSize = (record[21] & 3) + 1;
    const int arrays = record[22];
    int offset = 23;
    for (int a = 0; a < arrays; ++a) {
        if (offset + 3 > size)
            return false;
        const int count = Read16(record + offset + 1);
        offset += 3;
        for (int i = 0; i < count; ++i)
            if (!AppendNal(record, size, offset, annexB))
                return false;
    }
    return true;
}

} // namespace

bool HlsConfigParamSets(const uint8_t* record, int size, bool hevc, std::vector<uint8_t>& annexB, int& lengthSize)
{
    lengthSize = 4;
    if (!record || size < 1 || record[0] != 1)
        return false;
    return hevc ? HevcParamSets(record, size, annexB, lengthSize) : AvcParamSets(record, size, annexB, lengthSize);
}

bool HlsSampleToAnnexB(const uint8_t* sample, int size, int lengthSize, std::vector<uint8_t>& annexB)
{
    int offset = 0;
    while (offset < size) {
        if (offset + lengthSize > size)
            return false;
        uint32_t length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = (length << 8) | sample[offset + i];
        offset += lengthSize;
        if (length > static_cast<uint32_t>(size - offset))
            return false;
        annexB.insert(annexB.end(), kStartCode, kStartCode + 4);
        annexB.insert(annexB.end(), sample + offset, sample + offset + length);
        offset += static_cast<int>(length);
    }
    return true;
}

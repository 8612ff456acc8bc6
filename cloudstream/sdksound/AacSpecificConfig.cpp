#include "AacSpecificConfig.h"

#include <algorithm>

namespace {

constexpr int kSamplingRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                    22050, 16000, 12000, 11025, 8000,  7350};
constexpr int kExplicitRateIndex = 15;
constexpr int kObjectTypeEscape = 31;
constexpr int kObjectTypeSbr = 5;
constexpr int kObjectTypePs = 29;

// The config's bits, read from the front and written anew behind.
class BitCopy
{
public:
    BitCopy(const uint8_t* bytes, int count)
        : m_in(bytes)
        , m_inBits(count * 8)
    {
    }
    bool Has(int bits) const { return m_read + bits <= m_inBits; }
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++m_read)
            value = value << 1 | ((m_in[m_read / 8] >> (7 - m_read % 8)) & 1);
        return value;
    }
    void Write(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i, ++m_written) {
            if (m_written % 8 == 0)
                m_out.push_back(0);
            m_out.back() |= static_cast<uint8_t>(((value >> i) & 1) << (7 - m_written % 8));
        }
    }
    void CopyRest()
    {
        while (m_read < m_inBits)
            Write(Read(1), 1);
    }
    std::vector<uint8_t> Take() { return std::move(m_out); }

private:
    const uint8_t* m_in;
    int m_inBits;
    int m_read = 0;
    std::vector<uint8_t> m_out;
    int m_written = 0;
};

// A sampling index, or a rate of 24 bits after index 15; copied as the index where the table
// holds the rate. The rate, 0 for a reserved index, -1 when the config ends before it.
int CopyRate(BitCopy& bits)
{
    if (!bits.Has(4))
        return -1;
    const int index = static_cast<int>(bits.Read(4));
    if (index < 13) {
        bits.Write(static_cast<uint32_t>(index), 4);
        return kSamplingRates[index];
    }
    if (index == kExplicitRateIndex && !bits.Has(24))
        return -1;
    if (index != kExplicitRateIndex) {
        bits.Write(static_cast<uint32_t>(index), 4);
        return 0;
    }
    const int rate = static_cast<int>(bits.Read(24));
    const int* known = std::find(std::begin(kSamplingRates), std::end(kSamplingRates), rate);
    if (known != std::end(kSamplingRates)) {
        bits.Write(static_cast<uint32_t>(known - std::begin(kSamplingRates)), 4);
    } else {
        bits.Write(kExplicitRateIndex, 4);
        bits.Write(static_cast<uint32_t>(rate), 24);
    }
    return rate;
}

} // namespace

AacSpecificConfig ReadAacSpecificConfig(const uint8_t* config, int configBytes)
{
    AacSpecificConfig result;
    // An object type and a sampling index take 9 bits, the channels 4 more.
    if (!config || configBytes < 2) {
        result.why = "its set-up is cut short (" + std::to_string(std::max(0, configBytes)) + " bytes)";
        return result;
    }
    BitCopy bits(config, configBytes);
    result.objectType = static_cast<int>(bits.Read(5));
    bits.Write(static_cast<uint32_t>(result.objectType), 5);
    if (result.objectType == kObjectTypeEscape) {
        // An extended object type: passed on as it came, for the decoder to judge.
        bits.CopyRest();
        result.bytes = bits.Take();
        return result;
    }
    const std::string cut = "its set-up is cut short (" + std::to_string(configBytes) + " bytes)";
    result.rate = CopyRate(bits);
    if (result.rate < 0 || !bits.Has(4)) {
        result.rate = 0;
        result.why = cut;
        return result;
    }
    const int configuration = static_cast<int>(bits.Read(4));
    bits.Write(static_cast<uint32_t>(configuration), 4);
    // 1 to 6 channels as many, 7 for 7.1's eight; 0: the frames say.
    result.channels = configuration == 7 ? 8 : configuration < 7 ? configuration : 0;
    if (result.objectType == kObjectTypeSbr || result.objectType == kObjectTypePs) {
        const int sbrRate = CopyRate(bits);
        if (sbrRate < 0) {
            result.why = cut;
            return result;
        }
        if (sbrRate > 0)
            result.rate = sbrRate;
        if (result.objectType == kObjectTypePs)
            result.channels = 2;
    }
    bits.CopyRest();
    result.bytes = bits.Take();
    return result;
}

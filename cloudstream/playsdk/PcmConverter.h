#pragma once

#include <cstdint>
#include <vector>

struct SwrContext;

// Interleaved 16-bit PCM of any rate and channels to one fixed format (a recording's sound track,
// which keeps the format it started with while the stream's sound changes). The resampler is made
// anew when the input format changes, and what it held of the old format comes out first. Used
// by one thread at a time.
class PcmConverter
{
public:
    PcmConverter() = default;
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;
    ~PcmConverter();

    // size bytes of PCM at rate with channels, as PCM at outRate with outChannels in out (the
    // bytes in outBytes, possibly 0 while a rate conversion fills up); false when no resampler
    // can be made for the formats.
    bool Convert(const uint8_t* pcm, int size, int rate, int channels, int outRate, int outChannels,
                 std::vector<uint8_t>& out, int& outBytes);
    // What the resampler holds goes, and the next input starts afresh.
    void Reset();
    // Some input was converted since the last reset: what follows goes through it too, so
    // that what it holds comes out in order.
    bool active() const { return m_resampler != nullptr; }

private:
    bool Make(int rate, int channels, int outRate, int outChannels);

    SwrContext* m_resampler = nullptr;
    int m_rate = 0;
    int m_channels = 0;
    int m_outRate = 0;
    int m_outChannels = 0;
};

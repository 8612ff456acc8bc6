// 10^6 samples through each G.711 encoder of talk audio: a swept tone, so every segment is hit.

#include "BenchTiming.h"
#include "G711Encoder.h"

#include <cmath>
#include <cstdio>
#include <vector>

int main()
{
    constexpr int kSamples = 1000000;
    constexpr int kRounds = 5;
    std::vector<short> samples(kSamples);
    // The factor runs from 1 to 97 and starts again, so the phase moves in uneven steps: i = 96
    // gives sin(9.312), i = 97 gives sin(0.097). The amplitude of 32767 keeps each value within a
    // short.
    for (int i = 0; i < kSamples; ++i)
        samples[static_cast<size_t>(i)] = static_cast<short>(32767.0 * std::sin(i * 0.001 * (1 + i % 97)));
    std::vector<unsigned char> codes(kSamples);

    const struct
    {
        const char* name;
        int (*encode)(const void*, unsigned char*, int, int*);
    } encoders[] = {{"A-law", EncodeALaw}, {"mu-law", EncodeMuLaw}};
    for (const auto& encoder : encoders) {
        double best_ms = 1e9;
        unsigned checksum = 0;
        for (int round = 0; round < kRounds; ++round) {
            int written = 0;
            const BenchClock::time_point start = BenchClock::now();
            // The input length is given in bytes, two a sample, while the output takes one byte a
            // sample.
            encoder.encode(samples.data(), codes.data(), kSamples * 2, &written);
            const double elapsed_ms = MillisecondsSince(start);
            best_ms = elapsed_ms < best_ms ? elapsed_ms : best_ms;
            // Using the output keeps the encoding from being optimised away; the highest index
            // read is 4 * 7919 = 31676.
            checksum += codes[static_cast<size_t>(round * 7919)] + static_cast<unsigned>(written);
        }
        std::printf("%-7s %d samples: %.2f ms (best of %d), %.1f Msamples/s  [check %u]\n", encoder.name, kSamples,
                    best_ms, kRounds, kSamples / best_ms / 1000.0, checksum);
    }
    return 0;
}

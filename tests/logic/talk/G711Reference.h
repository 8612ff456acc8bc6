#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// libavcodec's G.711 codecs (pcm_alaw, pcm_mulaw) as the reference the client's encoders are
// checked against, and a spectrum look-up for decoded talk audio.
namespace G711Reference {

QByteArray Encode(bool aLaw, const std::vector<int16_t>& samples);
std::vector<int16_t> Decode(bool aLaw, const QByteArray& codes);

// The whole frequency between 50 and 3950 Hz with the strongest component in 8 kHz samples.
int PeakFrequency_hz(const std::vector<int16_t>& samples);

} // namespace G711Reference

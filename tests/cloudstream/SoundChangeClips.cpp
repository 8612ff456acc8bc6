#include "SoundChangeClips.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>

namespace SoundChangeClips {

namespace {

constexpr size_t kTsPacket_bytes = 188;
constexpr uint8_t kTsSync = 0x47;
constexpr size_t kFlvHeader_bytes = 9 + 4; // the header and the first back pointer
constexpr size_t kFlvTagHeader_bytes = 11;
constexpr size_t kFlvBackPointer_bytes = 4;
constexpr uint8_t kFlvVideoTag = 9;
constexpr uint8_t kFlvScriptTag = 18;

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

uint32_t Read24(const uint8_t* p)
{
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

} // namespace

int ToneOf(size_t piece)
{
    return 400 + 150 * static_cast<int>(piece);
}

double ToneEnergy(const std::vector<int16_t>& samples, int channels, size_t from, size_t to, int rate, int tone)
{
    const double coefficient = 2 * std::cos(2 * M_PI * tone / rate);
    double s1 = 0;
    double s2 = 0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = samples[i * static_cast<size_t>(channels)] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

std::string PieceSources(const Piece& piece, size_t index, int seconds, double soundShort_s)
{
    // AAC without noise substitution: its decoder's noise, drawn on from one frame to the next,
    // would differ from a decode of the piece alone wherever the encoder chose it.
    const std::string codec = piece.codec;
    const std::string options = codec == "pcm_alaw" ? ""
                                : codec == "aac"    ? " -aac_pns 0 -b:a " + std::to_string(64 * piece.channels) + "k"
                                                    : " -b:a " + std::to_string(64 * piece.channels) + "k";
    // The sound ends a little before the pictures by default: with the encoder's delay ahead of
    // it, it would reach into the next piece's, whose stamps would then step back.
    const std::string duration = std::to_string(seconds);
    const std::string soundDuration = std::to_string(seconds - soundShort_s);
    return "-f lavfi -i testsrc2=size=160x120:rate=25:duration=" + duration + " -f lavfi -i sine=frequency=" +
           std::to_string(ToneOf(index)) + ":beep_factor=3:sample_rate=" + std::to_string(piece.rate) +
           ":duration=" + soundDuration + " -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a " + piece.codec + " -ar " +
           std::to_string(piece.rate) + " -ac " + std::to_string(piece.channels) + options;
}

bool JoinTransportStreams(const std::vector<std::string>& files, const std::string& to)
{
    std::vector<uint8_t> joined;
    std::map<int, uint8_t> nextCounter; // by PID
    for (const std::string& file : files) {
        std::vector<uint8_t> bytes = ReadAll(file);
        if (bytes.empty() || bytes.size() % kTsPacket_bytes != 0)
            return false;
        for (size_t at = 0; at < bytes.size(); at += kTsPacket_bytes) {
            uint8_t* packet = bytes.data() + at;
            if (packet[0] != kTsSync)
                return false;
            const int pid = ((packet[1] & 0x1F) << 8) | packet[2];
            // Only packets with a payload count.
            if (!(packet[3] & 0x10))
                continue;
            uint8_t& counter = nextCounter[pid];
            packet[3] = static_cast<uint8_t>((packet[3] & 0xF0) | counter);
            counter = static_cast<uint8_t>((counter + 1) & 0x0F);
        }
        joined.insert(joined.end(), bytes.begin(), bytes.end());
    }
    return WriteAll(to, joined);
}

bool JoinFlv(const std::vector<std::string>& files, int each_ms, const std::string& to)
{
    std::vector<uint8_t> joined;
    uint32_t firstPictureOfFirst_ms = 0;
    for (size_t index = 0; index < files.size(); ++index) {
        const std::vector<uint8_t> bytes = ReadAll(files[index]);
        if (bytes.size() < kFlvHeader_bytes || bytes[0] != 'F' || bytes[1] != 'L' || bytes[2] != 'V')
            return false;
        if (index == 0)
            joined.insert(joined.end(), bytes.begin(), bytes.begin() + kFlvHeader_bytes);
        // The piece's first picture goes each_ms after the one before's: the muxer put it after
        // the encoder's delay of the sound, which A-law has none of.
        uint32_t firstPicture_ms = 0; // of this piece
        for (size_t at = kFlvHeader_bytes; at + kFlvTagHeader_bytes <= bytes.size();
             at += kFlvTagHeader_bytes + Read24(bytes.data() + at + 1) + kFlvBackPointer_bytes) {
            // A picture, not the decoder's set-up before it (AVC packet type 0).
            if ((bytes[at] & 0x1F) == kFlvVideoTag && at + kFlvTagHeader_bytes + 1 < bytes.size() &&
                bytes[at + kFlvTagHeader_bytes + 1] != 0) {
                firstPicture_ms = Read24(bytes.data() + at + 4) | (uint32_t{bytes[at + 7]} << 24);
                break;
            }
        }
        if (index == 0)
            firstPictureOfFirst_ms = firstPicture_ms;
        const uint32_t offset_ms =
            firstPictureOfFirst_ms + static_cast<uint32_t>(each_ms) * static_cast<uint32_t>(index) - firstPicture_ms;
        for (size_t at = kFlvHeader_bytes; at + kFlvTagHeader_bytes <= bytes.size();) {
            const size_t length = kFlvTagHeader_bytes + Read24(bytes.data() + at + 1) + kFlvBackPointer_bytes;
            if (at + length > bytes.size())
                return false;
            std::vector<uint8_t> tag(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
            at += length;
            if ((tag[0] & 0x1F) == kFlvScriptTag && index > 0)
                continue;
            // Stamp: 24 bits, then the upper 8 bits.
            const uint32_t stamp = (Read24(tag.data() + 4) | (uint32_t{tag[7]} << 24)) + offset_ms;
            tag[4] = static_cast<uint8_t>(stamp >> 16);
            tag[5] = static_cast<uint8_t>(stamp >> 8);
            tag[6] = static_cast<uint8_t>(stamp);
            tag[7] = static_cast<uint8_t>(stamp >> 24);
            joined.insert(joined.end(), tag.begin(), tag.end());
        }
    }
    return WriteAll(to, joined);
}

} // namespace SoundChangeClips

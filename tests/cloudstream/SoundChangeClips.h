#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Streams whose sound changes its format on the way, joined from clips the ffmpeg program
// makes: one second each of pictures and a tone of its own pitch, each with its own sound
// format, one after the other on one time line.
namespace SoundChangeClips {

struct Piece
{
    const char* codec; // ffmpeg's encoder: "aac", "libmp3lame", "pcm_alaw"
    int rate;
    int channels;
};

// Each piece's tone, in Hz: told apart in a recording's sound.
int ToneOf(size_t piece);

// The energy of a tone in a stretch of one channel's samples (Goertzel): interleaved samples of
// channels at rate, frames from-to.
double ToneEnergy(const std::vector<int16_t>& samples, int channels, size_t from, size_t to, int rate, int tone);

// The ffmpeg arguments of a piece's sources and encoders (without the output), lasting seconds.
// Its sound ends soundShort_s before its pictures (see PieceSources).
std::string PieceSources(const Piece& piece, size_t index, int seconds = 1, double soundShort_s = 0.03);

// Transport streams joined into one file, the continuity counter of every stream counted on
// across the joins as one muxer would have (a demuxer takes a jump of them for lost packets).
// False when a file cannot be read or written, or is not whole packets.
bool JoinTransportStreams(const std::vector<std::string>& files, const std::string& to);

// FLV files joined into one: the header and metadata of the first, then the tags of each, its
// set-up tags too, its first picture stamped each_ms after the one before's. False when a file
// cannot be read or written, or is not FLV.
bool JoinFlv(const std::vector<std::string>& files, int each_ms, const std::string& to);

} // namespace SoundChangeClips

#pragma once

#include <cstdint>
#include <string>
#include <vector>

using RelayBytes = std::vector<uint8_t>;

// What one relay stream carries, read from its name: tokens joined by '-', e.g.
// "h265-alaw-enc" or "h264-aac-clear-talk".
struct RelayStreamKind
{
    bool h265 = false;
    bool alaw = false; // else AAC
    bool audio = true;
    bool encrypted = false;
    bool talk = false;
    bool paced = true; // "fast": frames as fast as the connection takes them

    static RelayStreamKind FromName(const std::string& name);
};

// The relay's media: a two-second loop of a moving pattern in H.264 and in H.265 (libavcodec),
// a tone in G.711 A-law and in AAC, as FLV tag bodies, encrypted the relay's way on request:
// AES-128-CBC from the fixed IV with PKCS#7 padding, each message on its own; video sequence
// headers and key frames after their 5-byte tag header, audio messages whole; inter frames clear.
class RelayMedia
{
public:
    static constexpr int kFramesPerSecond = 25;
    static constexpr int kLoopFrames = 50;

    // False with a reason when an encoder is missing.
    bool Encode(std::string* error);

    RelayBytes VideoSequenceHeader(const RelayStreamKind& kind) const;
    RelayBytes VideoFrame(const RelayStreamKind& kind, int index) const;
    RelayBytes AudioHeader(const RelayStreamKind& kind) const;
    // A video frame as a device sends it over P2P: Annex B, parameter sets before key frames.
    RelayBytes AnnexBFrame(bool h265, int index, bool* key) const;
    // 40 ms of the tone in G.711 A-law, 8000 Hz, mono.
    const RelayBytes& AlawBlock() const { return m_alawBlock; }
    // The audio frames that belong to video frame index (AAC frames are 128 ms long).
    std::vector<RelayBytes> AudioFrames(const RelayStreamKind& kind, int index) const;

    static void SetKeys(const uint8_t key[16], const uint8_t iv[16]);
    // Encrypts bytes from offset on: PKCS#7 padding, then AES-128-CBC.
    static RelayBytes Encrypt(const RelayBytes& message, size_t offset);
    static RelayBytes Decrypt(const RelayBytes& message);

private:
    struct Clip
    {
        std::vector<RelayBytes> parameterSets; // VPS (H.265), SPS, PPS without start codes
        std::vector<RelayBytes> frames;       // length-prefixed NAL units
        std::vector<bool> key;
    };
    bool EncodeVideo(bool h265, Clip* clip, std::string* error);
    bool EncodeAac(std::string* error);

    Clip m_h264;
    Clip m_h265;
    RelayBytes m_aacConfig;
    std::vector<RelayBytes> m_aacFrames;
    RelayBytes m_alawBlock; // 40 ms
};

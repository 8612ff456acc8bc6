#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What the players of the process show and play, from their display and audio callbacks while
// it exists. The sound is taken the way a sound card takes it: no faster than it plays (unless
// told to take it at once).
class PlayerOutput
{
public:
    struct Picture
    {
        std::string md5; // of the I420 picture
        int time = 0;
        double shown_s = 0; // when it was shown, from the making of the output
    };
    // A sound buffer the card took: its time on the stream's clock (as the callback gives it), how
    // long it plays, and the latest picture's time then.
    struct Sound
    {
        int time_ms = 0;
        int length_ms = 0;
        int pictureTime_ms = 0;
        bool afterAPicture = false; // a picture was shown before it
        double heard_s = 0;         // when the card begins to play it, from the making of the output
        int rate = 0;               // its format, as the last format call told it
        int channels = 0;
        size_t bytes = 0;
        size_t pcmOffset = 0; // where its bytes begin in SoundPcm(), when kept
    };

    PlayerOutput();
    ~PlayerOutput();
    PlayerOutput(const PlayerOutput&) = delete;
    PlayerOutput& operator=(const PlayerOutput&) = delete;

    // The sound card plays speed seconds of sound a second (1: in real time); from now on.
    void SetCardSpeed(double speed);
    // The sound card holds this much ahead of what it plays (kCardBuffer_bytes unless set).
    static constexpr long kCardBuffer_bytes = 8192;
    void SetCardBuffer(long bytes);
    // Every sound buffer is taken at once, as a caller without a sound card would.
    void TakeSoundAtOnce();
    // No sound is taken: the players' audio callback is unset.
    void SoundOff();
    // The bytes of every sound buffer taken are kept, one after the other (SoundPcm).
    void KeepSoundPcm();

    // Seconds from the making of the output: the clock of shown_s and heard_s.
    double Now_s() const;
    std::vector<Picture> Pictures() const;
    std::vector<std::string> PictureMd5() const;
    std::vector<Sound> Sounds() const;
    long SoundBytes() const;
    std::string SoundPcm() const;
    // When the sound card began to play, and when it will have played all it took, the times it
    // ran dry counted (seconds from the making of the output); both 0 before any sound.
    double SoundStart_s() const;
    double SoundEnd_s() const;
    // Each time the card ran dry: how long it went without sound (seconds).
    std::vector<double> DryGaps_s() const;
    // Each waits at most a minute; false when the count was not reached.
    bool WaitForPictures(size_t count) const;
    // Until the latest picture shown is of a time from from_ms on and before to_ms.
    bool WaitForPictureBetween(int from_ms, int to_ms) const;
    bool WaitForSound(long bytes) const;
    // Until the sound the card took meets done.
    bool WaitForSound(const std::function<bool(const std::vector<Sound>&)>& done) const;

private:
    static void OnPicture(int handle, uint8_t* picture, int size, int width, int height, int time, void* user);
    static bool OnSound(int handle, const void* data, int size, int time, int kind, void* user);
    bool WaitUntil(const std::function<bool()>& done) const;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Picture> m_pictures;
    std::vector<Sound> m_sounds;
    long m_soundBytes = 0;
    long m_bytesPerSecond = 0;
    int m_rate = 0;
    int m_channels = 0;
    bool m_keepPcm = false;
    std::string m_pcm;
    double m_cardSpeed = 1;
    long m_cardBuffer_bytes = kCardBuffer_bytes;
    bool m_takeAtOnce = false;
    const std::chrono::steady_clock::time_point m_made = std::chrono::steady_clock::now();
    // The sound card: when it began, and when it will have played what it took (seconds from
    // m_made).
    double m_soundStart_s = 0;
    double m_cardEnd_s = 0;
    std::vector<double> m_dryGaps_s;
};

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
    };

    PlayerOutput();
    ~PlayerOutput();
    PlayerOutput(const PlayerOutput&) = delete;
    PlayerOutput& operator=(const PlayerOutput&) = delete;

    // The sound card plays speed seconds of sound a second (1: in real time); from now on.
    void SetCardSpeed(double speed);
    // Every sound buffer is taken at once, as a caller without a sound card would.
    void TakeSoundAtOnce();
    // No sound is taken: the players' audio callback is unset.
    void SoundOff();

    std::vector<Picture> Pictures() const;
    std::vector<std::string> PictureMd5() const;
    long SoundBytes() const;
    // Each waits at most a minute; false when the count was not reached.
    bool WaitForPictures(size_t count) const;
    // Until the latest picture shown is of a time from from_ms on and before to_ms.
    bool WaitForPictureBetween(int from_ms, int to_ms) const;
    bool WaitForSound(long bytes) const;

private:
    static void OnPicture(int handle, uint8_t* picture, int size, int width, int height, int time, void* user);
    static bool OnSound(int handle, const void* data, int size, int time, int kind, void* user);
    bool WaitUntil(const std::function<bool()>& done) const;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Picture> m_pictures;
    long m_soundBytes = 0;
    long m_bytesPerSecond = 0;
    double m_cardSpeed = 1;
    bool m_takeAtOnce = false;
    std::chrono::steady_clock::time_point m_soundStart;
};

/*
 * Records the pictures and sound that the players hand to their callbacks, and imitates a sound
 * card by arithmetic on a clock. OnPicture and OnSound append under m_lock and signal m_changed;
 * the getters return copies made under the same lock, and the waits sleep until their condition
 * holds. m_cardEnd_s is the moment when all sound taken so far will have been played, and OnSound
 * refuses a buffer that would put too much ahead of it.
 */
#include "PlayerOutput.h"

#include "CorvanePlaysdk.h"
#include "FlvPublisher.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr auto kWait = std::chrono::seconds(60);

} // namespace

PlayerOutput::PlayerOutput()
{
    Corv_Play_SetDisplayCallBack(&OnPicture, this);
    Corv_Play_SetAudioCallBack(&OnSound, this);
}

// The callbacks hold this object's address as their user pointer, so they are unset before it
// goes.
PlayerOutput::~PlayerOutput()
{
    Corv_Play_SetDisplayCallBack(nullptr, nullptr);
    Corv_Play_SetAudioCallBack(nullptr, nullptr);
}

// Counts for buffers offered afterwards; the end time already worked out for earlier sound is not
// changed.
void PlayerOutput::SetCardSpeed(double speed)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_cardSpeed = speed;
}

void PlayerOutput::SetCardBuffer(long bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_cardBuffer_bytes = bytes;
}

void PlayerOutput::TakeSoundAtOnce()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_takeAtOnce = true;
}

void PlayerOutput::SoundOff()
{
    Corv_Play_SetAudioCallBack(nullptr, nullptr);
}

void PlayerOutput::KeepSoundPcm()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_keepPcm = true;
}

std::string PlayerOutput::SoundPcm() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pcm;
}

double PlayerOutput::Now_s() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_made).count();
}

std::vector<PlayerOutput::Picture> PlayerOutput::Pictures() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pictures;
}

// Takes no lock of its own: Pictures() locks m_lock, which one thread cannot lock twice, and the
// loop runs over its copy.
std::vector<std::string> PlayerOutput::PictureMd5() const
{
    std::vector<std::string> md5s;
    for (const Picture& picture : Pictures())
        md5s.push_back(picture.md5);
    return md5s;
}

std::vector<PlayerOutput::Sound> PlayerOutput::Sounds() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sounds;
}

long PlayerOutput::SoundBytes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_soundBytes;
}

double PlayerOutput::SoundStart_s() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_soundStart_s;
}

double PlayerOutput::SoundEnd_s() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cardEnd_s;
}

std::vector<double> PlayerOutput::DryGaps_s() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dryGaps_s;
}

// done runs with m_lock held. It therefore reads the members directly and must not call a getter
// that locks, such as Sounds(); this also binds the function a test passes to WaitForSound. A
// condition that already holds returns at once.
bool PlayerOutput::WaitUntil(const std::function<bool()>& done) const
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, kWait, done);
}

bool PlayerOutput::WaitForPictures(size_t count) const
{
    return WaitUntil([&] { return m_pictures.size() >= count; });
}

// A picture in the range counts only while it is the latest one.
bool PlayerOutput::WaitForPictureBetween(int from_ms, int to_ms) const
{
    return WaitUntil(
        [&] { return !m_pictures.empty() && m_pictures.back().time >= from_ms && m_pictures.back().time < to_ms; });
}

bool PlayerOutput::WaitForSound(long bytes) const
{
    return WaitUntil([&] { return m_soundBytes >= bytes; });
}

bool PlayerOutput::WaitForSound(const std::function<bool(const std::vector<Sound>&)>& done) const
{
    return WaitUntil([&] { return done(m_sounds); });
}

// The MD5 is worked out before the lock is taken, so that hashing a whole picture holds up neither
// OnSound nor a test reading results.
void PlayerOutput::OnPicture(int, uint8_t* picture, int size, int, int, int time, void* user)
{
    auto* self = static_cast<PlayerOutput*>(user);
    const std::string md5 = BytesMd5(std::vector<uint8_t>(picture, picture + size));
    std::lock_guard<std::mutex> guard(self->m_lock);
    self->m_pictures.push_back(
        {md5, time, std::chrono::duration<double>(std::chrono::steady_clock::now() - self->m_made).count()});
    self->m_changed.notify_all();
}

bool PlayerOutput::OnSound(int, const void* data, int size, int time, int kind, void* user)
{
    auto* self = static_cast<PlayerOutput*>(user);
    std::lock_guard<std::mutex> guard(self->m_lock);
    // Kind 2 brings a format, not sound: bits per sample, rate and channels are the first three of
    // four integers, so data must hold 16 bytes. 16 bits, 8000 Hz and one channel give 16 / 8 *
    // 8000 * 1 = 16000 bytes a second.
    if (kind == 2) {
        int32_t format[4] = {};
        std::memcpy(format, data, sizeof(format));
        self->m_bytesPerSecond = static_cast<long>(format[0] / 8) * format[1] * format[2];
        self->m_rate = format[1];
        self->m_channels = format[2];
        return true;
    }
    const double now_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - self->m_made).count();
    // Until a buffer is taken the card's clock is set to now, so the silence before the first
    // sound is no dry gap.
    if (self->m_soundBytes == 0) {
        self->m_soundStart_s = now_s;
        self->m_cardEnd_s = now_s;
    }
    // A card that ran dry plays on from now: what it is given later is heard later.
    const double cardEnd_s = std::max(self->m_cardEnd_s, now_s);
    const bool ranDry = now_s > self->m_cardEnd_s;
    const double bytesPerSecond = self->m_cardSpeed * static_cast<double>(std::max(self->m_bytesPerSecond, 1L));
    // Unplayed seconds are turned into bytes and compared with the card's room. At 16000 bytes a
    // second, speed 1 and room for 8192, 0.4 s left is 6400 bytes: 1600 more make 8000 and are
    // taken, 2000 more make 8400 and are refused.
    if (!self->m_takeAtOnce && (cardEnd_s - now_s) * bytesPerSecond + size > self->m_cardBuffer_bytes)
        return false;
    // Noted only after the refusal above, or a buffer refused and offered again would count one
    // gap twice.
    if (ranDry)
        self->m_dryGaps_s.push_back(now_s - self->m_cardEnd_s);
    self->m_cardEnd_s = cardEnd_s + size / bytesPerSecond;
    self->m_soundBytes += size;
    // The length on the stream's clock, whatever the card's speed: 1600 bytes at 16000 a second
    // are 100 ms, though at speed 2 the card is done in 50.
    const int length_ms = static_cast<int>(1000L * size / std::max(self->m_bytesPerSecond, 1L));
    self->m_sounds.push_back({time, length_ms, self->m_pictures.empty() ? 0 : self->m_pictures.back().time,
                              !self->m_pictures.empty(), cardEnd_s, self->m_rate, self->m_channels,
                              static_cast<size_t>(size), self->m_pcm.size()});
    // Appended after the entry above is stored, since that entry takes the size of m_pcm as the
    // offset where its bytes begin.
    if (self->m_keepPcm)
        self->m_pcm.append(static_cast<const char*>(data), static_cast<size_t>(size));
    self->m_changed.notify_all();
    return true;
}

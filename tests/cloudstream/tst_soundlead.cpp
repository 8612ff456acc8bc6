// The sound's lead over the pictures across a change of speed, on a simulated clock: pictures
// 25 a second shown at the player's speed, sound buffers of 1024 samples handed out the way the
// player's audio thread hands them out (skipped, trimmed, held back) to a sound card that plays
// in real time and holds a given amount. Back at normal speed the lead heard is the one before
// the change, to the millisecond, and from then on the sound runs on whole.
#include "ShownPictureClock.h"
#include "SoundLead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

constexpr uint64_t kPictureStep_ms = 40;
constexpr uint64_t kDisplayBuffer_ms = 200;
constexpr uint64_t kChangeAt_tick = 3000;
constexpr uint64_t kOtherSpeedFor_ms = 2000;
constexpr uint64_t kEnd_tick = 10000;

struct LeadCase
{
    const char* name;
    int speedIndex;
    int rate;          // of the sound; buffers of 1024 samples
    uint64_t card_ms;  // what the card holds ahead of what it plays
};

void PrintTo(const LeadCase& c, std::ostream* out)
{
    *out << c.name;
}

// What the card plays: each piece handed out, from when it is heard.
struct Heard
{
    double start_ms = 0; // tick
    double time_ms = 0;  // stream time
    double length_ms = 0;
};

class Simulation
{
public:
    explicit Simulation(const LeadCase& c)
        : m_case(c)
    {
    }

    void Run()
    {
        for (uint64_t tick = 0; tick < kEnd_tick; ++tick) {
            SetSpeedAt(tick);
            ShowPictures(tick);
            FeedSound(tick);
        }
    }

    // Sound heard less the pictures' place at tick; NaN while the card plays nothing.
    double LeadAt(uint64_t tick) const
    {
        const std::optional<uint64_t> pictures = m_picturesAt[tick];
        for (const Heard& piece : m_heard)
            if (piece.start_ms <= tick && tick < piece.start_ms + piece.length_ms && pictures)
                return piece.time_ms + (tick - piece.start_ms) - static_cast<double>(*pictures);
        return NAN;
    }
    double MeanLead(uint64_t from, uint64_t to) const
    {
        double sum = 0;
        int count = 0;
        for (uint64_t tick = from; tick < to; ++tick) {
            const double lead = LeadAt(tick);
            if (!std::isnan(lead)) {
                sum += lead;
                ++count;
            }
        }
        return count > 0 ? sum / count : NAN;
    }
    const std::vector<Heard>& heard() const { return m_heard; }
    uint64_t backAt() const { return kChangeAt_tick + kOtherSpeedFor_ms; }

private:
    void SetSpeedAt(uint64_t tick)
    {
        const int speed = tick >= kChangeAt_tick && tick < backAt() ? m_case.speedIndex : kSpeedIndexNormal;
        if (speed == m_speed)
            return;
        // The next picture is due in as long as it takes at the new speed.
        if (m_nextDue > tick)
            m_nextDue = tick + ScaleBySpeed(MediaAtSpeed(m_nextDue - tick, m_speed), speed);
        m_speed = speed;
    }
    void ShowPictures(uint64_t tick)
    {
        if (tick == kDisplayBuffer_ms)
            m_nextDue = tick;
        if (m_nextDue != 0 && tick >= m_nextDue) {
            m_clock.Shown(m_picture_ms, tick);
            m_picture_ms += kPictureStep_ms;
            m_nextDue += ScaleBySpeed(kPictureStep_ms, m_speed);
        }
        m_picturesAt.push_back(m_clock.At(tick, m_speed));
    }
    uint64_t BufferTime_ms(uint64_t index) const { return index * 1024 * 1000 / static_cast<uint64_t>(m_case.rate); }
    uint64_t BufferLength_us() const { return 1024ull * 1000000 / static_cast<uint64_t>(m_case.rate); }
    void FeedSound(uint64_t tick)
    {
        // As the audio thread does: skipped buffers go at once, a held-back one is looked at again.
        for (;;) {
            const uint64_t time_ms = BufferTime_ms(m_next);
            const std::optional<uint64_t> pictures = m_clock.At(tick, m_speed);
            const bool normal = m_speed == kSpeedIndexNormal;
            m_lead.SeeSpeed(normal);
            SoundLead::Decision decision;
            if (m_lead.Gated(normal))
                decision = m_lead.At(time_ms, BufferLength_us(), tick, pictures, m_speed, true);
            if (decision.step == SoundLead::Step::Wait)
                return;
            if (decision.step == SoundLead::Step::Skip) {
                ++m_next;
                continue;
            }
            const double length_ms = BufferLength_us() / 1000.0 - decision.trim_ms;
            if (m_cardEnd_ms - tick + length_ms > m_case.card_ms)
                return; // the card is full: offered again
            const double start_ms = std::max<double>(m_cardEnd_ms, tick);
            m_heard.push_back({start_ms, static_cast<double>(time_ms + decision.trim_ms), length_ms});
            m_cardEnd_ms = start_ms + length_ms;
            m_lead.HandedOut(time_ms + decision.trim_ms, BufferLength_us() - decision.trim_ms * 1000, tick, pictures,
                             normal);
            ++m_next;
        }
    }

    const LeadCase m_case;
    int m_speed = kSpeedIndexNormal;
    uint64_t m_nextDue = 0;
    uint64_t m_picture_ms = 0;
    ShownPictureClock m_clock;
    std::vector<std::optional<uint64_t>> m_picturesAt; // by tick
    SoundLead m_lead;
    uint64_t m_next = 0; // the next sound buffer
    double m_cardEnd_ms = 0;
    std::vector<Heard> m_heard;
};

class LeadAcrossASpeed : public ::testing::TestWithParam<LeadCase>
{};

TEST_P(LeadAcrossASpeed, IsTheSameBackAtNormalSpeedAndTheSoundRunsOnWhole)
{
    Simulation simulation(GetParam());
    simulation.Run();
    const double before_ms = simulation.MeanLead(kChangeAt_tick - 1000, kChangeAt_tick);
    ASSERT_FALSE(std::isnan(before_ms));
    const uint64_t settled = simulation.backAt() + 1000;
    for (uint64_t from = settled; from + 1000 <= kEnd_tick; from += 1000)
        EXPECT_NEAR(simulation.MeanLead(from, from + 1000), before_ms, 2) << "the second from tick " << from;
    // From the settling on, each piece is heard as the one before ends, and follows it in the stream.
    const std::vector<Heard>& heard = simulation.heard();
    for (size_t i = 1; i < heard.size(); ++i) {
        if (heard[i].start_ms < settled)
            continue;
        EXPECT_NEAR(heard[i].start_ms, heard[i - 1].start_ms + heard[i - 1].length_ms, 0.01) << "piece " << i;
        EXPECT_NEAR(heard[i].time_ms, heard[i - 1].time_ms + heard[i - 1].length_ms, 1) << "piece " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, LeadAcrossASpeed,
    ::testing::Values(LeadCase{"twice8kHzHalfSecondCard", 5, 8000, 512}, LeadCase{"half8kHz", 3, 8000, 512},
                      LeadCase{"fourTimes8kHz", 6, 8000, 512}, LeadCase{"quarter8kHz", 2, 8000, 512},
                      LeadCase{"sixteenthOf8kHz", 0, 8000, 512}, LeadCase{"twice48kHzSmallCard", 5, 48000, 43},
                      LeadCase{"half44kHzSmallCard", 3, 44100, 47}, LeadCase{"fourTimes44kHzLargeCard", 6, 44100, 2000},
                      LeadCase{"half48kHzLargeCard", 3, 48000, 2000}),
    [](const ::testing::TestParamInfo<LeadCase>& info) { return std::string(info.param.name); });

} // namespace

// The sound against the pictures across a change of speed, from nginx's RTMP vod (see
// SoundSpeedTest.h).
#include "SoundSpeedTest.h"

namespace soundspeed {

INSTANTIATE_TEST_SUITE_P(Rtmp, SpeedAndBack,
                         ::testing::Values(SpeedCase{"twice", false, &kPlain, 5, false},
                                           SpeedCase{"half", false, &kPlain, 3, true},
                                           SpeedCase{"twiceReordered", false, &kReordered, 5, true},
                                           SpeedCase{"halfReordered", false, &kReordered, 3, false},
                                           SpeedCase{"fourTimesReordered", false, &kReordered, 6, false}),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

} // namespace soundspeed

// The sound against the pictures across a change of speed, from HLS over HTTP (see
// SoundSpeedTest.h).
#include "SoundSpeedTest.h"

namespace soundspeed {

INSTANTIATE_TEST_SUITE_P(Hls, SpeedAndBack,
                         ::testing::Values(SpeedCase{"twice", true, &kPlain, 5, true},
                                           SpeedCase{"half", true, &kPlain, 3, false},
                                           SpeedCase{"twiceReordered", true, &kReordered, 5, false},
                                           SpeedCase{"halfReordered", true, &kReordered, 3, true},
                                           SpeedCase{"fourTimesReordered", true, &kReordered, 6, true}),
                         [](const ::testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

} // namespace soundspeed

#pragma once

#include "CSdkManager.h"
#include "SdkFolderFixture.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDecodeChannel;

// A throw-away installation whose SDK description binds the real play SDK under the play
// factory ids 0, 3 and 5, with this decode table of the network factories (their libraries are
// absent, which leaves the table in force):
//   network 0 -> play 0, network 1 -> play 2 (not loaded), network 3 -> play 4 (not loaded),
//   network 6 -> play 3; network 5 has no entry.
// The application context lives in the installation, and the SDK manager has loaded it.
class DecodeSdkRig
{
public:
    DecodeSdkRig();
    ~DecodeSdkRig();

    CSdkManager& Manager() { return *m_manager; }
    const SdkFolderFixture& Fixture() const { return m_fixture; }
    // Whether the play SDK is bound under factory ids 0, 3 and 5.
    bool IsReady() const;

private:
    SdkFolderFixture m_fixture;
    std::unique_ptr<CSdkManager> m_manager;
};

namespace DecodeTest {

// H.264 frames of the colour-bar pattern in the device stream format.
std::vector<std::vector<uint8_t>> BarFrames(int width, int height, int count);
// Hands each frame to the channel, waiting while the port's buffer is full; false when the
// channel kept refusing.
bool Feed(CDecodeChannel& channel, const std::vector<std::vector<uint8_t>>& frames);

} // namespace DecodeTest

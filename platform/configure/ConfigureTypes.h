#pragma once

// The get and set types of the configuration screen's callbacks and the size of the buffer that
// goes with each. Types other than the summary, relogin, preview and upgrade are device
// configuration commands of the network SDK, whose records have these sizes. Plain C++ only: the
// host includes this header without linking the screen.

enum ConfigureType {
    CONFIGURE_RELOGIN = -1, // set: log the device out and in again; no buffer
    CONFIGURE_SUMMARY = 0,  // get: the device summary, 48 bytes
    CONFIGURE_NETWORK = 41, // get: the network record, 112 bytes (the screen only reads it)
    CONFIGURE_OPTIONS = 119, // get and set: four 32-bit option words, 16 bytes
    CONFIGURE_PREVIEW = 150, // set: start (data not null) or stop (null) the preview
    CONFIGURE_UPGRADE = 151, // set: upgrade from the file named by data, or from the server (null)
};

constexpr int kConfigureSummaryBytes = 48;
constexpr int kConfigureNetworkBytes = 112;
constexpr int kConfigureOptionsBytes = 16;
constexpr int kConfigureOptionWords = kConfigureOptionsBytes / 4;
// Set 151's record: one word, 0 for a file, 1 for the server.
constexpr int kConfigureUpgradeBytes = 4;

// The states Configure_UpgradePos hands the screen with the progress. Any other negative state is
// a failure too.
enum ConfigureUpgradeState {
    CONFIGURE_UPGRADE_RUNNING = 0,
    CONFIGURE_UPGRADE_DONE = 1,
    CONFIGURE_UPGRADE_CURRENT = 2,        // nothing to do: the device runs the latest firmware
    CONFIGURE_UPGRADE_FAILED = -1,        // it did not start or did not finish
    CONFIGURE_UPGRADE_NOT_SUPPORTED = -2, // the device offers no such upgrade
};

// The size of the buffer of a get type; 0 for a type that has none.
constexpr int ConfigureGetBytes(int type)
{
    switch (type) {
    case CONFIGURE_SUMMARY:
        return kConfigureSummaryBytes;
    case CONFIGURE_NETWORK:
        return kConfigureNetworkBytes;
    case CONFIGURE_OPTIONS:
        return kConfigureOptionsBytes;
    default:
        return 0;
    }
}

// The size of the record of a set type; 0 for a type that has none.
constexpr int ConfigureSetBytes(int type)
{
    switch (type) {
    case CONFIGURE_OPTIONS:
        return kConfigureOptionsBytes;
    case CONFIGURE_UPGRADE:
        return kConfigureUpgradeBytes;
    default:
        return 0;
    }
}

// The record a preview start hands over in data, unless data is the value 1 (no drawing): a
// drawing callback, called with a QPainter* on every shown picture, and its user value. The
// record stays the screen's; the host copies it during the call.
class QPainter;
struct ConfigureDrawHook
{
    void (*callback)(QPainter* painter, long user) = nullptr;
    long user = 0;
};

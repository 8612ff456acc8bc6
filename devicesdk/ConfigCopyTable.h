#pragma once

// Configuration commands whose record the adapter passes unchanged between the client and one
// outside item. Every other command has its own conversion.
struct ConfigCopyCommand
{
    enum Channel { kAllChannels, kChannelZero, kCallerChannel };

    int command = 0;
    int outside = 0;
    int bytes = 0; // the record, the same on both sides
    Channel channel = kAllChannels;
    int timeout_ms = 0;     // 0: the caller's time-out
    int slot_bytes = 0;     // not 0: a channel 0-63 moves only its slot, at slot_bytes x channel
    int all_timeout_ms = 0; // not 0: the time-out of channel -1 when it differs
    bool save = false;      // the configuration is saved afterwards
};

const ConfigCopyCommand* FindConfigCopyRead(int command);
const ConfigCopyCommand* FindConfigCopyWrite(int command);

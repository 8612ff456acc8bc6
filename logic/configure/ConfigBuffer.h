#pragma once

// What a page hands the configuration module through a message word, registered with
// CHandleRegistry: the word carries the key, never an address. The page keeps both alive until
// the answer arrives.

// A channel-name block for 265 travels the other way: the sender registers an owned copy of
// the VG_CHANNELNAME_CFG and the module releases it once it has read it.

// A buffer the module reads from or writes into; the module never goes past nBytes.
struct ConfigBuffer
{
    void* pData = nullptr;
    int nBytes = 0;
};

// The progress callback of a firmware upgrade: (login handle, stage, percent, state, user value).
struct UpgradeProgress
{
    void (*pCallback)(int login, int stage, int percent, int state, void* user) = nullptr;
};

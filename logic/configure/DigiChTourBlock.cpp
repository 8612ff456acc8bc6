/*
 * Points one channel's entry of a digital-channel tour block at a channel of another device, by
 * writing that device's address, port, account and channel number at fixed byte offsets. Bytes
 * outside those offsets keep their values, so the caller passes a block just read from the decoder
 * and writes it back afterwards.
 */
#include "DigiChTourBlock.h"

#include "CopyFixedText.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kEnabled = 0;
constexpr int kWord8 = 8;
constexpr int kWord16 = 16;
constexpr int kWord56 = 56;
constexpr int kAddress = 92;
constexpr int kAddressBytes = 64;
constexpr int kPort = 604;
constexpr int kUser = 608;
constexpr int kPassword = 640;
constexpr int kTextBytes = 32;
constexpr int kWord672 = 672;
constexpr int kSourceChannel = 676;
constexpr int kWord692 = 692;

void PutInt(char* entry, int offset, int32_t value)
{
    // Copied as bytes, so the offset need not be aligned for an int32_t.
    std::memcpy(entry + offset, &value, sizeof(value));
}

// A field of the entry, cut to its size less one byte so it stays terminated.
void PutText(char* entry, int offset, int bytes, const char* text)
{
    CopyFixedText(entry + offset, static_cast<std::size_t>(bytes), text);
}

} // namespace

void LinkDigiChEntry(char* block, int channel, const DEVICEINFO& source, int sourceChannel)
{
    char* entry = block + DigiChEntryOffset(channel);
    PutInt(entry, kEnabled, 1);
    PutInt(entry, kWord8, 0);
    PutInt(entry, kWord16, 0);
    PutInt(entry, kWord56, 1);
    PutText(entry, kAddress, kAddressBytes, source.Adress);
    PutInt(entry, kPort, source.Port);
    PutText(entry, kUser, kTextBytes, source.UserName);
    PutText(entry, kPassword, kTextBytes, source.PassWord);
    PutInt(entry, kWord672, 0);
    PutInt(entry, kSourceChannel, sourceChannel);
    PutInt(entry, kWord692, 0);
}

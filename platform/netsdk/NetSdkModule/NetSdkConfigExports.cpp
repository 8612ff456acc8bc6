// The configuration functions of the NetSdkModule stand-in: items read and written on the
// device by item name and channel (the outside command number, or the name of a special read).

#include "DeviceSession.h"
#include "LanSearchClient.h"
#include "NetSdkContext.h"
#include "NetSdkModule.h"

#include <cstring>
#include <string>

namespace {

// The shared_ptr keeps the session alive for the caller's whole request, even if the table drops
// the login meanwhile. Null leaves NETSDK_ERR_INVALID_HANDLE as last error.
std::shared_ptr<DeviceSession> FindSession(int login)
{
    std::shared_ptr<DeviceSession> session = NetSdkContext::Instance().sessions.Find(login);
    if (!session)
        SetLastNetSdkError(NETSDK_ERR_INVALID_HANDLE);
    return session;
}

// Reads `length` bytes of an item into the buffer; the item's own size goes to `returned`.
int ReadItem(int login, const std::string& item, int channel, void* buffer, int length, int* returned, int wait_ms)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    // A null buffer is accepted only with length 0, which lets a caller ask for an item's size
    // without its bytes.
    if (!session || (!buffer && length > 0) || length < 0)
        return 0;
    SimFields answer;
    if (!session->Ask(NY_SIM_CONFIG_GET, SimFields().Set("item", item).Set("channel", channel).Set("length", length),
                      &answer, wait_ms))
        return 0;
    const std::string data = answer.Data("data");
    // Copies the smaller of the two sizes: 60 bytes of data for a length of 100 leave the last 40
    // bytes of the buffer as they were.
    if (length > 0)
        std::memcpy(buffer, data.data(), std::min(data.size(), static_cast<size_t>(length)));
    // This is the size the device states, not the number of bytes copied, so it can be larger than
    // length.
    if (returned)
        *returned = static_cast<int>(answer.Number("length"));
    return 1;
}

// Gives 1 only when the device answered OK within the wait; a wait_ms that is not positive becomes
// the library's wait in Ask.
int WriteItem(int login, const std::string& item, int channel, const void* buffer, int length, int wait_ms)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    if (!session || (!buffer && length > 0) || length < 0)
        return 0;
    // Built with an explicit length, so that zero bytes inside the item are kept.
    const std::string data(static_cast<const char*>(buffer), static_cast<size_t>(length));
    SimFields answer;
    return session->Ask(NY_SIM_CONFIG_SET, SimFields().Set("item", item).Set("channel", channel).SetData("data", data),
                        &answer, wait_ms)
               ? 1
               : 0;
}

} // namespace

extern "C" {

// The command number in decimal is the item's name: command 12 reads item "12".
int NetSdk_Ord10(int login, int command, int channel, void* buffer, int length, int* returned, int timeout_ms)
{
    return ReadItem(login, std::to_string(command), channel, buffer, length, returned, timeout_ms);
}

int NetSdk_Ord11(int login, int command, int channel, const void* buffer, int length, int timeout_ms)
{
    return WriteItem(login, std::to_string(command), channel, buffer, length, timeout_ms);
}

int NetSdk_Ord12(int command, int channel, const void* buffer, int length, int timeout_ms)
{
    // Without a login only a complete network record can be written; anything else is refused
    // before a datagram is sent.
    if (command != NETSDK_ITEM_NETWORK || !buffer || length != NETSDK_NET_RECORD_BYTES)
        return 0;
    (void)channel; // a network record names its device by MAC, not by channel
    return LanSearchClient::SetNetwork(std::string(static_cast<const char*>(buffer), static_cast<size_t>(length)),
                                       timeout_ms)
               ? 1
               : 0;
}

int NetSdk_Ord13(int login, int extra, void* buffer, int length, int timeout_ms)
{
    // The extra number becomes part of the name, so 3 reads "large:3". Channel -1 stands for an
    // item that belongs to no channel.
    return ReadItem(login, "large:" + std::to_string(extra), -1, buffer, length, nullptr, timeout_ms);
}

int NetSdk_Ord36(int login, int flag, int timeout_ms)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    SimFields answer;
    return session && session->Ask(NY_SIM_CONFIG_SAVE, SimFields().Set("flag", flag), &answer, timeout_ms) ? 1 : 0;
}

int NetSdk_Ord45(int login, int* values)
{
    // No length is passed in, so the caller's array must have room for NETSDK_DISK_VALUES ints.
    // The wait of 0 selects the library's wait.
    return ReadItem(login, "disks", -1, values, NETSDK_DISK_VALUES * static_cast<int>(sizeof(int)), nullptr, 0);
}

// The buffer must hold NETSDK_DEVICE_TEXT_BYTES, since the caller cannot state a smaller size.
int NetSdk_Ord57(int login, char* buffer)
{
    return ReadItem(login, "text", -1, buffer, NETSDK_DEVICE_TEXT_BYTES, nullptr, 0);
}

int NetSdk_Ord59(int login, void* buffer, int timeout_ms)
{
    return ReadItem(login, "large", -1, buffer, NETSDK_LARGE_ITEM_BYTES, nullptr, timeout_ms);
}

int NetSdk_Ord66(int login, char* answer, int timeout_ms)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    SimFields fields;
    if (!session || !answer || !session->Ask(NY_SIM_UPGRADE_CHECK, SimFields(), &fields, timeout_ms))
        return 0;
    const std::string text = fields.Text("text");
    // The whole answer is cleared and at most one byte less than its size is copied, so the text
    // always ends in a zero. On failure the caller's buffer is left untouched.
    std::memset(answer, 0, NETSDK_UPGRADE_ANSWER_BYTES);
    std::memcpy(answer, text.data(), std::min(text.size(), static_cast<size_t>(NETSDK_UPGRADE_ANSWER_BYTES - 1)));
    return 1;
}

int NET_SDK_GetDevConfigV2(int login, int command, int channel, int /*extra: not needed on loopback*/, int sub_command,
                           void* buffer, int length, int* returned, int timeout_ms)
{
    // Both numbers go into the name, which keeps these items apart from the plain ones: command 5
    // with sub-command 2 reads "v2:5:2".
    return ReadItem(login, "v2:" + std::to_string(command) + ":" + std::to_string(sub_command), channel, buffer, length,
                    returned, timeout_ms);
}

} // extern "C"

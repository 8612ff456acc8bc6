// Device configuration: generic commands, channel names, a decoder's digital-channel tours and
// screen split, alarm outputs, network settings, mouse events, upgrade and time sync.

#include "CConfigureMdl.h"

#include "CDataCenter.h"
#include "CHandleRegistry.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "ConfigBuffer.h"
#include "ConfigureMessages.h"
#include "DigiChTourBlock.h"
#include "MouseEventRecord.h"
#include "ScreenDivRecord.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Record numbers passed as the command of Brav_GetDevConfig and Brav_SetDevConfig. Where a record
// is both read and written, one number serves both directions.
enum ConfigCommand {
    CFG_CHANNEL_NAMES = 1,
    CFG_SCREEN_DIV = 5,
    CFG_NETWORK = 41,
    CFG_DIGICH_TOUR = 49,
    CFG_DEVICE_INFO = 51,
};

constexpr int kWholeDevice = -1;
constexpr int kDeviceInfoBytes = 52;
constexpr int kAlarmOutputControl = 1;
constexpr int kUpgradeAnswerBytes = 1188;
constexpr int kUpgradeCheckWait_ms = 5000;
constexpr int kNetOverNetCommand = 1;
constexpr int kNetOverNetWait_ms = 10000;

// The buffer a message word names, when it holds at least the bytes needed; null otherwise.
void* BufferOf(int32_t key, int bytesNeeded = 0)
{
    // With the default of 0 only the pointers are checked, because an nBytes of 0 then passes too.
    // A caller that knows its record size passes it, and a shorter buffer is refused just like an
    // unknown key.
    const ConfigBuffer* buffer = CHandleRegistry::Resolve<ConfigBuffer>(key);
    if (!buffer || !buffer->pData || buffer->nBytes < bytesNeeded)
        return nullptr;
    return buffer->pData;
}

// The answer of a write: done, with the buffer word cleared.
Inner_Msg_Envelope_t WrittenAnswer(const Inner_Msg_Envelope_t& request)
{
    // MakeResponse has to run first: the buffer word is read back out of the response it filled,
    // cleared and written again, which leaves the rest of CfgConfigMsg as MakeResponse set it.
    // Requests of other message types use this too, so for them the word cleared is the one at
    // bufferKey's place.
    Inner_Msg_Envelope_t response{};
    CProcessBase::MakeResponse(request, response, 0);
    CfgConfigMsg written = ReadMsg<CfgConfigMsg>(response);
    written.bufferKey = 0;
    WriteMsg(written, response);
    return response;
}

// The call passes no size, so block must hold kDigiChTourBytes whatever the channel.
bool ReadDigiChTour(CNetSdkApi* sdk, int login, int channel, void* block)
{
    return sdk->Brav_GetDevConfig(login, CFG_DIGICH_TOUR, channel, nullptr, block, CConfigureMdl::kReadWait_ms, 0,
                                  false);
}

} // namespace

// Sends its own answer on success and returns 0, since a result of 0 makes the caller send none. A
// return of -1 comes before any answer here and leaves the failure to be reported through the
// result. The record itself travels in the requester's buffer, which the SDK fills directly.
int CConfigureMdl::GetConfig(const Inner_Msg_Envelope_t& request)
{
    const CfgConfigMsg config = ReadMsg<CfgConfigMsg>(request);
    const DeviceBinding binding = Bind(config.deviceId, true);
    // The command's record size is the SDK's business; the output buffer must at least exist.
    void* output = BufferOf(config.bufferKey);
    if (!binding || !output)
        return -1;
    // An input key of 0 means the command takes no input. A key that is set but names no buffer
    // fails the request, so the SDK is not called with a null input the requester did not ask for.
    const void* input = config.inBufferKey != 0 ? BufferOf(config.inBufferKey) : nullptr;
    if (config.inBufferKey != 0 && !input)
        return -1;
    if (!binding.sdk->Brav_GetDevConfig(binding.device->LoginHandle, config.command, config.channel, input, output,
                                        kReadWait_ms, config.extra, false))
        return -1;
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::SetConfig(const Inner_Msg_Envelope_t& request)
{
    const CfgConfigMsg config = ReadMsg<CfgConfigMsg>(request);
    const DeviceBinding binding = Bind(config.deviceId, true);
    const void* record = BufferOf(config.bufferKey);
    if (!binding || !record)
        return -1;
    if (!binding.sdk->Brav_SetDevConfig(binding.device->LoginHandle, config.command, config.channel, record,
                                        config.extra, false))
        return -1;
    // The answer goes out with its buffer key cleared, unlike GetConfig's, because a write leaves
    // nothing in the buffer to pick up.
    Answer(WrittenAnswer(request));
    return 0;
}

// The names go into CDataCenter under the device id, not into the answer, so the requester reads
// them from the store once the answer arrives. A failed read returns before the store is touched
// and the earlier names stay.
int CConfigureMdl::GetChannelName(const Inner_Msg_Envelope_t& request)
{
    const DeviceBinding binding = Bind(ReadMsg<DeviceMsg>(request).deviceId, true);
    if (!binding)
        return -1;
    auto names = std::make_unique<VG_CHANNELNAME_CFG>();
    // Zeroed so that anything the SDK leaves unfilled is stored as empty text instead of leftover
    // heap bytes.
    std::memset(names.get(), 0, sizeof(VG_CHANNELNAME_CFG));
    if (!binding.sdk->Brav_GetDevConfig(binding.device->LoginHandle, CFG_CHANNEL_NAMES, kWholeDevice, nullptr,
                                        names.get(), kReadWait_ms, 0, false))
        return -1;
    CDataCenter::GetInstance()->SetChannelNameCfg(ReadMsg<DeviceMsg>(request).deviceId, names.get());
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::SetChannelName(const Inner_Msg_Envelope_t& request)
{
    const CfgChannelNamesMsg written = ReadMsg<CfgChannelNamesMsg>(request);
    const DeviceBinding binding = Bind(written.deviceId, true);
    if (!binding)
        return -1;
    // The names to write: the block the request hands over (the configuration handler
    // registers a copy for the module to release), else the stored one.
    auto names = std::make_unique<VG_CHANNELNAME_CFG>();
    std::memset(names.get(), 0, sizeof(VG_CHANNELNAME_CFG));
    // A key that resolves to nothing selects the stored names, so such a request writes the
    // device's last known names back to it.
    if (const VG_CHANNELNAME_CFG* proposed = CHandleRegistry::Resolve<VG_CHANNELNAME_CFG>(written.namesKey)) {
        *names = *proposed;
        // Released only after the copy above, because proposed points into the registered block.
        // From here on the local copy is the one written and stored.
        CHandleRegistry::Release(written.namesKey);
    } else {
        CDataCenter::GetInstance()->GetChannelNameCfg(written.deviceId, names.get());
    }
    if (!binding.sdk->Brav_SetDevConfig(binding.device->LoginHandle, CFG_CHANNEL_NAMES, kWholeDevice, names.get(), 0,
                                        false))
        return -1;
    // Stored only now that the device took them, so the store never shows names it refused.
    CDataCenter::GetInstance()->SetChannelNameCfg(written.deviceId, names.get());
    Answer(WrittenAnswer(request));
    return 0;
}

// Returns 1 without answering itself, so the answer is made from the result. A negative channel
// reads the whole block straight into the requester's buffer; any other channel updates just its
// own entry there.
int CConfigureMdl::GetDigiChTour(const Inner_Msg_Envelope_t& request)
{
    const CfgDigiChTourMsg tours = ReadMsg<CfgDigiChTourMsg>(request);
    const DeviceBinding binding = Bind(tours.deviceId, true);
    char* block = static_cast<char*>(BufferOf(tours.bufferKey, kDigiChTourBytes));
    const int channel = tours.channel;
    // Only the upper bound is refused here, as a negative channel has its own meaning below. The
    // check also keeps the entry offset inside the block.
    if (!binding || !block || channel >= kDigiChTourChannels)
        return -1;
    const int login = binding.device->LoginHandle;
    if (channel < 0)
        return ReadDigiChTour(binding.sdk, login, channel, block) ? 1 : -1;
    // Read into a scratch block first, so that the entries of other channels in the requester's
    // buffer keep their contents, including changes not yet written.
    DigiChTourBlock read(kDigiChTourBytes, '\0');
    if (!ReadDigiChTour(binding.sdk, login, channel, read.data()))
        return -1;
    // The entry sits at the same offset in both blocks: for channel 2, kDigiChEntryBytes bytes are
    // copied from DigiChEntryOffset(2) to DigiChEntryOffset(2).
    const int offset = DigiChEntryOffset(channel);
    std::memcpy(block + offset, read.data() + offset, kDigiChEntryBytes);
    return 1;
}

int CConfigureMdl::SetDigiChTour(const Inner_Msg_Envelope_t& request)
{
    const CfgDigiChTourMsg tours = ReadMsg<CfgDigiChTourMsg>(request);
    const DeviceBinding binding = Bind(tours.deviceId, true);
    // The full block is required even when tours.channel names one channel, since the SDK call
    // receives no length.
    const void* block = BufferOf(tours.bufferKey, kDigiChTourBytes);
    if (!binding || !block)
        return -1;
    return binding.sdk->Brav_SetDevConfig(binding.device->LoginHandle, CFG_DIGICH_TOUR, tours.channel, block, 0, false)
               ? 1
               : -1;
}

// Points one digital channel of a decoder at a channel of another device by reading the block,
// changing a single entry and writing it back. If the read fails nothing is written.
int CConfigureMdl::LinkDigiChTour(const Inner_Msg_Envelope_t& request)
{
    const CfgLinkDigiChMsg link = ReadMsg<CfgLinkDigiChMsg>(request);
    const DeviceBinding decoder = Bind(link.deviceId, true);
    // The source is only looked up, not bound to an SDK: its stored address, port and account are
    // copied into the entry, and no call is made to it.
    const DeviceRef source(CDataCenter::GetInstance()->GetDevice(link.sourceDeviceId));
    const int channel = link.channel;
    // Unlike in GetDigiChTour, a negative channel is refused, because exactly one entry is changed
    // and its offset must lie in the block.
    if (!decoder || !source || channel < 0 || channel >= kDigiChTourChannels)
        return -1;
    const int login = decoder.device->LoginHandle;
    DigiChTourBlock block(kDigiChTourBytes, '\0');
    // The device's current block comes first because LinkDigiChEntry sets only some fields; the
    // remaining ones must go back with the values the device holds.
    if (!ReadDigiChTour(decoder.sdk, login, channel, block.data()))
        return -1;
    LinkDigiChEntry(block.data(), channel, *source, link.sourceChannel);
    return decoder.sdk->Brav_SetDevConfig(login, CFG_DIGICH_TOUR, channel, block.data(), 0, false) ? 1 : -1;
}

int CConfigureMdl::GetScreenDiv(const Inner_Msg_Envelope_t& request)
{
    const DeviceBinding binding = Bind(ReadMsg<DeviceMsg>(request).deviceId, true);
    if (!binding)
        return -1;
    unsigned char record[kScreenDivBytes] = {};
    if (!binding.sdk->Brav_GetDevConfig(binding.device->LoginHandle, CFG_SCREEN_DIV, kWholeDevice, nullptr, record,
                                        kReadWait_ms, 0, false))
        return -1;
    Inner_Msg_Envelope_t response{};
    // The envelope is set up before the reply body is written into it. The result is 1, and the
    // split mode travels in the message with the device id.
    MakeResponse(request, response, 1);
    WriteMsg(CfgScreenDivReplyMsg{ScreenDivMode(record), ReadMsg<DeviceMsg>(request).deviceId}, response);
    Answer(response);
    return 0;
}

int CConfigureMdl::SetScreenDiv(const Inner_Msg_Envelope_t& request)
{
    const CfgScreenDivMsg split = ReadMsg<CfgScreenDivMsg>(request);
    const DeviceBinding binding = Bind(split.deviceId, true);
    if (!binding)
        return -1;
    const int login = binding.device->LoginHandle;
    unsigned char record[kScreenDivBytes] = {};
    // The setters below change a record the device supplied, so whatever they leave alone is
    // written back unchanged.
    if (!binding.sdk->Brav_GetDevConfig(login, CFG_SCREEN_DIV, kWholeDevice, nullptr, record, kReadWait_ms, 0, false))
        return -1;
    // Only the value 1 selects the single-channel split; any other value applies the split for all
    // of the device's TotalChannel channels.
    if (split.oneChannel == 1)
        SetSingleChannelDiv(record, split.channel);
    else
        SetAllChannelsDiv(record, binding.device->TotalChannel);
    if (!binding.sdk->Brav_SetDevConfig(login, CFG_SCREEN_DIV, kWholeDevice, record, 0, false))
        return -1;
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::GetDeviceInfo(const Inner_Msg_Envelope_t& request)
{
    const ChannelMsg channel = ReadMsg<ChannelMsg>(request);
    const DeviceBinding binding = Bind(channel.deviceId, true);
    if (!binding)
        return -1;
    unsigned char info[kDeviceInfoBytes] = {};
    if (!binding.sdk->Brav_GetDevConfig(binding.device->LoginHandle, CFG_DEVICE_INFO, channel.channel, nullptr, info,
                                        kReadWait_ms, 0, false))
        return -1;
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::SetAlarmOutput(const Inner_Msg_Envelope_t& request)
{
    const CfgAlarmOutputMsg alarmOutput = ReadMsg<CfgAlarmOutputMsg>(request);
    const DeviceBinding binding = Bind(alarmOutput.deviceId, true);
    if (!binding || alarmOutput.outputKind != 1)
        return -1;
    // A 16-bit output number, then a 16-bit on flag, packed into the call's value word.
    const uint16_t output = static_cast<uint16_t>(alarmOutput.output);
    const uint16_t on = alarmOutput.on ? 1 : 0;
    // Output 3 switched on gives 3 + 65536 = 65539, and switched off gives 3. The shift is done
    // unsigned, and the output number keeps its low 16 bits, so 65537 would address output 1.
    const int value = static_cast<int>(static_cast<uint32_t>(output) | (static_cast<uint32_t>(on) << 16));
    if (!binding.sdk->Brav_IoControl(binding.device->LoginHandle, kAlarmOutputControl, value, sizeof(int32_t)))
        return -1;
    Answer(WrittenAnswer(request));
    return 0;
}

// Unpacks the two records that a network request carries in its text areas, and picks the SDK by
// the login record's factory number. Both outputs are filled even when the return is null, which
// happens when there is no SDK manager.
template <typename NetworkRecord>
CNetSdkApi* CConfigureMdl::SdkOfRecords(const Inner_Msg_t& request, NetworkRecord* network, LOGININFO* login) const
{
    // Checked at compile time, so a record that outgrows its text area stops the build instead of
    // making the copies read past it.
    static_assert(sizeof(NetworkRecord) <= sizeof(request.szText1) && sizeof(LOGININFO) <= sizeof(request.szText2));
    std::memcpy(network, request.szText1, sizeof(NetworkRecord));
    std::memcpy(login, request.szText2, sizeof(LOGININFO));
    return m_pSdkManager ? m_pSdkManager->GetNetSdk(login->nDevFac) : nullptr;
}

// Works from the account in the request instead of a bound device: it opens its own login, writes
// the network record and closes the login again.
int CConfigureMdl::SetNetConfig(const Inner_Msg_Envelope_t& request)
{
    VG_NET_CONFIGURE network{};
    LOGININFO login{};
    CNetSdkApi* sdk = SdkOfRecords(request, &network, &login);
    if (!sdk)
        return -1;
    // The login record was copied as raw bytes from the message, so each text is terminated here
    // before the SDK reads it as a C string.
    login.szIp[sizeof(login.szIp) - 1] = '\0';
    login.szUserName[sizeof(login.szUserName) - 1] = '\0';
    login.szPassWord[sizeof(login.szPassWord) - 1] = '\0';
    DEVLOGININFO reply{};
    int error = 0;
    const int handle =
        sdk->Brav_LoginDevice(login.szIp, login.nPort, login.szUserName, login.szPassWord, &reply, &error, 0);
    if (handle == 0)
        return -1;
    const bool written = sdk->Brav_SetDevConfig(handle, CFG_NETWORK, kWholeDevice, &network, 1, false);
    // Logs out before looking at the result, so the temporary login is closed after a failed write
    // as well.
    sdk->Brav_Logout(handle);
    if (!written)
        return -1;
    Answer(request, 0);
    return 0;
}

// No login is made here: of the login record only nDevFac matters, to choose the SDK, and the
// network record is sent with a wait of up to ten seconds.
int CConfigureMdl::SetNetOverNet(const Inner_Msg_Envelope_t& request)
{
    VG_CONFIG_NET_COMMON network{};
    LOGININFO login{};
    CNetSdkApi* sdk = SdkOfRecords(request, &network, &login);
    if (!sdk)
        return -1;
    const int result =
        sdk->BRAV_SetConfigOverNet(kNetOverNetCommand, kWholeDevice, &network, sizeof(network), kNetOverNetWait_ms);
    // The SDK answers 1 when the device took the record and 0 when none did.
    if (result != 1)
        return -1;
    Answer(request, 0);
    return 0;
}

// A notification gets no answer, so a click for a device that cannot be bound is simply dropped.
void CConfigureMdl::MouseClick(const Inner_Msg_Envelope_t& notify)
{
    const CfgMouseClickMsg click = ReadMsg<CfgMouseClickMsg>(notify);
    const DeviceBinding binding = Bind(click.deviceId, true);
    if (!binding)
        return;
    const MouseEventRecord event = MakeMouseEvent(click.x, click.y, click.button, click.action);
    binding.sdk->BRAV_MouseClick(binding.device->LoginHandle, &event);
}

// A path in szText1 upgrades from that file; an empty one upgrades from the server. The outcome is
// returned as a result code for the caller to answer with.
int CConfigureMdl::Upgrade(const Inner_Msg_Envelope_t& request)
{
    const CfgUpgradeMsg upgrade = ReadMsg<CfgUpgradeMsg>(request);
    const DeviceBinding binding = Bind(upgrade.deviceId, true);
    if (!binding)
        return CFG_UPGRADE_NOT_SUPPORTED;
    const UpgradeProgress* progress = CHandleRegistry::Resolve<UpgradeProgress>(upgrade.progressKey);
    // Without a registered progress record the SDK is given a null callback.
    void* callback = progress ? reinterpret_cast<void*>(progress->pCallback) : nullptr;
    // The user value is a number carried in a pointer, widened through intptr_t; the callback must
    // convert it back and not dereference it.
    void* user = reinterpret_cast<void*>(static_cast<intptr_t>(upgrade.userValue));
    const int login = binding.device->LoginHandle;
    // strnlen stops at the array's end, so a path that fills szText1 without a terminator is still
    // read in bounds; QByteArray then supplies the terminator constData needs.
    const QByteArray path(request.szText1, static_cast<int>(strnlen(request.szText1, sizeof(request.szText1))));
    // An upgrade that does not start is answered too (a result of 0 would send no answer), so
    // that the screen that asked for it stops waiting for its progress.
    if (!path.isEmpty())
        return binding.sdk->BRAV_Upgrade(login, path.constData(), 0, callback, user) ? CFG_UPGRADE_STARTED
                                                                                     : CFG_UPGRADE_NOT_STARTED;
    char answer[kUpgradeAnswerBytes] = {};
    binding.sdk->BRAV_CheckUpgradeFromServer(login, answer, kUpgradeCheckWait_ms);
    answer[kUpgradeAnswerBytes - 1] = '\0';
    // The answer text decides, not the check's return value: an empty text counts as no upgrade on
    // offer, and a filled one is handed on to start it.
    if (answer[0] == '\0')
        return CFG_UPGRADE_NOT_SUPPORTED;
    const int started = binding.sdk->BRAV_StartUpgradeFromServer(login, answer, callback, user);
    // A nonzero start result is passed through as it is; 0 is replaced, because it would leave the
    // screen without an answer.
    return started != 0 ? started : CFG_UPGRADE_NOT_STARTED;
}

void CConfigureMdl::SyncTime(const Inner_Msg_Envelope_t& notify)
{
    const DeviceBinding binding = Bind(ReadMsg<DeviceMsg>(notify).deviceId, true);
    if (binding)
        binding.sdk->Brav_SynDeviceTime(binding.device->LoginHandle);
}

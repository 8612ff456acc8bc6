// PTZ presets, tours, moves, lens and function commands.

#include "CConfigureMdl.h"

#include "CDataCenter.h"
#include "CNetSdkApi.h"
#include "ConfigureMessages.h"
#include "PtzParamRecord.h"

#include <QString>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Covers the stored presets and tours only. Move, lens and function commands arrive as numbers in
// the message and go to the SDK unchanged.
enum PtzSdkCommand {
    PTZ_READ_PRESETS = 10,
    PTZ_SET_PRESET = 12,
    PTZ_DELETE_PRESET = 13,
    PTZ_READ_TOURS = 36,
    PTZ_ADD_TOUR_POINT = 37,
    PTZ_DELETE_TOUR_POINT = 38,
    PTZ_DELETE_TOUR = 39,
};

// Presets and tours are stored on the device; moves and functions act at once.
constexpr int kStoredOnDevice = 1;
constexpr int kActsAtOnce = 0;

// Builds the key under which CDataCenter keeps a channel's presets, tours and PTZ state: device
// 12, channel 3 gives "12:3". It reads messages of several types as ChannelMsg, so each of them
// must hold the device id and channel where ChannelMsg does.
QString ChannelKey(const Inner_Msg_t& message)
{
    const ChannelMsg channel = ReadMsg<ChannelMsg>(message);
    return QStringLiteral("%1:%2").arg(channel.deviceId).arg(channel.channel);
}

// Both numbers are cut to one byte, so 256 would become 0. The remaining fields start at zero for
// the caller to fill.
PRESETINFO PresetOf(int channel, int presetNo)
{
    PRESETINFO preset{};
    preset.byChannel = static_cast<unsigned char>(channel);
    preset.byPresetNo = static_cast<unsigned char>(presetNo);
    return preset;
}

} // namespace

// Common path of the preset, tour, move and lens requests: bind the device, send the command,
// update the store, answer. onDone runs only once the SDK has accepted the command, and before the
// answer, so a requester that reads the store on the answer finds the change there. It runs inside
// this call, which is why the callers' lambdas may capture their locals by reference.
int CConfigureMdl::SendPtzRequest(const Inner_Msg_Envelope_t& request, int command, const PtzParamRecord& params,
                                  void* second, int flag, const std::function<void(const QString&)>& onDone)
{
    const ChannelMsg channel = ReadMsg<ChannelMsg>(request);
    const DeviceBinding binding = Bind(channel.deviceId, true);
    if (!binding)
        return -1;
    if (!binding.sdk->Brav_SendPtzCtrl(binding.device->LoginHandle, channel.channel, command, &params, second, flag,
                                       false))
        return -1;
    if (onDone)
        onDone(ChannelKey(request));
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::GetPresets(const Inner_Msg_Envelope_t& request)
{
    PtzParamRecord params;
    params.byRead = 1;
    // 9480 bytes: too large for the module thread's stack frame to hold comfortably.
    auto list = std::make_unique<PRESETLISTINFO>();
    std::memset(list.get(), 0, sizeof(PRESETLISTINFO));
    // The SDK fills the list through the second argument, and the lambda then stores it under the
    // channel's key. If the read fails the lambda is not run and the stored list stays.
    return SendPtzRequest(request, PTZ_READ_PRESETS, params, list.get(), kStoredOnDevice,
                          [&list](const QString& key) { CDataCenter::GetInstance()->SetPresetList(key, *list); });
}

int CConfigureMdl::SetPreset(const Inner_Msg_Envelope_t& request)
{
    const PtzSetPresetMsg set = ReadMsg<PtzSetPresetMsg>(request);
    PtzParamRecord params;
    // The preset number goes to the device in word 1, while the full record goes along as the
    // second argument and is afterwards added to the store.
    params.nWord[1] = set.preset;
    PRESETINFO preset = PresetOf(set.channel, set.preset);
    preset.bySpeed = static_cast<unsigned char>(set.speed);
    preset.byStayTime = static_cast<unsigned char>(set.stayTime);
    std::memcpy(preset.szName, request.szText1, sizeof(preset.szName));
    return SendPtzRequest(request, PTZ_SET_PRESET, params, &preset, kStoredOnDevice,
                          [&preset](const QString& key) { CDataCenter::GetInstance()->AddPreset(key, preset); });
}

int CConfigureMdl::DeletePreset(const Inner_Msg_Envelope_t& request)
{
    const PtzDelPresetMsg deleted = ReadMsg<PtzDelPresetMsg>(request);
    PtzParamRecord params;
    params.nWord[1] = deleted.preset;
    const PRESETINFO preset = PresetOf(deleted.channel, deleted.preset);
    // The preset is also taken out of the stored tours, so that they do not keep points naming a
    // preset the device has dropped.
    return SendPtzRequest(request, PTZ_DELETE_PRESET, params, nullptr, kStoredOnDevice, [&preset](const QString& key) {
        CDataCenter::GetInstance()->DeletePreset(key, preset);
        CDataCenter::GetInstance()->RemovePresetFromTours(key, preset);
    });
}

int CConfigureMdl::GetTours(const Inner_Msg_Envelope_t& request)
{
    PtzParamRecord params;
    params.byRead = 1;
    auto list = std::make_unique<TOURLISTINFO>();
    std::memset(list.get(), 0, sizeof(TOURLISTINFO));
    // Works like the preset read: filled through the second argument, stored only on success.
    return SendPtzRequest(request, PTZ_READ_TOURS, params, list.get(), kStoredOnDevice,
                          [&list](const QString& key) { CDataCenter::GetInstance()->SetTourList(key, *list); });
}

int CConfigureMdl::AddTourPoint(const Inner_Msg_Envelope_t& request)
{
    const PtzTourPointMsg added = ReadMsg<PtzTourPointMsg>(request);
    PtzParamRecord params;
    // The word order is tour, preset, stay time, speed, point index: preset 5 as point 1 of tour
    // 2, staying 10 at speed 7, gives 2, 5, 10, 7, 1. The store gets the same values in narrower
    // fields.
    params.nWord[0] = added.tour;
    params.nWord[1] = added.preset;
    params.nWord[2] = added.stayTime;
    params.nWord[3] = added.speed;
    params.nWord[4] = added.pointIndex;
    TOURPOINTINFO point;
    point.nChannel = static_cast<unsigned short>(added.channel);
    point.nTourNo = static_cast<unsigned short>(added.tour);
    point.point.byPointNo = static_cast<unsigned char>(added.pointIndex);
    point.point.byPresetNo = static_cast<unsigned char>(added.preset);
    point.point.bySpeed = static_cast<unsigned char>(added.speed);
    point.point.byStayTime = static_cast<unsigned char>(added.stayTime);
    return SendPtzRequest(request, PTZ_ADD_TOUR_POINT, params, nullptr, kStoredOnDevice,
                          [&point](const QString& key) { CDataCenter::GetInstance()->AddTourPoint(key, point); });
}

int CConfigureMdl::DeleteTourPoint(const Inner_Msg_Envelope_t& request)
{
    const PtzTourPointMsg deleted = ReadMsg<PtzTourPointMsg>(request);
    PtzParamRecord params;
    params.nWord[0] = deleted.tour;
    params.nWord[1] = deleted.preset;
    // The index stays in word 4, as when a point is added; words 2 and 3 are not set for a
    // deletion.
    params.nWord[4] = deleted.pointIndex;
    // Runs after the device has deleted the point. It looks the preset up in the store first, so
    // the point passed on carries the stored details when they exist.
    const auto forget = [&deleted](const QString& key) {
        TOURPOINTINFO point;
        point.nChannel = static_cast<unsigned short>(deleted.channel);
        point.nTourNo = static_cast<unsigned short>(deleted.tour);
        // The stored preset of that number, or a record holding only the number.
        if (!CDataCenter::GetInstance()->FindPreset(key, deleted.preset, &point.point))
            point.point.byPresetNo = static_cast<unsigned char>(deleted.preset);
        CDataCenter::GetInstance()->DeleteTourPoint(key, point, -1);
    };
    return SendPtzRequest(request, PTZ_DELETE_TOUR_POINT, params, nullptr, kStoredOnDevice, forget);
}

int CConfigureMdl::DeleteTour(const Inner_Msg_Envelope_t& request)
{
    const int tour = ReadMsg<PtzTourPointMsg>(request).tour;
    PtzParamRecord params;
    params.nWord[0] = tour;
    return SendPtzRequest(request, PTZ_DELETE_TOUR, params, nullptr, kStoredOnDevice,
                          [tour](const QString& key) { CDataCenter::GetInstance()->DeleteTour(key, tour); });
}

int CConfigureMdl::PtzMove(const Inner_Msg_Envelope_t& request)
{
    const PtzCommandMsg move = ReadMsg<PtzCommandMsg>(request);
    // The empty callback means the store is left alone, since a move changes no preset or tour.
    return SendPtzRequest(request, move.command, PtzMoveParams(move.value, move.stop != 0), nullptr, kActsAtOnce, {});
}

int CConfigureMdl::PtzLens(const Inner_Msg_Envelope_t& request)
{
    const PtzCommandMsg lens = ReadMsg<PtzCommandMsg>(request);
    return SendPtzRequest(request, lens.command, PtzLensParams(lens.value, lens.stop != 0), nullptr, kActsAtOnce, {});
}

// Does not go through SendPtzRequest, because it binds with false as the second argument and may
// have to record a new PTZ mode for the channel.
int CConfigureMdl::PtzFunction(const Inner_Msg_Envelope_t& request)
{
    // The login comes first (OnRequest); a handle still 0 makes the call fail.
    const PtzCommandMsg function = ReadMsg<PtzCommandMsg>(request);
    const DeviceBinding binding = Bind(function.deviceId, false);
    if (!binding)
        return -1;
    const int command = function.command;
    const bool stop = function.stop != 0;
    const PtzParamRecord params = PtzFunctionParams(command, function.value, stop);
    if (!binding.sdk->Brav_SendPtzCtrl(binding.device->LoginHandle, function.channel, command, &params, nullptr,
                                       kActsAtOnce, false))
        return -1;
    const int mode = PtzModeAfterFunction(command, stop);
    // A negative mode means the function does not change the channel's mode, and the stored state
    // is left as it is.
    if (mode >= 0) {
        const QString key = ChannelKey(request);
        PTZSTATEINFO state;
        // The stored state is read first so that only the device id and mode change and its other
        // fields survive the write.
        CDataCenter::GetInstance()->GetPtzState(key, &state);
        state.nDevId = function.deviceId;
        state.nMode = mode;
        CDataCenter::GetInstance()->SetPtzState(key, state);
    }
    Answer(request, 0);
    return 0;
}

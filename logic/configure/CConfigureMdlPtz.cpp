// PTZ presets, tours, moves, lens and function commands.

#include "CConfigureMdl.h"

#include "CDataCenter.h"
#include "CNetSdkApi.h"
#include "PtzParamRecord.h"

#include <QString>

#include <cstring>
#include <memory>

namespace {

enum PtzSdkCommand
{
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

QString ChannelKey(const Inner_Msg_t& message)
{
    return QStringLiteral("%1:%2").arg(message.nParam[6]).arg(message.nParam[0]);
}

bool SendPtz(CNetSdkApi* sdk, const DEVICEINFO& device, const Inner_Msg_t& request, int command,
             const PtzParamRecord& params, const void* second, int flag)
{
    return sdk->Brav_SendPtzCtrl(device.LoginHandle, request.nParam[0], command, &params, second, flag, false);
}

PRESETINFO PresetOf(const Inner_Msg_t& request)
{
    PRESETINFO preset{};
    preset.byChannel = static_cast<unsigned char>(request.nParam[0]);
    preset.byPresetNo = static_cast<unsigned char>(request.nParam[7]);
    return preset;
}

} // namespace

int CConfigureMdl::GetPresets(const Inner_Msg_Envelope_t& request)
{
    const DeviceBinding binding = Bind(request.nParam[6], true);
    if (!binding)
        return -1;
    PtzParamRecord params;
    params.byRead = 1;
    // 9480 bytes: too large for the module thread's stack frame to hold comfortably.
    auto list = std::make_unique<PRESETLISTINFO>();
    std::memset(list.get(), 0, sizeof(PRESETLISTINFO));
    if (!SendPtz(binding.sdk, *binding.device, request, PTZ_READ_PRESETS, params, list.get(), kStoredOnDevice))
        return -1;
    CDataCenter::GetInstance()->SetPresetList(ChannelKey(request), *list);
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::SetPreset(const Inner_Msg_Envelope_t& request)
{
    const DeviceBinding binding = Bind(request.nParam[6], true);
    if (!binding)
        return -1;
    PtzParamRecord params;
    params.nWord[1] = request.nParam[7];
    PRESETINFO preset = PresetOf(request);
    preset.bySpeed = static_cast<unsigned char>(request.nParam[1]);
    preset.byStayTime = static_cast<unsigned char>(request.nParam[2]);
    std::memcpy(preset.szName, request.szText1, sizeof(preset.szName));
    if (!SendPtz(binding.sdk, *binding.device, request, PTZ_SET_PRESET, params, &preset, kStoredOnDevice))
        return -1;
    CDataCenter::GetInstance()->AddPreset(ChannelKey(request), preset);
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::DeletePreset(const Inner_Msg_Envelope_t& request)
{
    const DeviceBinding binding = Bind(request.nParam[6], true);
    if (!binding)
        return -1;
    PtzParamRecord params;
    params.nWord[1] = request.nParam[7];
    if (!SendPtz(binding.sdk, *binding.device, request, PTZ_DELETE_PRESET, params, nullptr, kStoredOnDevice))
        return -1;
    const QString key = ChannelKey(request);
    const PRESETINFO preset = PresetOf(request);
    CDataCenter::GetInstance()->DeletePreset(key, preset);
    CDataCenter::GetInstance()->RemovePresetFromTours(key, preset);
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::GetTours(const Inner_Msg_Envelope_t& request)
{
    const DeviceBinding binding = Bind(request.nParam[6], true);
    if (!binding)
        return -1;
    PtzParamRecord params;
    params.byRead = 1;
    auto list = std::make_unique<TOURLISTINFO>();
    std::memset(list.get(), 0, sizeof(TOURLISTINFO));
    if (!SendPtz(binding.sdk, *binding.device, request, PTZ_READ_TOURS, params, list.get(), kStoredOnDevice))
        return -1;
    CDataCenter::GetInstance()->SetTourList(ChannelKey(request), *list);
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::AddTourPoint(const Inner_Msg_Envelope_t& request)
{
    const DeviceBinding binding = Bind(request.nParam[6], true);
    if (!binding)
        return -1;
    PtzParamRecord params;
    params.nWord[0] = request.nParam[1];
    params.nWord[1] = request.nParam[2];
    params.nWord[2] = request.nParam[7];
    params.nWord[3] = request.nParam[8];
    params.nWord[4] = request.nParam[9];
    if (!SendPtz(binding.sdk, *binding.device, request, PTZ_ADD_TOUR_POINT, params, nullptr, kStoredOnDevice))
        return -1;
    TOURPOINTINFO point;
    point.nChannel = static_cast<unsigned short>(request.nParam[0]);
    point.nTourNo = static_cast<unsigned short>(request.nParam[1]);
    point.point.byPointNo = static_cast<unsigned char>(request.nParam[9]);
    point.point.byPresetNo = static_cast<unsigned char>(request.nParam[2]);
    point.point.bySpeed = static_cast<unsigned char>(request.nParam[8]);
    point.point.byStayTime = static_cast<unsigned char>(request.nParam[7]);
    CDataCenter::GetInstance()->AddTourPoint(ChannelKey(request), point);
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::DeleteTourPoint(const Inner_Msg_Envelope_t& request)
{
    const DeviceBinding binding = Bind(request.nParam[6], true);
    if (!binding)
        return -1;
    PtzParamRecord params;
    params.nWord[0] = request.nParam[1];
    params.nWord[1] = request.nParam[2];
    params.nWord[4] = request.nParam[9];
    if (!SendPtz(binding.sdk, *binding.device, request, PTZ_DELETE_TOUR_POINT, params, nullptr, kStoredOnDevice))
        return -1;
    const QString key = ChannelKey(request);
    TOURPOINTINFO point;
    point.nChannel = static_cast<unsigned short>(request.nParam[0]);
    point.nTourNo = static_cast<unsigned short>(request.nParam[1]);
    if (!CDataCenter::GetInstance()->FindPreset(key, request.nParam[2], &point.point))
        point.point.byPresetNo = static_cast<unsigned char>(request.nParam[2]);
    CDataCenter::GetInstance()->DeleteTourPoint(key, point, -1);
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::DeleteTour(const Inner_Msg_Envelope_t& request)
{
    const DeviceBinding binding = Bind(request.nParam[6], true);
    if (!binding)
        return -1;
    PtzParamRecord params;
    params.nWord[0] = request.nParam[1];
    if (!SendPtz(binding.sdk, *binding.device, request, PTZ_DELETE_TOUR, params, nullptr, kStoredOnDevice))
        return -1;
    CDataCenter::GetInstance()->DeleteTour(ChannelKey(request), request.nParam[1]);
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::PtzMove(const Inner_Msg_Envelope_t& request)
{
    const DeviceBinding binding = Bind(request.nParam[6], true);
    if (!binding)
        return -1;
    const PtzParamRecord params = PtzMoveParams(request.nParam[2], request.nParam[8] != 0);
    if (!SendPtz(binding.sdk, *binding.device, request, request.nParam[1], params, nullptr, kActsAtOnce))
        return -1;
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::PtzLens(const Inner_Msg_Envelope_t& request)
{
    const DeviceBinding binding = Bind(request.nParam[6], true);
    if (!binding)
        return -1;
    const PtzParamRecord params = PtzLensParams(request.nParam[2], request.nParam[8] != 0);
    if (!SendPtz(binding.sdk, *binding.device, request, request.nParam[1], params, nullptr, kActsAtOnce))
        return -1;
    Answer(request, 0);
    return 0;
}

int CConfigureMdl::PtzFunction(const Inner_Msg_Envelope_t& request)
{
    // The login comes first (OnRequest); a handle still 0 makes the call fail.
    const DeviceBinding binding = Bind(request.nParam[6], false);
    if (!binding)
        return -1;
    const int command = request.nParam[1];
    const bool stop = request.nParam[8] != 0;
    const PtzParamRecord params = PtzFunctionParams(command, request.nParam[2], stop);
    if (!SendPtz(binding.sdk, *binding.device, request, command, params, nullptr, kActsAtOnce))
        return -1;
    const int mode = PtzModeAfterFunction(command, stop);
    if (mode >= 0) {
        const QString key = ChannelKey(request);
        PTZSTATEINFO state;
        CDataCenter::GetInstance()->GetPtzState(key, &state);
        state.nDevId = request.nParam[6];
        state.nMode = mode;
        CDataCenter::GetInstance()->SetPtzState(key, state);
    }
    Answer(request, 0);
    return 0;
}

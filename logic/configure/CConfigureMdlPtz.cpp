// PTZ presets, tours, moves, lens and function commands.

#include "CConfigureMdl.h"

#include "CDataCenter.h"
#include "CNetSdkApi.h"
#include "PtzParamRecord.h"

#include <QString>

#include <cstring>
#include <functional>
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

PRESETINFO PresetOf(const Inner_Msg_t& request)
{
    PRESETINFO preset{};
    preset.byChannel = static_cast<unsigned char>(request.nParam[0]);
    preset.byPresetNo = static_cast<unsigned char>(request.nParam[7]);
    return preset;
}

} // namespace

int CConfigureMdl::SendPtzRequest(const Inner_Msg_Envelope_t& request, int command, const PtzParamRecord& params,
                                  void* second, int flag, const std::function<void(const QString&)>& onDone)
{
    const DeviceBinding binding = Bind(request.nParam[6], true);
    if (!binding)
        return -1;
    if (!binding.sdk->Brav_SendPtzCtrl(binding.device->LoginHandle, request.nParam[0], command, &params, second, flag,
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
    return SendPtzRequest(request, PTZ_READ_PRESETS, params, list.get(), kStoredOnDevice,
                          [&list](const QString& key) { CDataCenter::GetInstance()->SetPresetList(key, *list); });
}

int CConfigureMdl::SetPreset(const Inner_Msg_Envelope_t& request)
{
    PtzParamRecord params;
    params.nWord[1] = request.nParam[7];
    PRESETINFO preset = PresetOf(request);
    preset.bySpeed = static_cast<unsigned char>(request.nParam[1]);
    preset.byStayTime = static_cast<unsigned char>(request.nParam[2]);
    std::memcpy(preset.szName, request.szText1, sizeof(preset.szName));
    return SendPtzRequest(request, PTZ_SET_PRESET, params, &preset, kStoredOnDevice,
                          [&preset](const QString& key) { CDataCenter::GetInstance()->AddPreset(key, preset); });
}

int CConfigureMdl::DeletePreset(const Inner_Msg_Envelope_t& request)
{
    PtzParamRecord params;
    params.nWord[1] = request.nParam[7];
    const PRESETINFO preset = PresetOf(request);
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
    return SendPtzRequest(request, PTZ_READ_TOURS, params, list.get(), kStoredOnDevice,
                          [&list](const QString& key) { CDataCenter::GetInstance()->SetTourList(key, *list); });
}

int CConfigureMdl::AddTourPoint(const Inner_Msg_Envelope_t& request)
{
    PtzParamRecord params;
    params.nWord[0] = request.nParam[1];
    params.nWord[1] = request.nParam[2];
    params.nWord[2] = request.nParam[7];
    params.nWord[3] = request.nParam[8];
    params.nWord[4] = request.nParam[9];
    TOURPOINTINFO point;
    point.nChannel = static_cast<unsigned short>(request.nParam[0]);
    point.nTourNo = static_cast<unsigned short>(request.nParam[1]);
    point.point.byPointNo = static_cast<unsigned char>(request.nParam[9]);
    point.point.byPresetNo = static_cast<unsigned char>(request.nParam[2]);
    point.point.bySpeed = static_cast<unsigned char>(request.nParam[8]);
    point.point.byStayTime = static_cast<unsigned char>(request.nParam[7]);
    return SendPtzRequest(request, PTZ_ADD_TOUR_POINT, params, nullptr, kStoredOnDevice,
                          [&point](const QString& key) { CDataCenter::GetInstance()->AddTourPoint(key, point); });
}

int CConfigureMdl::DeleteTourPoint(const Inner_Msg_Envelope_t& request)
{
    PtzParamRecord params;
    params.nWord[0] = request.nParam[1];
    params.nWord[1] = request.nParam[2];
    params.nWord[4] = request.nParam[9];
    return SendPtzRequest(request, PTZ_DELETE_TOUR_POINT, params, nullptr, kStoredOnDevice, [&request](const QString& key) {
        TOURPOINTINFO point;
        point.nChannel = static_cast<unsigned short>(request.nParam[0]);
        point.nTourNo = static_cast<unsigned short>(request.nParam[1]);
        // The stored preset of that number, or a record holding only the number.
        if (!CDataCenter::GetInstance()->FindPreset(key, request.nParam[2], &point.point))
            point.point.byPresetNo = static_cast<unsigned char>(request.nParam[2]);
        CDataCenter::GetInstance()->DeleteTourPoint(key, point, -1);
    });
}

int CConfigureMdl::DeleteTour(const Inner_Msg_Envelope_t& request)
{
    PtzParamRecord params;
    params.nWord[0] = request.nParam[1];
    return SendPtzRequest(request, PTZ_DELETE_TOUR, params, nullptr, kStoredOnDevice, [&request](const QString& key) {
        CDataCenter::GetInstance()->DeleteTour(key, request.nParam[1]);
    });
}

int CConfigureMdl::PtzMove(const Inner_Msg_Envelope_t& request)
{
    return SendPtzRequest(request, request.nParam[1], PtzMoveParams(request.nParam[2], request.nParam[8] != 0), nullptr,
                          kActsAtOnce, {});
}

int CConfigureMdl::PtzLens(const Inner_Msg_Envelope_t& request)
{
    return SendPtzRequest(request, request.nParam[1], PtzLensParams(request.nParam[2], request.nParam[8] != 0), nullptr,
                          kActsAtOnce, {});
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
    if (!binding.sdk->Brav_SendPtzCtrl(binding.device->LoginHandle, request.nParam[0], command, &params, nullptr,
                                       kActsAtOnce, false))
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

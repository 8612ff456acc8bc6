/*
 * Forwards play SDK operations to the exports of one loaded library, one thin method per export.
 * Each operation hands the library, the export's name, a fallback of its own return type and its
 * arguments to SdkExportCall::Call through one macro. The methods share only the library pointer,
 * so no open port, callback or play state is remembered here and the caller must keep calls in
 * order. A return value cannot tell a missing export from an SDK that answered with the same
 * value.
 */
#include "CPlaySdkApi.h"

#include "SdkExportCall.h"

// The export's name and type come from the play SDK's declaration, so the looked-up name and
// the type it is called with cannot drift apart.
#define PLAYSDK_CALL(name, fallback, ...)                                                                              \
    SdkExportCall::Call<decltype(&::name)>(m_module.get(), #name, fallback, ##__VA_ARGS__)

// Takes over the library object, which then lives as long as the binder. A null module is
// accepted, and HasModule reports it. The const unique_ptr member makes the binder neither
// copyable nor movable, so holders share it by pointer.
CPlaySdkApi::CPlaySdkApi(int fac, std::unique_ptr<QLibrary> module)
    : m_module(std::move(module))
    , m_nFac(fac)
{
}

// The method bears the same name as its export. The macro's leading :: picks the SDK's global
// declaration; without it the name would resolve to this member and give the wrong function type.
bool CPlaySdkApi::PlayApi_InitDDraw(int window)
{
    return PLAYSDK_CALL(PlayApi_InitDDraw, false, window);
}

bool CPlaySdkApi::PlayApi_SetStreamOpenMode(int port, int mode)
{
    return PLAYSDK_CALL(PlayApi_SetStreamOpenMode, false, port, mode);
}

bool CPlaySdkApi::PlayApi_OpenStream(int port, const unsigned char* header, int header_length, int buffer_size)
{
    return PLAYSDK_CALL(PlayApi_OpenStream, false, port, header, header_length, buffer_size);
}

// display and user go straight on and the binder keeps neither, so it cannot prolong the life of
// what user points at. The caller must keep that object alive while callbacks can still arrive, as
// with every callback method here.
bool CPlaySdkApi::PlayApi_OpenStreamEx(int port, int buffer_size, int mode, PlayApi_DisplayCallBack display,
                                       bool deliver_pictures, void* user)
{
    return PLAYSDK_CALL(PlayApi_OpenStreamEx, false, port, buffer_size, mode, display, deliver_pictures, user);
}

bool CPlaySdkApi::PlayApi_CloseStream(int port)
{
    return PLAYSDK_CALL(PlayApi_CloseStream, false, port);
}

bool CPlaySdkApi::PlayApi_OpenFile(int port, const char* file_name)
{
    return PLAYSDK_CALL(PlayApi_OpenFile, false, port, file_name);
}

bool CPlaySdkApi::PlayApi_OpenFileEx(int port, const char* file_name, PlayApi_FileRefCallBack file_ref,
                                     PlayApi_DisplayCallBack display, void* user)
{
    return PLAYSDK_CALL(PlayApi_OpenFileEx, false, port, file_name, file_ref, display, user);
}

bool CPlaySdkApi::PlayApi_CloseFile(int port)
{
    return PLAYSDK_CALL(PlayApi_CloseFile, false, port);
}

// window is a uintptr_t, wide enough for a pointer-sized handle, whereas PlayApi_InitDDraw takes a
// plain int.
bool CPlaySdkApi::PlayApi_StartPlay(int port, uintptr_t window)
{
    return PLAYSDK_CALL(PlayApi_StartPlay, false, port, window);
}

bool CPlaySdkApi::PlayApi_StopPlay(int port)
{
    return PLAYSDK_CALL(PlayApi_StopPlay, false, port);
}

bool CPlaySdkApi::PlayApi_InputData(int port, const unsigned char* data, int length, int data_type)
{
    return PLAYSDK_CALL(PlayApi_InputData, false, port, data, length, data_type);
}

bool CPlaySdkApi::PlayApi_PlaySound(int port)
{
    return PLAYSDK_CALL(PlayApi_PlaySound, false, port);
}

bool CPlaySdkApi::PlayApi_StopSoundShare(int port)
{
    return PLAYSDK_CALL(PlayApi_StopSoundShare, false, port);
}

bool CPlaySdkApi::PlayApi_StopSound()
{
    // With nothing after the fallback, the ## in the macro drops the comma before the empty
    // __VA_ARGS__; a stray comma would not compile.
    return PLAYSDK_CALL(PlayApi_StopSound, false);
}

bool CPlaySdkApi::PlayApi_PlayFast(int port)
{
    return PLAYSDK_CALL(PlayApi_PlayFast, false, port);
}

bool CPlaySdkApi::PlayApi_PlaySlow(int port)
{
    return PLAYSDK_CALL(PlayApi_PlaySlow, false, port);
}

bool CPlaySdkApi::PlayApi_PlayPause(int port, bool pause)
{
    return PLAYSDK_CALL(PlayApi_PlayPause, false, port, pause);
}

bool CPlaySdkApi::PlayApi_PlayOneByOneForhead(int port)
{
    return PLAYSDK_CALL(PlayApi_PlayOneByOneForhead, false, port);
}

bool CPlaySdkApi::PlayApi_PlayOneByOneBack(int port)
{
    return PLAYSDK_CALL(PlayApi_PlayOneByOneBack, false, port);
}

// The fallback is 0.0f to match the float result, so 0.0 may mean either a missing export or a
// position the SDK reported.
float CPlaySdkApi::PlayApi_GetPlayPos(int port)
{
    return PLAYSDK_CALL(PlayApi_GetPlayPos, 0.0f, port);
}

bool CPlaySdkApi::PlayApi_SetPlayPos(int port, float position)
{
    return PLAYSDK_CALL(PlayApi_SetPlayPos, false, port, position);
}

bool CPlaySdkApi::PlayApi_CatchPic(int port, const char* picture_path, int format)
{
    return PLAYSDK_CALL(PlayApi_CatchPic, false, port, picture_path, format);
}

bool CPlaySdkApi::PlayApi_SetColor(int port, int region, int brightness, int contrast, int saturation, int hue)
{
    return PLAYSDK_CALL(PlayApi_SetColor, false, port, region, brightness, contrast, saturation, hue);
}

// The four values come back through the pointers. Without the export nothing fills them, so read
// them only after true.
bool CPlaySdkApi::PlayApi_GetColor(int port, int region, int* brightness, int* contrast, int* saturation, int* hue)
{
    return PLAYSDK_CALL(PlayApi_GetColor, false, port, region, brightness, contrast, saturation, hue);
}

int CPlaySdkApi::PlayApi_GetBufferValue(int port, int kind)
{
    return PLAYSDK_CALL(PlayApi_GetBufferValue, 0, port, kind);
}

int CPlaySdkApi::PlayApi_GetSourceBufferRemain(int port)
{
    return PLAYSDK_CALL(PlayApi_GetSourceBufferRemain, 0, port);
}

bool CPlaySdkApi::PlayApi_ResetBuffer(int port, int kind)
{
    return PLAYSDK_CALL(PlayApi_ResetBuffer, false, port, kind);
}

bool CPlaySdkApi::PlayApi_ResetSourceBuffer(int port)
{
    return PLAYSDK_CALL(PlayApi_ResetSourceBuffer, false, port);
}

bool CPlaySdkApi::PlayApi_RefreshPlay(int port)
{
    return PLAYSDK_CALL(PlayApi_RefreshPlay, false, port);
}

// buffer_size is not compared with what kind needs. For kind 1, six ints of 4 bytes make 24, so
// the caller must offer at least 24 bytes.
bool CPlaySdkApi::PlayApi_QueryInfo(int port, int kind, char* buffer, int buffer_size, int* returned_size)
{
    return PLAYSDK_CALL(PlayApi_QueryInfo, false, port, kind, buffer, buffer_size, returned_size);
}

bool CPlaySdkApi::PlayApi_GetH265(int port)
{
    return PLAYSDK_CALL(PlayApi_GetH265, false, port);
}

bool CPlaySdkApi::PlayApi_StartDataRecord(int port, const char* file_path, int file_type)
{
    return PLAYSDK_CALL(PlayApi_StartDataRecord, false, port, file_path, file_type);
}

bool CPlaySdkApi::PlayApi_StopDataRecord(int port)
{
    return PLAYSDK_CALL(PlayApi_StopDataRecord, false, port);
}

bool CPlaySdkApi::PlayApi_SetVolume(int port, int volume)
{
    return PLAYSDK_CALL(PlayApi_SetVolume, false, port, volume);
}

int CPlaySdkApi::PlayApi_GetVolume(int port)
{
    return PLAYSDK_CALL(PlayApi_GetVolume, 0, port);
}

// value is untyped, so the compiler cannot check that it fits parameter; the caller must match the
// two.
bool CPlaySdkApi::PlayApi_SetParam(int port, int parameter, void* value)
{
    return PLAYSDK_CALL(PlayApi_SetParam, false, port, parameter, value);
}

bool CPlaySdkApi::PlayApi_SetFileEndCallBack(int port, PlayApi_FileEndCallBack file_end, void* user)
{
    return PLAYSDK_CALL(PlayApi_SetFileEndCallBack, false, port, file_end, user);
}

bool CPlaySdkApi::PlayApi_SetFileRefCallBack(int port, PlayApi_FileRefCallBack file_ref, void* user)
{
    return PLAYSDK_CALL(PlayApi_SetFileRefCallBack, false, port, file_ref, user);
}

bool CPlaySdkApi::PlayApi_SetDisplayCallBack(int port, PlayApi_DisplayCallBack display, void* user)
{
    return PLAYSDK_CALL(PlayApi_SetDisplayCallBack, false, port, display, user);
}

bool CPlaySdkApi::PlayApi_SetDisplayBuf(int port, int buffer_count)
{
    return PLAYSDK_CALL(PlayApi_SetDisplayBuf, false, port, buffer_count);
}

bool CPlaySdkApi::PlayApi_SetNeedDecodePasswordCallbackFun(int port, PlayApi_DecodePasswordCallBack need_password,
                                                           void* user)
{
    return PLAYSDK_CALL(PlayApi_SetNeedDecodePasswordCallbackFun, false, port, need_password, user);
}

// Unlike the other callback methods this one takes no port, and the callback comes first. The four
// int settings stand side by side, so two swapped ones would still compile.
bool CPlaySdkApi::PlayApi_OpenAudioRecord(PlayApi_AudioRecordCallBack capture, int bits_per_sample,
                                          int samples_per_second, int buffer_length, int reserved, void* user)
{
    return PLAYSDK_CALL(PlayApi_OpenAudioRecord, false, capture, bits_per_sample, samples_per_second, buffer_length,
                        reserved, user);
}

// Takes no port, which lets CSdkManager::StopPlaySdkAudio call it once per library without knowing
// what is open.
bool CPlaySdkApi::PlayApi_CloseAudioRecord()
{
    return PLAYSDK_CALL(PlayApi_CloseAudioRecord, false);
}

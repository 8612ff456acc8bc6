#pragma once

#include "PlayApi.h"

#include <QLibrary>

#include <memory>

// The binder of one loaded play SDK library. Every operation looks its PlayApi_ export up by
// name at the moment of the call and passes the caller's arguments on unchanged; without a
// library, or without the export, it returns false, 0 or 0.0 at once. Nothing is written to
// standard output. The port is a decode channel (0-89) or a talk-audio port (99, 100); each
// port is one independent stream of the play SDK, and callers serialise their calls per port.
//
// No state after construction, so any thread may call at once. Construction calls nothing in
// the library; destroying the binder does not unload it.
class CPlaySdkApi
{
public:
    CPlaySdkApi(int fac, std::unique_ptr<QLibrary> module);

    int GetFactoryId() const { return m_nFac; }
    bool HasModule() const { return m_module != nullptr; }

    bool PlayApi_InitDDraw(int window);
    bool PlayApi_SetStreamOpenMode(int port, int mode);
    bool PlayApi_OpenStream(int port, const unsigned char* header, int header_length, int buffer_size);
    bool PlayApi_OpenStreamEx(int port, int buffer_size, int mode, PlayApi_DisplayCallBack display,
                              bool deliver_pictures, void* user);
    bool PlayApi_CloseStream(int port);
    bool PlayApi_OpenFile(int port, const char* file_name);
    bool PlayApi_OpenFileEx(int port, const char* file_name, PlayApi_FileRefCallBack file_ref,
                            PlayApi_DisplayCallBack display, void* user);
    bool PlayApi_CloseFile(int port);
    bool PlayApi_StartPlay(int port, uintptr_t window);
    bool PlayApi_StopPlay(int port);
    bool PlayApi_InputData(int port, const unsigned char* data, int length, int data_type);
    bool PlayApi_PlaySound(int port);
    bool PlayApi_StopSoundShare(int port);
    bool PlayApi_StopSound();
    bool PlayApi_PlayFast(int port);
    bool PlayApi_PlaySlow(int port);
    bool PlayApi_PlayPause(int port, bool pause);
    bool PlayApi_PlayOneByOneForhead(int port);
    bool PlayApi_PlayOneByOneBack(int port);
    float PlayApi_GetPlayPos(int port);
    bool PlayApi_SetPlayPos(int port, float position);
    // Format 0 a JPEG file, others a BMP file; the path is UTF-8.
    bool PlayApi_CatchPic(int port, const char* picture_path, int format);
    bool PlayApi_SetColor(int port, int region, int brightness, int contrast, int saturation, int hue);
    bool PlayApi_GetColor(int port, int region, int* brightness, int* contrast, int* saturation, int* hue);
    int PlayApi_GetBufferValue(int port, int kind);
    int PlayApi_GetSourceBufferRemain(int port);
    bool PlayApi_ResetBuffer(int port, int kind);
    bool PlayApi_ResetSourceBuffer(int port);
    bool PlayApi_RefreshPlay(int port);
    // Kind 1: the current picture's time as six ints, year first (24 bytes).
    bool PlayApi_QueryInfo(int port, int kind, char* buffer, int buffer_size, int* returned_size);
    bool PlayApi_GetH265(int port);
    bool PlayApi_StartDataRecord(int port, const char* file_path, int file_type);
    bool PlayApi_StopDataRecord(int port);
    // Volume 0-65535.
    bool PlayApi_SetVolume(int port, int volume);
    int PlayApi_GetVolume(int port);
    bool PlayApi_SetParam(int port, int parameter, void* value);
    bool PlayApi_SetFileEndCallBack(int port, PlayApi_FileEndCallBack file_end, void* user);
    bool PlayApi_SetFileRefCallBack(int port, PlayApi_FileRefCallBack file_ref, void* user);
    bool PlayApi_SetDisplayCallBack(int port, PlayApi_DisplayCallBack display, void* user);
    bool PlayApi_SetDisplayBuf(int port, int buffer_count);
    bool PlayApi_SetNeedDecodePasswordCallbackFun(int port, PlayApi_DecodePasswordCallBack need_password, void* user);
    bool PlayApi_OpenAudioRecord(PlayApi_AudioRecordCallBack capture, int bits_per_sample, int samples_per_second,
                                 int buffer_length, int reserved, void* user);
    bool PlayApi_CloseAudioRecord();

private:
    const std::unique_ptr<QLibrary> m_module;
    const int m_nFac = 0;
};

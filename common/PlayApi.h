#pragma once

// The play SDK's C interface: the only symbols libNyPlaySDK.so exports. Callers load the library
// at run time and look each name up; the typedefs below are the exact signatures to cast to.
// Every function takes the port first (0-127; the client uses 0-89, 99 and 100); each port is
// one independent stream or file. Results: true for success.

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
#define PLAYAPI_EXTERN_C extern "C"
#else
#define PLAYAPI_EXTERN_C
#endif
#if defined(NYPLAYSDK_BUILD)
#define PLAYAPI_EXPORT PLAYAPI_EXTERN_C __attribute__((visibility("default")))
#else
#define PLAYAPI_EXPORT PLAYAPI_EXTERN_C
#endif

// One decoded picture: I420 (Y plane, then U, then V, no padding), nSize = w*h + 2*ceil(w/2)*ceil(h/2).
// nStamp is the picture's number since the stream or file was opened; nType is always 3 (I420).
typedef void (*PlayApi_DisplayCallBack)(int nPort, char* pBuf, int nSize, int nWidth, int nHeight, int nStamp,
                                        int nType, void* pUser);
// File-index ready (the file has been indexed and can be positioned).
typedef void (*PlayApi_FileRefCallBack)(int nPort, void* pUser);
// The played file reached its end; called once per end, on the SDK's notice thread.
typedef void (*PlayApi_FileEndCallBack)(int nPort, void* pUser);
// A stream needs a decode password (never raised: this SDK's streams are not encrypted).
typedef void (*PlayApi_DecodePasswordCallBack)(int nPort, int nStatus, void* pUser);
// One captured microphone buffer of the length asked for at open, in the asked format.
typedef int (*PlayApi_AudioRecordCallBack)(const char* pData, int nLength, void* pUser);

PLAYAPI_EXPORT bool PlayApi_InitDDraw(int hWnd);
PLAYAPI_EXPORT bool PlayApi_SetStreamOpenMode(int nPort, int nMode);
PLAYAPI_EXPORT bool PlayApi_OpenStream(int nPort, const unsigned char* pHeader, int nHeaderLength, int nBufferSize);
PLAYAPI_EXPORT bool PlayApi_OpenStreamEx(int nPort, int nBufferSize, int nMode, PlayApi_DisplayCallBack pDisplay,
                                         bool bDeliverPictures, void* pUser);
PLAYAPI_EXPORT bool PlayApi_CloseStream(int nPort);
PLAYAPI_EXPORT bool PlayApi_OpenFile(int nPort, const char* szFileName);
PLAYAPI_EXPORT bool PlayApi_OpenFileEx(int nPort, const char* szFileName, PlayApi_FileRefCallBack pFileRef,
                                       PlayApi_DisplayCallBack pDisplay, void* pUser);
PLAYAPI_EXPORT bool PlayApi_CloseFile(int nPort);
PLAYAPI_EXPORT bool PlayApi_StartPlay(int nPort, uintptr_t hWnd);
PLAYAPI_EXPORT bool PlayApi_StopPlay(int nPort);
PLAYAPI_EXPORT bool PlayApi_InputData(int nPort, const unsigned char* pBuf, int nSize, int nDataType);
PLAYAPI_EXPORT bool PlayApi_PlaySound(int nPort);
PLAYAPI_EXPORT bool PlayApi_StopSoundShare(int nPort);
PLAYAPI_EXPORT bool PlayApi_StopSound(void);
PLAYAPI_EXPORT bool PlayApi_PlayFast(int nPort);
PLAYAPI_EXPORT bool PlayApi_PlaySlow(int nPort);
PLAYAPI_EXPORT bool PlayApi_PlayPause(int nPort, bool bPause);
PLAYAPI_EXPORT bool PlayApi_PlayOneByOneForhead(int nPort);
PLAYAPI_EXPORT bool PlayApi_PlayOneByOneBack(int nPort);
PLAYAPI_EXPORT float PlayApi_GetPlayPos(int nPort);
PLAYAPI_EXPORT bool PlayApi_SetPlayPos(int nPort, float fPos);
// nFormat 0 writes a JPEG file, any other value a BMP file.
PLAYAPI_EXPORT bool PlayApi_CatchPic(int nPort, const char* szPicFileName, int nFormat);
// Colour values 1-128, 64 leaves the picture unchanged; nRegion must be 0.
PLAYAPI_EXPORT bool PlayApi_SetColor(int nPort, int nRegion, int nBrightness, int nContrast, int nSaturation, int nHue);
PLAYAPI_EXPORT bool PlayApi_GetColor(int nPort, int nRegion, int* pBrightness, int* pContrast, int* pSaturation,
                                     int* pHue);
// Kinds: 1 bytes waiting in the source buffer, 3 pictures decoded but not yet shown.
PLAYAPI_EXPORT int PlayApi_GetBufferValue(int nPort, int nKind);
PLAYAPI_EXPORT int PlayApi_GetSourceBufferRemain(int nPort);
PLAYAPI_EXPORT bool PlayApi_ResetBuffer(int nPort, int nKind);
PLAYAPI_EXPORT bool PlayApi_ResetSourceBuffer(int nPort);
PLAYAPI_EXPORT bool PlayApi_RefreshPlay(int nPort);
// Kind 1: the current picture's local time as six ints (year, month, day, hour, minute, second).
PLAYAPI_EXPORT bool PlayApi_QueryInfo(int nPort, int nKind, char* pBuf, int nBufSize, int* pReturnSize);
PLAYAPI_EXPORT bool PlayApi_GetH265(int nPort);
// nType 0 raw Annex-B elementary stream, 1 AVI, 2 MP4 (video only, from the next key frame).
PLAYAPI_EXPORT bool PlayApi_StartDataRecord(int nPort, const char* szFileName, int nType);
PLAYAPI_EXPORT bool PlayApi_StopDataRecord(int nPort);
PLAYAPI_EXPORT bool PlayApi_SetVolume(int nPort, int nVolume);
PLAYAPI_EXPORT int PlayApi_GetVolume(int nPort);
// Parameters 10 (decode mode, int) and 11 (1028-byte decode-password block) are accepted; streams
// here decode one way and are never encrypted, so neither changes anything.
PLAYAPI_EXPORT bool PlayApi_SetParam(int nPort, int nParam, void* pValue);
PLAYAPI_EXPORT bool PlayApi_SetFileEndCallBack(int nPort, PlayApi_FileEndCallBack pFileEnd, void* pUser);
PLAYAPI_EXPORT bool PlayApi_SetFileRefCallBack(int nPort, PlayApi_FileRefCallBack pFileRef, void* pUser);
PLAYAPI_EXPORT bool PlayApi_SetDisplayCallBack(int nPort, PlayApi_DisplayCallBack pDisplay, void* pUser);
PLAYAPI_EXPORT bool PlayApi_SetDisplayBuf(int nPort, int nBufferCount);
PLAYAPI_EXPORT bool PlayApi_SetNeedDecodePasswordCallbackFun(int nPort, PlayApi_DecodePasswordCallBack pNeed,
                                                             void* pUser);
// Mono PCM capture at nBitsPerSample (8 or 16) and nSamplesPerSec, in buffers of nLength bytes.
PLAYAPI_EXPORT bool PlayApi_OpenAudioRecord(PlayApi_AudioRecordCallBack pCallBack, int nBitsPerSample,
                                            int nSamplesPerSec, int nLength, int nReserved, void* pUser);
PLAYAPI_EXPORT bool PlayApi_CloseAudioRecord(void);

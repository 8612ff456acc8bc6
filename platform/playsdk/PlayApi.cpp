// The exported C functions: each finds its port and forwards. Nothing here prints.

#include "PlayApi.h"

#include "CAudioCapture.h"
#include "CPortTable.h"

#include <cstring>

namespace {

// Runs an operation on a valid port, or gives the default for a port number out of range.
template <typename Result, typename Operation>
Result OnPort(int port, Result fallback, Operation operation)
{
    // Result is deduced from the fallback, and what the operation returns is converted to it. The
    // fallback looks just like a real answer, so a caller cannot tell a bad port number from an
    // operation that returned false or 0.
    CPlayPort* playPort = CPortTable::Port(port);
    return playPort ? operation(*playPort) : fallback;
}

constexpr int kQueryPictureTime = 1;
// Must match the six-int array in PlayApi_QueryInfo: 24 bytes where an int has 4.
constexpr int kPictureTimeBytes = 6 * sizeof(int);

} // namespace

bool PlayApi_InitDDraw(int)
{
    // Pictures leave through the display callback; there is no drawing surface to set up.
    return true;
}

bool PlayApi_SetStreamOpenMode(int nPort, int nMode)
{
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.SetStreamOpenMode(nMode); });
}

bool PlayApi_OpenStream(int nPort, const unsigned char*, int, int nBufferSize)
{
    // The stream format describes itself frame by frame; there is no file header to take.
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.OpenStream(nBufferSize, -1, nullptr, true, nullptr); });
}

bool PlayApi_OpenStreamEx(int nPort, int nBufferSize, int nMode, PlayApi_DisplayCallBack pDisplay,
                          bool bDeliverPictures, void* pUser)
{
    // Here the caller chooses the mode, the callback and whether pictures are delivered;
    // PlayApi_OpenStream passes -1, no callback and true for the same port method.
    return OnPort(nPort, false,
                  [&](CPlayPort& p) { return p.OpenStream(nBufferSize, nMode, pDisplay, bDeliverPictures, pUser); });
}

bool PlayApi_CloseStream(int nPort)
{
    return OnPort(nPort, false, [](CPlayPort& p) { return p.CloseStream(); });
}

bool PlayApi_OpenFile(int nPort, const char* szFileName)
{
    // The null check of the name is left to PlayApi_OpenFileEx.
    return PlayApi_OpenFileEx(nPort, szFileName, nullptr, nullptr, nullptr);
}

bool PlayApi_OpenFileEx(int nPort, const char* szFileName, PlayApi_FileRefCallBack pFileRef,
                        PlayApi_DisplayCallBack pDisplay, void* pUser)
{
    // A null name is refused before the port is looked up, so no port sees it.
    if (!szFileName)
        return false;
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.OpenFile(szFileName, pFileRef, pDisplay, pUser); });
}

bool PlayApi_CloseFile(int nPort)
{
    return OnPort(nPort, false, [](CPlayPort& p) { return p.CloseFile(); });
}

bool PlayApi_StartPlay(int nPort, uintptr_t)
{
    // The window handle is not drawn into: the caller draws the pictures of the display callback.
    return OnPort(nPort, false, [](CPlayPort& p) { return p.StartPlay(); });
}

bool PlayApi_StopPlay(int nPort)
{
    return OnPort(nPort, false, [](CPlayPort& p) { return p.StopPlay(); });
}

bool PlayApi_InputData(int nPort, const unsigned char* pBuf, int nSize, int)
{
    // The data type of the network SDK is not needed: every frame header says what it carries.
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.InputData(pBuf, nSize); });
}

bool PlayApi_PlaySound(int nPort)
{
    return OnPort(nPort, false, [](CPlayPort& p) { return p.PlaySound(); });
}

bool PlayApi_StopSoundShare(int nPort)
{
    // Stops the sound of this port alone; PlayApi_StopSound does it for all the ports the table
    // visits.
    return OnPort(nPort, false, [](CPlayPort& p) { return p.StopSound(); });
}

bool PlayApi_StopSound(void)
{
    // The ports' own results are ignored: the answer is true even when no port was playing sound.
    CPortTable::ForEach([](CPlayPort& p) { p.StopSound(); });
    return true;
}

bool PlayApi_PlayFast(int nPort)
{
    // The argument is a step relative to the port's present speed, not a speed: +1 here, -1 in
    // PlayApi_PlaySlow.
    return OnPort(nPort, false, [](CPlayPort& p) { return p.ChangeSpeed(+1); });
}

bool PlayApi_PlaySlow(int nPort)
{
    return OnPort(nPort, false, [](CPlayPort& p) { return p.ChangeSpeed(-1); });
}

bool PlayApi_PlayPause(int nPort, bool bPause)
{
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.Pause(bPause); });
}

bool PlayApi_PlayOneByOneForhead(int nPort)
{
    return OnPort(nPort, false, [](CPlayPort& p) { return p.StepForward(); });
}

bool PlayApi_PlayOneByOneBack(int nPort)
{
    return OnPort(nPort, false, [](CPlayPort& p) { return p.StepBack(); });
}

float PlayApi_GetPlayPos(int nPort)
{
    // A port out of range reads as 0, the same as a position of 0.
    return OnPort(nPort, 0.0f, [](CPlayPort& p) { return p.GetPlayPos(); });
}

bool PlayApi_SetPlayPos(int nPort, float fPos)
{
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.SetPlayPos(fPos); });
}

bool PlayApi_CatchPic(int nPort, const char* szPicFileName, int nFormat)
{
    if (!szPicFileName)
        return false;
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.CatchPic(szPicFileName, nFormat); });
}

bool PlayApi_SetColor(int nPort, int nRegion, int nBrightness, int nContrast, int nSaturation, int nHue)
{
    // Region 0 is the only one accepted. Another region is refused before the port is touched, so
    // its colours stay as they were.
    if (nRegion != 0)
        return false;
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.SetColor(nBrightness, nContrast, nSaturation, nHue); });
}

bool PlayApi_GetColor(int nPort, int nRegion, int* pBrightness, int* pContrast, int* pSaturation, int* pHue)
{
    // On this refusal the four output values are left unwritten.
    if (nRegion != 0)
        return false;
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.GetColor(pBrightness, pContrast, pSaturation, pHue); });
}

int PlayApi_GetBufferValue(int nPort, int nKind)
{
    // Kind 1 is the same figure as PlayApi_GetSourceBufferRemain, in bytes, while kind 3 counts
    // pictures. Other kinds give 0, so a 0 can mean an empty buffer, an unknown kind or a port out
    // of range.
    return OnPort(nPort, 0, [&](CPlayPort& p) {
        if (nKind == 1)
            return p.SourceBufferBytes();
        return nKind == 3 ? p.PicturesWaiting() : 0;
    });
}

int PlayApi_GetSourceBufferRemain(int nPort)
{
    return OnPort(nPort, 0, [](CPlayPort& p) { return p.SourceBufferBytes(); });
}

bool PlayApi_ResetBuffer(int nPort, int nKind)
{
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.ResetBuffer(nKind); });
}

bool PlayApi_ResetSourceBuffer(int nPort)
{
    return OnPort(nPort, false, [](CPlayPort& p) { return p.ResetSourceBuffer(); });
}

bool PlayApi_RefreshPlay(int nPort)
{
    return OnPort(nPort, false, [](CPlayPort& p) { return p.RefreshPlay(); });
}

bool PlayApi_QueryInfo(int nPort, int nKind, char* pBuf, int nBufSize, int* pReturnSize)
{
    // An unknown kind leaves the return size unwritten too.
    if (nKind != kQueryPictureTime)
        return false;
    // The size is written before the buffer is checked, so a caller can ask for it first: a null
    // buffer gives false and a return size of 24. It is therefore no sign of success; only the
    // result is.
    if (pReturnSize)
        *pReturnSize = kPictureTimeBytes;
    if (!pBuf || nBufSize < kPictureTimeBytes)
        return false;
    // The port fills a local array, so the caller's buffer is not touched when the port has no
    // time to give.
    int fields[6] = {};
    if (!OnPort(nPort, false, [&](CPlayPort& p) { return p.PictureTime(fields); }))
        return false;
    // Copied as bytes because a char buffer need not be aligned for int. A larger buffer keeps its
    // remaining bytes unchanged.
    std::memcpy(pBuf, fields, sizeof(fields));
    return true;
}

bool PlayApi_GetH265(int nPort)
{
    return OnPort(nPort, false, [](CPlayPort& p) { return p.IsH265(); });
}

bool PlayApi_StartDataRecord(int nPort, const char* szFileName, int nType)
{
    // Refused here like the null names of the other file calls, without asking the port.
    if (!szFileName)
        return false;
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.StartRecord(szFileName, nType); });
}

bool PlayApi_StopDataRecord(int nPort)
{
    return OnPort(nPort, false, [](CPlayPort& p) { return p.StopRecord(); });
}

bool PlayApi_SetVolume(int nPort, int nVolume)
{
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.SetVolume(nVolume); });
}

int PlayApi_GetVolume(int nPort)
{
    // The fallback 0 equals a volume of 0, so it does not prove that the port is valid.
    return OnPort(nPort, 0, [](CPlayPort& p) { return p.GetVolume(); });
}

bool PlayApi_SetParam(int nPort, int nParam, void* pValue)
{
    // The value pointer is handed on unread; what it must point to is up to the port and the
    // parameter number.
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.SetParam(nParam, pValue); });
}

bool PlayApi_SetFileEndCallBack(int nPort, PlayApi_FileEndCallBack pFileEnd, void* pUser)
{
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.SetFileEndCallBack(pFileEnd, pUser); });
}

bool PlayApi_SetFileRefCallBack(int nPort, PlayApi_FileRefCallBack pFileRef, void* pUser)
{
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.SetFileRefCallBack(pFileRef, pUser); });
}

bool PlayApi_SetDisplayCallBack(int nPort, PlayApi_DisplayCallBack pDisplay, void* pUser)
{
    // Same callback type as in the two Ex open calls, so a display callback can also be given
    // apart from opening.
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.SetDisplayCallBack(pDisplay, pUser); });
}

bool PlayApi_SetDisplayBuf(int nPort, int nBufferCount)
{
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.SetDisplayBuf(nBufferCount); });
}

bool PlayApi_SetNeedDecodePasswordCallbackFun(int nPort, PlayApi_DecodePasswordCallBack pNeed, void* pUser)
{
    return OnPort(nPort, false, [&](CPlayPort& p) { return p.SetDecodePasswordCallBack(pNeed, pUser); });
}

bool PlayApi_OpenAudioRecord(PlayApi_AudioRecordCallBack pCallBack, int nBitsPerSample, int nSamplesPerSec, int nLength,
                             int, void* pUser)
{
    // Recording belongs to no port: one shared capture object serves the whole process, so this
    // call and PlayApi_CloseAudioRecord take no port number. The unnamed int is ignored.
    return CAudioCapture::Instance().Open(pCallBack, nBitsPerSample, nSamplesPerSec, nLength, pUser);
}

bool PlayApi_CloseAudioRecord(void)
{
    return CAudioCapture::Instance().Close();
}

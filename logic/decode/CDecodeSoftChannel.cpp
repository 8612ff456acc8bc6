/*
 * Runs a channel's play operations on one play SDK library, looked up anew at each call by the
 * play factory id in m_nPlayFac. Opening a stream or a file chooses that id and passes this
 * channel as the user value of the display callback; StartPlay then sets the attached windows
 * going, and InputData hands over stream bytes. The port arguments are ignored: the SDK is given
 * the channel's own m_nPort. Plain operations go through OnPort, while those that also keep the
 * open flag, the pause state or the windows in step call the SDK directly.
 */
#include "CDecodeSoftChannel.h"

#include "CPlaySdkApi.h"
#include "CSdkManager.h"
#include "PlayFileRules.h"

#include <QDebug>

namespace {

// The stream buffer of a port, in bytes.
constexpr int kStreamBuffer_bytes = 7680000;
constexpr int kStreamModeLive = 0;
constexpr int kStreamModeRemotePlayback = 1;
// Buffer kinds of PlayApi_ResetBuffer.
constexpr int kBufferStream = 1;
constexpr int kBufferDecoded = 3;
// The colour operations act on the whole picture.
constexpr int kColourRegion = 0;

// The file index is of no use to the client.
void FileRefCallBack(int /*port*/, void* /*user*/)
{
}

} // namespace

CDecodeSoftChannel::CDecodeSoftChannel(int port, CSdkManager* sdkManager, QObject* parent)
    : CDecodeChannel(port, parent)
    , m_pSdkManager(sdkManager)
{
}

CDecodeSoftChannel::~CDecodeSoftChannel()
{
    // An open port would go on handing pictures to a channel that is gone.
    CPlaySdkApi* const sdk = PlaySdk();
    if (!m_bOpen || !sdk)
        return;
    // Playing stops before its source is closed. m_bOpen does not tell a stream from a file, so
    // the port is closed as a stream first and as a file only when the SDK refuses that.
    sdk->PlayApi_StopPlay(m_nPort);
    if (!sdk->PlayApi_CloseStream(m_nPort))
        sdk->PlayApi_CloseFile(m_nPort);
}

CPlaySdkApi* CDecodeSoftChannel::PlaySdk() const
{
    // Null when that SDK is not loaded, so each caller checks the result before using it.
    return m_pSdkManager->GetPlaySdk(m_nPlayFac);
}

template <typename Result, typename... Params, typename... Args>
Result CDecodeSoftChannel::OnPort(Result (CPlaySdkApi::*operation)(int, Params...), Args... args) const
{
    CPlaySdkApi* const sdk = PlaySdk();
    return sdk ? (sdk->*operation)(m_nPort, args...) : Result();
}

int CDecodeSoftChannel::DecodeFactoryOf(int fac) const
{
    const int decodeFac = m_pSdkManager->GetDecodeFactory(fac);
    // -1 means that the SDK description names no play SDK for this factory, so factory 5 is then
    // served by play SDK 5.
    return decodeFac == -1 ? fac : decodeFac;
}

bool CDecodeSoftChannel::SdkDrawsItself() const
{
    // StartPlay gives these SDKs the window handle and the others 0, and PlayPause tells the
    // windows which of the two cases holds.
    return m_nPlayFac == 4 || m_nPlayFac == 9;
}

bool CDecodeSoftChannel::OpenStreamEx(int /*port*/, int fac, bool live)
{
    // Checked before the id is used for the lookup; a refused id leaves m_nPlayFac as it was.
    if (fac < 0 || fac >= CSdkInfoXml::NET_FACTORY_COUNT) {
        qDebug() << "no network factory" << fac;
        return false;
    }
    m_nPlayFac = DecodeFactoryOf(fac);
    // A second open is answered with success and does not reach the SDK again, so the mode chosen
    // by the first open stays.
    if (m_bOpen)
        return true;
    CPlaySdkApi* const sdk = PlaySdk();
    if (!sdk) {
        qDebug("playsdk NULLL");
        return false;
    }
    const int mode = live ? kStreamModeLive : kStreamModeRemotePlayback;
    const bool opened = sdk->PlayApi_OpenStreamEx(m_nPort, kStreamBuffer_bytes, mode, &DisplayCallBack, true, this);
    if (opened)
        m_bOpen = true;
    return opened;
}

bool CDecodeSoftChannel::CloseStream(int /*port*/)
{
    CPlaySdkApi* const sdk = PlaySdk();
    if (!sdk)
        return false;
    // Closing a channel that is not open counts as success, so a repeated close does no harm.
    if (!m_bOpen)
        return true;
    const bool closed = sdk->PlayApi_CloseStream(m_nPort);
    // When the SDK refuses, the channel stays marked open, so a later close or the destructor
    // tries again.
    if (closed)
        m_bOpen = false;
    return closed;
}

int CDecodeSoftChannel::PlayFactoryOfFile(const QByteArray& path) const
{
    // A file named "5_cam.rec" gives network factory 5, and from there the play SDK described for
    // 5, or SDK 5 itself. An "mp4" file starts from factory 0 whatever its name. The header is
    // read from disk only when the answer is not 0 already, since it could not change a 0.
    const int playFac = DecodeFactoryOf(PlayFileRules::NetFactoryOfFile(path));
    // The client's own stream files are always played by play SDK 0, whoever recorded them.
    if (playFac != 0 && PlayFileRules::IsOwnStreamFile(path))
        return 0;
    return playFac;
}

bool CDecodeSoftChannel::OpenFileEx(int /*port*/, int /*reserved*/, const char* file_path)
{
    if (!file_path)
        return false;
    const QByteArray path(file_path);
    // Set before PlaySdk() is called, because that lookup goes by m_nPlayFac.
    m_nPlayFac = PlayFactoryOfFile(path);
    CPlaySdkApi* const sdk = PlaySdk();
    if (!sdk)
        return false;
    // Play SDKs 3 and 11 draw their file pictures by themselves.
    const PlayApi_DisplayCallBack display = (m_nPlayFac == 3 || m_nPlayFac == 11) ? nullptr : &DisplayCallBack;
    const bool opened = sdk->PlayApi_OpenFileEx(m_nPort, path.constData(), &FileRefCallBack, display, this);
    m_bOpen = opened;
    return opened;
}

bool CDecodeSoftChannel::CloseFile(int /*port*/)
{
    CPlaySdkApi* const sdk = PlaySdk();
    if (!sdk)
        return false;
    const bool closed = sdk->PlayApi_CloseFile(m_nPort);
    m_bOpen = false;
    return closed;
}

bool CDecodeSoftChannel::StartPlay(int /*port*/, WId handle)
{
    CPlaySdkApi* const sdk = PlaySdk();
    if (!sdk)
        return false;
    // An SDK that does not draw by itself gets handle 0; its pictures come through DisplayCallBack
    // instead.
    if (!sdk->PlayApi_StartPlay(m_nPort, SdkDrawsItself() ? static_cast<uintptr_t>(handle) : 0))
        return false;
    // Reached only once the SDK has accepted, so a refused start leaves the picture size and the
    // windows untouched.
    ResetPictureSize();
    PlayAllWindows();
    return true;
}

bool CDecodeSoftChannel::StopPlay(int /*port*/, int /*reserved*/)
{
    CPlaySdkApi* const sdk = PlaySdk();
    if (!sdk)
        return false;
    const bool stopped = sdk->PlayApi_StopPlay(m_nPort);
    // Done whatever the SDK answered, so the channel lets go of its windows even when the stop is
    // refused. They have to be added again before the next play can show in them.
    ResetPictureSize();
    RemoveAllWindows();
    m_nPauseState = 0;
    return stopped;
}

bool CDecodeSoftChannel::PlayPause(int /*port*/, bool pause)
{
    CPlaySdkApi* const sdk = PlaySdk();
    // The pause state and the windows change only after the SDK has accepted, so GetPauseState
    // never reports a pause that was refused.
    if (!sdk || !sdk->PlayApi_PlayPause(m_nPort, pause))
        return false;
    m_nPauseState = pause ? 1 : 0;
    PauseAllWindows(!SdkDrawsItself());
    return true;
}

bool CDecodeSoftChannel::SetColor(int /*port*/, int brightness, int contrast, int saturation, int hue)
{
    return OnPort(&CPlaySdkApi::PlayApi_SetColor, kColourRegion, brightness, contrast, saturation, hue);
}

bool CDecodeSoftChannel::GetColor(int /*port*/, int* brightness, int* contrast, int* saturation, int* hue)
{
    CPlaySdkApi* const sdk = PlaySdk();
    if (!sdk)
        return false;
    // The SDK writes into locals, so it gets four valid pointers even when the caller passes null
    // for some. The zeros are what the caller reads if the SDK fails without writing; without an
    // SDK the outputs are not touched at all.
    int values[4] = {0, 0, 0, 0};
    const bool result = sdk->PlayApi_GetColor(m_nPort, kColourRegion, &values[0], &values[1], &values[2], &values[3]);
    int* const outputs[4] = {brightness, contrast, saturation, hue};
    for (int i = 0; i < 4; ++i) {
        if (outputs[i])
            *outputs[i] = values[i];
    }
    return result;
}

bool CDecodeSoftChannel::ResetBuffer(int /*port*/)
{
    CPlaySdkApi* const sdk = PlaySdk();
    // The && chain keeps the order and stops at the first refusal: if the decoded pictures cannot
    // be emptied, the stream buffer is left alone.
    return sdk && sdk->PlayApi_ResetBuffer(m_nPort, kBufferDecoded) && sdk->PlayApi_ResetBuffer(m_nPort, kBufferStream);
}

// The operations below pass their arguments on to the play SDK's export of the same name.

bool CDecodeSoftChannel::InputData(int /*port*/, const unsigned char* data, int length, int data_type)
{
    return OnPort(&CPlaySdkApi::PlayApi_InputData, data, length, data_type);
}

bool CDecodeSoftChannel::PlaySound(int /*port*/)
{
    return OnPort(&CPlaySdkApi::PlayApi_PlaySound);
}

bool CDecodeSoftChannel::StopSoundShare(int /*port*/)
{
    return OnPort(&CPlaySdkApi::PlayApi_StopSoundShare);
}

bool CDecodeSoftChannel::CatchPic(int /*port*/, const char* picture_path, int format)
{
    return OnPort(&CPlaySdkApi::PlayApi_CatchPic, picture_path, format);
}

bool CDecodeSoftChannel::PlayFast(int /*port*/)
{
    return OnPort(&CPlaySdkApi::PlayApi_PlayFast);
}

bool CDecodeSoftChannel::PlaySlow(int /*port*/)
{
    return OnPort(&CPlaySdkApi::PlayApi_PlaySlow);
}

bool CDecodeSoftChannel::SetPlayPos(int /*port*/, float position)
{
    return OnPort(&CPlaySdkApi::PlayApi_SetPlayPos, position);
}

float CDecodeSoftChannel::GetPlayPos(int /*port*/)
{
    // 0.0 can mean the start of the file as well as an SDK that is not loaded.
    return OnPort(&CPlaySdkApi::PlayApi_GetPlayPos);
}

bool CDecodeSoftChannel::PlayOneByOneForhead(int /*port*/)
{
    return OnPort(&CPlaySdkApi::PlayApi_PlayOneByOneForhead);
}

bool CDecodeSoftChannel::PlayOneByOneBack(int /*port*/)
{
    return OnPort(&CPlaySdkApi::PlayApi_PlayOneByOneBack);
}

int CDecodeSoftChannel::GetBufferValue(int /*port*/, int kind)
{
    return OnPort(&CPlaySdkApi::PlayApi_GetBufferValue, kind);
}

int CDecodeSoftChannel::GetSourceBufferRemain(int /*port*/)
{
    return OnPort(&CPlaySdkApi::PlayApi_GetSourceBufferRemain);
}

bool CDecodeSoftChannel::ResetSourceBuffer(int /*port*/)
{
    return OnPort(&CPlaySdkApi::PlayApi_ResetSourceBuffer);
}

bool CDecodeSoftChannel::RefreshPlay(int /*port*/)
{
    return OnPort(&CPlaySdkApi::PlayApi_RefreshPlay);
}

bool CDecodeSoftChannel::QueryInfo(int /*port*/, int kind, char* buffer, int buffer_size, int* returned_size)
{
    // Without an SDK neither buffer nor returned_size is written, so the caller must look at the
    // result before reading them.
    return OnPort(&CPlaySdkApi::PlayApi_QueryInfo, kind, buffer, buffer_size, returned_size);
}

bool CDecodeSoftChannel::GetH265()
{
    return OnPort(&CPlaySdkApi::PlayApi_GetH265);
}

bool CDecodeSoftChannel::StartDataRecord(int /*port*/, const char* file_path, int file_type)
{
    return OnPort(&CPlaySdkApi::PlayApi_StartDataRecord, file_path, file_type);
}

bool CDecodeSoftChannel::StopDataRecord(int /*port*/)
{
    return OnPort(&CPlaySdkApi::PlayApi_StopDataRecord);
}

bool CDecodeSoftChannel::SetVolume(int /*port*/, int volume)
{
    return OnPort(&CPlaySdkApi::PlayApi_SetVolume, volume);
}

int CDecodeSoftChannel::GetVolume(int /*port*/)
{
    return OnPort(&CPlaySdkApi::PlayApi_GetVolume);
}

bool CDecodeSoftChannel::SetParam(int /*port*/, int parameter, void* value)
{
    return OnPort(&CPlaySdkApi::PlayApi_SetParam, parameter, value);
}

bool CDecodeSoftChannel::SetFileEndCallBack(int /*port*/, PlayApi_FileEndCallBack file_end, void* user)
{
    return OnPort(&CPlaySdkApi::PlayApi_SetFileEndCallBack, file_end, user);
}

bool CDecodeSoftChannel::SetNeedDecodePasswordCallbackFun(int /*port*/, PlayApi_DecodePasswordCallBack need_password,
                                                          void* user)
{
    return OnPort(&CPlaySdkApi::PlayApi_SetNeedDecodePasswordCallbackFun, need_password, user);
}

#pragma once

#include "CDecodeChannel.h"

class CPlaySdkApi;
class CSdkManager;

// A decode channel on a play SDK library: each play operation goes to the play SDK of the
// channel's play factory id and returns false, 0 or 0.0 at once when that SDK is not loaded.
class CDecodeSoftChannel : public CDecodeChannel
{
    Q_OBJECT
public:
    // The SDK manager outlives the channel.
    CDecodeSoftChannel(int port, CSdkManager* sdkManager, QObject* parent = nullptr);
    // Closes a stream or file still open on the port.
    ~CDecodeSoftChannel() override;

    // fac is a network factory id (0-9); its streams go to the play SDK that the SDK
    // description names for it, or to the play SDK of the same id when it names none.
    bool OpenStreamEx(int port, int fac, bool live) override;
    bool CloseStream(int port) override;
    // The play SDK follows from the file: see PlayFactoryOfFile.
    bool OpenFileEx(int port, int reserved, const char* file_path) override;
    bool CloseFile(int port) override;
    bool StartPlay(int port, WId handle) override;
    // Also detaches every window.
    bool StopPlay(int port, int reserved) override;
    bool InputData(int port, const unsigned char* data, int length, int data_type) override;
    bool PlaySound(int port) override;
    bool StopSoundShare(int port) override;
    bool CatchPic(int port, const char* picture_path, int format) override;
    bool SetColor(int port, int brightness, int contrast, int saturation, int hue) override;
    // Null outputs are skipped.
    bool GetColor(int port, int* brightness, int* contrast, int* saturation, int* hue) override;
    bool PlayFast(int port) override;
    bool PlaySlow(int port) override;
    bool PlayPause(int port, bool pause) override;
    bool SetPlayPos(int port, float position) override;
    float GetPlayPos(int port) override;
    bool PlayOneByOneForhead(int port) override;
    bool PlayOneByOneBack(int port) override;
    int GetBufferValue(int port, int kind) override;
    int GetSourceBufferRemain(int port) override;
    bool ResetSourceBuffer(int port) override;
    // Empties the decoded-picture buffer and then the stream buffer; true only if both did.
    bool ResetBuffer(int port) override;
    bool RefreshPlay(int port) override;
    bool QueryInfo(int port, int kind, char* buffer, int buffer_size, int* returned_size) override;
    bool GetH265() override;
    bool StartDataRecord(int port, const char* file_path, int file_type) override;
    bool StopDataRecord(int port) override;
    bool SetVolume(int port, int volume) override;
    int GetVolume(int port) override;
    bool SetParam(int port, int parameter, void* value) override;
    bool SetFileEndCallBack(int port, PlayApi_FileEndCallBack file_end, void* user) override;
    bool SetNeedDecodePasswordCallbackFun(int port, PlayApi_DecodePasswordCallBack need_password, void* user) override;

    // The last pause the play SDK accepted; 0 after StopPlay.
    int GetPauseState() const { return m_nPauseState; }

private:
    CPlaySdkApi* PlaySdk() const;
    // A play SDK operation on the channel's port; false, 0 or 0.0 without a play SDK.
    template <typename Result, typename... Params, typename... Args>
    Result OnPort(Result (CPlaySdkApi::*operation)(int, Params...), Args... args) const;
    // The play factory that serves a network factory's streams.
    int DecodeFactoryOf(int fac) const;
    int PlayFactoryOfFile(const QByteArray& path) const;
    // Play SDKs that draw into the window by themselves rather than through the frame player.
    bool SdkDrawsItself() const;

    CSdkManager* const m_pSdkManager;
    std::atomic<int> m_nPauseState{0};
};

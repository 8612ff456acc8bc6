#pragma once

#include "CColourAdjust.h"
#include "CFrameQueue.h"
#include "CI420Picture.h"
#include "CPlayClock.h"
#include "CStreamParser.h"
#include "CStreamRecorder.h"
#include "IFileSource.h"
#include "PlayApi.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct AVFrame;
struct SwsContext;
class CPictureMemory;
class CVideoDecoder;

// One play port: a stream fed by InputData or a file, decoded on the port's own thread from
// StartPlay to StopPlay, with pacing, pause, speed, steps, snapshots, recording and sound.
// Settings (callbacks, volume, colour, modes) outlive an open stream or file.
class CPlayPort
{
public:
    static constexpr int kDefaultBuffer_bytes = 7680000;
    static constexpr int kMaxBuffer_bytes = 64 * 1024 * 1024;
    static constexpr int kMaxDisplayBuffers = 50;
    static constexpr int kParamDecodeMode = 10;
    static constexpr int kParamDecodePassword = 11;

    // Decoded pictures come from `pictureMemory`, which outlives the port.
    CPlayPort(int port, CPictureMemory& pictureMemory);
    ~CPlayPort();
    CPlayPort(const CPlayPort&) = delete;
    CPlayPort& operator=(const CPlayPort&) = delete;

    bool SetStreamOpenMode(int mode);
    bool OpenStream(int bufferSize, int mode, PlayApi_DisplayCallBack display, bool deliver, void* user);
    bool CloseStream();
    bool OpenFile(const std::string& path, PlayApi_FileRefCallBack fileRef, PlayApi_DisplayCallBack display,
                  void* user);
    bool CloseFile();
    bool StartPlay();
    bool StopPlay();
    bool InputData(const uint8_t* data, int length);

    bool PlaySound();
    bool StopSound();
    bool SetVolume(int volume);
    int GetVolume() const { return m_volume; }

    bool ChangeSpeed(int delta);
    bool Pause(bool pause);
    bool StepForward();
    bool StepBack();
    float GetPlayPos();
    bool SetPlayPos(float position);

    bool CatchPic(const std::string& path, int format);
    bool SetColor(int brightness, int contrast, int saturation, int hue);
    bool GetColor(int* brightness, int* contrast, int* saturation, int* hue);
    bool RefreshPlay();
    // The current picture's local time: year, month, day, hour, minute, second.
    bool PictureTime(int fields[6]);
    bool IsH265() const { return m_h265; }

    int SourceBufferBytes();
    int PicturesWaiting() const { return m_pictureWaiting ? 1 : 0; }
    bool ResetBuffer(int kind);
    bool ResetSourceBuffer();

    bool StartRecord(const std::string& path, int fileType);
    bool StopRecord();

    bool SetDisplayCallBack(PlayApi_DisplayCallBack display, void* user);
    bool SetFileEndCallBack(PlayApi_FileEndCallBack fileEnd, void* user);
    bool SetFileRefCallBack(PlayApi_FileRefCallBack fileRef, void* user);
    bool SetDisplayBuf(int count);
    bool SetDecodePasswordCallBack(PlayApi_DecodePasswordCallBack callback, void* user);
    bool SetParam(int parameter, const void* value);

private:
    enum class Kind { None, Stream, File };

    bool IsOwnThread() const;
    void StopThread();
    void CloseLocked();
    void ResetPlayState();
    bool IsPaced() const;

    // Decode thread.
    void Run();
    bool NextFrame(NyMediaFrame& frame);
    void HandleRequests(CVideoDecoder& decoder);
    void SeekTo(CVideoDecoder& decoder, int64_t target_ms);
    void StepBackFrom(CVideoDecoder& decoder, int64_t shown_ms);
    void HandleFileEnd(CVideoDecoder& decoder);
    void PlayAudio(const NyMediaFrame& frame);
    void ShowDecoded(const AVFrame* frame);
    bool WaitUntilDue(int64_t pts_ms);
    void Present(CI420Picture& picture);
    void Deliver();
    void NotifyFileEnd();

    const int m_port;
    CPictureMemory& m_pictureMemory;
    std::mutex m_apiMutex; // open, close, start and stop of this port

    // Changed under m_apiMutex; read by InputData and the decode thread without it.
    std::atomic<Kind> m_kind{Kind::None};
    int m_bufferSize = kDefaultBuffer_bytes;
    std::unique_ptr<IFileSource> m_file;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};

    std::mutex m_inputMutex; // the parser of InputData
    CStreamParser m_parser;
    CFrameQueue m_queue;
    CStreamRecorder m_recorder;

    // Shared with the decode thread under m_stateMutex.
    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    bool m_stopRequested = false;
    bool m_paused = false;
    int m_stepCredits = 0;
    bool m_stepBackRequested = false;
    float m_seekRequest = -1.0f;
    bool m_resetRequested = false;
    bool m_refreshRequested = false;
    bool m_atEnd = false;
    int m_speedStep = 0;
    bool m_deliver = true;
    PlayApi_DisplayCallBack m_display = nullptr;
    void* m_displayUser = nullptr;
    PlayApi_FileEndCallBack m_fileEnd = nullptr;
    void* m_fileEndUser = nullptr;
    PlayApi_FileRefCallBack m_fileRef = nullptr;
    void* m_fileRefUser = nullptr;
    CColourAdjust m_colour;
    bool m_soundOn = false;

    std::atomic<int> m_streamMode{0}; // 0 live (shown as decoded), 1 paced by time stamps
    std::atomic<int> m_volume{65535};
    std::atomic<bool> m_h265{false};
    std::atomic<bool> m_pictureWaiting{false};
    std::atomic<int64_t> m_shown_ms{0};
    std::atomic<bool> m_hasShown{false};

    // Decode-thread only.
    CPlayClock m_clock;
    CI420Picture m_work;
    SwsContext* m_sws = nullptr;
    int64_t m_skipUntil_ms = INT64_MIN;
    int m_pictureNumber = 0;

    // The last picture handed out: snapshots, refresh and time queries read it.
    std::mutex m_pictureMutex;
    CI420Picture m_last;
};

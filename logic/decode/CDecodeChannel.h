#pragma once

#include "DrawBackPair.h"
#include "PlayApi.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>

struct WndEntry_t;

// One play SDK port with the video windows that show its pictures. The window operations live
// here; the play operations are implemented by a subclass on a play SDK. Every play operation
// takes a port first, as the play SDK's functions do, but always works on the channel's own.
//
// A window is a widget with a signal sig_VideoResize(int,int): it is told the picture size when
// that changes and (0, 0) when it is detached, unless it is of kind WND_KIND_CONFIG_PREVIEW.
//
// Threads: the window map is guarded by the window lock, which the play SDK's decoding thread
// also holds while it hands a picture to the windows, so a window is never detached (and its
// entry never released) in the middle of a hand-off. Play operations take no lock: one stream
// worker drives a channel at a time.
class CDecodeChannel : public QObject
{
    Q_OBJECT
public:
    ~CDecodeChannel() override;

    // A window already attached, or none, changes nothing.
    virtual void AddWindow(QWidget* window, WId handle, int kind);
    // Logic threads: attaches the window that a message names by its handle-registry key,
    // unless the GUI thread let go of that window everywhere after the key was handed out: a
    // window closed while its open was on the way is dead, or by now another window at the same
    // address. The window attached, or null when refused or the key is not live.
    QWidget* AddWindowByKey(int32_t windowKey, WId handle, int kind);
    // The number of windows left.
    virtual int RemoveWindow(QWidget* window, int reserved);
    virtual void RemoveAllWindows();
    virtual bool HasWindow(QWidget* window) const;
    // GUI thread, before the window is destroyed: every channel of the process lets go of it at
    // once, whatever stops of its streams are still on their way, and refuses it to attaches by
    // the keys handed out until now.
    static void DetachEverywhere(QWidget* window);
    virtual int GetWindowCount() const;
    // Points in window pixels; equal points switch the rectangle off.
    virtual void DrawRect(QWidget* window, int x1, int y1, int x2, int y2);
    // Takes the pair over whether or not the window is attached.
    virtual void SetDrawBack(QWidget* window, std::unique_ptr<DrawBackPair> drawBack);
    virtual void SetDisplayRegion(QWidget* window, int x1, int y1, int x2, int y2, bool enable);

    virtual bool OpenStreamEx(int port, int fac, bool live) = 0;
    virtual bool CloseStream(int port) = 0;
    virtual bool OpenFileEx(int port, int reserved, const char* file_path) = 0;
    virtual bool CloseFile(int port) = 0;
    virtual bool StartPlay(int port, WId handle) = 0;
    virtual bool StopPlay(int port, int reserved) = 0;
    virtual bool InputData(int port, const unsigned char* data, int length, int data_type) = 0;
    virtual bool PlaySound(int port) = 0;
    virtual bool StopSoundShare(int port) = 0;
    virtual bool CatchPic(int port, const char* picture_path, int format) = 0;
    virtual bool SetColor(int port, int brightness, int contrast, int saturation, int hue) = 0;
    virtual bool GetColor(int port, int* brightness, int* contrast, int* saturation, int* hue) = 0;
    virtual bool PlayFast(int port) = 0;
    virtual bool PlaySlow(int port) = 0;
    virtual bool PlayPause(int port, bool pause) = 0;
    virtual bool SetPlayPos(int port, float position) = 0;
    virtual float GetPlayPos(int port) = 0;
    virtual bool PlayOneByOneForhead(int port) = 0;
    virtual bool PlayOneByOneBack(int port) = 0;
    virtual int GetBufferValue(int port, int kind) = 0;
    virtual int GetSourceBufferRemain(int port) = 0;
    virtual bool ResetSourceBuffer(int port) = 0;
    virtual bool ResetBuffer(int port) = 0;
    virtual bool RefreshPlay(int port) = 0;
    virtual bool QueryInfo(int port, int kind, char* buffer, int buffer_size, int* returned_size) = 0;
    virtual bool GetH265() = 0;
    virtual bool StartDataRecord(int port, const char* file_path, int file_type) = 0;
    virtual bool StopDataRecord(int port) = 0;
    // Volume 0-65535.
    virtual bool SetVolume(int port, int volume) = 0;
    virtual int GetVolume(int port) = 0;
    virtual bool SetParam(int port, int parameter, void* value) = 0;
    virtual bool SetFileEndCallBack(int port, PlayApi_FileEndCallBack file_end, void* user) = 0;
    virtual bool SetNeedDecodePasswordCallbackFun(int port, PlayApi_DecodePasswordCallBack need_password,
                                                  void* user) = 0;

    int GetPort() const { return m_nPort; }
    // The play SDK serving the port: 0 until a stream or file is opened, then kept until the
    // next open.
    int GetPlayFactory() const { return m_nPlayFac; }

    // A stream or a file is open on the port; stream workers skip colour, drawing and data
    // operations on a channel that is not open.
    std::atomic<bool> m_bOpen{false};

signals:
    void sig_VideoResize(int width, int height);

protected:
    CDecodeChannel(int port, QObject* parent);

    // The play SDK's display callback; user is the channel.
    static void DisplayCallBack(int port, char* data, int length, int width, int height, int stamp, int type,
                                void* user);

    void ResetPictureSize();
    // Asks the frame player to play, or to toggle the pause of, every window.
    void PlayAllWindows();
    void PauseAllWindows(bool toggle);

    // The entry of an attached window, null for others. The window lock must be held, or no
    // decoding thread be running.
    WndEntry_t* FindEntryLocked(QWidget* window) const;

    const int m_nPort;
    std::atomic<int> m_nPlayFac{0};

private:
    void InputPicture(const unsigned char* data, int length, int width, int height);
    // Detaches one window whose entry has left the map; the window lock is held.
    void DetachLocked(QWidget* window, WndEntry_t* entry);
    // Reaches only this one window: the channel's signal is connected to it alone while it is
    // emitted. The window lock is held.
    void SendSizeNoticeLocked(QWidget* window, int width, int height);

    mutable QMutex m_windowMutex;
    // Guarded by the window lock.
    int m_nLastWidth = 0;
    int m_nLastHeight = 0;
    QMap<QWidget*, WndEntry_t*> m_windows;
};

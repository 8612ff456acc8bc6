#pragma once

#include "HeapTrimAfterCloses.h"
#include "PlayApi.h"

#include <QMutex>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>

class CDecodeChannel;
class CDecodeSoftChannel;
class CPlaySdkApi;
class CSdkManager;

// The process-wide pool of decode channels. Channels 0-63 serve live streams (a stream takes the
// lowest free one), channel w + 75 serves playback window w, channels 64-74 are not handed out.
// The pool also plays and captures talk audio, and turns the play SDK's requests for a decode
// password into notices for the user interface, dropping repeats.
//
// Channel look-ups read a table that is filled once at start without a lock; the free flags are
// guarded by the pool lock.
class CDecodeManager
{
public:
    enum {
        MAX_CHANNEL_COUNT = 90,
        LIVE_CHANNEL_COUNT = 64,
        PLAYBACK_CHANNEL_BASE = 75,
        // Seconds during which a repeated decode-password status is not noticed again.
        PASSWORD_NOTICE_QUIET_S = 10,
        // The heap is trimmed this long after the first of a burst of live streams closed.
        HEAP_TRIM_AFTER_CLOSE_MS = 5000,
    };

    static CDecodeManager* GetInstance();
    // Deletes the pool with every channel.
    static void ReleaseInstance();

    // The pool of an SDK manager that outlives it; clock_s gives the time in seconds since 1970.
    // Made on a thread that runs an event loop: the heap is trimmed there after streams close.
    CDecodeManager(CSdkManager* sdkManager, std::function<qint64()> clock_s);
    ~CDecodeManager();
    CDecodeManager(const CDecodeManager&) = delete;
    CDecodeManager& operator=(const CDecodeManager&) = delete;

    // Creates the missing channels below count; false, creating nothing, for a count outside 0-90.
    bool CreateChannels(int count);
    // Null for a number outside the channels created.
    CDecodeChannel* GetChannel(int channel) const;
    // 0 with the lowest free live channel written out, -1 when all 64 are taken. Reserves
    // nothing: callers that may start live views at once hold their own lock until they have
    // marked the channel taken with SetChannelFree.
    int AllocChannel(int* channel);
    // 0, or -1 for a number outside the live channels.
    int SetChannelFree(int channel, bool free);

    // Talk audio on the play SDK that the network SDK's description names; false without one.
    bool OpenTalkPlayback(int port, int fac);
    // Stops the sound of every port of that play SDK, then the talk port.
    bool CloseTalkPlayback(int port, int fac);
    bool InputTalkAudio(int port, int fac, const unsigned char* data, int length, int data_type);
    bool OpenAudioCapture(PlayApi_AudioRecordCallBack capture, int bits_per_sample, int samples_per_second,
                          int buffer_length, int reserved, void* user, int fac);
    bool CloseAudioCapture(int fac);

    // The play SDK's decode-password callback; user is the pool.
    static void NeedDecodePasswordCallBack(int port, int status, void* user);

private:
    struct NoticeRecord
    {
        int lastStatus = 0;
        qint64 lastTime_s = 0;
    };

    CPlaySdkApi* TalkPlaySdk(int fac) const;
    void OnNeedDecodePassword(int port, int status);

    CSdkManager* const m_pSdkManager;
    const std::function<qint64()> m_clock_s;
    std::array<std::unique_ptr<CDecodeSoftChannel>, MAX_CHANNEL_COUNT> m_channels;
    int m_nCount = 0;

    QMutex m_poolMutex;
    std::array<bool, LIVE_CHANNEL_COUNT> m_free{};

    // Written on the play SDK's threads.
    QMutex m_noticeMutex;
    std::array<NoticeRecord, MAX_CHANNEL_COUNT> m_notices{};

    HeapTrimAfterCloses m_heapTrim;
};

// Stops the sound of every port of every loaded play SDK; true when there was at least one.
bool StopAllPlaySdkSound();
bool StopAllPlaySdkSound(CSdkManager& sdkManager);

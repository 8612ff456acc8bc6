#pragma once

#include "CDecodeManager.h"
#include "CPlaybackData.h"
#include "CSdkManager.h"
#include "DeviceSimProcess.h"
#include "FixtureTree.h"
#include "NetSdkCallbacks.h"
#include "PlaybackServices.h"

#include <QDateTime>
#include <QMutex>
#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <memory>

// An installation whose data store holds device kDeviceId of a running simulator, logged in
// through NySDK as the client binds it (the run tree's SDK description), with a decode-channel
// pool and a playback store of the test's own. Channel 0 of the device holds kRecordings
// recordings of 20 s, one every 10 minutes from midnight of 2024-03-05; channel 1 a picture at
// 12:00. Every picture is 176 x 144.
class PlaybackTestRig
{
public:
    static constexpr int kDeviceId = 1;
    static constexpr int kRecordings = 74;
    static constexpr int kRecordingLength_s = 20;
    static constexpr int kPeriod_s = 600;
    static constexpr int kWidth = 176;
    static constexpr int kHeight = 144;
    static constexpr int kWait_ms = 20000;

    PlaybackTestRig();
    ~PlaybackTestRig();

    // Starts the simulator, loads the store and the SDKs and logs the device in.
    bool Start();
    QString Error() const { return m_error; }

    // A time of the recordings' day, "HH:mm:ss".
    static qint64 At(const QString& time);

    // What sessions and modules of the test work with; its clock runs with the real one, moved
    // ahead by Advance.
    PlaybackServices Services();
    void Advance(qint64 seconds) { m_clockOffset_s += seconds; }
    // The paths the opener was asked to show.
    QStringList OpenedPictures() const;

    QString DownloadFolder() const;
    // The first recording of the channel in the range, searched through NySDK; false when none.
    bool FindRecording(int channel, const QString& from, const QString& to, Record_File_Info_t* found);
    // Starts a search through NySDK whose callback, once called, releases `answering` and
    // returns only hold_ms later: the SDK takes no other search until then. False when it
    // could not start.
    bool StartSlowSearch(QSemaphore* answering, int hold_ms);

    DeviceSimProcess sim;
    CPlaybackData store;

private:
    // Starts a search of the channel's recordings in the range through NySDK, asking again while
    // the SDK's last search is still ending; false when it did not start within kWait_ms.
    bool StartSearch(int channel, const QString& from, const QString& to, BravRecordQueryCallback callback,
                     void* user);

    FixtureTree m_tree;
    std::unique_ptr<CSdkManager> m_sdkManager;
    std::unique_ptr<CDecodeManager> m_decodeManager;
    std::atomic<qint64> m_clockOffset_s{0};
    mutable QMutex m_openedMutex;
    QStringList m_opened;
    int m_loginHandle = 0;
    QString m_error;
};

#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>

// The alarm tone: one PCM WAV file played once on the sound server, on a thread of its own that
// holds its own server connection. Nothing of it outlives the object, so no audio state is left
// for the process's exit handlers (Qt's audio back end keeps a global main loop there).
//
// Threads: Play, Stop and the destructor on the owner's thread (the GUI thread).
class CAlarmSound
{
public:
    CAlarmSound() = default;
    ~CAlarmSound();
    CAlarmSound(const CAlarmSound&) = delete;
    CAlarmSound& operator=(const CAlarmSound&) = delete;

    // Stops the tone playing and starts the file. False, and nothing plays, for an empty path or
    // a file that is no 8- or 16-bit PCM WAV; without a sound server the thread just ends.
    bool Play(const QString& path);
    // Ends the tone playing, if any, and waits for its thread.
    void Stop();

    // The format of a WAV file's samples, and where they are.
    struct Wave
    {
        int channels = 0;
        int rate_hz = 0;
        int bitsPerSample = 0;
        QByteArray samples;
    };
    // False for anything but an 8- or 16-bit PCM RIFF WAVE with 1 or 2 channels and data.
    static bool ReadWave(const QByteArray& file, Wave& wave);

private:
    void PlayWave(Wave wave);

    std::thread m_worker;
    std::atomic<bool> m_stop{false};
};

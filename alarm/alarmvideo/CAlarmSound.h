#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// The alarm tone: one PCM WAV file played once on the sound server, on a thread of its own that
// holds its own server connection. Nothing of it outlives the object, so no audio state is left
// for the process's exit handlers (Qt's audio back end keeps a global main loop there).
//
// Threads: Play, Stop and the destructor on the owner's thread (the GUI thread); the tone is
// played on the worker, which Play starts when none runs and which ends with Stop.
class CAlarmSound
{
public:
    CAlarmSound() = default;
    ~CAlarmSound();
    CAlarmSound(const CAlarmSound&) = delete;
    CAlarmSound& operator=(const CAlarmSound&) = delete;

    // Cuts the tone playing short and starts the file. False, and nothing plays, for an empty path
    // or a file that is no 8- or 16-bit PCM WAV; without a sound server the tone is dropped. It
    // only hands the tone to the worker: every alarm of a flood calls it on the GUI thread, which
    // must not wait for a tone to end or a server to answer.
    bool Play(const QString& path);
    // Ends the tone playing, if any, and waits for the worker.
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
    // Worker: plays each tone handed over until Stop.
    void Run();
    // Worker: plays the tone until its end, a newer tone or Stop.
    void PlayWave(const Wave& wave);
    // Whether a newer tone or Stop came; the first under m_mutex.
    bool CutShortLocked() const;
    bool CutShort();
    // Worker: waits up to the time for a newer tone or Stop; whether one came.
    bool WaitCutShort(int wait_ms);

    std::thread m_worker;
    std::mutex m_mutex;
    // Signalled, under m_mutex, when a tone is handed over and at Stop.
    std::condition_variable m_wake;
    // Under m_mutex: the tone to play next, and whether the worker is to end.
    std::optional<Wave> m_next;
    bool m_quit = false;
};

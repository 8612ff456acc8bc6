#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <mutex>

// The one thread with an event loop that owns every QAudioSink and QAudioSource of the SDK: the
// decode threads are plain threads without one. It exists only inside a Qt application; without
// one, sound plays silently and capture is refused. It stops when the application object goes.
class CAudioThread
{
public:
    // Null outside a Qt application or after it ended.
    static CAudioThread* Instance();

    // Runs the function on the audio thread later, in call order; false once shut down.
    bool Post(std::function<void()> function);
    // Runs the function on the audio thread and waits for it; false (not run) once shut down.
    bool Call(const std::function<void()>& function);
    // Functions run at shutdown on the audio thread, before its objects go.
    void AddShutdownStep(std::function<void()> step);

private:
    CAudioThread();
    void Shutdown();
    // Runs the function on the audio thread and waits for it; releases the held lock first.
    void RunAndWait(std::unique_lock<std::mutex>& lock, const std::function<void()>& function);
    static void ShutdownAtExit();

    QThread m_thread;
    // Lives as long as the process: a late Post from a decode thread must still find it.
    QObject* m_context = nullptr;
    std::mutex m_mutex;
    bool m_running = true;
    std::vector<std::function<void()>> m_shutdownSteps;
};

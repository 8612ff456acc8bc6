/*
 * Stands in for the live page behind the handler interface, so that a test can put windows into a
 * state, let the scheduler make its requests and read back the records and the log. One mutex
 * guards both records and log, and each public method holds it throughout, so requests and test
 * calls may come from different threads. The clock runs under that mutex too and must not call
 * back into the model.
 */
#pragma once

#include "IMonitorProjectHandler.h"
#include "XMLChannel.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <mutex>

// The first live-view page as the tour scheduler sees it, kept in memory: each window's record
// (state, open kind, device, channel) changes as the real handler changes it, and every
// request that changes something is logged as "<time> <event>" with the test's clock.
class LivePageModel : public IMonitorProjectHandler
{
public:
    static constexpr int kTourKind = 3;
    static constexpr int kOperatorKind = 1;

    struct Window
    {
        int state = 0; // 0 idle, 1 live, 2 playback
        int kind = 0;
        int devId = 0;
        int channel = 0;
    };

    explicit LivePageModel(std::function<long long()> clock)
        : m_clock(std::move(clock))
    {
    }
    ~LivePageModel() = default;

    // The tour may take an idle window or one it opened live itself. State 1 with kind 3 is free,
    // state 1 with kind 1 is busy, and state 2 is busy whatever its kind. A window outside the
    // table counts as busy.
    bool IsBusy(int window) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Window* w = At(window);
        return !w || (w->state != 0 && !(w->state == 1 && w->kind == kTourKind));
    }
    // Resets windows 0 to count - 1 and leaves later ones as they are; count may be at most 75,
    // the table's length. The request is logged even if the windows were idle already.
    int SetWindowCount(int count) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < count; ++i)
            m_windows[static_cast<size_t>(i)] = Window();
        Log(QStringLiteral("count %1").arg(count));
        return 0;
    }
    // An idle window gives "0:0"; only one outside the table gives an empty string.
    QString GetWindowKey(int window) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Window* w = At(window);
        return w ? QStringLiteral("%1:%2").arg(w->devId).arg(w->channel) : QString();
    }
    int OpenChannel(XMLChannel* channel, int window) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Window* w = At(window);
        if (!w)
            return -1;
        // A repeated request succeeds without a log entry and keeps the kind, so an operator's
        // window already on that channel does not become the tour's.
        if (w->devId == channel->id && w->channel == channel->no)
            return 0;
        *w = Window{1, kTourKind, channel->id, channel->no};
        Log(QStringLiteral("open %1 %2:%3").arg(window).arg(channel->id).arg(channel->no));
        return 0;
    }
    int Reserved(int, int, int, int) override { return 0; }
    int CloseChannel(int deviceId, int channel, int window) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Window* w = At(window);
        if (!w || w->state == 0)
            return 0;
        // An operator's live window on 2:5 survives a request to close 2:5, yet the answer is
        // still 0. A request naming 2:6 clears it, and tour and playback windows are cleared
        // whatever channel is named.
        if (w->state == 1 && w->kind != kTourKind && w->devId == deviceId && w->channel == channel)
            return 0;
        *w = Window();
        Log(QStringLiteral("close %1").arg(window));
        return 0;
    }

    // What the operator does to a window, not logged.
    void SetWindow(int window, const Window& record)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (Window* w = At(window))
            *w = record;
    }
    Window GetWindow(int window)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Window* w = At(window);
        return w ? *w : Window();
    }
    QStringList Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    void ClearEvents()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    // Callers must hold the mutex, and keep it for as long as they use the pointer.
    Window* At(int window)
    {
        return window >= 0 && window < static_cast<int>(m_windows.size()) ? &m_windows[static_cast<size_t>(window)]
                                                                           : nullptr;
    }
    // Needs the mutex held. At clock 1500, closing window 3 adds "1500 close 3".
    void Log(const QString& event) { m_events << QStringLiteral("%1 %2").arg(m_clock()).arg(event); }

    std::function<long long()> m_clock;
    std::mutex m_mutex;
    std::array<Window, 75> m_windows{};
    QStringList m_events;
};

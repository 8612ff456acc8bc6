#pragma once

#include "IPlaybackListener.h"

#include <QList>
#include <QMutex>

// One report of a session or one notification 9 of the module.
struct PlaybackEvent
{
    int event = 0;
    int mode = 0;
    int serial = 0;
    int value = 0;
};

// What sessions reported, from whatever thread they ran on.
class PlaybackEvents : public IPlaybackListener
{
public:
    void OnPlaybackEvent(int event, CPlaybackSession* session, int value) override;
    void Add(const PlaybackEvent& event);

    QList<PlaybackEvent> Items() const;
    // The values of the progress events, in order.
    QList<int> Progress() const;
    int CountOf(int event, int value) const;
    int CountOfEvent(int event) const;

private:
    mutable QMutex m_mutex;
    QList<PlaybackEvent> m_items;
};

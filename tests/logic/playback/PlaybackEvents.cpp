/*
 * Gathers playback events in a mutex-guarded list, so a test can read them while other threads
 * still report. The queries work on the copy that Items() returns: each sees one moment of the
 * list and holds no lock while it counts.
 */
#include "PlaybackEvents.h"

#include "CPlaybackSession.h"
#include "PlaybackRecords.h"

void PlaybackEvents::OnPlaybackEvent(int event, CPlaybackSession* session, int value)
{
    // Mode and serial are read during the callback, so a stored event needs no live session later.
    Add({event, session->Mode(), session->Serial(), value});
}

void PlaybackEvents::Add(const PlaybackEvent& event)
{
    QMutexLocker lock(&m_mutex);
    m_items.append(event);
}

QList<PlaybackEvent> PlaybackEvents::Items() const
{
    QMutexLocker lock(&m_mutex);
    return m_items;
}

QList<int> PlaybackEvents::Progress() const
{
    QList<int> values;
    for (const PlaybackEvent& item : Items()) {
        if (item.event == PLAYBACK_EVENT_PROGRESS)
            values.append(item.value);
    }
    return values;
}

int PlaybackEvents::CountOf(int event, int value) const
{
    int count = 0;
    for (const PlaybackEvent& item : Items())
        count += item.event == event && item.value == value ? 1 : 0;
    return count;
}

int PlaybackEvents::CountOfEvent(int event) const
{
    int count = 0;
    for (const PlaybackEvent& item : Items())
        count += item.event == event ? 1 : 0;
    return count;
}

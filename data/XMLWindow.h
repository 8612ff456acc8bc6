#pragma once

#include "CursorList.h"
#include "XMLChannel.h"

#include <cstddef>
#include <memory>

// One window of a task: a rotation of channels, each shown for its timeSpan. The window has a
// walk position for listing its channels and a separate tour position for the rotation.
class XMLWindow
{
public:
    explicit XMLWindow(int index);
    XMLWindow(const XMLWindow&) = delete;
    XMLWindow& operator=(const XMLWindow&) = delete;

    // The window's index in its task's layout, 0 to 63.
    int GetWndNO() const { return m_wndNO; }

    XMLChannel* AddChannel(int id, int no, int subStream, int timeSpan, int presetPos);
    int AppendChannel(std::unique_ptr<XMLChannel> channel);
    // Deletes the first channel of that device and number: 0; -1 when there is none.
    int DeleteChannel(int id, int no);
    void ClearChannels();
    XMLChannel* GetFirstChannel() { return m_channels.First(); }
    XMLChannel* GetNextChannel() { return m_channels.Next(); }
    int GetChannelCount() const { return m_channels.Count(); }
    const CursorList<XMLChannel>& Channels() const { return m_channels; }
    // The sum of the channels' timeSpan.
    int GetTotalTime() const;

    // The rotation: without advance, the first channel; with advance, the channel after the
    // one handed out last, starting again at the first after the last. A new window hands out
    // its first channel first. Null when the window has no channel.
    XMLChannel* GetTourChannel(bool advance);
    // Ends the walk and restarts the rotation.
    void ResetCursors();

    std::unique_ptr<XMLWindow> Clone() const;

private:
    friend class XMLTask; // renumbers the windows it swaps

    static constexpr int kTourNotStarted = -1;

    int m_wndNO = 0;
    CursorList<XMLChannel> m_channels;
    int m_tourIndex = kTourNotStarted;
};

/*
 * Owns a window's channels and steps through them in two independent ways: the list's own walk and
 * the tour index. Clones get copies of the channels but start with both positions fresh.
 */
#include "XMLWindow.h"

XMLWindow::XMLWindow(int index)
    : m_wndNO(index)
{
}

XMLChannel* XMLWindow::AddChannel(int id, int no, int subStream, int timeSpan, int presetPos)
{
    return m_channels.Append(std::make_unique<XMLChannel>(XMLChannel{id, no, subStream, timeSpan, presetPos}));
}

int XMLWindow::AppendChannel(std::unique_ptr<XMLChannel> channel)
{
    // Null is refused because the loops over the list dereference each channel unchecked.
    if (!channel)
        return -1;
    m_channels.Append(std::move(channel));
    return 0;
}

int XMLWindow::DeleteChannel(int id, int no)
{
    return m_channels.RemoveFirst([id, no](const XMLChannel& channel) { return channel.id == id && channel.no == no; })
               ? 0
               : -1;
}

void XMLWindow::ClearChannels()
{
    m_channels.Clear();
    m_tourIndex = kTourNotStarted;
}

int XMLWindow::GetTotalTime() const
{
    int total = 0;
    for (const auto& channel : m_channels)
        total += channel->timeSpan;
    return total;
}

XMLChannel* XMLWindow::GetTourChannel(bool advance)
{
    if (m_channels.IsEmpty())
        return nullptr;
    // With three channels, advancing calls give index 0, 1, 2 and then 0 again. An index left
    // beyond a shortened list has no follower either, so it also returns to 0.
    const bool hasFollower = m_tourIndex != kTourNotStarted && m_tourIndex + 1 < m_channels.Count();
    m_tourIndex = advance && hasFollower ? m_tourIndex + 1 : 0;
    return m_channels.At(m_tourIndex);
}

void XMLWindow::ResetCursors()
{
    m_channels.EndWalk();
    m_tourIndex = kTourNotStarted;
}

std::unique_ptr<XMLWindow> XMLWindow::Clone() const
{
    auto clone = std::make_unique<XMLWindow>(m_wndNO);
    for (const auto& channel : m_channels)
        clone->m_channels.Append(channel->Clone());
    return clone;
}

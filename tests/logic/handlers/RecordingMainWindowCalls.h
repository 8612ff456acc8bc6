#pragma once

#include "IMainWindowCalls.h"

#include <mutex>
#include <vector>

// The main window's calls for tests: what is posted and which channel images are set, recorded
// from any thread. Installed for its lifetime.
class RecordingMainWindowCalls : public IMainWindowCalls
{
public:
    struct ChannelImage
    {
        long devId = 0;
        int channel = 0;
        int state = 0;
        bool singleCamera = false;
        bool alarm = false;
    };

    RecordingMainWindowCalls() { Install(this); }
    ~RecordingMainWindowCalls() override { Install(nullptr); }

    int PostLogicMsg(Inner_Msg_t& message) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (message.nMsgType == INNER_MSG_REQUEST)
            message.nSeq = ++m_lastSeq;
        m_posted.push_back(message);
        return 0;
    }

    void EmitSetChannelImage(long devId, int channel, int state, bool singleCamera, bool alarm) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_images.push_back({devId, channel, state, singleCamera, alarm});
    }

    std::vector<Inner_Msg_t> Posted() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posted;
    }

    std::vector<ChannelImage> Images() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_images;
    }

private:
    mutable std::mutex m_mutex;
    int m_lastSeq = 0;
    std::vector<Inner_Msg_t> m_posted;
    std::vector<ChannelImage> m_images;
};

#pragma once

#include "IFileSource.h"

#include <cstdio>
#include <string>
#include <vector>

// An own stream file ("264DV" header, then stream-format frames) or a bare stream-format
// capture (frames from the first byte). The frame index is built at open; a damaged or cut
// tail ends the file at the last whole frame.
class COwnStreamFile : public IFileSource
{
public:
    ~COwnStreamFile() override;

    static bool Recognises(const std::string& path);
    bool Open(const std::string& path);

    bool ReadFrame(NyMediaFrame& frame) override;
    bool SeekToTime(int64_t pts_ms) override;
    int64_t StartMs() const override;
    int64_t DurationMs() const override;

private:
    struct IndexEntry
    {
        int64_t offset = 0;
        int64_t pts_ms = 0;
        bool key = false;
        bool video = false;
    };

    std::FILE* m_file = nullptr;
    std::vector<IndexEntry> m_index;
    size_t m_next = 0;
    int64_t m_firstVideo_ms = 0;
    int64_t m_lastVideo_ms = 0;
};

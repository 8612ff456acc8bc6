/*
 * Plays back a stored stream by walking its frame headers once in Open and keeping an index of
 * offsets, time stamps and key flags. ReadFrame and SeekToTime then work from that index, sharing
 * m_next as the position of the frame to read next. Open has to succeed first, since it supplies
 * both the file handle and the index.
 */
#include "COwnStreamFile.h"

#include "CStreamParser.h"
#include "NyOwnStreamFile.h"
#include "NyStreamFormat.h"

#include <cstring>

namespace {

// The header offset of a recognised file: after the "264DV" header, or 0 for bare frames;
// -1 when the file is neither.
long FramesOffset(std::FILE* file)
{
    char start[5] = {};
    // A file under five bytes counts as neither kind.
    if (std::fread(start, 1, sizeof(start), file) != sizeof(start))
        return -1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    // A file that ends with its header, without a byte of frames, is not accepted here.
    if (std::memcmp(start, NY_OWN_FILE_MAGIC, 5) == 0 && size > NY_OWN_FILE_HEADER_BYTES)
        return NY_OWN_FILE_HEADER_BYTES;
    if (std::memcmp(start, NY_FRAME_MAGIC, 4) == 0)
        return 0;
    return -1;
}

} // namespace

COwnStreamFile::~COwnStreamFile()
{
    if (m_file)
        std::fclose(m_file);
}

bool COwnStreamFile::Recognises(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    const bool recognised = FramesOffset(file) >= 0;
    std::fclose(file);
    return recognised;
}

bool COwnStreamFile::Open(const std::string& path)
{
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file)
        return false;
    const long start = FramesOffset(m_file);
    // The handle stays in m_file on this path; the destructor closes it.
    if (start < 0)
        return false;
    std::fseek(m_file, 0, SEEK_END);
    const int64_t size = std::ftell(m_file);
    int64_t offset = start;
    bool seenVideo = false;
    NyFrameHeader header;
    while (offset + static_cast<int64_t>(sizeof(header)) <= size) {
        std::fseek(m_file, static_cast<long>(offset), SEEK_SET);
        if (std::fread(&header, sizeof(header), 1, m_file) != 1 || !CStreamParser::IsPlausibleHeader(&header))
            break;
        // The header is whole but its payload runs past the end, so the frame stays out of the
        // index.
        if (offset + static_cast<int64_t>(sizeof(header)) + header.length > size)
            break;
        IndexEntry entry;
        entry.offset = offset;
        entry.pts_ms = static_cast<int64_t>(header.pts_ms);
        entry.key = header.type == NY_FRAME_KEY;
        entry.video = header.type != NY_FRAME_AUDIO;
        if (entry.video) {
            if (!seenVideo)
                m_firstVideo_ms = entry.pts_ms;
            m_lastVideo_ms = entry.pts_ms;
            seenVideo = true;
        }
        m_index.push_back(entry);
        offset += static_cast<int64_t>(sizeof(header)) + header.length;
    }
    // A file with audio frames alone is refused, as start and duration come from video stamps.
    return seenVideo;
}

bool COwnStreamFile::ReadFrame(NyMediaFrame& frame)
{
    if (m_next >= m_index.size())
        return false;
    const IndexEntry& entry = m_index[m_next++];
    NyFrameHeader header;
    std::fseek(m_file, static_cast<long>(entry.offset), SEEK_SET);
    if (std::fread(&header, sizeof(header), 1, m_file) != 1)
        return false;
    frame.AssignHeader(header);
    frame.payload.resize(header.length);
    // An empty payload needs its own case: fread of size 0 returns 0, which would look like a
    // failed read.
    return header.length == 0 || std::fread(frame.payload.data(), header.length, 1, m_file) == 1;
}

bool COwnStreamFile::SeekToTime(int64_t pts_ms)
{
    // Picks the last key frame at or before the time, or the first one when all are later. With
    // key frames at 0, 2000 and 4000, a seek to 3000 lands on 2000.
    size_t target = 0;
    bool found = false;
    for (size_t i = 0; i < m_index.size(); ++i) {
        if (!m_index[i].key)
            continue;
        if (found && m_index[i].pts_ms > pts_ms)
            break;
        target = i;
        found = true;
    }
    if (!found)
        return false;
    m_next = target;
    return true;
}

int64_t COwnStreamFile::StartMs() const
{
    return m_firstVideo_ms;
}

int64_t COwnStreamFile::DurationMs() const
{
    return m_lastVideo_ms - m_firstVideo_ms;
}

/*
 * Turns the bytes of a connection into a request, in whatever pieces they arrive. Feed gathers
 * them up to the blank line, lets ParseHead split the head and set the body size, then waits for
 * that many bytes. ParseHead itself looks up the length with Header, so the header lines must be
 * in the list before that.
 */
#include "CloudSimRequest.h"

namespace {
// A request head larger than this is not one of the SDK's.
constexpr qsizetype kMaxHead_bytes = 64 * 1024;
constexpr qsizetype kMaxBody_bytes = 4 * 1024 * 1024;
} // namespace

QByteArray CloudSimRequest::Header(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

// Tells a header with an empty value from a missing one, which Header cannot.
bool CloudSimRequest::HasHeader(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool CloudSimRequestReader::ParseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3)
        return false;
    m_request.method = requestLine[0];
    m_request.path = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The split was at '\n' alone, so a line can still end in '\r'; the last one does not, as
        // Feed cuts the head before it.
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        m_request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // No Content-Length means no body; a value that is not a number, is negative or is over the
    // limit makes the request bad.
    bool ok = true;
    const QByteArray length = m_request.Header("Content-Length");
    m_nBodySize_bytes = length.isEmpty() ? 0 : length.toLongLong(&ok);
    return ok && m_nBodySize_bytes >= 0 && m_nBodySize_bytes <= kMaxBody_bytes;
}

CloudSimRequestReader::State CloudSimRequestReader::Feed(const QByteArray& data)
{
    m_buffer.append(data);
    if (!m_bHeadDone) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return m_buffer.size() > kMaxHead_bytes ? State::Bad : State::NeedMore;
        if (!ParseHead(m_buffer.left(end)))
            return State::Bad;
        m_buffer.remove(0, end + 4);
        m_bHeadDone = true;
    }
    if (m_buffer.size() < m_nBodySize_bytes)
        return State::NeedMore;
    m_request.body = m_buffer.left(m_nBodySize_bytes);
    return State::Complete;
}

// Stays true once the head is in, so a caller must compare before and after Feed to send the
// interim answer just once.
bool CloudSimRequestReader::ExpectsContinue() const
{
    return m_bHeadDone && m_request.Header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0;
}

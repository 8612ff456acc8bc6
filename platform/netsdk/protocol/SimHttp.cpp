/*
 * Builds and parses the small HTTP messages as plain strings. The formatters add the
 * Content-Length that the two parsing sides rely on to find the end of a body. A request is
 * collected piece by piece in SimHttpRequestReader, which answers NeedMore until head and body are
 * complete, while a response is parsed in one go from all its bytes. Both sides share ParseHeaders
 * and ContentLength, so header names are matched in lower case in either direction.
 */
#include "SimHttp.h"

#include <cctype>
#include <cstdlib>

namespace {

const char kHeadEnd[] = "\r\n\r\n";

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r");
    // For "  12 " first is 2 and last is 3, so two characters are taken.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Header lines after the first line, by lower-case name.
std::map<std::string, std::string> ParseHeaders(const std::string& head)
{
    std::map<std::string, std::string> headers;
    size_t start = head.find("\r\n");
    // start stands on the line break before the next header line. The head comes without its
    // closing blank line, so the last header has no break after it: end is then npos, which takes
    // the rest of the text and ends the loop.
    while (start != std::string::npos && start + 2 < head.size()) {
        start += 2;
        const size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
        start = end;
    }
    return headers;
}

// Gives 0 and true when the header is missing, since a message without a body may leave it out.
// False means that the header is there but is empty or has other text after the number.
bool ContentLength(const std::map<std::string, std::string>& headers, size_t* length)
{
    const auto it = headers.find("content-length");
    if (it == headers.end()) {
        *length = 0;
        return true;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(it->second.c_str(), &end, 10);
    if (it->second.empty() || *end != '\0')
        return false;
    *length = static_cast<size_t>(value);
    return true;
}

std::string Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

std::string FormatSimHttpRequest(const SimHttpRequest& request, const std::string& host)
{
    std::string text = request.method + " " + request.path + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const auto& [name, value] : request.headers)
        text += name + ": " + value + "\r\n";
    // These lines follow the caller's headers. ParseHeaders keeps the last of a repeated name, so
    // the length of the real body wins over one the caller put in.
    text += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(request.body.size()) +
            "\r\nConnection: close\r\n\r\n" + request.body;
    return text;
}

std::string FormatSimHttpResponse(const SimHttpResponse& response)
{
    return "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(response.body.size()) +
           "\r\nConnection: close\r\n\r\n" + response.body;
}

// Each call searches the whole buffer again, so the pieces may be cut anywhere, even inside the
// blank line. The request is filled in only when the result is Request.
SimHttpRequestReader::Result SimHttpRequestReader::Append(const char* data, size_t length, SimHttpRequest* request)
{
    m_buffer.append(data, length);
    const size_t head_end = m_buffer.find(kHeadEnd);
    // Without this limit a peer that never ends its head would make the buffer grow on and on.
    // Exactly 16384 bytes still wait for more; one byte more is Broken.
    if (head_end == std::string::npos)
        return m_buffer.size() > kMaxHead_bytes ? Result::Broken : Result::NeedMore;
    const std::string head = m_buffer.substr(0, head_end);
    const std::string first_line = head.substr(0, head.find("\r\n"));
    const size_t space1 = first_line.find(' ');
    const size_t space2 = space1 == std::string::npos ? std::string::npos : first_line.find(' ', space1 + 1);
    if (space2 == std::string::npos)
        return Result::Broken;
    std::map<std::string, std::string> headers = ParseHeaders(head);
    size_t body_length = 0;
    // The size is refused from the header alone, before the body is collected, and the limit also
    // keeps the sum below from overflowing.
    if (!ContentLength(headers, &body_length) || body_length > kMaxBody_bytes)
        return Result::Broken;
    // sizeof counts the terminating zero, so 4 is added: with head_end at 40 the body starts at
    // 44.
    const size_t body_start = head_end + sizeof(kHeadEnd) - 1;
    if (m_buffer.size() < body_start + body_length)
        return Result::NeedMore;
    request->method = first_line.substr(0, space1);
    request->path = first_line.substr(space1 + 1, space2 - space1 - 1);
    request->headers = std::move(headers);
    request->body = m_buffer.substr(body_start, body_length);
    // The buffer is not emptied, so a reader serves one request; a further Append would find the
    // same one again.
    return Result::Request;
}

bool ParseSimHttpResponse(const std::string& bytes, SimHttpResponse* response)
{
    const size_t head_end = bytes.find(kHeadEnd);
    if (head_end == std::string::npos || bytes.compare(0, 9, "HTTP/1.1 ") != 0)
        return false;
    const std::string head = bytes.substr(0, head_end);
    size_t body_length = 0;
    if (!ContentLength(ParseHeaders(head), &body_length))
        return false;
    const size_t body_start = head_end + sizeof(kHeadEnd) - 1;
    if (bytes.size() < body_start + body_length)
        return false;
    // Offset 9 skips "HTTP/1.1 ", and atoi stops at the first non-digit, so "200 OK" gives 200.
    // Text that is no number gives 0, which the return below turns into false, although the
    // response has been written by then.
    response->status = std::atoi(bytes.c_str() + 9);
    response->body = bytes.substr(body_start, body_length);
    return response->status > 0;
}

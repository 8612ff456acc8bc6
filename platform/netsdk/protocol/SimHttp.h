#pragma once

#include <map>
#include <string>

// The small HTTP/1.1 the maker's-cloud stand-in speaks: one request per connection, bodies with
// Content-Length, the server closes after its answer.
struct SimHttpRequest
{
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

struct SimHttpResponse
{
    int status = 0;
    std::string body;
};

std::string FormatSimHttpRequest(const SimHttpRequest& request, const std::string& host);
std::string FormatSimHttpResponse(const SimHttpResponse& response);

// Cuts one request out of what arrived so far.
class SimHttpRequestReader
{
public:
    enum class Result { NeedMore, Request, Broken };

    Result Append(const char* data, size_t length, SimHttpRequest* request);

    static constexpr size_t kMaxHead_bytes = 16 * 1024;
    static constexpr size_t kMaxBody_bytes = 1024 * 1024;

private:
    std::string m_buffer;
};

// Parses a whole response (everything the server sent before closing); false when it is none.
bool ParseSimHttpResponse(const std::string& bytes, SimHttpResponse* response);

// The HTTPS transport of the cloud API client (CorvHttps.h), answering from the fuzz input.
#include "FuzzHttpsAnswers.h"

#include "CorvHttps.h"
#include "FuzzCheck.h"

#include <cstdlib>

namespace {

std::vector<std::string> g_answers;
// Index of the next answer as well as the count; a request that finds no answer left does not
// raise it.
size_t g_requests = 0;

// libcurl's "could not connect".
constexpr int kCouldNotConnect = -7;
constexpr char kStatusLine[] = "HTTP/1.1 ";

} // namespace

// Starts again from the first answer, so one input's leftovers do not reach the next.
void FuzzHttpsAnswers::Set(std::vector<std::string> answers)
{
    g_answers = std::move(answers);
    g_requests = 0;
}

size_t FuzzHttpsAnswers::Requests()
{
    return g_requests;
}

namespace corv {

int HttpsPost(const std::string& url, const HeaderMap&, const std::string& body, HttpAnswer* answer,
              const CorvSettings&)
{
    FUZZ_CHECK(answer != nullptr && !body.empty());
    FUZZ_CHECK(url.find("https://") == 0);
    if (g_requests >= g_answers.size()) {
        answer->error = "could not connect";
        return kCouldNotConnect;
    }
    const std::string& given = g_answers[g_requests++];
    answer->status = 200;
    size_t start = 0;
    if (given.rfind(kStatusLine, 0) == 0) {
        // For "HTTP/1.1 500", a line feed and "{}", parsing starts at offset 9 and gives 500; the
        // body starts at 13. Without a line feed the body is empty.
        answer->status = std::strtol(given.c_str() + sizeof(kStatusLine) - 1, nullptr, 10);
        const size_t end = given.find('\n');
        start = end == std::string::npos ? given.size() : end + 1;
    }
    // The limit applies to the body alone, without the status line.
    if (given.size() - start > kMaxAnswer_bytes) {
        answer->error = "too large";
        return kAnswerTooLarge;
    }
    answer->body.assign(given, start, std::string::npos);
    return 0;
}

} // namespace corv

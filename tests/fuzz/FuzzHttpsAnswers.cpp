// The HTTPS transport of the cloud API client (CorvHttps.h), answering from the fuzz input.
#include "FuzzHttpsAnswers.h"

#include "CorvHttps.h"
#include "FuzzCheck.h"

namespace {

std::vector<std::string> g_answers;
size_t g_requests = 0;

// libcurl's "could not connect".
constexpr int kCouldNotConnect = -7;

} // namespace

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

int HttpsPost(const std::string& url, const HeaderMap&, const std::string& body, std::string* response,
              const CorvSettings&)
{
    FUZZ_CHECK(response != nullptr && !body.empty());
    FUZZ_CHECK(url.find("https://") == 0);
    if (g_requests >= g_answers.size())
        return kCouldNotConnect;
    response->append(g_answers[g_requests++]);
    return 0;
}

} // namespace corv

#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The cloud's answers for the cloud API client of a fuzz target, in place of its HTTPS
// transport: every request takes the next answer; when none is left the request fails as an
// unreachable server's would. An answer that begins with a status line ("HTTP/1.1 500" and a
// line feed) has that HTTP status, any other 200.
namespace FuzzHttpsAnswers {

void Set(std::vector<std::string> answers);
// The requests made since the last Set.
size_t Requests();

} // namespace FuzzHttpsAnswers

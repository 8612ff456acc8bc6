/*
 * Runs nm through a shell pipe and keeps the last column of its output; the list is also empty
 * when the pipe cannot be opened.
 */
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The defined dynamic symbols of a library, as nm lists them, sorted.
inline std::vector<std::string> DefinedExports(const std::string& library)
{
    std::vector<std::string> names;
    FILE* pipe = popen(("nm -D --defined-only '" + library + "'").c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[512] = {};
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        // The name follows the last space: "0000000000001139 T Foo" gives "Foo". A line without a
        // space is kept whole.
        const std::string::size_type space = text.rfind(' ');
        names.push_back(space == std::string::npos ? text : text.substr(space + 1));
    }
    pclose(pipe);
    std::sort(names.begin(), names.end());
    return names;
}

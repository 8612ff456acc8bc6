/*
 * Runs one test class out of the several linked into this executable. Static initialisers fill a
 * name-to-function map before main() starts; main() then looks up the executable's own file name
 * and returns that test's result, or 2 after listing the registered names.
 */
#include "TestRegistration.h"

#include <cstdio>
#include <map>
#include <string>

namespace {

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExtension(const std::string& name)
{
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Filled by static initialisers of the test sources, so it is made on first use.
std::map<std::string, WeloTest::TestRun>& Registry()
{
    static std::map<std::string, WeloTest::TestRun> registry;
    return registry;
}

}  // namespace

bool WeloTest::RegisterTest(const char* sourceFile, TestRun run)
{
    // For example, "tests/a/tst_x.cpp" gives the key "tst_x". A second source with the same base
    // name keeps the first entry and returns false.
    return Registry().emplace(WithoutExtension(BaseName(sourceFile)), run).second;
}

int main(int argc, char* argv[])
{
    const std::string name = BaseName(argv[0]);
    const auto found = Registry().find(name);
    if (found == Registry().end()) {
        std::fprintf(stderr, "%s: no test registered under this name; this executable holds:\n", name.c_str());
        for (const auto& entry : Registry())
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        return 2;
    }
    return found->second(argc, argv);
}

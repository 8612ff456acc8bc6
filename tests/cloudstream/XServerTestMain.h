#pragma once

#include "TestXServer.h"

#include <QApplication>
#include <QTest>

#include <initializer_list>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

// Keeps the GL drivers loaded to the end of the process. Unloaded as the application goes, a
// driver is an unknown module in the leak report, which then cannot say which of the project's
// calls made what the driver still holds.
inline void KeepGraphicsDriversLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

// The main() of a QtTest program whose widgets show on a private Xvfb through Qt's X11 platform:
// the server is up and DISPLAY names it before the application is made. The pairs are further
// environment variables the platform reads as the application is made.
template <typename Test>
int RunOnPrivateXServer(int argc, char** argv,
                        std::initializer_list<std::pair<const char*, const char*>> environment = {})
{
    TestXServer server;
    if (!server.Start()) {
        qWarning("%s", server.error().c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    for (const auto& [name, value] : environment)
        qputenv(name, value);
    QApplication app(argc, argv);
    Test test;
    const int failures = QTest::qExec(&test, argc, argv);
#if defined(__SANITIZE_ADDRESS__)
    KeepGraphicsDriversLoaded();
#endif
    return failures;
}

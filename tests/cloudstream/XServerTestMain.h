#pragma once

#include "TestXServer.h"

#include <QApplication>
#include <QTest>

#include <initializer_list>
#include <utility>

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
    return QTest::qExec(&test, argc, argv);
}

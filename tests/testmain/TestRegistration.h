#pragma once

// The tests of one folder that link the same shared libraries are compiled several to a unit and
// linked into each of their executables; each executable runs the test class that its own source
// registered under the executable's name. Included after QtTest through the tests' precompiled
// header, so QTEST_MAIN and its variants register their class instead of defining main().

namespace WeloTest {
using TestRun = int (*)(int argc, char* argv[]);
// Called by static initialisers: keys the run by the base name of the test's source file.
bool RegisterTest(const char* sourceFile, TestRun run);
}  // namespace WeloTest

#ifdef QTEST_MAIN_WRAPPER
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                        \
    static int WeloRunTest_##TestObject(int argc, char* argv[])                                    \
    {                                                                                              \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                    \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    static const bool WeloTestRegistered_##TestObject =                                            \
        WeloTest::RegisterTest(__FILE__, WeloRunTest_##TestObject);
#endif

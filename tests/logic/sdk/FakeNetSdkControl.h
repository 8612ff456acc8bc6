#pragma once

#include <QLibrary>
#include <QStringList>

// The test's handle on the fake network SDKs' shared log and scripted results, reached by name
// through a loaded fake, as the fakes themselves reach it.
class FakeNetSdkControl
{
public:
    // The folder holding the built fakes and their log library.
    static QString BuildFolder();
    // A built fake variant ("full" or "bare") as its file name.
    static QString FileName(const QString& variant);
    static QString LogLibraryFileName();

    // Loads a fake from a path and reaches the log through it; false when either fails.
    bool Attach(const QString& fakePath);
    void Reset();
    void SetResult(const char* key, int result);
    QStringList Log() const;

private:
    QLibrary m_fake;
    void (*m_setResult)(const char*, int) = nullptr;
    int (*m_callLog)(char*, int) = nullptr;
    void (*m_reset)() = nullptr;
};

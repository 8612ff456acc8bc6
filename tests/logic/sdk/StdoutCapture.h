#pragma once

#include <QByteArray>

// Catches what the process writes to standard output (file descriptor 1) from construction
// until Take, and puts the real standard output back afterwards.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything written since construction (or the last Take); capturing goes on.
    QByteArray Take();

    // Runs the call and gives what it wrote to standard output.
    template <typename Call>
    static QByteArray WrittenBy(Call call)
    {
        StdoutCapture capture;
        call();
        return capture.Take();
    }

private:
    void Restore();

    int m_savedStdout = -1;
    int m_captureFile = -1;
    long m_nOffset = 0;
};

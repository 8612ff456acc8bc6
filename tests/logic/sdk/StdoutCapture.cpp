/*
 * Points descriptor 1 at a temporary file, which Take reads back piece by piece, and puts the
 * saved duplicate back on destruction.
 */
#include "StdoutCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    std::fflush(stdout);
    char name[] = "/tmp/welo-stdout-XXXXXX";
    m_captureFile = mkstemp(name);
    if (m_captureFile < 0)
        return;
    // The open descriptors keep the file usable without its name; it vanishes when the last one
    // closes.
    unlink(name);
    m_savedStdout = dup(STDOUT_FILENO);
    dup2(m_captureFile, STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    Restore();
}

QByteArray StdoutCapture::Take()
{
    std::fflush(stdout);
    QByteArray written;
    if (m_captureFile < 0)
        return written;
    const off_t end = lseek(m_captureFile, 0, SEEK_END);
    written.resize(static_cast<int>(end - m_nOffset));
    if (pread(m_captureFile, written.data(), static_cast<size_t>(written.size()), m_nOffset) != written.size())
        written.clear();
    m_nOffset = end;
    return written;
}

void StdoutCapture::Restore()
{
    if (m_savedStdout < 0)
        return;
    // Text still in the stdio buffer must reach the capture file before descriptor 1 changes back.
    std::fflush(stdout);
    dup2(m_savedStdout, STDOUT_FILENO);
    close(m_savedStdout);
    close(m_captureFile);
    m_savedStdout = -1;
    m_captureFile = -1;
}

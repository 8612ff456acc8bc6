/*
 * Carries a termination signal out of its handler, where few calls are allowed, into the event
 * loop. OnSignal writes one byte to end 0 of a socket pair; the notifier watching end 1 then runs
 * slot_Activated, which records the request and ends the running loops. The static handler has no
 * object to reach, so the pair sits at file scope.
 */
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};
const int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
bool g_quitRequested = false;
} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // With no pair, no handler is installed and the signals keep the effect they had.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    m_pNotifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &TerminationSignals::slot_Activated);
    for (int sig : kQuitSignals)
        std::signal(sig, OnSignal);
}

TerminationSignals::~TerminationSignals()
{
    // The handlers go before the descriptors close, so a late signal cannot write to a closed one.
    for (int sig : kQuitSignals)
        std::signal(sig, SIG_DFL);
    for (int& fd : g_signalPipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}

void TerminationSignals::OnSignal(int signalNumber)
{
    // Only a write is safe here; the notifier does the rest on the GUI thread.
    const char byte = static_cast<char>(signalNumber);
    const ssize_t ignored = write(g_signalPipe[0], &byte, 1);
    (void)ignored;
}

void TerminationSignals::slot_Activated()
{
    char byte = 0;
    const ssize_t ignored = read(g_signalPipe[1], &byte, 1);
    (void)ignored;
    g_quitRequested = true;
    QCoreApplication::exit(0);
}

bool TerminationSignals::QuitRequested()
{
    return g_quitRequested;
}

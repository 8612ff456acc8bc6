#pragma once

#include <QTimer>

#include <functional>

// Gives the heap's freed memory back to the system a while after streams closed. A closed grid
// frees its decoders' pictures and buffers and its renderers' copies into the arenas of the
// threads that used them, scattered among blocks still in use, where the heap's own trimming of
// its top does not reach; opened and closed again and again, a grid then kept each round's free
// blocks resident (bench_openclose). One trim at most per period, on the thread that made this
// object, which must run an event loop; the first close of a burst starts the period, so a close
// of sixteen streams costs one trim.
class HeapTrimAfterCloses
{
public:
    HeapTrimAfterCloses(std::function<void()> trim, int period_ms);
    HeapTrimAfterCloses(const HeapTrimAfterCloses&) = delete;
    HeapTrimAfterCloses& operator=(const HeapTrimAfterCloses&) = delete;

    // A stream closed. Any thread.
    void StreamClosed();

private:
    QTimer m_timer;
};

#pragma once

#include <QObject>

#include <mutex>
#include <vector>

class QtVideoRender;

// Repaints that decoding threads ask for, gathered for the GUI thread: the first request after a
// batch was served posts one event, which repaints every window asked for until it runs. With
// many windows playing, the GUI thread then wakes once for several pictures instead of once for
// each. Lives on the GUI thread; Request may be called from any thread.
class CRepaintBatch : public QObject
{
public:
    explicit CRepaintBatch(QObject* parent = nullptr);

    // Any thread; a renderer asks at most once until it is served.
    void Request(QtVideoRender* render);
    // GUI thread: a renderer that lets go of its window is served no more.
    void Forget(QtVideoRender* render);

private:
    // GUI thread.
    void Serve();

    std::mutex m_mutex; // what follows
    std::vector<QtVideoRender*> m_pending;
    bool m_posted = false;
};

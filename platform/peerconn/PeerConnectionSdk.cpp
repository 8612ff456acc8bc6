// The exported functions of the stand-in: a table of links by handle.
#include "PeerConnectionSdk.h"

#include "PeerConnLink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// How long an offer waits for the device's answer before going through the service.
constexpr int kDefaultAnswerWait_ms = 300;

// One lock guards the callbacks, the table and the handle counter. The links are shared pointers
// so that a call can take its link under the lock and go on using it after another thread has
// erased the entry.
struct Library
{
    std::mutex lock;
    PeerConnCallbacks callbacks = {};
    std::map<int, std::shared_ptr<PeerConnLink>> links;
    int lastHandle = 0;
};

Library& TheLibrary()
{
    static Library library;
    return library;
}

// Read again for each connect. Unset or empty gives 300, while text that does not begin with a
// number gives 0 through atoi.
int AnswerWait_ms()
{
    const char* text = getenv("PEERCONN_ANSWER_WAIT_MS");
    return text && *text ? atoi(text) : kDefaultAnswerWait_ms;
}

std::shared_ptr<PeerConnLink> Find(int handle)
{
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    auto found = library.links.find(handle);
    return found == library.links.end() ? nullptr : found->second;
}

} // namespace

int Ali_peerConn_init(const PeerConnCallbacks* callbacks)
{
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    library.callbacks = callbacks ? *callbacks : PeerConnCallbacks{};
    return 0;
}

int Ali_peerConn_exit(void)
{
    Library& library = TheLibrary();
    std::map<int, std::shared_ptr<PeerConnLink>> links;
    {
        std::lock_guard<std::mutex> guard(library.lock);
        // The table is emptied under the lock but the links are closed outside it: Close waits for
        // a link's thread, which may be inside a callback that needs this same lock.
        links.swap(library.links);
        // Each link holds its own copy of the callbacks, so this affects later connects, not the
        // links being closed below.
        library.callbacks = PeerConnCallbacks{};
    }
    for (auto& entry : links)
        entry.second->Close();
    return 0;
}

int Ali_peerConn_setLogLevel(int)
{
    return 0;
}

int Ali_peerConn_connect(const PeerConnServer* server, const char* session, int user)
{
    if (!server || !session)
        return -1;
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    // Counts up before use, so the first handle is 1, and neither close nor exit sets the counter
    // back.
    const int handle = ++library.lastHandle;
    auto link = std::make_shared<PeerConnLink>(handle, *server, session, user, library.callbacks, AnswerWait_ms());
    // Entered before the thread starts and with the lock still held, so an answer to the link's
    // offer waits for the lock and then finds the link.
    library.links[handle] = link;
    link->Start();
    return handle;
}

int Ali_peerConn_close(int handle)
{
    std::shared_ptr<PeerConnLink> link;
    {
        Library& library = TheLibrary();
        std::lock_guard<std::mutex> guard(library.lock);
        auto found = library.links.find(handle);
        if (found == library.links.end())
            return -1;
        link = found->second;
        // Once erased, a second close of the same handle gets -1 instead of closing twice.
        library.links.erase(found);
    }
    link->Close();
    return 0;
}

int Ali_peerConn_sendData(int handle, const char* text, int)
{
    std::shared_ptr<PeerConnLink> link = Find(handle);
    return link && link->SendText(text) ? 0 : -1;
}

int Ali_peerConn_getConnectType(int handle)
{
    std::shared_ptr<PeerConnLink> link = Find(handle);
    return link ? link->ConnectType() : -1;
}

int Ali_peerConn_handleSignalMsg(const char* text)
{
    if (!text)
        return -1;
    char session[129] = {};
    char host[65] = {};
    int port = 0;
    // The widths 128 and 64 leave one byte in each array for the closing zero. A text without a
    // port converts two fields and is refused.
    if (sscanf(text, "answer %128s %64s %d", session, host, &port) != 3)
        return -1;
    Library& library = TheLibrary();
    std::lock_guard<std::mutex> guard(library.lock);
    for (auto& entry : library.links)
        if (entry.second->TakeAnswer(session, host, port))
            return 0;
    return -1;
}

/*
 * Hands out play ports by number, making each on its first request; one mutex guards the array, so
 * threads racing for a new port get the same object.
 */
#include "CPortTable.h"

#include "CPictureMemory.h"

#include <array>
#include <mutex>

namespace {

std::mutex g_tableMutex;
std::array<CPlayPort*, CPortTable::kPortCount> g_ports{};
// Kept, as the ports are, for the pictures they still hold.
CPictureMemory* const g_pictureMemory = new CPictureMemory;

} // namespace

CPlayPort* CPortTable::Port(int port)
{
    if (port < 0 || port >= kPortCount)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_tableMutex);
    if (!g_ports[port])
        g_ports[port] = new CPlayPort(port, *g_pictureMemory);
    return g_ports[port];
}

void CPortTable::ForEach(const std::function<void(CPlayPort&)>& visit)
{
    // Visiting a copy lets the visitor call Port() without locking the mutex twice.
    std::array<CPlayPort*, kPortCount> ports{};
    {
        std::lock_guard<std::mutex> lock(g_tableMutex);
        ports = g_ports;
    }
    for (CPlayPort* port : ports) {
        if (port)
            visit(*port);
    }
}

// The exported functions of the NpcMpiMonHttp stand-in.

#include "CloudClient.h"
#include "HandleTable.h"
#include "NpcMpiMonHttp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Largest page a caller may ask for; NPC_S_HTTP_SRV_DEV_LIST turns down a larger one before
// anything is sent.
constexpr int kMaxPageSize = 1000;

// The table is a function-local static: it is built on first use, and the language makes that
// construction thread-safe.
HandleTable<CloudClient>& Clients()
{
    static HandleTable<CloudClient> clients;
    return clients;
}

// The port the cloud answers on: NY_NPC_HTTP_PORT when the installation sets it (tests run the
// cloud on a free port), else the port the caller names.
int CloudPort(int port)
{
    // atoi gives 0 for text that does not begin with a number, so such a setting, like one above
    // 65535, falls through to the caller's port.
    if (const char* text = std::getenv("NY_NPC_HTTP_PORT")) {
        const int value = std::atoi(text);
        if (value > 0 && value <= 65535)
            return value;
    }
    return port;
}

// The port is stored before the checks, so the endpoint may be used only when this returns true.
// The range check comes after the override: a caller's port of 0 still passes when the environment
// supplies a valid one.
bool ToEndpoint(const char* address, int port, LoopbackEndpoint* endpoint)
{
    endpoint->port = CloudPort(port);
    return address && endpoint->port > 0 && endpoint->port <= 65535 && ToLoopbackAddress(address, &endpoint->host);
}

// Copies at most size - 1 bytes and writes no terminator, so the caller must have zeroed the field
// first. With a size of 40, a text of 50 bytes is cut to 39 and the last byte stays zero.
void PutText(char* item, int offset, int size, const std::string& text)
{
    std::memcpy(item + offset, text.data(), std::min(text.size(), static_cast<size_t>(size - 1)));
}

// Names a field of one item in an answer: index 2 and "name" give "2.name".
std::string Key(int index, const char* field)
{
    return std::to_string(index) + "." + field;
}

} // namespace

extern "C" {

int NPC_F_HTTP_GetBestNetIpFromDomain(const char* domain, char* address)
{
    std::string dotted;
    // A dotted text as long as the buffer is refused too, because its terminating zero would not
    // fit.
    if (!domain || !address || !ToLoopbackAddress(domain, &dotted) || dotted.size() >= NPC_HTTP_ADDRESS_BYTES)
        return -1;
    std::memset(address, 0, NPC_HTTP_ADDRESS_BYTES);
    std::memcpy(address, dotted.data(), dotted.size());
    return 0;
}

// Gives 0 on bad arguments, which cannot be confused with the first handles because the counter
// starts at 1. A null name or version becomes empty text, but the key and the id must both have
// content.
int NPC_S_HTTP_SRV_INIT(const char* address, int port, int /*flag*/, const char* name, const char* client_key,
                        int /*mode*/, const char* version, const char* client_id, int /*option*/)
{
    LoopbackEndpoint endpoint;
    if (!ToEndpoint(address, port, &endpoint) || !client_key || !*client_key || !client_id || !*client_id)
        return 0;
    CloudClient::Identity identity{name ? name : "", client_key, client_id, version ? version : ""};
    const int handle = NextStandInHandle();
    Clients().Insert(handle, std::make_shared<CloudClient>(endpoint, identity));
    return handle;
}

int NPC_S_HTTP_SRV_GET_BEST_SERVER(int handle, const char* account, char* name, int* number, char* address, int* port)
{
    // The shared pointer keeps the client alive through the request even when another thread calls
    // NPC_S_HTTP_SRV_UNINIT meanwhile.
    std::shared_ptr<CloudClient> client = Clients().Find(handle);
    SimFields answer;
    // The request is the last operand, so it is sent only after the handle and the required
    // pointers have passed. number and port may be null and are then skipped.
    if (!client || !account || !name || !address ||
        client->Post("/best-server", SimFields().Set("account", account), &answer) != 200)
        return -1;
    std::memset(name, 0, NPC_HTTP_SERVER_TEXT_BYTES);
    std::memset(address, 0, NPC_HTTP_SERVER_TEXT_BYTES);
    PutText(name, 0, NPC_HTTP_SERVER_TEXT_BYTES, answer.Text("name"));
    PutText(address, 0, NPC_HTTP_SERVER_TEXT_BYTES, answer.Text("address"));
    if (number)
        *number = 1;
    if (port)
        *port = static_cast<int>(answer.Number("port"));
    return 0;
}

// With an unknown handle or an address that is not loopback the client stays as it was, and the
// caller is not told.
void NPC_S_HTTP_SRV_RESET(int handle, const char* address, int port)
{
    std::shared_ptr<CloudClient> client = Clients().Find(handle);
    LoopbackEndpoint endpoint;
    if (client && ToEndpoint(address, port, &endpoint))
        client->Reset(endpoint);
}

int NPC_S_HTTP_SRV_LOGIN(int handle, const char* account, const char* password)
{
    std::shared_ptr<CloudClient> client = Clients().Find(handle);
    if (!client || !account || !password)
        return 0;
    return client->Login(account, password);
}

// Gives 0 for arguments it refuses, otherwise the status of the request; buffer and total are
// written only when that is 200. The buffer must have room for page_size items of
// NPC_HTTP_DEV_ITEM_BYTES each.
int NPC_S_HTTP_SRV_DEV_LIST(int handle, const char* group, int page, int page_size, void* buffer, int* total)
{
    std::shared_ptr<CloudClient> client = Clients().Find(handle);
    if (!client || !group || !buffer || !total || page < 0 || page_size <= 0 || page_size > kMaxPageSize)
        return 0;
    SimFields answer;
    const int status = client->Post(
        "/devices",
        SimFields().Set("session", client->Session()).Set("group", group).Set("page", page).Set("size", page_size),
        &answer);
    if (status != 200)
        return status;
    // The count in the answer is held to 0..page_size so that it cannot lead the loop past the
    // caller's buffer: 70 with a page size of 50 fills 50 items.
    const int count = static_cast<int>(std::clamp<long long>(answer.Number("count"), 0, page_size));
    auto* items = static_cast<char*>(buffer);
    for (int index = 0; index < count; ++index) {
        char* item = items + static_cast<size_t>(index) * NPC_HTTP_DEV_ITEM_BYTES;
        // Clears the whole item first, which gives each text written by PutText its terminating
        // zero.
        std::memset(item, 0, NPC_HTTP_DEV_ITEM_BYTES);
        const int32_t kind = static_cast<int32_t>(answer.Number(Key(index, "kind")));
        // Copied bytewise because the caller's buffer need not be aligned for an int32_t.
        std::memcpy(item + NPC_HTTP_DEV_KIND, &kind, sizeof(kind));
        PutText(item, NPC_HTTP_DEV_NAME, 128, answer.Text(Key(index, "name")));
        PutText(item, NPC_HTTP_DEV_ID, 40, answer.Text(Key(index, "id")));
        PutText(item, NPC_HTTP_DEV_ADDRESS, 40, answer.Text(Key(index, "address")));
        PutText(item, NPC_HTTP_DEV_USER, 64, answer.Text(Key(index, "user")));
        PutText(item, NPC_HTTP_DEV_PASSWORD, 64, answer.Text(Key(index, "password")));
    }
    *total = static_cast<int>(answer.Number("total"));
    return status;
}

void NPC_S_HTTP_SRV_LOGOUT(int handle)
{
    if (std::shared_ptr<CloudClient> client = Clients().Find(handle))
        client->Logout();
}

void NPC_S_HTTP_SRV_UNINIT(int handle)
{
    // Drops the table's reference. A call still running on another thread holds its own, and the
    // client is then destroyed when that one goes.
    Clients().Take(handle);
}

} // extern "C"

// The exported functions of the NpcMpiMonTsp stand-in.

#include "HandleTable.h"
#include "NpcMpiMonTsp.h"
#include "PortServer.h"
#include "SimFields.h"

#include <cstring>

namespace {

// Limits the best-server query, and stands in when a caller passes a time-out of 0 or less.
constexpr int kDirectoryWait_ms = 5000;

HandleTable<PortServer>& Servers()
{
    static HandleTable<PortServer> servers;
    return servers;
}

} // namespace

extern "C" {

// Opens a link of its own for this one question and drops it on return, so neither a login nor a
// handle is needed. best_address must have room for NPC_DNP_SERVER_ADDRESS_BYTES; on failure
// neither output is written.
int NPC_F_MPI_MON_DNP_GetBestSrv(const char* address, unsigned short port, char* best_address,
                                 unsigned short* best_port)
{
    LoopbackEndpoint endpoint;
    endpoint.port = port;
    if (!address || !best_address || !best_port || !ToLoopbackAddress(address, &endpoint.host))
        return -1;
    SimLink::Options options;
    options.connect_timeout_ms = kDirectoryWait_ms;
    std::unique_ptr<SimLink> link = SimLink::Open(endpoint, options);
    SimMessage answer;
    if (!link || !link->Request(NY_SIM_DIR_BEST_SERVER, std::string(), &answer, kDirectoryWait_ms) ||
        answer.status != NY_SIM_OK)
        return -1;
    const SimFields fields = SimFields::Parse(answer.body);
    std::string best;
    const long long best_port_number = fields.Number("port");
    // The answer is checked as strictly as caller input. The port is tested while still a long
    // long, since the cast to unsigned short would turn 65537 into 1.
    if (!ToLoopbackAddress(fields.Text("address"), &best) || best.size() >= NPC_DNP_SERVER_ADDRESS_BYTES ||
        best_port_number < 1 || best_port_number > 65535)
        return -1;
    // Zeroing the whole buffer supplies the terminator, for which the length check above left
    // room.
    std::memset(best_address, 0, NPC_DNP_SERVER_ADDRESS_BYTES);
    std::memcpy(best_address, best.data(), best.size());
    *best_port = static_cast<unsigned short>(best_port_number);
    return 0;
}

int NPC_F_MPI_MON_DNP_CreateDevNetPortServer(const char* address, unsigned short port, const char* user_name,
                                             const char* password, int /*flag*/)
{
    LoopbackEndpoint endpoint;
    endpoint.port = port;
    if (!address || !ToLoopbackAddress(address, &endpoint.host))
        return 0;
    // Connect returns a server only after its login was accepted, so a failed attempt uses up no
    // handle. Null credentials are sent as empty text.
    std::unique_ptr<PortServer> server =
        PortServer::Connect(endpoint, user_name ? user_name : "", password ? password : "");
    if (!server)
        return 0;
    const int handle = NextStandInHandle();
    // Ownership becomes shared here so that later calls can hold the server while they use it.
    Servers().Insert(handle, std::shared_ptr<PortServer>(std::move(server)));
    return handle;
}

// An unknown handle reads as disconnected, the same as a link that has gone down.
int NPC_F_MPI_MON_DNP_CheckSrvConnState(int server)
{
    std::shared_ptr<PortServer> found = Servers().Find(server);
    return found && found->IsConnected() ? NPC_DNP_STATE_CONNECTED : NPC_DNP_STATE_DISCONNECTED;
}

int NPC_F_MPI_MON_DNP_AddPortByChNo(int server, const char* device_id, int /*channel*/, unsigned short* local_port,
                                    int timeout_ms)
{
    std::shared_ptr<PortServer> found = Servers().Find(server);
    if (!found || !device_id || !local_port)
        return NPC_DNP_ERR_FAILED;
    // Passes on the result of Map, so the caller sees either 0, the port server's own positive
    // code or NPC_DNP_ERR_FAILED.
    return found->Map(device_id, timeout_ms > 0 ? timeout_ms : kDirectoryWait_ms, local_port);
}

// Does nothing for an unknown handle or a port that is not mapped. Otherwise it returns after the
// forwarder's threads have ended.
void NPC_F_MPI_MON_DNP_DelPort(int server, unsigned short local_port)
{
    if (std::shared_ptr<PortServer> found = Servers().Find(server))
        found->Unmap(local_port);
}

} // extern "C"

namespace {

// strnlen stops at the end of the array, so an identifier that fills all 64 bytes without a zero
// is read whole and no further.
std::string DeviceIdOf(const NpcDevStateRecord* record)
{
    return std::string(record->device_id, strnlen(record->device_id, sizeof(record->device_id)));
}

} // namespace

extern "C" {

// Starts a round of state queries: clear the list, add each device, send the query, then read the
// states one by one. Only the list is emptied; states found by earlier queries can still be read.
int NPC_F_MPI_MON_DNP_DevState_ClearList(int server)
{
    std::shared_ptr<PortServer> found = Servers().Find(server);
    if (!found)
        return NPC_DNP_ERR_FAILED;
    found->ClearStateList();
    return 0;
}

// Only device_id is used; the state in the record is ignored. Adding a device twice lists it
// twice.
int NPC_F_MPI_MON_DNP_DevState_AddDev(int server, const NpcDevStateRecord* record)
{
    std::shared_ptr<PortServer> found = Servers().Find(server);
    if (!found || !record)
        return NPC_DNP_ERR_FAILED;
    found->AddToStateList(DeviceIdOf(record));
    return 0;
}

int NPC_F_MPI_MON_DNP_DevState_RequQueryDevState(int server, int* count, int timeout_ms)
{
    std::shared_ptr<PortServer> found = Servers().Find(server);
    // The count goes to a local first, so the caller may pass a null count.
    int answered = 0;
    if (!found || !found->QueryStates(timeout_ms > 0 ? timeout_ms : kDirectoryWait_ms, &answered))
        return NPC_DNP_ERR_FAILED;
    if (count)
        *count = answered;
    return 0;
}

// Reads the stored answer and sends nothing, so a device that no successful query has covered
// gives NPC_DNP_ERR_FAILED and leaves state untouched.
int NPC_F_MPI_MON_DNP_DevState_GetDevState(int server, const NpcDevStateRecord* record, int* state)
{
    std::shared_ptr<PortServer> found = Servers().Find(server);
    return found && record && state && found->StateOf(DeviceIdOf(record), state) ? 0 : NPC_DNP_ERR_FAILED;
}

} // extern "C"

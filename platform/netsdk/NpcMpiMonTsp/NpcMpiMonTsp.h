#pragma once

// Stand-in for the outside P2P library NpcMpiMonTsp: port mapping through a port server. The
// port server is the simulator's directory; a mapping is a forwarder on 127.0.0.1 that relays
// every connection made to its local port to the device (README.md).

#if defined(NPCMPIMONTSP_BUILD)
#define NPC_TSP_API __attribute__((visibility("default")))
#else
#define NPC_TSP_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Connection state of a port-server handle.
enum { NPC_DNP_STATE_DISCONNECTED = 0, NPC_DNP_STATE_CONNECTED = 2 };
// Answers of a mapping other than the port server's own codes (63101 unknown device, 63102
// device offline, 63112 device refuses P2P).
enum { NPC_DNP_ERR_FAILED = 1 };
enum { NPC_DNP_SERVER_ADDRESS_BYTES = 32 };

// Asks the port server at address:port which server to use; 0 on success.
NPC_TSP_API int NPC_F_MPI_MON_DNP_GetBestSrv(const char* address, unsigned short port, char* best_address,
                                             unsigned short* best_port);
// Connects and logs in to a port server; its handle, 0 on failure.
NPC_TSP_API int NPC_F_MPI_MON_DNP_CreateDevNetPortServer(const char* address, unsigned short port,
                                                         const char* user_name, const char* password, int flag);
NPC_TSP_API int NPC_F_MPI_MON_DNP_CheckSrvConnState(int server);
// Maps a device to a local port; 0 on success, else a positive error code.
NPC_TSP_API int NPC_F_MPI_MON_DNP_AddPortByChNo(int server, const char* device_id, int channel,
                                                unsigned short* local_port, int timeout_ms);
NPC_TSP_API void NPC_F_MPI_MON_DNP_DelPort(int server, unsigned short local_port);

// The device-state server, on the same connection: a list of device identifiers whose online
// state is asked for in one query.
typedef struct NpcDevStateRecord
{
    char device_id[64]; // zero-terminated
    int state;          // 1 online, 0 offline
} NpcDevStateRecord;

NPC_TSP_API int NPC_F_MPI_MON_DNP_DevState_ClearList(int server);
NPC_TSP_API int NPC_F_MPI_MON_DNP_DevState_AddDev(int server, const NpcDevStateRecord* record);
// Asks for the states of the listed devices; 0 on success, with the number answered in `count`.
NPC_TSP_API int NPC_F_MPI_MON_DNP_DevState_RequQueryDevState(int server, int* count, int timeout_ms);
// The state the last query found for the record's device; 0 when it has one.
NPC_TSP_API int NPC_F_MPI_MON_DNP_DevState_GetDevState(int server, const NpcDevStateRecord* record, int* state);

#ifdef __cplusplus
}
#endif

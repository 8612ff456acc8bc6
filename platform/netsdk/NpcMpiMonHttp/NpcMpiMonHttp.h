#pragma once

// Stand-in for the outside HTTP account client of the maker's cloud, NpcMpiMonHttp. It speaks
// HTTP to the cloud service of the installation, which must be on loopback (the simulator's
// cloud, README.md in the parent folder). Requests are signed with the client key; the key and
// the password never travel.

#if defined(NPCMPIMONHTTP_BUILD)
#define NPC_HTTP_API __attribute__((visibility("default")))
#else
#define NPC_HTTP_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// One device or group of an account list (NPC_S_HTTP_SRV_DEV_LIST): byte offsets in a 660-byte
// item. Texts are zero-terminated in the local code page.
enum {
    NPC_HTTP_DEV_ITEM_BYTES = 660,
    NPC_HTTP_DEV_KIND = 24,      // int: 0 group, 1 device
    NPC_HTTP_DEV_NAME = 39,      // 128 bytes
    NPC_HTTP_DEV_ID = 440,       // 40 bytes: the cloud id; empty for a device known by address
    NPC_HTTP_DEV_ADDRESS = 480,  // 40 bytes: the address of a device known by address
    NPC_HTTP_DEV_USER = 522,     // 64 bytes
    NPC_HTTP_DEV_PASSWORD = 586, // 64 bytes
};
enum { NPC_HTTP_ADDRESS_BYTES = 32, NPC_HTTP_SERVER_TEXT_BYTES = 50 };

// The address of the cloud host: a loopback address or "localhost"; 0 on success.
NPC_HTTP_API int NPC_F_HTTP_GetBestNetIpFromDomain(const char* domain, char* address);
// A client of the cloud at address:port; its handle, 0 when an argument is unusable.
NPC_HTTP_API int NPC_S_HTTP_SRV_INIT(const char* address, int port, int flag, const char* name, const char* client_key,
                                     int mode, const char* version, const char* client_id, int option);
// The server that serves the account: its name, number, address and port; 0 on success.
NPC_HTTP_API int NPC_S_HTTP_SRV_GET_BEST_SERVER(int handle, const char* account, char* name, int* number, char* address,
                                                int* port);
NPC_HTTP_API void NPC_S_HTTP_SRV_RESET(int handle, const char* address, int port);
// The HTTP status of the login: 200 logged in, 401 refused; 0 when the cloud cannot be reached.
NPC_HTTP_API int NPC_S_HTTP_SRV_LOGIN(int handle, const char* account, const char* password);
// One page of the account's list at `group` ("0": the top level): up to page_size items into
// the buffer (page_size x 660 bytes) and the number of entries there in `total`; the HTTP
// status, 200 when listed.
NPC_HTTP_API int NPC_S_HTTP_SRV_DEV_LIST(int handle, const char* group, int page, int page_size, void* buffer,
                                         int* total);
NPC_HTTP_API void NPC_S_HTTP_SRV_LOGOUT(int handle);
NPC_HTTP_API void NPC_S_HTTP_SRV_UNINIT(int handle);

#ifdef __cplusplus
}
#endif

#ifndef DDNSCLIENTAPI_H
#define DDNSCLIENTAPI_H

/* Looks up a device's current address and ports on a DDNS server by its DDNS id.
 * The wire protocol is described in README.md beside this file. */

#include <stddef.h>

#if defined(DDNSCLIENTAPI_BUILD)
#define DDNSCLIENTAPI_API __attribute__((visibility("default")))
#else
#define DDNSCLIENTAPI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define DDNS_DEVICE_ID_MAX 63 /* bytes of a device id, without the terminating zero */
#define DDNS_CONNECT_TIMEOUT_MS 3000

/* The device record filled by a query: 284 bytes, integers in the machine's (little-endian)
 * order. Port fields a server does not know are 0. */
typedef struct DDNS_DEVICE_RECORD
{
    char szDevId[64]; /* the id that was asked for */
    char szDevIp[64]; /* the device's public address, numeric or a host name */
    int nOnline;      /* 1: the server answered for this device */
    int nPort;        /* the one port of devices that register no separate ports */
    int nReserved;
    int nHttpPort;   /* web port */
    int nDataPort;   /* media and control port, the one a client logs in on */
    int nMobilePort; /* port for mobile clients */
    char szReserved2[132];
} DDNS_DEVICE_RECORD;

/* Results of DDNSClientApi_ConnectDDNSServer (negative) and DDNSClientApi_QueryDevByID. */
enum DDNS_RESULT {
    DDNS_OK = 0,
    DDNS_NOT_FOUND = 1, /* the server knows no device of that id */
    DDNS_TIMEOUT = 2,   /* no complete answer within the time-out */
    DDNS_SEND_FAILED = 3,
    DDNS_BAD_ANSWER = 4,        /* connection closed or an answer that is not in the protocol */
    DDNS_INVALID_ARGUMENT = -1, /* bad handle, id, record or time-out */
    DDNS_INVALID_ADDRESS = -2,  /* the server address is not a numeric IPv4/IPv6 address, or bad port */
    DDNS_CONNECT_FAILED = -3,
    DDNS_NO_FREE_HANDLE = -4
};

/* Opens a TCP connection to the server. Returns a handle (0 or more) or a negative DDNS_RESULT. */
DDNSCLIENTAPI_API int DDNSClientApi_ConnectDDNSServer(const char* server_address, int port);

/* Asks for one device. On DDNS_OK the record is filled; otherwise it is left as it was.
 * After a time-out the connection is no longer used: later queries on it give DDNS_BAD_ANSWER. */
DDNSCLIENTAPI_API int DDNSClientApi_QueryDevByID(int handle, const char* device_id, DDNS_DEVICE_RECORD* record,
                                                 int timeout_ms);

/* Closes the connection and frees the handle. 0, or DDNS_INVALID_ARGUMENT for an unknown handle. */
DDNSCLIENTAPI_API int DDNSClientApi_Close(int handle);

#ifdef __cplusplus
}
static_assert(sizeof(DDNS_DEVICE_RECORD) == 284, "the device record is 284 bytes");
static_assert(offsetof(DDNS_DEVICE_RECORD, szDevIp) == 64, "address at offset 64");
static_assert(offsetof(DDNS_DEVICE_RECORD, nPort) == 132, "single port at offset 132");
static_assert(offsetof(DDNS_DEVICE_RECORD, nHttpPort) == 140, "port at offset 140");
static_assert(offsetof(DDNS_DEVICE_RECORD, nDataPort) == 144, "login port at offset 144");
static_assert(offsetof(DDNS_DEVICE_RECORD, nMobilePort) == 148, "port at offset 148");
#else
_Static_assert(sizeof(DDNS_DEVICE_RECORD) == 284, "the device record is 284 bytes");
#endif

#endif

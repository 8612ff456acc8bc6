/* Keeps up to 64 TCP connections in one fixed table, where the index of a slot is the handle given
   to the caller. Connecting parses a numeric address, connects within a time limit and stores the
   socket; a query then sends one line and reads one line back, both under a single deadline. A
   query that fails while sending or reading marks its connection broken, because requests carry no
   number that would tell a late answer from the next one. The lock guards the table but not the
   socket traffic, so a caller must not use one handle from two threads at once. */
#define _POSIX_C_SOURCE 200809L
#include "DDNSClientApi.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

/* The answer limit includes the terminating zero, so the longest line accepted has 511 characters. */
enum { MAX_CONNECTIONS = 64, MAX_ANSWER_BYTES = 512 };

/* One slot of the table. The other two fields mean something only while in_use is set. */
typedef struct Connection
{
    int in_use;
    int socket_fd;
    int broken; /* a late answer could still arrive: the connection is not asked again */
} Connection;

static Connection g_connections[MAX_CONNECTIONS];
static pthread_mutex_t g_connections_lock = PTHREAD_MUTEX_INITIALIZER;

static long long now_ms(void)
{
    struct timespec now;
    /* The monotonic clock keeps deadlines right when the system time is changed. */
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* Waits for one poll event until the deadline; 1 ready, 0 timed out, -1 error. */
static int wait_for(int fd, short events, long long deadline_ms)
{
    for (;;) {
        /* The time left is worked out again on each round, so a wait interrupted by signals does
           not grow longer than the deadline allows. */
        long long left_ms = deadline_ms - now_ms();
        /* poll takes a negative time-out as "wait forever", so a deadline already passed becomes
           0, which still checks once. */
        if (left_ms < 0)
            left_ms = 0;
        struct pollfd item = {fd, events, 0};
        int ready = poll(&item, 1, (int)left_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready;
        /* A hang-up counts as ready, so that the following recv can take the bytes still buffered
           or see the end of the stream. An error event on its own gives -1. */
        return (item.revents & (events | POLLHUP)) ? 1 : -1;
    }
}

/* Accepts numeric addresses only, since inet_pton does no name lookup. IPv4 is tried first, and
   the family that parses decides the length handed to connect. */
static int parse_address(const char* text, int port, struct sockaddr_storage* address, socklen_t* length)
{
    memset(address, 0, sizeof(*address));
    struct sockaddr_in* v4 = (struct sockaddr_in*)address;
    struct sockaddr_in6* v6 = (struct sockaddr_in6*)address;
    if (inet_pton(AF_INET, text, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons((unsigned short)port);
        *length = sizeof(*v4);
        return 0;
    }
    if (inet_pton(AF_INET6, text, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons((unsigned short)port);
        *length = sizeof(*v6);
        return 0;
    }
    return -1;
}

/* Returns a connected socket or -1. The socket stays non-blocking, so later sends and reads must
   wait with wait_for first. */
static int connect_with_timeout(const struct sockaddr_storage* address, socklen_t length)
{
    int fd = socket(address->ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, (const struct sockaddr*)address, length) == 0)
        return fd;
    /* Being writable says only that the attempt has ended; SO_ERROR tells whether it succeeded. */
    if (errno == EINPROGRESS && wait_for(fd, POLLOUT, now_ms() + DDNS_CONNECT_TIMEOUT_MS) == 1) {
        int error = 0;
        socklen_t error_length = sizeof(error);
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &error_length) == 0 && error == 0)
            return fd;
    }
    close(fd);
    return -1;
}

DDNSCLIENTAPI_API int DDNSClientApi_ConnectDDNSServer(const char* server_address, int port)
{
    struct sockaddr_storage address;
    socklen_t length = 0;
    if (!server_address || port <= 0 || port > 65535 || parse_address(server_address, port, &address, &length) != 0)
        return DDNS_INVALID_ADDRESS;

    /* Connecting comes before a slot is taken, so the lock is not held for a wait of up to 3
       seconds. The price is that a full table is noticed only afterwards, when the new socket has
       to be closed again. */
    int fd = connect_with_timeout(&address, length);
    if (fd < 0)
        return DDNS_CONNECT_FAILED;

    pthread_mutex_lock(&g_connections_lock);
    int handle = DDNS_NO_FREE_HANDLE;
    for (int i = 0; i < MAX_CONNECTIONS; ++i) {
        if (!g_connections[i].in_use) {
            g_connections[i].in_use = 1;
            g_connections[i].socket_fd = fd;
            g_connections[i].broken = 0;
            handle = i;
            break;
        }
    }
    pthread_mutex_unlock(&g_connections_lock);
    if (handle < 0)
        close(fd);
    return handle;
}

/* The socket of a usable connection, or -1. */
static int connection_socket(int handle, int* broken)
{
    int fd = -1;
    pthread_mutex_lock(&g_connections_lock);
    /* The range is checked before the index is used, so any integer may be passed as a handle. The
       broken flag is written only when a slot is found. */
    if (handle >= 0 && handle < MAX_CONNECTIONS && g_connections[handle].in_use) {
        fd = g_connections[handle].socket_fd;
        *broken = g_connections[handle].broken;
    }
    pthread_mutex_unlock(&g_connections_lock);
    return fd;
}

/* The handle must already have passed connection_socket, as it is not checked here. The slot stays
   in use and its socket open until the caller closes the handle. */
static void mark_broken(int handle)
{
    pthread_mutex_lock(&g_connections_lock);
    g_connections[handle].broken = 1;
    pthread_mutex_unlock(&g_connections_lock);
}

/* An id is sent inside one protocol line, so blanks and control bytes are refused. */
static int valid_device_id(const char* id)
{
    size_t length = id ? strlen(id) : 0;
    if (length == 0 || length > DDNS_DEVICE_ID_MAX)
        return 0;
    for (size_t i = 0; i < length; ++i) {
        /* As a signed char, a byte above 0x7f would be negative and refused as a control byte; the
           cast lets UTF-8 ids through. */
        unsigned char c = (unsigned char)id[i];
        if (c <= ' ' || c == 0x7f)
            return 0;
    }
    return 1;
}

/* Repeats until the whole buffer is sent, as one send may take just a part of it. Running out of
   time also returns -1, so a query reports that as DDNS_SEND_FAILED and not as DDNS_TIMEOUT. */
static int send_all(int fd, const char* data, size_t length, long long deadline_ms)
{
    while (length > 0) {
        if (wait_for(fd, POLLOUT, deadline_ms) != 1)
            return -1;
        /* Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE,
           which by default ends the process. */
        ssize_t sent = send(fd, data, length, MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return -1;
        data += sent;
        length -= (size_t)sent;
    }
    return 0;
}

/* Reads one answer line without its line feed. DDNS_OK, DDNS_TIMEOUT or DDNS_BAD_ANSWER. */
static int receive_line(int fd, char* line, size_t capacity, long long deadline_ms)
{
    size_t used = 0;
    for (;;) {
        int ready = wait_for(fd, POLLIN, deadline_ms);
        if (ready == 0)
            return DDNS_TIMEOUT;
        if (ready < 0)
            return DDNS_BAD_ANSWER;
        /* One byte at a time: nothing past the answer's line feed may be taken off the socket. */
        char c = 0;
        ssize_t got = recv(fd, &c, 1, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return DDNS_BAD_ANSWER;
        if (c == '\n') {
            line[used] = '\0';
            return DDNS_OK;
        }
        /* Keeps one byte for the terminating zero: with a capacity of 512, the 511th character is
           stored and a 512th is refused. */
        if (used + 1 >= capacity)
            return DDNS_BAD_ANSWER;
        line[used++] = c;
    }
}

static int valid_port(long value)
{
    return value >= 0 && value <= 65535;
}

static int parse_answer(const char* line, const char* device_id, DDNS_DEVICE_RECORD* record)
{
    if (strcmp(line, "NOTFOUND") == 0)
        return DDNS_NOT_FOUND;
    char address[64] = {0};
    long ports[4] = {0, 0, 0, 0};
    int end = 0;
    if (sscanf(line, "FOUND %63s %ld %ld %ld %ld%n", address, &ports[0], &ports[1], &ports[2], &ports[3], &end) != 5 ||
        line[end] != '\0')
        return DDNS_BAD_ANSWER;
    for (int i = 0; i < 4; ++i) {
        if (!valid_port(ports[i]))
            return DDNS_BAD_ANSWER;
    }
    /* Filled aside and copied out only after all checks, so a bad answer leaves the caller's
       record untouched. */
    DDNS_DEVICE_RECORD answer;
    memset(&answer, 0, sizeof(answer));
    strncpy(answer.szDevId, device_id, sizeof(answer.szDevId) - 1);
    memcpy(answer.szDevIp, address, sizeof(answer.szDevIp));
    answer.nOnline = 1;
    answer.nPort = (int)ports[0];
    answer.nHttpPort = (int)ports[1];
    answer.nDataPort = (int)ports[2];
    answer.nMobilePort = (int)ports[3];
    *record = answer;
    return DDNS_OK;
}

DDNSCLIENTAPI_API int DDNSClientApi_QueryDevByID(int handle, const char* device_id, DDNS_DEVICE_RECORD* record,
                                                 int timeout_ms)
{
    int broken = 0;
    int fd = connection_socket(handle, &broken);
    if (fd < 0 || !record || timeout_ms < 0 || !valid_device_id(device_id))
        return DDNS_INVALID_ARGUMENT;
    if (broken)
        return DDNS_BAD_ANSWER;

    /* One deadline covers sending and receiving together, so time spent on the send is taken from
       the wait for the answer. */
    long long deadline_ms = now_ms() + timeout_ms;
    /* Room for the longest id: 6 bytes of "QUERY ", 63 of id, a line feed and the zero make 71 of
       the 73 bytes. */
    char request[8 + DDNS_DEVICE_ID_MAX + 2];
    int request_length = snprintf(request, sizeof(request), "QUERY %s\n", device_id);
    if (send_all(fd, request, (size_t)request_length, deadline_ms) != 0) {
        mark_broken(handle);
        return DDNS_SEND_FAILED;
    }
    char line[MAX_ANSWER_BYTES];
    int received = receive_line(fd, line, sizeof(line), deadline_ms);
    if (received != DDNS_OK) {
        mark_broken(handle);
        return received;
    }
    int result = parse_answer(line, device_id, record);
    /* DDNS_NOT_FOUND is a complete answer, so the connection stays usable after it. */
    if (result == DDNS_BAD_ANSWER)
        mark_broken(handle);
    return result;
}

DDNSCLIENTAPI_API int DDNSClientApi_Close(int handle)
{
    int fd = -1;
    pthread_mutex_lock(&g_connections_lock);
    if (handle >= 0 && handle < MAX_CONNECTIONS && g_connections[handle].in_use) {
        fd = g_connections[handle].socket_fd;
        /* The slot is given up under the lock before the socket is closed, so a second close of
           the same handle finds nothing and the descriptor is closed once. */
        g_connections[handle].in_use = 0;
        g_connections[handle].socket_fd = -1;
    }
    pthread_mutex_unlock(&g_connections_lock);
    if (fd < 0)
        return DDNS_INVALID_ARGUMENT;
    close(fd);
    return DDNS_OK;
}

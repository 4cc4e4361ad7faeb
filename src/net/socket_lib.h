// The online client's datagram sockets: up to 16 non-blocking UDP sockets,
// each announcing its arrivals to a wake descriptor that the client's worker
// waits on (with the signals of the other threads).
#pragma once
#include <cstdint>

namespace plat {
class WakeDescriptor;
}

constexpr int32_t SOCK_ERR_SOCKET = -2;
constexpr int32_t SOCK_ERR_FULL = -3;
constexpr int32_t SOCK_ERR_BIND = -4;
constexpr int32_t SOCK_ERR_SELECT = -5;
constexpr int32_t SOCK_ERR_BROADCAST = -7;
constexpr int32_t SOCK_ERR_WOULDBLOCK = -8;
constexpr int32_t SOCK_ERR_SEND = -9;

class cSocketLib {
public:
    static constexpr int kMaxSockets = 16;

    cSocketLib() = default;
    ~cSocketLib() { cleanup(); }
    cSocketLib(const cSocketLib&) = delete;
    cSocketLib& operator=(const cSocketLib&) = delete;

    // 0 on success. Closes what an earlier start left open; the platform's
    // sockets need no start of their own.
    int startup();
    // 0 or a SOCK_ERR_* code, tested in the order full, creation, bind,
    // broadcast, notification. `wake` is what the socket's arrivals end the
    // wait of (see wait). A socket that fails after its creation is closed.
    int open(int32_t& socket, uint16_t port, plat::WakeDescriptor* wake);
    // 0, SOCK_ERR_WOULDBLOCK or SOCK_ERR_SEND.
    int sendTo(int32_t socket, uint32_t address, uint16_t port, const void* data, int32_t length);
    // 1 with `length` the datagram's size; 0 when nothing was read (`length`
    // then holds the error number). A datagram longer than `length` is
    // discarded and reported as EMSGSIZE.
    int receiveFrom(int32_t socket, uint32_t* address, uint16_t* port, void* buffer, int32_t& length);
    void close(int32_t socket);
    // 1 with the IPv4 address in host order, else 0. A name that starts with
    // a digit is only ever parsed as a dotted address.
    int resolve(const char* name, uint32_t& address);
    void cleanup();

    // Waits up to `ms` for `wake` to be signalled or for a datagram on one of
    // the sockets opened with it; true when either came (the signal is then
    // consumed).
    bool wait(plat::WakeDescriptor& wake, uint32_t ms);
    // The port a socket of the table is bound to (0 when not in the table).
    uint16_t localPort(int32_t socket) const;
    int count() const { return count_; }
    bool started() const { return started_; }

private:
    int find(int32_t socket) const;

    int32_t sockets_[kMaxSockets] = {};
    plat::WakeDescriptor* wakes_[kMaxSockets] = {};
    int count_ = 0;
    bool started_ = false;
};

extern cSocketLib* socketLib;

// Non-blocking IPv4 stream sockets over POSIX sockets, for the LAN
// transport's one link per pair of machines. Addresses and ports are in host
// byte order at this interface.
#pragma once
#include <cstdint>

namespace plat {

// A listening socket on `address` (0: every local address) and `port` (0:
// one the system picks), or -1.
int tcpListen(uint32_t address, uint16_t port);
// A connection waiting on a listening socket, or -1 when none is. The
// peer's address is given when asked.
int tcpAccept(int listener, uint32_t* address);
// Starts a connection; -1 when it cannot even start. `tcpConnected` says
// when it is up.
int tcpConnect(uint32_t address, uint16_t port);
// The same from the local address `source` (0: the one the system picks),
// as a machine with several addresses, or a test standing for several
// machines on the loopback network, connects.
int tcpConnectFrom(uint32_t source, uint32_t address, uint16_t port);
// 1 connected, 0 still connecting, -1 failed.
int tcpConnected(int socket);
// Bytes written (0 when the system's buffer is full), or -1 when the link is broken.
int tcpSend(int socket, const void* data, int length);
// Bytes read, 0 when nothing is waiting, -1 when the link closed or broke.
int tcpReceive(int socket, void* buffer, int length);
void tcpClose(int socket);
// The port a socket is bound to, or 0.
uint16_t tcpLocalPort(int socket);

// A datagram socket bound to `address` (0: every local address) and `port`,
// non-blocking, broadcast allowed; -1 on failure.
int udpOpenOn(uint32_t address, uint16_t port);

}  // namespace plat

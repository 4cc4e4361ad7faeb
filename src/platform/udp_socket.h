// Non-blocking IPv4 datagram sockets and name look-up over POSIX sockets.
// Addresses and ports are in host byte order at this interface.
#pragma once
#include <cstdint>

namespace plat {

enum class SendResult { Sent, WouldBlock, Failed };

// A new non-blocking, close-on-exec UDP socket, or -1.
int udpCreate();
// Binds to any local address and `port` (0: one the system picks).
bool udpBind(int socket, uint16_t port);
// Binds to one local address (host order) and `port`.
bool udpBindAt(int socket, uint32_t address, uint16_t port);
bool udpAllowBroadcast(int socket);
// The port the socket is bound to, or 0.
uint16_t udpLocalPort(int socket);
SendResult udpSendTo(int socket, uint32_t address, uint16_t port, const void* data, int length);
// One datagram into `buffer`. True with `length` set to its size; false with
// `length` set to the error number when nothing was read, or when the datagram
// was longer than the buffer (EMSGSIZE; it is then discarded, as the sender's
// system did).
bool udpReceiveFrom(int socket, uint32_t* address, uint16_t* port, void* buffer, int& length);
void udpClose(int socket);
// True when `descriptor` names an open descriptor of this process.
bool descriptorOpen(int descriptor);

// The classic dotted-address parser (a.b.c.d and its shorter and hex forms);
// false when it does not parse, which includes "255.255.255.255".
bool parseDottedAddress(const char* text, uint32_t& address);
// The first IPv4 address of a host name.
bool lookupHostAddress(const char* name, uint32_t& address);

}  // namespace plat

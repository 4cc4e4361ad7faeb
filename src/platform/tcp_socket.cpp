// POSIX stream sockets behind the small interface of tcp_socket.h.
#include "platform/tcp_socket.h"

#include "platform/socket_address.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace plat {

namespace {

// Small messages leave at once: the lockstep turns are latency-bound.
void noDelay(int socket) {
    const int on = 1;
    // Only a latency hint: the link works without it.
    if (::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) return;
}

}  // namespace

// Every way out after the socket exists either hands it to the caller or closes it, so a port
// already in use leaks no descriptor.
int tcpListen(uint32_t address, uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    const int on = 1;
    const sockaddr_in where = socketEndpoint(address, port);
    // SO_REUSEADDR has to be set before the bind to count: without it, a restart could be refused
    // the port while connections of the last run linger in TIME_WAIT.
    if (::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(s, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 || ::listen(s, 16) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

int tcpAccept(int listener, uint32_t* address) {
    sockaddr_in from;
    socklen_t size = sizeof from;
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so both flags
    // are asked for again here.
    const int s = ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s < 0) return -1;
    noDelay(s);
    if (address) *address = ntohl(from.sin_addr.s_addr);
    return s;
}

int tcpConnect(uint32_t address, uint16_t port) { return tcpConnectFrom(0, address, port); }

int tcpConnectFrom(uint32_t source, uint32_t address, uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    noDelay(s);
    // Port 0 fixes only the local address; the system still picks the outgoing port.
    const sockaddr_in from = socketEndpoint(source, 0);
    if (source != 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0) {
        ::close(s);
        return -1;
    }
    const sockaddr_in where = socketEndpoint(address, port);
    // A non-blocking connect normally stops at EINPROGRESS, which counts as started: the
    // descriptor goes back while the handshake runs, and tcpConnected follows it.
    if (::connect(s, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 && errno != EINPROGRESS) {
        ::close(s);
        return -1;
    }
    return s;
}

int tcpConnected(int socket) {
    pollfd p{socket, POLLOUT, 0};
    // A time-out of 0 only asks for the present state, so this can be called on each pass of a
    // loop.
    const int found = ::poll(&p, 1, 0);
    if (found < 0) return -1;
    if (found == 0) return 0;
    int error = 0;
    socklen_t size = sizeof error;
    // A refused connection polls as writable too, so only SO_ERROR tells success from failure.
    // Reading it also clears it.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return -1;
    return 1;
}

int tcpSend(int socket, const void* data, int length) {
    if (length <= 0) return 0;
    // MSG_NOSIGNAL turns a write to a closed link into an error instead of a SIGPIPE. The system
    // may take only part: if 300 of 1000 bytes fit, 300 is returned and the caller must send the
    // other 700.
    const ssize_t sent = ::send(socket, data, size_t(length), MSG_NOSIGNAL);
    if (sent >= 0) return int(sent);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

int tcpReceive(int socket, void* buffer, int length) {
    // A zero-byte recv would return 0, which below means that the peer has closed.
    if (length <= 0) return 0;
    const ssize_t got = ::recv(socket, buffer, size_t(length), 0);
    if (got > 0) return int(got);
    // End of stream becomes -1, which leaves 0 free to mean "nothing yet".
    if (got == 0) return -1;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

void tcpClose(int socket) {
    // Accepts the -1 of a failed open, so callers need no check.
    if (socket >= 0) ::close(socket);
}

uint16_t tcpLocalPort(int socket) {
    sockaddr_in where;
    socklen_t size = sizeof where;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&where), &size) != 0) return 0;
    return ntohs(where.sin_port);
}

int udpOpenOn(uint32_t address, uint16_t port) {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    const int on = 1;
    const sockaddr_in where = socketEndpoint(address, port);
    if (::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        ::bind(s, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

}  // namespace plat

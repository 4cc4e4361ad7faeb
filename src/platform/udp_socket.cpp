// POSIX datagram sockets behind the small interface of udp_socket.h.
#include "platform/udp_socket.h"

#include "platform/socket_address.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace plat {

int udpCreate() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

bool udpBind(int socket, uint16_t port) {
    const sockaddr_in where = socketEndpoint(INADDR_ANY, port);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
}

bool udpBindAt(int socket, uint32_t address, uint16_t port) {
    const sockaddr_in where = socketEndpoint(address, port);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
}

// Without this option, Linux refuses a send to a broadcast address with EACCES.
bool udpAllowBroadcast(int socket) {
    const int on = 1;
    return ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

uint16_t udpLocalPort(int socket) {
    sockaddr_in where;
    socklen_t size = sizeof where;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&where), &size) != 0) return 0;
    return ntohs(where.sin_port);
}

SendResult udpSendTo(int socket, uint32_t address, uint16_t port, const void* data, int length) {
    // A negative length would turn into a huge size_t in the call below.
    if (length < 0 || (!data && length > 0)) return SendResult::Failed;
    const sockaddr_in where = socketEndpoint(address, port);
    const ssize_t sent =
        ::sendto(socket, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&where), sizeof where);
    // A datagram is sent whole or not at all, so there is no remainder to send, unlike with a
    // stream.
    if (sent == length) return SendResult::Sent;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return SendResult::WouldBlock;
    return SendResult::Failed;
}

// `length` goes in as the buffer's capacity and comes out as a size or an error number, so it must
// be set again before each call. The address and port are written only on success.
bool udpReceiveFrom(int socket, uint32_t* address, uint16_t* port, void* buffer, int& length) {
    if (length < 0 || (!buffer && length > 0)) {
        length = EINVAL;
        return false;
    }
    sockaddr_in from;
    socklen_t size = sizeof from;
    msghdr message;
    std::memset(&message, 0, sizeof message);
    iovec part{buffer, size_t(length)};
    message.msg_name = &from;
    message.msg_namelen = size;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // recvmsg is used because it reports in msg_flags that a datagram was cut; a plain byte count
    // would look like a full read.
    const ssize_t got = ::recvmsg(socket, &message, 0);
    if (got < 0) {
        // An empty queue ends here as well, with EAGAIN in `length`, so callers must tell that
        // from a real error.
        length = errno;
        return false;
    }
    // A datagram cut to the buffer is refused whole: a reader must never
    // take the front of a message for the message.
    if (message.msg_flags & MSG_TRUNC) {
        length = EMSGSIZE;
        return false;
    }
    if (address) *address = ntohl(from.sin_addr.s_addr);
    if (port) *port = ntohs(from.sin_port);
    // An empty datagram is valid: it gives true with `length` 0.
    length = int(got);
    return true;
}

void udpClose(int socket) { ::close(socket); }

// F_GETFD only reads the descriptor's flags and changes nothing. Numbers are reused after a close,
// so true does not prove that it is still the same socket.
bool descriptorOpen(int descriptor) { return descriptor >= 0 && ::fcntl(descriptor, F_GETFD) != -1; }

bool parseDottedAddress(const char* text, uint32_t& address) {
    const in_addr_t parsed = ::inet_addr(text);
    if (parsed == INADDR_NONE) return false;
    address = ntohl(parsed);
    return true;
}

bool lookupHostAddress(const char* name, uint32_t& address) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    // Naming one socket type keeps the same address from being listed once per type. AF_INET above
    // is what makes the cast to sockaddr_in valid.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // Unlike the socket calls here, this can block while a name server is asked.
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
    // The address is copied out before the list that holds it is freed.
    address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return true;
}

}  // namespace plat

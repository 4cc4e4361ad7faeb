// The IPv4 address record the POSIX socket calls take, shared by the UDP and
// TCP sockets of the platform layer.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstring>

namespace plat {

// `address` and `port` in host order.
inline sockaddr_in socketEndpoint(uint32_t address, uint16_t port) {
    sockaddr_in where;
    std::memset(&where, 0, sizeof where);
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(address);
    where.sin_port = htons(port);
    return where;
}

}  // namespace plat

// The online client's socket table over the platform's datagram sockets.
#include "net/socket_lib.h"

#include <cerrno>

#include "platform/udp_socket.h"
#include "platform/wake.h"

// Keeps the open sockets packed in slots 0 to count_ - 1, each paired with the wake descriptor it
// was opened with. open appends a pair, close fills the gap from the end, and sending, receiving
// and port queries first look the socket up with find. wait polls the sockets that share the
// caller's wake descriptor; the datagrams themselves are then fetched with receiveFrom.
cSocketLib* socketLib = nullptr;

int cSocketLib::startup() {
    cleanup();
    started_ = true;
    return 0;
}

int cSocketLib::open(int32_t& socket, uint16_t port, plat::WakeDescriptor* wake) {
    if (count_ >= kMaxSockets) return SOCK_ERR_FULL;
    const int created = plat::udpCreate();
    if (created < 0) return SOCK_ERR_SOCKET;
    int result = 0;
    if (!plat::udpBind(created, port)) {
        result = SOCK_ERR_BIND;
    } else if (!plat::udpAllowBroadcast(created)) {
        result = SOCK_ERR_BROADCAST;
    } else if (!wake || !plat::descriptorOpen(wake->descriptor())) {
        // Without a descriptor to wake, arrivals would go unnoticed.
        result = SOCK_ERR_SELECT;
    }
    if (result != 0) {
        plat::udpClose(created);  // a failed open leaves nothing behind
        return result;
    }
    // The table and `socket` change only once every step has succeeded, so a failed open leaves
    // both as they were.
    sockets_[count_] = created;
    wakes_[count_] = wake;
    ++count_;
    socket = created;
    return 0;
}

int cSocketLib::sendTo(int32_t socket, uint32_t address, uint16_t port, const void* data, int32_t length) {
    if (find(socket) < 0) return SOCK_ERR_SEND;
    switch (plat::udpSendTo(socket, address, port, data, length)) {
        case plat::SendResult::Sent: return 0;
        case plat::SendResult::WouldBlock: return SOCK_ERR_WOULDBLOCK;
        case plat::SendResult::Failed: break;
    }
    return SOCK_ERR_SEND;
}

int cSocketLib::receiveFrom(int32_t socket, uint32_t* address, uint16_t* port, void* buffer, int32_t& length) {
    if (find(socket) < 0) {
        length = EBADF;  // never read a descriptor this table does not own
        return 0;
    }
    // `size` goes in as the buffer's capacity and comes back as the datagram's size or the error
    // number.
    int size = length;
    const bool got = plat::udpReceiveFrom(socket, address, port, buffer, size);
    length = size;
    return got ? 1 : 0;
}

void cSocketLib::close(int32_t socket) {
    const int slot = find(socket);
    if (slot < 0) return;
    plat::udpClose(socket);
    --count_;
    // The last pair moves into the gap: with three sockets, closing slot 0 brings slot 2 there and
    // leaves count_ at 2.
    sockets_[slot] = sockets_[count_];
    wakes_[slot] = wakes_[count_];
    wakes_[count_] = nullptr;
}

int cSocketLib::resolve(const char* name, uint32_t& address) {
    if (!name || !*name) return 0;
    if (name[0] >= '0' && name[0] <= '9') return plat::parseDottedAddress(name, address) ? 1 : 0;
    return plat::lookupHostAddress(name, address) ? 1 : 0;
}

// Closing from the end means no pair has to move.
void cSocketLib::cleanup() {
    while (count_ > 0) close(sockets_[count_ - 1]);
    started_ = false;
}

bool cSocketLib::wait(plat::WakeDescriptor& wake, uint32_t ms) {
    // Entry 0 is the wake descriptor itself, hence one more than the table holds.
    int descriptors[kMaxSockets + 1];
    int polled = 0;
    descriptors[polled++] = wake.descriptor();
    for (int i = 0; i < count_; ++i)
        if (wakes_[i] == &wake) descriptors[polled++] = sockets_[i];
    bool ready[kMaxSockets + 1] = {};
    const int found = plat::waitReadable(descriptors, polled, ms, ready);
    if (ready[0]) wake.drain();
    return found > 0;
}

uint16_t cSocketLib::localPort(int32_t socket) const {
    return find(socket) < 0 ? 0 : plat::udpLocalPort(socket);
}

// The scan must stop at count_, since close leaves the old number in the vacated slot.
int cSocketLib::find(int32_t socket) const {
    for (int i = 0; i < count_; ++i)
        if (sockets_[i] == socket) return i;
    return -1;
}

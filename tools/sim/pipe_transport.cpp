// Frames over pipes between the simulated machines of one run.
#include "sim/pipe_transport.h"

#include <unistd.h>

#include <cstring>

#include "base/byte_codec.h"

cPipeTransport::cPipeTransport(tSharedClockState& clock, int self, int machines, int lossPercent)
    : clock_(clock), self_(self), machines_(machines), loss_(lossPercent), seed_(12345u + uint32_t(self) * 7919u) {}

void cPipeTransport::connect(int other, int readEnd, int writeEnd) {
    in_[other] = readEnd;
    out_[other] = writeEnd;
}

int cPipeTransport::receive(int32_t& from, void* buffer, int32_t& length) {
    flush();
    collect();
    while (!inbox_.empty()) {
        std::vector<uint8_t> message = std::move(inbox_.front());
        inbox_.pop_front();
        const int32_t sender = loadLe<int32_t>(message.data());
        const int32_t size = int32_t(message.size()) - 4;
        if (size > length) continue;
        std::memcpy(buffer, message.data() + 4, size_t(size));
        from = sender;
        length = size;
        return 1;
    }
    return 0;
}

uint32_t cPipeTransport::draw() {
    seed_ = seed_ * 1103515245u + 12345u;
    return seed_ >> 16;
}

int cPipeTransport::post(int32_t to, const void* data, int32_t length, bool guaranteed) {
    if (length < 0 || length > maxMessage()) return 0;
    for (int m = 0; m < machines_; ++m) {
        if (m == self_ || (to != 0 && to != m + 1)) continue;
        if (!guaranteed && loss_ > 0 && int(draw() % 100) < loss_) continue;
        std::vector<uint8_t>& q = outbox_[m];
        clock_.inbound[m].fetch_add(1);  // before the receiver can take it
        clock_.posted.fetch_add(1);
        uint8_t header[8];
        storeLe<int32_t>(header, self_ + 1);
        storeLe<int32_t>(header + 4, length);
        q.insert(q.end(), header, header + 8);
        q.insert(q.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    }
    flush();
    cSharedClock::announce(clock_);
    return 1;
}

void cPipeTransport::flush() {
    for (int m = 0; m < machines_; ++m) {
        std::vector<uint8_t>& q = outbox_[m];
        while (!q.empty()) {
            const ssize_t n = ::write(out_[m], q.data(), q.size());
            if (n <= 0) break;
            q.erase(q.begin(), q.begin() + n);
        }
    }
}

int cPipeTransport::collect() {
    int arrived = 0;
    for (int m = 0; m < machines_; ++m)
        if (m != self_) arrived += readFrom(m);
    return arrived;
}

// Whole frames leave the count of messages on their way as they enter the inbox.
int cPipeTransport::readFrom(int m) {
    uint8_t chunk[8192];
    for (;;) {
        const ssize_t n = ::read(in_[m], chunk, sizeof chunk);
        if (n <= 0) break;
        partial_[m].insert(partial_[m].end(), chunk, chunk + n);
    }
    std::vector<uint8_t>& p = partial_[m];
    size_t at = 0;
    int arrived = 0;
    while (p.size() - at >= 8) {
        const size_t length = size_t(loadLe<int32_t>(p.data() + at + 4));
        if (p.size() - at < 8 + length) break;
        std::vector<uint8_t> message(p.begin() + long(at), p.begin() + long(at + 8 + length));
        message.erase(message.begin() + 4, message.begin() + 8);  // keep the sender, drop the length
        inbox_.push_back(std::move(message));
        clock_.inbound[self_].fetch_sub(1);
        ++arrived;
        at += 8 + length;
    }
    p.erase(p.begin(), p.begin() + long(at));
    return arrived;
}

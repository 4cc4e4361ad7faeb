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

// A message posted at one time is received from the next time on, the
// earliest posted first and, among those posted at one time, the lowest
// sender's first: what a machine reads at a time never depends on how the
// processes were scheduled within it.
int cPipeTransport::receive(int32_t& from, void* buffer, int32_t& length) {
    flush();
    collect();
    const uint32_t now = cSharedClock::timeOf(clock_);
    for (;;) {
        auto next = inbox_.end();
        for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
            if (it->postedMs >= now) continue;
            if (next == inbox_.end() || it->postedMs < next->postedMs ||
                (it->postedMs == next->postedMs && it->sender < next->sender))
                next = it;
        }
        if (next == inbox_.end()) return 0;
        tInMessage message = std::move(*next);
        inbox_.erase(next);
        const int32_t size = int32_t(message.bytes.size());
        if (size > length) continue;
        std::memcpy(buffer, message.bytes.data(), size_t(size));
        from = message.sender;
        length = size;
        return 1;
    }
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
        uint8_t header[kFrameHeader];
        storeLe<int32_t>(header, self_ + 1);
        storeLe<int32_t>(header + 4, length);
        storeLe<uint32_t>(header + 8, cSharedClock::timeOf(clock_));
        q.insert(q.end(), header, header + kFrameHeader);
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
    while (p.size() - at >= kFrameHeader) {
        const size_t length = size_t(loadLe<int32_t>(p.data() + at + 4));
        if (p.size() - at < kFrameHeader + length) break;
        tInMessage message;
        message.sender = loadLe<int32_t>(p.data() + at);
        message.postedMs = loadLe<uint32_t>(p.data() + at + 8);
        message.bytes.assign(p.begin() + long(at + kFrameHeader), p.begin() + long(at + kFrameHeader + length));
        inbox_.push_back(std::move(message));
        clock_.inbound[self_].fetch_sub(1);
        ++arrived;
        at += kFrameHeader + length;
    }
    p.erase(p.begin(), p.begin() + long(at));
    return arrived;
}

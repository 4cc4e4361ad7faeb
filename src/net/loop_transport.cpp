// The in-process transport: single player, and K machines for tests.
#include "net/loop_transport.h"

#include <algorithm>
#include <cstring>

#include "base/byte_codec.h"

cLoopNetwork::cLoopNetwork(plat::TickSource clock) : clock_(clock ? clock : plat::tickCount) {}

cLoopNetwork::~cLoopNetwork() = default;

// Null both for an id that never joined and for one that was destroyed, so callers treat the two
// alike.
cLoopNetwork::tMachine* cLoopNetwork::machine(int32_t playerId) {
    for (tMachine& m : machines_)
        if (m.id == playerId) return m.present ? &m : nullptr;
    return nullptr;
}

cLoopTransport* cLoopNetwork::join(int32_t playerId) {
    if (playerId == TRANSPORT_SYSTEM_SENDER) return nullptr;
    // Destroyed machines keep their entry and count here too, so an id is never handed out twice.
    for (const tMachine& m : machines_)
        if (m.id == playerId) return nullptr;
    machines_.push_back(tMachine{playerId, std::make_unique<cLoopTransport>(*this, playerId), {}, true});
    // The network keeps ownership. The transport has its own heap allocation, so this pointer
    // stays valid when machines_ grows.
    return machines_.back().transport.get();
}

void cLoopNetwork::destroyPlayer(int32_t playerId) {
    tMachine* gone = machine(playerId);
    if (!gone) return;
    // Marked absent before the notices go out, so the departed player gets none and its later
    // posts and receives do nothing.
    gone->present = false;
    gone->inbox.clear();
    uint8_t notice[kTransportNoticeBytes];
    ByteWriter writer(notice, sizeof notice);
    writer.i32(0, TRANSPORT_PLAYER_DESTROYED);
    writer.i32(4, playerId);
    for (tMachine& m : machines_)
        if (m.present) deliver(TRANSPORT_SYSTEM_SENDER, m, notice, sizeof notice, true);
}

void cLoopNetwork::announceHost(int32_t playerId) {
    tMachine* m = machine(playerId);
    if (!m) return;
    uint8_t notice[kTransportNoticeBytes];
    ByteWriter writer(notice, sizeof notice);
    writer.i32(0, TRANSPORT_BECAME_HOST);
    writer.i32(4, playerId);
    deliver(TRANSPORT_SYSTEM_SENDER, *m, notice, sizeof notice, true);
}

void cLoopNetwork::setLoss(int32_t percent, uint32_t seed) {
    lossPercent_ = std::clamp(percent, 0, 100);
    // Zero would make every later xorshift draw zero.
    seed_ = seed ? seed : 1;
}

void cLoopNetwork::setDelay(int32_t ms, int32_t jitterMs) {
    delayMs_ = std::max(ms, 0);
    jitterMs_ = std::max(jitterMs, 0);
}

// xorshift32: the network's own draws, apart from the game's.
uint32_t cLoopNetwork::draw() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
}

// Bypasses loss, the drop filter, the counters and the check that the sender is present, so any
// sender id can be used.
void cLoopNetwork::inject(int32_t from, int32_t to, const void* data, int32_t length) {
    tMachine* m = machine(to);
    if (m && length >= 0) deliver(from, *m, data, length, true);
}

void cLoopNetwork::deliver(int32_t from, tMachine& to, const void* data, int32_t length, bool guaranteed) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t due = clock_() + uint32_t(delayMs_);
    // The + 1 makes the full jitter reachable: 50 gives 0 to 50 ms. Guaranteed messages get only
    // the fixed delay.
    if (!guaranteed && jitterMs_ > 0) due += draw() % uint32_t(jitterMs_ + 1);
    // Messages between one pair of machines keep their order.
    for (auto it = to.inbox.rbegin(); it != to.inbox.rend(); ++it) {
        if (it->from != from) continue;
        // The signed difference keeps the comparison right when the tick count wraps. With delay
        // 100, a message sent at 1000 with jitter 50 is due at 1150; one sent at 1010 with jitter
        // 0 would be due at 1110 and is held to 1150. The sender's newest message is enough to
        // check, as it was itself held behind the earlier ones.
        if (int32_t(due - it->due) < 0) due = it->due;
        break;
    }
    to.inbox.push_back(tMessage{from, due, std::vector<uint8_t>(bytes, bytes + length)});
}

void cLoopNetwork::post(int32_t from, int32_t to, const void* data, int32_t length, bool guaranteed) {
    if (!machine(from)) return;
    for (tMachine& m : machines_) {
        if (!m.present || m.id == from || (to != 0 && m.id != to)) continue;
        // Counted per recipient and before the loss check, so lost messages are included.
        sent_ += 1;
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Draws run from 0 to 99, so 100 percent drops everything. At 0 percent no draw is used
        // up, and the filter sees only what the draw let through.
        const bool dropped = !guaranteed && ((lossPercent_ > 0 && int32_t(draw() % 100) < lossPercent_) ||
                                             (dropFilter_ && dropFilter_(from, m.id, bytes, length)));
        if (dropped) {
            lost_ += 1;
            continue;
        }
        deliver(from, m, data, length, guaranteed);
    }
}

int cLoopTransport::send(int32_t to, const void* data, int32_t length) {
    if (!data || length <= 0 || length > network_.maxMessage()) return 0;
    // The result says the arguments were accepted, not that anything arrived.
    network_.post(id_, to, data, length, false);
    return 1;
}

int cLoopTransport::sendGuaranteed(int32_t to, const void* data, int32_t length) {
    if (!data || length <= 0 || length > network_.maxMessage()) return 0;
    network_.post(id_, to, data, length, true);
    return 1;
}

int cLoopTransport::receive(int32_t& from, void* buffer, int32_t& length) {
    cLoopNetwork::tMachine* self = network_.machine(id_);
    if (!self) return 0;
    const uint32_t now = network_.clock_();
    auto& inbox = self->inbox;
    // The oldest message that is due; a later sender's due message may pass
    // an earlier sender's delayed one.
    for (auto it = inbox.begin(); it != inbox.end(); ++it) {
        if (int32_t(now - it->due) < 0) continue;
        const int32_t size = int32_t(it->bytes.size());
        if (size > length || (size > 0 && !buffer)) {
            inbox.erase(it);
            // The erase invalidated the iterator, so the search restarts. An unfit message is
            // discarded, and length still holds the caller's capacity.
            return receive(from, buffer, length);
        }
        if (size > 0) std::memcpy(buffer, it->bytes.data(), size_t(size));
        from = it->from;
        length = size;
        inbox.erase(it);
        return 1;
    }
    return 0;
}

// The start handshake of a networked session: the host calls every player
// with -17 and collects their answers; it then tells everyone who is present
// with -18. Players that did not answer start absent, and the host's first
// pump drops them through the turn stream, so every machine meets the same
// removal at the same turn.
#include <cstring>

#include "base/byte_codec.h"
#include "base/timer_lib.h"
#include "net/protocol.h"

namespace {

enum : int32_t {
    kPhaseNone = 0,
    kPhaseHostCollect = 1,  // the host waits for the answers
    kPhaseHostSettle = 2,   // the host has sent -18 and waits a second
    kPhaseClientCall = 3,   // a client waits for the host's call
    kPhaseClientAck = 4,    // a client has answered and waits for -18
};

constexpr int32_t kStartBytes = 5;

}  // namespace

int cProtocol::openHandshake() {
    std::memset(presence_, 0, sizeof presence_);
    startAnswers_ = 0;
    state_ = PROTOSTATE_STARTING;
    timer_->setTicks(0);
    timer_->start();
    if (isHost_) {
        transport_->closeSessionToJoin();
        presence_[localSlot_] = 1;
        sendStart(0);
        startPhase_ = kPhaseHostCollect;
    } else {
        startPhase_ = kPhaseClientCall;
    }
    return pumpStart();
}

int cProtocol::pumpStart() {
    if (startPhase_ == kPhaseNone) return state_ == PROTOSTATE_RUNNING ? 1 : 0;
    return isHost_ ? hostStartStep() : clientStartStep();
}

int cProtocol::failStart() {
    startPhase_ = kPhaseNone;
    state_ = PROTOSTATE_CLOSED;
    timer_->stop();
    return 0;
}

void cProtocol::sendStart(int32_t to) {
    ByteWriter writer(packet_, kStartBytes);
    writer.i32(0, PROTOMSG_START);
    writer.u8(4, uint8_t(localSlot_));
    transport_->send(to, packet_, kStartBytes);
    startSentAt_ = now();
}

// --- host ------------------------------------------------------------------------------

int cProtocol::hostStartStep() {
    if (startPhase_ == kPhaseHostSettle) return now() - startAckAt_ >= timer_->rate() ? finishStart() : -1;
    int32_t from = 0;
    int32_t length = 0;
    while (receive(from, length)) hostStartMessage(from, length);
    if (now() - startSentAt_ > params_.resendInterval / 2) sendStart(0);
    if (now() < params_.startTimeout && startAnswers_ < playerCount_ - 1) return -1;

    markAbsentAtStart();
    int32_t present = 0;
    for (int32_t slot = 0; slot < playerCount_; ++slot) present += presence_[slot] == 1 ? 1 : 0;
    if (present < 2) return failStart();
    ByteWriter writer(packet_, size_t(4 + playerCount_));
    writer.i32(0, PROTOMSG_START_ACK);
    for (int32_t slot = 0; slot < playerCount_; ++slot) writer.u8(size_t(4 + slot), presence_[slot]);
    sendToAll(4 + playerCount_);
    startAckAt_ = now();
    startPhase_ = kPhaseHostSettle;
    return -1;
}

// An answer counts only from the player of the slot it names, so no machine
// can answer for another one.
void cProtocol::hostStartMessage(int32_t from, int32_t length) {
    ByteReader reader(packet_, size_t(length));
    if (from == TRANSPORT_SYSTEM_SENDER) {
        if (length < kTransportNoticeBytes || reader.i32(0) != TRANSPORT_PLAYER_DESTROYED) return;
        const int32_t slot = slotOf(reader.i32(4));
        if (slot < 0 || slot == localSlot_) return;
        if (presence_[slot] == 0) ++startAnswers_;
        presence_[slot] = 2;
        return;
    }
    if (length != kStartBytes || reader.i32(0) != PROTOMSG_START) return;
    const int32_t slot = reader.u8(4);
    if (slot >= playerCount_ || slot == localSlot_ || players_[slot].id != from || presence_[slot] != 0) return;
    presence_[slot] = 1;
    ++startAnswers_;
}

// Slots never heard are absent; absent slots look silent for the whole drop
// time, so the first pump drops them.
void cProtocol::markAbsentAtStart() {
    for (int32_t slot = 0; slot < playerCount_; ++slot) {
        if (presence_[slot] == 0) presence_[slot] = 2;
        if (presence_[slot] == 2) players_[slot].lastHeard = -params_.dropTimeout;
    }
}

// --- client ----------------------------------------------------------------------------

int cProtocol::clientStartStep() {
    int32_t from = 0;
    int32_t length = 0;
    while (receive(from, length)) {
        const int result = clientStartMessage(from, length);
        if (result >= 0) return result ? finishStart() : failStart();
    }
    if (now() >= params_.startTimeout) return failStart();
    if (startPhase_ == kPhaseClientAck && now() - startSentAt_ > params_.resendInterval / 2) sendStart(hostId_);
    return -1;
}

// -1 keep waiting, 0 the start failed, 1 the host's presence list arrived.
int cProtocol::clientStartMessage(int32_t from, int32_t length) {
    ByteReader reader(packet_, size_t(length));
    if (from == TRANSPORT_SYSTEM_SENDER) {
        if (length < kTransportNoticeBytes || reader.i32(0) != TRANSPORT_PLAYER_DESTROYED) return -1;
        const int32_t id = reader.i32(4);
        return id == hostId_ || id == localId() ? 0 : -1;
    }
    if (slotOf(from) < 0 || length < 4) return -1;
    const int32_t code = reader.i32(0);
    if (code == PROTOMSG_START && length == kStartBytes && startPhase_ == kPhaseClientCall) {
        sendStart(hostId_);
        startPhase_ = kPhaseClientAck;
        return -1;
    }
    if (code != PROTOMSG_START_ACK || from != hostId_ || length != 4 + playerCount_ || startPhase_ != kPhaseClientAck)
        return -1;
    for (int32_t slot = 0; slot < playerCount_; ++slot) {
        presence_[slot] = reader.u8(size_t(4 + slot));
        if (presence_[slot] == 2) players_[slot].lastHeard = -params_.dropTimeout;
    }
    return 1;
}

// The lockstep protocol object: the session, the pump, the step clock, the
// order, chat and event queues, and the host's watch over the players.
#include "net/protocol.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/byte_codec.h"
#include "base/timer_lib.h"
#include "platform/clock.h"

cProtocol* protocol = nullptr;

int32_t redundantTurnsFor(int32_t playerCount) {
    static const int32_t kRedundant[9] = {0, 0, 1, 1, 1, 1, 1, 0, 0};
    return playerCount >= 0 && playerCount <= 8 ? kRedundant[playerCount] : 0;
}

int32_t turnRecordSize(const uint8_t* bytes, int32_t available) {
    if (!bytes || available < kTurnRecordHeader) return 0;
    ByteReader reader(bytes, size_t(available));
    int32_t at = kTurnRecordHeader;
    for (int32_t entry = 0, count = reader.u8(8); entry < count; ++entry) {
        if (!reader.fits(size_t(at), kTurnEntryHeader)) return 0;
        const int32_t length = reader.u16(size_t(at + 1));
        if (!reader.fits(size_t(at + kTurnEntryHeader), size_t(length))) return 0;
        at += kTurnEntryHeader + length;
    }
    return at;
}

int checkTurnRecord(const uint8_t* bytes, int32_t length, int32_t playerCount) {
    if (length > kTurnRecordBytes || turnRecordSize(bytes, length) != length) return 0;
    ByteReader reader(bytes, size_t(length));
    for (int32_t at = kTurnRecordHeader; at < length;) {
        const int32_t size = reader.u16(size_t(at + 1));
        if (reader.u8(size_t(at)) >= playerCount || size > kMaxOrderBlock) return 0;
        at += kTurnEntryHeader + size;
    }
    return 1;
}

cProtocol::~cProtocol() { release(); }

int cProtocol::init(cProtocolTransport* transport, cTimerLib* timer, const tProtocolSizes& sizes) {
    release();
    if (!transport || !timer) return 0;
    cRingQueue* queues[4] = {&turns_, &ownOrders_, &chat_, &events_};
    for (int i = 0; i < 4; ++i) {
        if (!queues[i]->create(sizes.bytes[i], sizes.slots[i])) {
            release();
            return 0;
        }
    }
    transport_ = transport;
    timer_ = timer;
    sizes_ = sizes;
    pacing_ = sizes.pacing;
    checksumDelay_ = std::clamp(sizes.checksumDelay, 2, 16);
    return 1;
}

void cProtocol::release() {
    close();
    turns_.release();
    ownOrders_.release();
    held_.clear();
    heldOwn_ = 0;
    chat_.release();
    events_.release();
    transport_ = nullptr;
    timer_ = nullptr;
    sizes_ = {};
}

int32_t cProtocol::now() const { return timer_->getTicks(); }

int32_t cProtocol::slotOf(int32_t playerId) const {
    for (int32_t slot = 0; slot < playerCount_; ++slot)
        if (players_[slot].id == playerId) return slot;
    return -1;
}

bool cProtocol::playerActive(int32_t slot) const {
    return slot >= 0 && slot < playerCount_ && players_[slot].active != 0;
}

void cProtocol::queueEvent(int32_t code, int32_t playerId) {
    uint8_t item[8];
    ByteWriter writer(item, sizeof item);
    writer.i32(0, code);
    writer.i32(4, playerId);
    events_.push(item, sizeof item);
}

int cProtocol::nextEvent(tProtocolEvent& event) {
    uint8_t item[8];
    int32_t length = sizeof item;
    if (!events_.get(events_.oldestSequence(), item, length) || length != 8) return 0;
    ByteReader reader(item, sizeof item);
    event.code = reader.i32(0);
    event.playerId = reader.i32(4);
    // The battle ends on this one; it keeps being reported until it does.
    if (event.code != PROTOEV_GAME_CLOSED) events_.dropOldest();
    return 1;
}

// --- session ----------------------------------------------------------------------

namespace {

bool paramsOk(const tProtocolParams& params) {
    if (params.playerCount < 1 || params.playerCount > kProtocolMaxPlayers) return false;
    if (params.playerCount > 1 && !params.playerIds) return false;
    return params.stepLength > 0 && params.stepsPerTurn > 0 && params.catchUpSpacing >= 0 &&
           params.maxExtraDelay >= 0 && params.redundantTurns >= 0 && params.orderResendTurns >= 0;
}

}  // namespace

int cProtocol::startSlots(const tProtocolParams& params) {
    std::memset(players_, 0, sizeof players_);
    std::memset(leftInStream_, 0, sizeof leftInStream_);
    for (int32_t& report : reports_) report = -1;
    if (params.playerCount == 1) {
        players_[0] = {0, 0, turnLength_, 0, 0, 1, 0};
        localSlot_ = 0;
        isHost_ = 1;
        hostId_ = 0;
        return 1;
    }
    localSlot_ = -1;
    bool hostFound = false;
    for (int32_t slot = 0; slot < params.playerCount; ++slot) {
        const int32_t id = params.playerIds[slot];
        // Id 0 marks the transport's own notices; ids must tell players apart.
        if (id == TRANSPORT_SYSTEM_SENDER || std::find(params.playerIds, params.playerIds + slot, id) !=
                                                 params.playerIds + slot)
            return 0;
        players_[slot] = {id, 0, turnLength_, 0, 0, 1, 0};
        if (id == params.localId) localSlot_ = slot;
        hostFound = hostFound || id == params.hostId;
    }
    if (localSlot_ < 0 || !hostFound) {
        localSlot_ = 0;
        return 0;
    }
    hostId_ = params.hostId;
    isHost_ = params.hostId == params.localId ? 1 : 0;
    return 1;
}

void cProtocol::resetSession(const tProtocolParams& params) {
    params_ = params;
    params_.jitterWindow = std::clamp(params.jitterWindow, 1, 255);
    std::memset(lateness_, 0, sizeof lateness_);
    extraDelay_ = 0;
    turnLength_ = params.stepLength * params.stepsPerTurn;
    lastSentToHost_ = hostHeard_ = turnLength_;
    stepDue_ = params.stepLength + turnLength_;
    refTurn_ = latestTurn_ = params.firstTurn;
    refTime_ = latestTime_ = turnLength_;
    turnTime_ = lastLatencyTable_ = 0;
    waitingHost_ = 0;
    turns_.restartAt(params.firstTurn);
    ownOrders_.clear();
    held_.clear();
    heldOwn_ = 0;
    chat_.clear();
    events_.clear();
}

int cProtocol::beginStart(const tProtocolParams& params) {
    if (!transport_ || !timer_ || !paramsOk(params)) return 0;
    if (state_ != PROTOSTATE_CLOSED && state_ != PROTOSTATE_LEAVING) close();
    resetSession(params);
    if (!startSlots(params)) return 0;
    reportCount_ = 0;
    playerCount_ = params.playerCount;
    // Every block must fit a turn that one packet carries.
    if (transport_->maxMessage() - 4 < kTurnRecordHeader + kTurnEntryHeader + kMaxOrderBlock) return 0;
    state_ = PROTOSTATE_RUNNING;
    turnOpen_ = reanchor_ = 0;
    lastTurn_ = params.firstTurn - 1;
    currentTurn_ = params.firstTurn;
    stepIndex_ = params.stepsPerTurn;
    repeatFrom_ = params.firstTurn;
    repeatAsker_ = -1;
    std::memset(checksums_, 0, sizeof checksums_);
    std::memset(peerChecksums_, 0, sizeof peerChecksums_);
    std::memset(splitWith_, 0, sizeof splitWith_);
    splitTurn_ = 0;
    fellBehind_ = 0;
    playsAlone_ = 0;
    startAssembly(params.firstTurn, 0);
    stats_ = {};
    stats_.lastSeenTurn = params.firstTurn - 1;
    if (playerCount_ == 1) return finishStart();
    return openHandshake();
}

int cProtocol::start(const tProtocolParams& params) {
    int result = beginStart(params);
    while (result < 0) {
        if (params.idle)
            params.idle();
        else
            plat::sleepMs(1);
        result = pumpStart();
    }
    return result;
}

int cProtocol::finishStart() {
    startPhase_ = 0;
    state_ = PROTOSTATE_RUNNING;
    timer_->stop();
    timer_->setTicks(turnLength_);
    return 1;
}

void cProtocol::leave() {
    if (state_ == PROTOSTATE_CLOSED) return;
    state_ = PROTOSTATE_LEAVING;
    if (playerCount_ > 1) {
        ByteWriter(packet_, 4).i32(0, PROTOMSG_LEAVING);
        sendToAll(4);
    }
    queueEvent(PROTOEV_GAME_CLOSED, localId());
}

void cProtocol::close() {
    if (state_ == PROTOSTATE_CLOSED) return;
    if (state_ != PROTOSTATE_LEAVING) leave();
    state_ = PROTOSTATE_CLOSED;
    if (timer_) timer_->stop();
}

int cProtocol::pump() {
    if (state_ == PROTOSTATE_ELECTING || state_ == PROTOSTATE_AWAIT_HOST) {
        pumpMigration();
        return 0;
    }
    if (state_ != PROTOSTATE_RUNNING) return 0;
    if (isHost_)
        pumpHost();
    else
        pumpClient();
    return state_ == PROTOSTATE_RUNNING ? 1 : 0;
}

void cProtocol::pumpHost() {
    receiveAsHost();
    const int32_t t = now();
    for (int32_t slot = 0; slot < playerCount_; ++slot) {
        tPlayer& player = players_[slot];
        if (slot == localSlot_ || !player.active) continue;
        if (!player.lagging && t - player.lastHeard > 2 * params_.resendInterval) markLagging(slot);
        if (player.active && t - player.lastHeard > params_.dropTimeout) dropPlayer(slot);
    }
    if (t - turnTime_ >= turnLength_) sendTurn();
    if (state_ == PROTOSTATE_RUNNING && t - lastLatencyTable_ >= params_.latencyInterval) sendLatencyTable();
}

void cProtocol::pumpClient() {
    receiveAsClient();
    if (state_ != PROTOSTATE_RUNNING || isHost_) return;
    const int32_t t = now();
    if (t - lastSentToHost_ > params_.resendInterval) {
        ByteWriter(packet_, 4).i32(0, PROTOMSG_KEEPALIVE);
        sendToHost(4);
    }
    if (!waitingHost_ && t - hostHeard_ > 2 * params_.resendInterval) {
        waitingHost_ = 1;
        queueEvent(PROTOEV_WAITING_HOST, hostId_);
    }
    if (t - hostHeard_ > params_.dropTimeout) hostLost();
}

// --- sending --------------------------------------------------------------------

void cProtocol::sendToHost(int32_t length) {
    transport_->send(hostId_, packet_, length);
    lastSentToHost_ = now();
}

void cProtocol::sendToAll(int32_t length) { transport_->sendGuaranteed(0, packet_, length); }

void cProtocol::sendToActive(int32_t length, bool guaranteed) {
    for (int32_t slot = 0; slot < playerCount_; ++slot) {
        if (slot == localSlot_ || !players_[slot].active) continue;
        if (guaranteed)
            transport_->sendGuaranteed(players_[slot].id, packet_, length);
        else
            transport_->send(players_[slot].id, packet_, length);
    }
}

int cProtocol::sendOrders(const void* data, int32_t length) {
    // An empty block would read as a "player left" marker in the turn.
    if (state_ == PROTOSTATE_CLOSED || !data || length <= 0 || length > kMaxOrderBlock) return 0;
    if (isHost_) {
        // Blocks kept back from before this machine was host go first, so
        // the order holds.
        if (keptOwnOrders() > 0 || !takeBlock(data, length, localSlot_)) {
            if (!pushOwnOrder(data, length)) return 0;
        }
        stats_.ordersSent += 1;
        return 1;
    }
    const int32_t sequence = ownOrders_.nextSequence();
    if (!pushOwnOrder(data, length)) return 0;
    ByteWriter writer(packet_, kOrdersHeader);
    writer.i32(0, sequence);
    writer.u16(4, uint16_t(stats_.avgLatency));
    writer.u8(6, uint8_t(stats_.avgPacketLoss));
    std::memcpy(packet_ + kOrdersHeader, data, size_t(length));
    sendToHost(kOrdersHeader + length);
    stats_.ordersSent += 1;
    return 1;
}

int cProtocol::pushOwnOrder(const void* data, int32_t length) {
    uint8_t item[kOwnOrderHeader + kMaxOrderBlock];
    ByteWriter writer(item, sizeof item);
    writer.i32(0, lastTurn_ + 1);
    writer.i32(4, now());
    writer.i32(8, ownOrders_.nextSequence());
    writer.u16(12, uint16_t(stats_.avgLatency));
    writer.u8(14, uint8_t(stats_.avgPacketLoss));
    std::memcpy(item + kOwnOrderHeader, data, size_t(length));
    return ownOrders_.push(item, kOwnOrderHeader + length);
}

int32_t cProtocol::pendingOwnOrders() const { return keptOwnOrders() + heldOwn_; }

int32_t cProtocol::keptOwnOrders() const { return ownOrders_.nextSequence() - ownOrders_.oldestSequence(); }

int cProtocol::sendChat(const void* text, int32_t length, int32_t target) {
    if (state_ == PROTOSTATE_CLOSED || !text || length <= 0 || length > kMaxChatBytes) return 0;
    ByteWriter(packet_, 4).i32(0, PROTOMSG_CHAT);
    std::memcpy(packet_ + 4, text, size_t(length));
    if (playerCount_ > 1) transport_->sendGuaranteed(target, packet_, 4 + length);
    lastSentToHost_ = now();
    return 1;
}

int cProtocol::nextChat(void* buffer, int32_t& length, int32_t& senderId) {
    uint8_t item[kProtocolPacketBytes];
    int32_t size = sizeof item;
    while (chat_.get(chat_.oldestSequence(), item, size)) {
        chat_.dropOldest();
        // Longer than the caller can take: dropped, so later texts still come.
        if (size - 1 <= length && size >= 1) {
            std::memcpy(buffer, item + 1, size_t(size - 1));
            length = size - 1;
            senderId = players_[item[0]].id;
            return 1;
        }
        size = sizeof item;
    }
    return 0;
}

void cProtocol::queueChat(int32_t slot, int32_t length) {
    // The item is {slot, text}: the slot byte takes the code's last byte.
    packet_[3] = uint8_t(slot);
    chat_.push(packet_ + 3, length - 3);
}

int cProtocol::playerLatencies(tPlayerLatency rows[kProtocolMaxPlayers]) const {
    int32_t count = 0;
    for (int32_t slot = 0; slot < playerCount_; ++slot) {
        const tPlayer& player = players_[slot];
        if (!player.active) continue;
        const bool hostWaited = !isHost_ && player.id == hostId_ && waitingHost_;
        rows[count++] = {player.id, player.latency, player.packetLoss, uint8_t(hostWaited ? 1 : player.lagging)};
    }
    return count;
}

tProtocolStats cProtocol::loopStats() const {
    tProtocolStats out = stats_;
    out.accTimer = extraDelay_;
    out.numPend = pendingOwnOrders();
    if (latestTurn_ < refTurn_ + 10)
        out.avgRefresh = float(params_.stepLength);
    else
        out.avgRefresh = float(latestTime_ - refTime_) / float((latestTurn_ - refTurn_) * params_.stepsPerTurn);
    return out;
}

int cProtocol::turnRecord(int32_t turn, uint8_t* buffer, int32_t& length) const {
    return turns_.get(turn, buffer, length);
}

// --- step clock and turn reading ---------------------------------------------------------

void cProtocol::setTickLength(int32_t stepLength) {
    if (stepLength <= 0) return;
    params_.stepLength = stepLength;
    turnLength_ = params_.stepsPerTurn * stepLength;
    refTurn_ = latestTurn_;
    refTime_ = latestTime_;
}

// Due time of the step after the current one, from the reference anchor: a
// fixed step length while fewer than ten turns were measured, else the
// measured pace of arriving turns.
int32_t cProtocol::scheduleStep() const {
    const int32_t spt = params_.stepsPerTurn;
    const int64_t steps = int64_t(currentTurn_ - refTurn_) * spt + stepIndex_;
    if (latestTurn_ < refTurn_ + 10) return int32_t(refTime_ + steps * params_.stepLength);
    const double pace = double(latestTime_ - refTime_) / double(int64_t(latestTurn_ - refTurn_) * spt);
    return refTime_ + int32_t(int64_t(pace * double(steps) + 0.5));
}

void cProtocol::advanceStep() {
    const int32_t t = now();
    const int32_t t0 = stepDue_;
    stepIndex_ += 1;
    int32_t due = scheduleStep();
    if (t >= extraDelay_ + due) {
        // Behind: catch up at the least spacing, or start afresh when more
        // than a turn behind.
        if (t - extraDelay_ - t0 > turnLength_)
            due = t + params_.catchUpSpacing - extraDelay_;
        else
            due = t0 + params_.catchUpSpacing;
    }
    stepDue_ = due;
}

int cProtocol::nextTick(int32_t& out) {
    if (state_ == PROTOSTATE_CLOSED) return 0;
    if (stepIndex_ < params_.stepsPerTurn) {
        if (now() < extraDelay_ + stepDue_) return 0;
        advanceStep();
        if (stepIndex_ < params_.stepsPerTurn) {
            out = stepIndex_;
            return 1;
        }
    }
    if (currentTurn_ >= turns_.nextSequence()) {
        stats_.waitSync += 1;
        return 0;
    }
    out = currentTurn_;
    if (!turnOpen_) openTurn();
    return 2;
}

void cProtocol::openTurn() {
    timer_->start();
    turnOpen_ = 1;
    executingSize_ = kTurnRecordBytes;
    if (!turns_.get(currentTurn_, executing_, executingSize_)) {
        std::memset(executing_, 0, kTurnRecordHeader);
        executingSize_ = kTurnRecordHeader;
    }
    readPos_ = kTurnRecordHeader;
    const int32_t checksum = ByteReader(executing_, kTurnRecordHeader).i32(4);
    // The host's measure a few turns back: a late second look, for a split
    // whose own checksum messages went astray.
    const int32_t hostSlot = slotOf(hostId_);
    if (!checkTurnChecksum(currentTurn_, checksum) && hostSlot >= 0)
        reportSplit(hostSlot, currentTurn_ - checksumDelay_ - 1);
}

int cProtocol::nextOrder(void* buffer, int32_t& length, int32_t& senderId) {
    if (!turnOpen_) return 0;
    ByteReader reader(executing_, size_t(executingSize_));
    while (readPos_ + kTurnEntryHeader <= executingSize_) {
        const int32_t slot = reader.u8(size_t(readPos_));
        const int32_t size = reader.u16(size_t(readPos_ + 1));
        const int32_t at = readPos_ + kTurnEntryHeader;
        if (at + size > executingSize_ || slot >= playerCount_) break;  // checked on arrival; never met
        readPos_ = at + size;
        if (size == 0) {
            leftInStream_[slot] = 1;
            if (players_[slot].active) markInactive(slot);
            continue;
        }
        // Re-reading the turn would meet the same block for ever: skip it.
        if (size > length) continue;
        std::memcpy(buffer, executing_ + at, size_t(size));
        length = size;
        senderId = players_[slot].id;
        return 1;
    }
    stepIndex_ = 0;
    turnOpen_ = 0;
    currentTurn_ += 1;
    stats_.accTicks = turns_.nextSequence() - currentTurn_;
    return 0;
}

void cProtocol::setTurnChecksum(int32_t turn, int32_t checksum) {
    const int64_t k = int64_t(lastTurn_) - turn;
    if (k >= 0 && k < 32) checksums_[k] = checksum;
    if (checksum == 0 || playerCount_ == 1 || playsAlone_) return;
    sendTurnChecksum(turn, checksum);
    // Peers that opened the turn first: their measures are here already.
    for (int32_t slot = 0; slot < playerCount_; ++slot) {
        const tPeerChecksum& peer = peerChecksums_[slot][turn & 31];
        if (slot != localSlot_ && peer.turn == turn && peer.checksum != 0 && peer.checksum != checksum)
            reportSplit(slot, turn);
    }
}

void cProtocol::sendTurnChecksum(int32_t turn, int32_t checksum) {
    if (state_ == PROTOSTATE_CLOSED || state_ == PROTOSTATE_LEAVING) return;
    ByteWriter writer(packet_, sizeof(tTurnChecksumMsg));
    writer.i32(offsetof(tTurnChecksumMsg, code), PROTOMSG_TURN_CHECKSUM);
    writer.i32(offsetof(tTurnChecksumMsg, turn), turn);
    writer.i32(offsetof(tTurnChecksumMsg, checksum), checksum);
    sendToActive(sizeof(tTurnChecksumMsg), true);
}

// A peer's measure of a turn: compared at once when this machine has opened
// that turn, else kept until it does, also when the peer leaves meanwhile (a
// machine that drifted leaves at once, and its last measures name the split).
// Once this machine plays alone, its turns are no longer the session's.
void cProtocol::peerChecksum(int32_t slot, int32_t turn, int32_t checksum) {
    if (checksum == 0 || playsAlone_) return;
    peerChecksums_[slot][turn & 31] = {turn, checksum};
    const int64_t k = int64_t(lastTurn_) - turn;
    if (k < 0 || k >= 32 || checksums_[k] == 0) return;
    if (checksums_[k] != checksum) reportSplit(slot, turn);
}

// A player that left may still name a split: its measure of a turn it ran in
// the session can come after the news of its leaving, which the host sends on
// another link. Nothing else from it counts.
void cProtocol::leftPlayerMessage(int32_t slot, int32_t length) {
    if (length == int32_t(sizeof(tTurnChecksumMsg)) && ByteReader(packet_, 4).i32(0) == PROTOMSG_TURN_CHECKSUM)
        turnChecksumMessage(slot);
}

// Read from the packet buffer once its length has been checked.
void cProtocol::turnChecksumMessage(int32_t slot) {
    ByteReader reader(packet_, sizeof(tTurnChecksumMsg));
    peerChecksum(slot, reader.i32(offsetof(tTurnChecksumMsg, turn)), reader.i32(offsetof(tTurnChecksumMsg, checksum)));
}

void cProtocol::reportSplit(int32_t slot, int32_t turn) {
    if (splitWith_[slot]) return;
    splitWith_[slot] = 1;
    splitTurn_ = turn;
    queueEvent(PROTOEV_OUT_OF_SYNC, localId());
}

bool cProtocol::splitWith(int32_t playerId) const {
    const int32_t slot = slotOf(playerId);
    return slot >= 0 && splitWith_[slot] != 0;
}

int cProtocol::checkTurnChecksum(int32_t turn, int32_t checksum) const {
    const int64_t k = int64_t(lastTurn_) + checksumDelay_ - turn + 1;
    if (k < 0 || k >= 32 || checksum == 0 || checksums_[k] == 0) return 1;
    return checksum == checksums_[k] ? 1 : 0;
}

void cProtocol::shiftChecksums() {
    std::memmove(checksums_ + 1, checksums_, sizeof checksums_ - sizeof checksums_[0]);
    checksums_[0] = 0;
}

// --- receiving: checks shared by host and client ------------------------------------------

int cProtocol::receive(int32_t& from, int32_t& length) {
    length = sizeof packet_;
    return transport_->receive(from, packet_, length);
}

// The exact length of a control message of `code`, -1 for a code this side
// does not know. Chat varies and is checked where it is queued.
int32_t cProtocol::controlLength(int32_t code) const {
    switch (code) {
    case PROTOMSG_RESEND: return 8;
    case PROTOMSG_KEEPALIVE: return 4;
    case PROTOMSG_DROPPED: return 5;
    case PROTOMSG_LEAVING: return 4;
    case PROTOMSG_LAST_TURN: return 8;
    case PROTOMSG_NEW_HOST: return 4 + playerCount_;
    case PROTOMSG_START: return 5;
    case PROTOMSG_START_ACK: return 4 + playerCount_;
    case PROTOMSG_LATENCY: return 4 + 4 * playerCount_;
    case PROTOMSG_TURN_CHECKSUM: return int32_t(sizeof(tTurnChecksumMsg));
    default: return -1;
    }
}

namespace {

// A chat message carries at least one byte of text, and its queue item
// ({slot, text}) must fit the chat queue.
bool chatLengthOk(int32_t length) { return length > 4 && length <= kProtocolPacketBytes; }

}  // namespace

// A notice of the transport (sender 0): a player's departure or the host
// role. The host drops the player through the turn stream; a client marks it
// gone and, when it was the host, lets the next pump find the host lost;
// during an election the player is only marked gone.
void cProtocol::transportNotice(int32_t length, int32_t role) {
    if (length < kTransportNoticeBytes) return;
    ByteReader reader(packet_, size_t(length));
    const int32_t kind = reader.i32(0);
    const int32_t id = reader.i32(4);
    if (kind == TRANSPORT_BECAME_HOST) {
        queueEvent(PROTOEV_BECAME_HOST, localId());
        return;
    }
    if (kind != TRANSPORT_PLAYER_DESTROYED || id == localId()) return;
    if (role == kNoticeAsHost) {
        dropPlayer(slotOf(id));
        return;
    }
    for (int32_t slot = 0; slot < playerCount_; ++slot)
        if (players_[slot].id == id && players_[slot].active) markInactive(slot);
    if (role == kNoticeAsClient && id == hostId_) {
        waitingHost_ = 1;
        hostHeard_ = now() - params_.dropTimeout - 1;
    }
}

// --- host ------------------------------------------------------------------------------

void cProtocol::receiveAsHost() {
    if (playerCount_ == 1) return;
    int32_t from = 0;
    int32_t length = 0;
    while (state_ == PROTOSTATE_RUNNING && isHost_ && receive(from, length)) {
        if (from == TRANSPORT_SYSTEM_SENDER) {
            transportNotice(length, kNoticeAsHost);
            continue;
        }
        const int32_t slot = slotOf(from);
        if (slot < 0 || slot == localSlot_ || length < 4) continue;
        if (!players_[slot].active) {
            leftPlayerMessage(slot, length);
            continue;
        }
        hostMessage(slot, length);
    }
}

void cProtocol::hostMessage(int32_t slot, int32_t length) {
    ByteReader reader(packet_, size_t(length));
    const int32_t code = reader.i32(0);
    // A malformed message changes nothing, not even the time last heard.
    const bool malformed = (code < 0 && code != PROTOMSG_CHAT && controlLength(code) != length) ||
                           (code == PROTOMSG_CHAT && !chatLengthOk(length)) ||
                           (code >= 0 && (length <= kOrdersHeader || length - kOrdersHeader > kMaxOrderBlock));
    if (malformed) return offence(slot, "a malformed message");
    if (code == PROTOMSG_RESEND && reader.i32(4) > lastTurn_ + 1)
        return offence(slot, "a request for turns not played yet");
    tPlayer& player = players_[slot];
    player.lastHeard = now();
    if (player.lagging) markRecovered(slot);
    switch (code) {
    case PROTOMSG_NEW_HOST:
    case PROTOMSG_LAST_TURN:
    case PROTOMSG_LEAVING: dropPlayer(slot); return;
    case PROTOMSG_CHAT: queueChat(slot, length); return;
    case PROTOMSG_TURN_CHECKSUM: turnChecksumMessage(slot); return;
    case PROTOMSG_RESEND:
        if (reader.i32(4) < repeatFrom_) {
            repeatFrom_ = reader.i32(4);
            repeatAsker_ = slot;
        }
        return;
    default:
        if (code >= 0) hostOrders(slot, length);
    }
}

void cProtocol::hostOrders(int32_t slot, int32_t length) {
    ByteReader reader(packet_, size_t(length));
    tPlayer& player = players_[slot];
    if (reader.i32(0) != player.nextSequence) {
        stats_.ordersRepeated += 1;
    } else if (takeBlock(packet_ + kOrdersHeader, length - kOrdersHeader, slot)) {
        // Only a block that went into the turn or is held for the next ones
        // is taken: one past the held blocks comes again with the sender's
        // resend and joins a later turn.
        player.latency = reader.u16(4);
        player.packetLoss = reader.u8(6);
        player.nextSequence += 1;
        stats_.ordersReceived += 1;
    }
    if (stats_.ordersReceived > 0) stats_.avgRepOrder = float(stats_.ordersRepeated) / float(stats_.ordersReceived);
}

void cProtocol::startAssembly(int32_t turn, int32_t checksum) {
    ByteWriter writer(assembly_, kTurnRecordHeader);
    writer.i32(0, turn);
    writer.i32(4, checksum);
    writer.u8(8, 0);
    assemblySize_ = kTurnRecordHeader;
}

int cProtocol::addToTurn(const void* data, int32_t length, int32_t slot) {
    // A turn that no packet can carry would stall every client for ever.
    const int32_t limit = std::min(kTurnRecordBytes, transport_->maxMessage() - 4);
    if (length < 0 || assemblySize_ + kTurnEntryHeader + length > limit || assembly_[8] == 255) return 0;
    ByteWriter writer(assembly_, kTurnRecordBytes);
    writer.u8(8, uint8_t(assembly_[8] + 1));
    writer.u8(size_t(assemblySize_), uint8_t(slot));
    writer.u16(size_t(assemblySize_ + 1), uint16_t(length));
    if (length > 0) writer.bytes(size_t(assemblySize_ + kTurnEntryHeader), data, size_t(length));
    assemblySize_ += kTurnEntryHeader + length;
    return 1;
}

// A block the host takes joins the turn under assembly, or waits behind the
// blocks held before it for the next turns: every block runs in the order
// the host took it, whoever sent it, so where a full turn splits them never
// depends on which machine sent which. 0 when neither has room.
int cProtocol::takeBlock(const void* data, int32_t length, int32_t slot) {
    const int32_t held = int32_t(held_.size());
    if (held == 0 && keptOwnOrders() == 0 && addToTurn(data, length, slot)) return 1;
    const bool own = slot == localSlot_;
    if (length < 0 || length > kMaxOrderBlock || held >= kHeldBlocks || (!own && held - heldOwn_ >= kHeldPeerBlocks))
        return 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    held_.push_back(tHeldBlock{slot, length > 0 ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>()});
    heldOwn_ += own ? 1 : 0;
    return 1;
}

// The held blocks join the turn under assembly, oldest first, while they fit.
void cProtocol::flushHeldBlocks() {
    while (!held_.empty()) {
        const tHeldBlock& block = held_.front();
        if (!addToTurn(block.bytes.data(), int32_t(block.bytes.size()), block.slot)) return;
        heldOwn_ -= block.slot == localSlot_ ? 1 : 0;
        held_.pop_front();
    }
}

// The host's own blocks kept back (from before it took the host role, or
// past the held blocks) join the turn under assembly, oldest first, while
// they fit.
void cProtocol::flushOwnOrders() {
    uint8_t item[kOwnOrderHeader + kMaxOrderBlock];
    int32_t length = sizeof item;
    while (ownOrders_.get(ownOrders_.oldestSequence(), item, length)) {
        if (!addToTurn(item + kOwnOrderHeader, length - kOwnOrderHeader, localSlot_)) return;
        ownOrders_.dropOldest();
        length = sizeof item;
    }
}

void cProtocol::sendTurn() {
    while (turns_.freeBytes() < assemblySize_ + kTurnEntryHeader && turns_.oldestSequence() < turns_.nextSequence())
        turns_.dropOldest();
    players_[localSlot_].lastHeard = now();
    if (currentTurn_ < turns_.oldestSequence()) {
        fellBehind_ = 1;
        leave();
        return;
    }
    if (repeatFrom_ < turns_.oldestSequence()) {
        if (repeatAsker_ >= 0) dropPlayer(repeatAsker_);
        repeatFrom_ = lastTurn_ + 1;
    }
    turns_.push(assembly_, assemblySize_);
    stats_.turnsTaken += 1;
    stats_.accTicks = turns_.nextSequence() - currentTurn_;
    std::memset(stats_.latencySamples, 0, sizeof stats_.latencySamples);
    std::memset(stats_.lossWindow, 0, sizeof stats_.lossWindow);
    stats_.lastSeenTurn = lastTurn_ + 1;
    stats_.avgLatency = stats_.avgPacketLoss = 0;
    players_[localSlot_].latency = 0;
    players_[localSlot_].packetLoss = 0;
    if (playerCount_ > 1) {
        repeatFrom_ = std::max(repeatFrom_ - params_.redundantTurns, turns_.oldestSequence());
        const int32_t length = buildTurnPacket();
        if (length > 0) sendToActive(length, false);
    }
    turnTime_ = pacing_ ? now() : turnTime_ + turnLength_;
    lastTurn_ += 1;
    latestTurn_ = lastTurn_;
    latestTime_ = turnTime_;
    shiftChecksums();
    startAssembly(lastTurn_ + 1, checksums_[checksumDelay_]);
    repeatFrom_ = lastTurn_ + 1;
    repeatAsker_ = -1;
    flushOwnOrders();
    if (keptOwnOrders() == 0) flushHeldBlocks();
}

// Records from the first turn to repeat on, as many as fit the packet; the
// packet never exceeds what the transport carries.
int32_t cProtocol::buildTurnPacket() {
    const int32_t limit = std::min<int32_t>(kProtocolPacketBytes, transport_->maxMessage());
    int32_t at = 4;
    int32_t count = 0;
    for (int32_t turn = repeatFrom_; turn < turns_.nextSequence(); ++turn) {
        int32_t length = limit - at;
        if (length <= 0 || !turns_.get(turn, packet_ + at, length)) break;
        at += length;
        count += 1;
    }
    if (count == 0) return 0;
    ByteWriter(packet_, 4).i32(0, count);
    if (count > stats_.maxTick) stats_.maxTick = count;  // packed: no reference to the field
    return at;
}

void cProtocol::sendLatencyTable() {
    lastLatencyTable_ = now();
    if (playerCount_ == 1) return;
    ByteWriter writer(packet_, size_t(4 + 4 * playerCount_));
    writer.i32(0, PROTOMSG_LATENCY);
    for (int32_t slot = 0; slot < playerCount_; ++slot) {
        const size_t at = size_t(4 + 4 * slot);
        writer.u16(at, players_[slot].latency);
        writer.u8(at + 2, players_[slot].packetLoss);
        writer.u8(at + 3, players_[slot].lagging);
    }
    sendToActive(4 + 4 * playerCount_, false);
}

// --- watch over the players -----------------------------------------------------------------

void cProtocol::markInactive(int32_t slot) {
    players_[slot].active = 0;
    queueEvent(PROTOEV_PLAYER_LEFT, players_[slot].id);
}

void cProtocol::markLagging(int32_t slot) {
    if (slot == localSlot_) return;
    players_[slot].lagging = 1;
    queueEvent(PROTOEV_PLAYER_LAGGING, players_[slot].id);
}

void cProtocol::markRecovered(int32_t slot) {
    players_[slot].lagging = 0;
    queueEvent(PROTOEV_PLAYER_RECOVERED, players_[slot].id);
}

// Every machine meets the removal at the same turn through the empty entry.
void cProtocol::dropPlayer(int32_t slot) {
    if (slot < 0 || slot >= playerCount_ || slot == localSlot_ || !players_[slot].active) return;
    markInactive(slot);
    ByteWriter writer(packet_, 5);
    writer.i32(0, PROTOMSG_DROPPED);
    writer.u8(4, uint8_t(slot));
    sendToAll(5);
    // The marker follows the blocks the player gave before it went.
    takeBlock(nullptr, 0, slot);
}

// Logged once per player; the message itself is dropped on every machine alike.
void cProtocol::offence(int32_t slot, const char* what) {
    const int32_t id = players_[slot].id;
    offences_.note(uint32_t(id), "player " + std::to_string(id), what);
}

// --- client ----------------------------------------------------------------------------

void cProtocol::receiveAsClient() {
    int32_t from = 0;
    int32_t length = 0;
    while (state_ == PROTOSTATE_RUNNING && !isHost_ && receive(from, length)) {
        if (from == TRANSPORT_SYSTEM_SENDER) {
            transportNotice(length, kNoticeAsClient);
            continue;
        }
        const int32_t slot = slotOf(from);
        if (slot < 0 || slot == localSlot_ || length < 4) continue;
        if (!players_[slot].active) {
            leftPlayerMessage(slot, length);
            continue;
        }
        clientMessage(slot, length);
    }
}

void cProtocol::clientMessage(int32_t slot, int32_t length) {
    ByteReader reader(packet_, size_t(length));
    const int32_t code = reader.i32(0);
    const bool fromHost = players_[slot].id == hostId_;
    if (code >= 0) {
        // Turns come from the host alone.
        if (fromHost) clientTurnPacket(slot, length);
        else offence(slot, "turns from a player who is not the host");
        return;
    }
    if (code == PROTOMSG_CHAT) {
        if (chatLengthOk(length)) queueChat(slot, length);
        else offence(slot, "a malformed message");
        return;
    }
    if (controlLength(code) != length) return offence(slot, "a malformed message");
    switch (code) {
    case PROTOMSG_LATENCY:
        if (!fromHost) return offence(slot, "the host's word from a player who is not the host");
        for (int32_t i = 0; i < playerCount_; ++i) {
            const size_t at = size_t(4 + 4 * i);
            players_[i].latency = reader.u16(at);
            players_[i].packetLoss = reader.u8(at + 2);
            players_[i].lagging = reader.u8(at + 3) ? 1 : 0;
        }
        return;
    case PROTOMSG_NEW_HOST: markInactive(slot); return;
    case PROTOMSG_LAST_TURN: storeReport(slot, reader.i32(4)); return;
    case PROTOMSG_TURN_CHECKSUM: turnChecksumMessage(slot); return;
    case PROTOMSG_LEAVING:
        if (fromHost) {
            waitingHost_ = 1;
            hostHeard_ = now() - params_.dropTimeout - 1;
        }
        markInactive(slot);
        return;
    case PROTOMSG_DROPPED: {
        const int32_t dropped = reader.u8(4);
        if (!fromHost) return offence(slot, "the host's word from a player who is not the host");
        if (dropped >= playerCount_) return offence(slot, "a malformed message");
        if (dropped == localSlot_)
            playOnAlone();
        else if (players_[dropped].active)
            markInactive(dropped);
        return;
    }
    default: return;
    }
}

// A report counts once per slot, so repeats cannot end an election early.
void cProtocol::storeReport(int32_t slot, int32_t lastTurn) {
    if (lastTurn < 0) return;
    if (reports_[slot] == -1) reportCount_ += 1;
    reports_[slot] = lastTurn;
}

// Checks the whole packet before anything is used: the record count, each
// record's size, slots and block lengths, and that the records are
// consecutive turns filling the packet exactly.
int cProtocol::checkTurnPacket(int32_t length, int32_t& count) const {
    if (length < 4 + kTurnRecordHeader) return 0;
    ByteReader reader(packet_, size_t(length));
    count = reader.i32(0);
    if (count < 1) return 0;
    int32_t at = 4;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t size = turnRecordSize(packet_ + at, length - at);
        if (size == 0 || !checkTurnRecord(packet_ + at, size, playerCount_)) return 0;
        if (k > 0 && reader.i32(size_t(at)) != reader.i32(4) + k) return 0;
        at += size;
    }
    return at == length ? 1 : 0;
}

void cProtocol::clientTurnPacket(int32_t slot, int32_t length) {
    int32_t count = 0;
    if (!checkTurnPacket(length, count)) return offence(slot, "a malformed turn packet");
    ByteReader reader(packet_, size_t(length));
    if (count > stats_.maxTick) stats_.maxTick = count;  // packed: no reference to the field
    // The newest record's turn: walk to the last record.
    int32_t at = 4;
    for (int32_t k = 0; k + 1 < count; ++k) at += turnRecordSize(packet_ + at, length - at);
    updateLossWindow(reader.i32(size_t(at)));
    if (reader.i32(4) > lastTurn_ + 1) {
        ByteWriter writer(packet_, 8);
        writer.i32(0, PROTOMSG_RESEND);
        writer.i32(4, lastTurn_ + 1);
        sendToHost(8);
        stats_.ticksFailed += 1;
        return;
    }
    at = 4;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t size = turnRecordSize(packet_ + at, length - at);
        if (reader.i32(size_t(at)) == lastTurn_ + 1 && !takeTurn(packet_ + at, size)) return;
        at += size;
    }
    resendOldestOrder();
}

void cProtocol::updateLossWindow(int32_t newestTurn) {
    uint8_t* window = stats_.lossWindow;
    const int64_t d = int64_t(newestTurn) - stats_.lastSeenTurn;
    // An older or repeated packet shifts nothing: it only marks its turn seen.
    if (d >= kLossWindow) {
        std::memset(window + 1, 1, kLossWindow - 1);
    } else if (d > 0) {
        std::memmove(window + d, window, size_t(kLossWindow - d));
        std::memset(window + 1, 1, size_t(d - 1));
    }
    window[0] = 0;
    if (d > 0) stats_.lastSeenTurn = newestTurn;
    int32_t missed = 0;
    for (int32_t i = 0; i < kLossWindow; ++i) missed += window[i];
    stats_.avgPacketLoss = float(2 * missed);
}

bool cProtocol::takeTurn(const uint8_t* record, int32_t size) {
    lastTurn_ += 1;
    hostHeard_ = turnTime_ = now();
    while (!turns_.push(record, size) && turns_.oldestSequence() < turns_.nextSequence()) turns_.dropOldest();
    if (waitingHost_) {
        waitingHost_ = 0;
        queueEvent(PROTOEV_HOST_RECOVERED, hostId_);
    }
    shiftChecksums();
    if (currentTurn_ < turns_.oldestSequence()) {
        fellBehind_ = 1;
        leave();
        return false;
    }
    accountTurn(record, size);
    stats_.turnsTaken += 1;
    stats_.accTicks = turns_.nextSequence() - currentTurn_;
    adaptDelay();
    return true;
}

void cProtocol::accountTurn(const uint8_t* record, int32_t size) {
    ByteReader reader(record, size_t(size));
    for (int32_t at = kTurnRecordHeader; at < size;) {
        const int32_t slot = reader.u8(size_t(at));
        const int32_t length = reader.u16(size_t(at + 1));
        at += kTurnEntryHeader + length;
        players_[slot].nextSequence += 1;
        if (slot != localSlot_ || length == 0) continue;
        uint8_t item[kOwnOrderHeader + kMaxOrderBlock];
        int32_t itemLength = sizeof item;
        if (!ownOrders_.get(ownOrders_.oldestSequence(), item, itemLength)) continue;
        addLatencySample(now() - ByteReader(item, kOwnOrderHeader).i32(4));
        ownOrders_.dropOldest();
    }
}

void cProtocol::addLatencySample(int32_t sample) {
    // The statistics record is packed: its samples are reached by index.
    tProtocolStats& st = stats_;
    for (int32_t i = kLatencySampleCount - 1; i > 0; --i) st.latencySamples[i] = st.latencySamples[i - 1];
    st.latencySamples[0] = sample;
    int64_t sum = 0;
    for (int32_t i = 0; i < kLatencySampleCount; ++i) sum += st.latencySamples[i];
    // The first sample fills the window, so the average starts from it.
    if (sum == sample) {
        for (int32_t i = 0; i < kLatencySampleCount; ++i) st.latencySamples[i] = sample;
        sum = int64_t(sample) * kLatencySampleCount;
    }
    const float average = float(sum) * 0.1f - float(turnLength_ / 2);
    st.avgLatency = average < 0 ? 0.0f : average;
}

int32_t stepExtraDelay(int32_t current, int32_t target) {
    if (current < target) return current + (target - current >= 8 ? (target - current) / 8 : 1);
    if (current > target) return current - (current - target >= 8 ? (current - target) / 8 : 1);
    return current;
}

bool resendDue(int32_t lastTurn, int32_t sentFor, int32_t resendTurns) { return lastTurn - sentFor > resendTurns; }

void cProtocol::adaptDelay() {
    int32_t expected = 0;
    if (latestTurn_ < refTurn_ + 10) {
        expected = refTime_ + (lastTurn_ - refTurn_) * turnLength_;
    } else {
        const double pace = double(latestTime_ - refTime_) / double(latestTurn_ - refTurn_);
        expected = refTime_ + int32_t(int64_t(pace * double(lastTurn_ - refTurn_) + 0.5));
    }
    const int32_t sample = std::clamp(turnTime_ - expected, 0, params_.maxExtraDelay);
    const int32_t window = params_.jitterWindow;
    std::memmove(lateness_, lateness_ + 1, sizeof(int32_t) * size_t(window));
    lateness_[window] = sample;
    const int32_t most = *std::max_element(lateness_, lateness_ + window + 1);
    extraDelay_ = stepExtraDelay(extraDelay_, most);
    if (reanchor_) {
        reanchor_ = 0;
        refTurn_ = lastTurn_;
        refTime_ = turnTime_;
    }
    latestTurn_ = lastTurn_;
    latestTime_ = turnTime_;
}

// The oldest own block not seen back after a few turns goes again; it stays
// queued until a turn carries it.
void cProtocol::resendOldestOrder() {
    uint8_t item[kOwnOrderHeader + kMaxOrderBlock];
    int32_t length = sizeof item;
    const int32_t oldest = ownOrders_.oldestSequence();
    if (!ownOrders_.get(oldest, item, length)) return;
    if (!resendDue(lastTurn_, ByteReader(item, kOwnOrderHeader).i32(0), params_.orderResendTurns)) return;
    ByteWriter writer(item, kOwnOrderHeader);
    writer.u16(12, uint16_t(stats_.avgLatency));
    writer.u8(14, uint8_t(stats_.avgPacketLoss));
    std::memcpy(packet_, item + 8, size_t(length - 8));
    sendToHost(length - 8);
}

// --- host loss and the host role ------------------------------------------------------------

void cProtocol::hostLost() {
    state_ = PROTOSTATE_ELECTING;
    reanchor_ = 1;
    waitingHost_ = 0;
    hostHeard_ = now();
    storeReport(localSlot_, lastTurn_);
    const int32_t hostSlot = slotOf(hostId_);
    if (playerActive(hostSlot)) markInactive(hostSlot);
    startAssembly(lastTurn_ + 1, 0);
    if (hostSlot >= 0) addToTurn(nullptr, 0, hostSlot);
    ByteWriter writer(packet_, 8);
    writer.i32(0, PROTOMSG_LAST_TURN);
    writer.i32(4, lastTurn_);
    sendToAll(8);
    queueEvent(PROTOEV_HOST_LOST, hostId_);
}

void cProtocol::pumpMigration() {
    receiveMigration();
    const int32_t t = now();
    if (state_ == PROTOSTATE_ELECTING) {
        int32_t active = 0;
        for (int32_t slot = 0; slot < playerCount_; ++slot) active += players_[slot].active;
        if (t - hostHeard_ >= params_.dropTimeout || active <= activeReports()) runElection();
    } else if (state_ == PROTOSTATE_AWAIT_HOST && t - hostHeard_ > params_.dropTimeout) {
        playOnAlone();
    }
}

// A player who reported and then left still has its report: it neither counts
// towards a full election nor may win one, or the machines that saw it leave
// and those that did not would follow different hosts.
int32_t cProtocol::activeReports() const {
    int32_t count = 0;
    for (int32_t slot = 0; slot < playerCount_; ++slot) count += players_[slot].active && reports_[slot] != -1;
    return count;
}

// The battle's new host is the machine that holds the most turns (ties to
// the lowest slot), since it must send the others what they missed. The
// transport under it picks its own session host by another rule, the
// oldest player (cLanTransport::hostGone); the two roles need not sit on
// one machine.
void cProtocol::runElection() {
    int32_t best = -1;
    int32_t bestSlot = localSlot_;
    for (int32_t slot = 0; slot < playerCount_; ++slot) {
        if (reports_[slot] == -1 && players_[slot].active && slot != localSlot_) {
            markInactive(slot);
            addToTurn(nullptr, 0, slot);
        } else if (players_[slot].active && reports_[slot] > best) {
            best = reports_[slot];
            bestSlot = slot;
        }
        reports_[slot] = -1;
    }
    reportCount_ = 0;
    if (bestSlot == localSlot_) {
        packet_[0] = 0;
        ByteWriter writer(packet_, size_t(4 + playerCount_));
        writer.i32(0, PROTOMSG_NEW_HOST);
        for (int32_t slot = 0; slot < playerCount_; ++slot) writer.u8(size_t(4 + slot), players_[slot].active);
        sendToAll(4 + playerCount_);
        state_ = PROTOSTATE_RUNNING;
        takeHostRole();
        return;
    }
    hostHeard_ = now();
    waitingHost_ = 0;
    electedSlot_ = bestSlot;
    state_ = PROTOSTATE_AWAIT_HOST;
}

int32_t cProtocol::awaitedHostId() const {
    return state_ == PROTOSTATE_AWAIT_HOST && electedSlot_ >= 0 ? players_[electedSlot_].id : 0;
}

void cProtocol::receiveMigration() {
    int32_t from = 0;
    int32_t length = 0;
    while ((state_ == PROTOSTATE_ELECTING || state_ == PROTOSTATE_AWAIT_HOST) && receive(from, length)) {
        if (from == TRANSPORT_SYSTEM_SENDER) {
            transportNotice(length, kNoticeInElection);
            continue;
        }
        const int32_t slot = slotOf(from);
        if (slot < 0 || slot == localSlot_ || !players_[slot].active || length < 4) continue;
        const int32_t code = ByteReader(packet_, size_t(length)).i32(0);
        if (code == PROTOMSG_CHAT) {
            if (chatLengthOk(length)) queueChat(slot, length);
        } else if (code < 0 && controlLength(code) == length) {
            migrationMessage(slot, code);
        }
    }
}

void cProtocol::migrationMessage(int32_t slot, int32_t code) {
    if (code == PROTOMSG_LAST_TURN) storeReport(slot, ByteReader(packet_, 8).i32(4));
    // The turns already held still run while the session looks for a host.
    if (code == PROTOMSG_TURN_CHECKSUM) turnChecksumMessage(slot);
    if (code == PROTOMSG_LEAVING) markInactive(slot);
    if (code != PROTOMSG_NEW_HOST) return;
    // Once this machine has elected, only the one it elected may claim the
    // role: another claim would split the session into two.
    if (state_ == PROTOSTATE_AWAIT_HOST && slot != electedSlot_) return;
    // This machine stays in its own session whatever the flags say.
    for (int32_t i = 0; i < playerCount_; ++i) players_[i].active = i == localSlot_ || packet_[4 + i] != 0;
    for (int32_t& report : reports_) report = -1;
    reportCount_ = 0;
    waitingHost_ = 0;
    hostHeard_ = now();
    hostId_ = players_[slot].id;
    state_ = PROTOSTATE_RUNNING;
    queueEvent(PROTOEV_NEW_HOST, hostId_);
    // The blocks the old host never confirmed go to the new one.
    uint8_t item[kOwnOrderHeader + kMaxOrderBlock];
    for (int32_t seq = ownOrders_.oldestSequence(); seq < ownOrders_.nextSequence(); ++seq) {
        int32_t length = sizeof item;
        if (!ownOrders_.get(seq, item, length)) continue;
        ByteWriter(item, kOwnOrderHeader).i32(4, hostHeard_);
        ownOrders_.overwrite(seq, item);
    }
}

// Every other player is gone: this machine hosts itself.
void cProtocol::playOnAlone() {
    state_ = PROTOSTATE_RUNNING;
    playsAlone_ = 1;
    for (int32_t slot = 0; slot < playerCount_; ++slot)
        if (slot != localSlot_ && players_[slot].active) markInactive(slot);
    takeHostRole();
}

void cProtocol::takeHostRole() {
    const int32_t t = now();
    isHost_ = 1;
    hostId_ = localId();
    repeatFrom_ = lastTurn_ + 1;
    repeatAsker_ = -1;
    reanchor_ = 0;
    for (int32_t slot = 0; slot < playerCount_; ++slot) {
        players_[slot].lastHeard = t;
        players_[slot].lagging = 0;
    }
    turnTime_ = lastLatencyTable_ = t;
    refTurn_ = latestTurn_ = lastTurn_;
    refTime_ = latestTime_ = t;
    extraDelay_ = 0;
    std::memset(lateness_, 0, sizeof lateness_);
    ByteWriter(assembly_, kTurnRecordHeader).i32(0, lastTurn_ + 1);
    ByteWriter(assembly_, kTurnRecordHeader).i32(4, 0);
    flushOwnOrders();
    queueEvent(PROTOEV_NEW_HOST, localId());
}

void cProtocol::continueAlone() {
    if (isHost_ || state_ == PROTOSTATE_CLOSED) return;
    if (playerCount_ > 1) {
        ByteWriter(packet_, 4).i32(0, PROTOMSG_LEAVING);
        sendToAll(4);
    }
    playOnAlone();
    std::memset(checksums_, 0, sizeof checksums_);
}

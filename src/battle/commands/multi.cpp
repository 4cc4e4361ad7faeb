// The command layer's session side: start, speed control, the job schedule,
// turn and chat execution, the pause charge, session events and the send road.
#include "battle/commands/multi.h"

#include <cstring>

#include "base/fatal_texts.h"
#include "base/timer_lib.h"
#include "battle/commands/running_battle.h"
#include "battle/commands/order_prediction.h"
#include "net/protocol.h"
#include "world/player_table.h"

// Slots are read in order and wrap round. A turn runs three of them, so a full pass takes five
// turns. The AI job holds the eight even slots, triggers run in slots 5 and 13, and slots 7 and 11
// are empty. Changing the order or length also changes which job startSession resumes at.
const int32_t kJobSchedule[kJobSlots] = {103, 101, 103, 100, 103, 104, 103, 0, 103, 102, 103, 0, 103, 104, 103};
// A turn is three steps, so it lasts 48 ticks at speed 0, 24 at speed 2 and 12 at speed 4. Index
// it through clampSpeed.
const int32_t kStepLengthBySpeed[5] = {16, 12, 8, 6, 4};

tMultiHooks multiHooks;
cMulti* multi = nullptr;

namespace {

constexpr int32_t kSoundNotice = 235;
constexpr int32_t kSoundAlert = 232;
constexpr int32_t kTextNewHost = 432;
constexpr int32_t kTextPlayerLeft = 433;
constexpr int32_t kTextGameClosed = FATAL_TEXT_GAME_CLOSED;
constexpr int32_t kTextOutOfSync = 445;
constexpr int32_t kSyncDumpSubcode = 11;

void messageLine(int32_t text, int32_t sound) {
    if (multiHooks.messageLine) multiHooks.messageLine(text, sound);
}

int32_t clampSpeed(int32_t speed) { return speed < 0 ? 0 : speed > kMaxGameSpeed ? kMaxGameSpeed : speed; }

}  // namespace

cMulti::cMulti() { reset(); }

// Leaves the bound blocks, the speed setting and the local player as they are. With jobIndex at
// the last slot, the first nextJob call wraps to slot 0. A battle resumed at a saved turn must set
// tickSyncAtual after this and before startSession, which reads it.
void cMulti::reset() {
    resetSelections(selections);
    resetLastSent(lastSentSelection);
    tickSyncAtual = 1;
    tickObjAtual = 1;
    jobIndex = 14;
    sessionFailed = 0;
    waiting_.clear();
}

// Keeps bare pointers and takes no ownership, so the blocks must outlive their use here. It has to
// come before startSession, which reads the set-up, information block and protocol.
void cMulti::bind(const tGameSetup* setup, cProtocol* protocol, tBatInfo* info, tInterf* interfBlock) {
    setup_ = setup;
    protocol_ = protocol;
    info_ = info;
    interf_ = interfBlock;
}

// Returns 0 when no protocol is bound. The timer is stored before resetSpeedRequests runs because
// that call takes its first frame-rate stamp from it.
int cMulti::startSession(int32_t player, int32_t controller, int32_t host, cTimerLib* timer) {
    localPlayer = player;
    localController = controller;
    isHost = host;
    timer_ = timer;
    // Every turn runs three steps of the 15-slot schedule: the slot a turn
    // starts at follows from its number, so a session started again at a
    // saved turn runs the jobs the unbroken battle runs.
    jobIndex = int32_t((kJobSlots - 1 + int64_t(3) * (tickSyncAtual > 0 ? tickSyncAtual - 1 : 0)) % kJobSlots);
    // params.playerIds points into this local array, so the pointer is good only until this
    // function returns.
    int32_t ids[kPlayerSlots] = {};
    tProtocolParams params;
    // A missing set-up counts as single player; the player list and the host and local ids then
    // keep the defaults of tProtocolParams.
    const bool single = !setup_ || setup_->singlePlayer;
    if (!single) {
        int32_t n = 0;
        for (int32_t s = 0; s < setup_->slotCount && s < kPlayerSlots; ++s)
            if (setup_->slots[s].kind != PLKIND_COMPUTER) ids[n++] = setup_->slots[s].netId;
        params.playerIds = ids;
        params.playerCount = n;
        params.hostId = setup_->hostId;
        params.localId = setup_->localId;
    }
    params.stepLength = kStepLengthBySpeed[clampSpeed(gameSpeedSetting_)];
    params.catchUpSpacing = 2;
    params.stepsPerTurn = 3;
    params.startTimeout = 3000;
    params.dropTimeout = 1800;
    params.resendInterval = 300;
    params.latencyInterval = 200;
    params.orderResendTurns = 2;
    params.firstTurn = tickSyncAtual;
    params.maxExtraDelay = 120;
    params.jitterWindow = 150;
    params.redundantTurns = redundantTurnsFor(params.playerCount);
    params.idle = battleIdle();
    resetSpeedRequests();
    return protocol_ ? protocol_->start(params) : 0;
}

// --- speed control ----------------------------------------------------------------

void cMulti::resetSpeedRequests() {
    // Entries are indexed by player + 8 x controller, and -1 marks an entry with no human behind
    // it, which setSpeed skips. Each human starts out asking for the effective speed.
    if (!info_) return;
    info_->effectiveSpeed = clampSpeed(gameSpeedSetting_);
    for (int32_t& r : info_->speedRequests) r = -1;
    for (int32_t p = 0; players && p < players->count(); ++p) {
        if (players->kind(p) != PLKIND_HUMAN) continue;
        info_->speedRequests[p] = info_->effectiveSpeed;
        // A second human sharing the player: a later slot of the set-up plays it too.
        int32_t humans = 0;
        for (int32_t s = 0; setup_ && s < setup_->slotCount && s < kPlayerSlots; ++s)
            if (setup_->slots[s].mapPlayer == p && setup_->slots[s].kind != PLKIND_COMPUTER) ++humans;
        if (humans > 1) info_->speedRequests[p | 8] = info_->effectiveSpeed;
    }
    // Starting in the middle class means a battle at a middling frame rate asks for no change of
    // speed.
    info_->fpsClass = 1;
    info_->fpsClassTime = 0;
    info_->fpsClassStamp = timer_ ? timer_->getTicks() : 0;
}

// Turns the local frame rate into a speed request. Nothing changes here directly: the request goes
// out as a command, so the shared speed isn't altered on this machine alone.
void cMulti::adaptSpeed() {
    if (!info_) return;
    const int32_t now = timer_ ? timer_->getTicks() : 0;
    // Up to 7 frames per second is class 0, 8 to 16 is class 1, and 17 or more is class 2.
    const int32_t cls = info_->fps <= 7 ? 0 : info_->fps <= 16 ? 1 : 2;
    if (cls != info_->fpsClass) {
        info_->fpsClass = cls;
        info_->fpsClassTime = 0;
    } else {
        info_->fpsClassTime += now - info_->fpsClassStamp;
        // The class must hold for more than 300 ticks before it counts, and a change of class
        // restarts the time, so a short stutter asks for nothing.
        if (info_->fpsClassTime > 300) {
            const int32_t speed = info_->effectiveSpeed;
            // At effective speed 2, class 0 asks for 1, class 1 for 2 and class 2 for 3. The
            // result stays within 0..4.
            const int32_t wanted = cls == 0 ? (speed > 0 ? speed - 1 : 0) : cls == 1 ? speed : clampSpeed(speed + 1);
            // Compared with this machine's own standing request, so an unchanged wish isn't sent
            // again after every interval.
            if (interf_ && wanted != info_->speedRequests[localPlayer | localController << 3]) {
                const uint8_t cmd[3] = {CMD_SPEED_REQUEST, uint8_t(wanted), ownSenderByte()};
                placeSystemCommand(interf_->pendingSystemCommand, cmd, 3);
            }
            info_->fpsClassTime = 0;
        }
    }
    info_->fpsClassStamp = now;
}

// The effective speed is normally the lowest of the new setting and the standing requests. With
// setting 2 and requests 2 and 1, setting 3 gives an effective speed of 1. Without an information
// block the setting isn't stored either.
void cMulti::setSpeed(int32_t speed) {
    if (!info_) return;
    speed = clampSpeed(speed);
    const int32_t old = gameSpeedSetting_;
    gameSpeedSetting_ = speed;
    int32_t low = speed;
    for (int32_t r : info_->speedRequests)
        if (r != -1 && r < low) low = r;
    int32_t effective = low;
    // With old setting 2, requests 3 and 3 and new speed 4, the lowest is 3, which is above 2. The
    // effective speed becomes 4 and both requests become 5. A request may thus exceed
    // kMaxGameSpeed, so it must not index the step table unclamped.
    if (low > old) {
        // Raised and nobody asks for less: the requests follow above it.
        effective = speed;
        for (int32_t& r : info_->speedRequests)
            if (r != -1) r = speed + 1;
    }
    // Clearing the class time makes adaptSpeed measure a full interval at the new speed before it
    // asks again.
    if (effective != info_->effectiveSpeed) {
        info_->fpsClassTime = 0;
        info_->effectiveSpeed = effective;
        if (protocol_) protocol_->setTickLength(kStepLengthBySpeed[clampSpeed(effective)]);
    }
}

// jobIndex is advanced before it is read, so between calls it names the slot that ran last.
int32_t cMulti::nextJob() {
    jobIndex = jobIndex >= kJobSlots - 1 ? 0 : jobIndex + 1;
    return kJobSchedule[jobIndex];
}

// --- senders -------------------------------------------------------------------

int32_t cMulti::slotOf(int32_t networkId) const {
    for (int32_t s = 0; setup_ && s < setup_->slotCount && s < kPlayerSlots; ++s)
        if (setup_->slots[s].netId == networkId) return s;
    return -1;
}

// In single player the network id is ignored. Otherwise 8 means no usable player, and callers must
// test for it before indexing a table of eight players.
int32_t cMulti::senderPlayer(int32_t networkId) const {
    if (!setup_ || setup_->singlePlayer) return localPlayer;
    const int32_t s = slotOf(networkId);
    return s < 0 || setup_->slots[s].mapPlayer > 7 ? 8 : setup_->slots[s].mapPlayer;
}

// The first slot in the set-up that plays a map player is controller 0, a later one controller 1.
// If slots 0 and 2 both play player 3, slot 2 is controller 1. The answer depends on slot order,
// so the slots must not be reordered during a session.
int32_t cMulti::senderControllerOf(int32_t networkId) const {
    if (!setup_ || setup_->singlePlayer) return localController;
    const int32_t s = slotOf(networkId);
    if (s < 0) return 0;
    for (int32_t t = 0; t < s; ++t)
        if (setup_->slots[t].mapPlayer == setup_->slots[s].mapPlayer) return 1;
    return 0;
}

// --- turns -----------------------------------------------------------------------

int32_t cMulti::blockPlayer(const uint8_t* message, int32_t length, int32_t networkId) const {
    // In a networked game the player comes from the network id and never from the message's own
    // sender byte. The length test must stay ahead of the read of message[0].
    if (!givesEveryPlayer || (setup_ && !setup_->singlePlayer) || length < 1) return senderPlayer(networkId);
    // Nobody else sends in a session of one: the sender byte is the machine's own word.
    const int32_t at = isSystemCommand(message[0]) ? systemMsgSenderOffset(message[0]) : 6;
    // A save command has sender offset -1, and a short message may end before its sender byte;
    // both run as the local player.
    return at >= 0 && at < length ? ::senderPlayer(message[at]) : localPlayer;
}

void cMulti::executeTurn(int32_t turn) {
    // Object time stands still during a pause while the turn count goes on. From turn 10 with
    // object tick 8, turn 11 gives 9, or still 8 when paused. The difference needs the old
    // tickSyncAtual, so this comes before the next assignment.
    if (!info_ || !info_->paused) tickObjAtual += turn - tickSyncAtual;
    tickSyncAtual = turn;
    uint8_t message[kCommandBufferBytes];
    int32_t length = sizeof message, sender = 0;
    while (protocol_ && protocol_->nextOrder(message, length, sender)) {
        const int32_t player = blockPlayer(message, length, sender);
        if (!executeSystemCommand(message, length, turn, player)) executeUnitOrder(message, length, player);
        // nextOrder takes the buffer size in `length` and leaves the message's length there, so
        // the full size is restored before each call.
        length = sizeof message;
    }
    // Charged after the turn's commands, so it goes by the pause state they leave behind.
    chargePause(turn);
}

void cMulti::chargePause(int32_t turn) {
    if (!info_ || !info_->paused || (setup_ && setup_->pauseRule == 4) || !players) return;
    // Turns since the last charge, times ticks per step, times three steps a turn: two turns at
    // speed 2 cost 2 x 8 x 3 = 48 ticks.
    const int32_t charge = (turn - info_->pauseTick) * kStepLengthBySpeed[clampSpeed(info_->effectiveSpeed)] * 3;
    int32_t left = players->pauseTicksLeft(info_->pausingPlayer) - charge;
    if (left < 0) left = 0;
    players->setPauseTicksLeft(left, info_->pausingPlayer);
    // Moving the mark forward keeps the same turns from being charged twice. When the allowance
    // reaches 0 the pause ends by itself.
    info_->pauseTick = turn;
    if (left == 0) info_->paused = 0;
}

void cMulti::executeImmediate() {
    uint8_t message[kCommandBufferBytes];
    int32_t length = sizeof message, sender = 0;
    while (protocol_ && protocol_->nextChat(message, length, sender)) {
        // Only chat may run from this channel; other codes are dropped, since a command run
        // outside the turns could take effect at different points on different machines.
        if (length > 0 && message[0] == CMD_CHAT) executeSystemCommand(message, length, 0, senderPlayer(sender));
        length = sizeof message;
    }
}

// --- session events ----------------------------------------------------------------

void cMulti::sendAtOnce(const uint8_t* command) { sendSystemCommand(command); }

void cMulti::playerLine(int32_t networkId, int32_t text, int32_t sound) const {
    if (!multiHooks.playerLine) return messageLine(text, sound);
    // The slot's name is a fixed field that a peer filled: only its own bytes are read.
    char name[sizeof(tPlayerSlot::name) + 1] = {};
    // slotOf finds a slot only when a set-up is bound, so s >= 0 also guards the use of setup_.
    // Without a slot the name stays empty.
    if (const int32_t s = slotOf(networkId); s >= 0) std::memcpy(name, setup_->slots[s].name, sizeof setup_->slots[s].name);
    multiHooks.playerLine(name, text, sound);
}

// The one who left can no longer withdraw its speed request, resume its pause
// or give up: every machine does it in its name, through the turn stream.
void cMulti::playerLeft(int32_t networkId) {
    if (setup_ && networkId == setup_->localId) return;
    playerLine(networkId, kTextPlayerLeft, kSoundNotice);
    const int32_t player = senderPlayer(networkId);
    // An id without a usable player gets the message line but no commands, as there is no one to
    // give them for.
    if (player > 7) return;
    const int32_t controller = senderControllerOf(networkId);
    if (player == localPlayer && interf_) interf_->partnerCount = 0;
    // Player 3 as controller 1 gives 0x83. The commands below carry this byte in place of the
    // local machine's own.
    const uint8_t who = senderByteOf(player, controller);
    const uint8_t withdraw[3] = {CMD_SPEED_REQUEST, 255, who};
    sendAtOnce(withdraw);
    // Both player and controller must match, so a pause set by the leaver's partner on the same
    // player stays.
    if (info_ && info_->paused && info_->pausingPlayer == player && info_->pausingController == controller) {
        const uint8_t resume[3] = {CMD_PAUSE, 0, who};
        sendAtOnce(resume);
    }
    const uint8_t done[3] = {CMD_PLAYER_DONE, 0, who};
    sendAtOnce(done);
}

void cMulti::pollEvents() {
    tProtocolEvent event;
    while (protocol_ && protocol_->nextEvent(event)) {
        switch (event.code) {
        case PROTOEV_GAME_CLOSED:
            // Reported on every later call: end the battle once.
            if (!sessionFailed && multiHooks.fatal) multiHooks.fatal(kTextGameClosed);
            sessionFailed = 1;
            if (info_) info_->quit = 1;
            // Leaves the function, not just the switch: this event keeps being reported, so going
            // on would loop forever.
            return;
        case PROTOEV_NEW_HOST:
            playerLine(event.playerId, kTextNewHost, kSoundNotice);
            if (setup_ && event.playerId == setup_->localId) isHost = 1;
            break;
        case PROTOEV_PLAYER_LEFT:
            playerLeft(event.playerId);
            break;
        case PROTOEV_OUT_OF_SYNC: {
            messageLine(kTextOutOfSync, kSoundAlert);
            if (multiHooks.syncLost) multiHooks.syncLost(protocol_->splitTurn());
            // The sender byte sits at offset 4 for this code, where systemMsgSenderOffset looks
            // for it.
            const uint8_t dump[5] = {CMD_DEBUG, kSyncDumpSubcode, 0, 0, ownSenderByte()};
            sendAtOnce(dump);
            // The host's world is the reference: a client split only from
            // another client keeps its place, the one that drifted leaves.
            if (protocol_->splitWith(protocol_->hostId())) protocol_->continueAlone();
            break;
        }
        case PROTOEV_PLAYER_LAGGING:
        case PROTOEV_WAITING_HOST:
        case PROTOEV_PLAYER_RECOVERED:
        case PROTOEV_HOST_RECOVERED:
            // A lag can start and end between two frames: the panel is told.
            if (multiHooks.lagEvent) multiHooks.lagEvent(event.code, event.playerId);
            break;
        default:
            break;
        }
    }
}

// Latency and loss must both meet a bound: 400 ms with loss 3 is fair, 1300 ms with no loss is
// poor.
uint8_t latencyQuality(int32_t latencyMs, int32_t loss, bool lagging) {
    if (lagging) return 3;
    if (latencyMs <= 500 && loss <= 2) return 0;
    return latencyMs <= 1200 && loss <= 5 ? 1 : 2;
}

// `rows` needs room for kProtocolMaxPlayers entries. Unknown players and those no longer playing
// are skipped without a gap, so a row's index is not a player number.
int cMulti::latencyTable(tLatencyRow* rows) const {
    if (!protocol_) return 0;
    tPlayerLatency in[kProtocolMaxPlayers];
    const int n = protocol_->playerLatencies(in);
    int out = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t s = slotOf(in[i].playerId);
        const int32_t player = senderPlayer(in[i].playerId);
        if (player > 7 || (players && players->battleStatus(player) != PLSTATUS_PLAYING)) continue;
        tLatencyRow& row = rows[out++];
        std::memset(&row, 0, sizeof row);
        // One byte less than the field is copied over a zeroed row, so the name always ends in a
        // zero.
        if (s >= 0) std::memcpy(row.name, setup_->slots[s].name, sizeof row.name - 1);
        // Converts ticks of 1/120 second to milliseconds: 60 ticks give 500.
        row.latencyMs = in[i].latency * 1000 / 120;
        row.player = uint8_t(player);
        row.loss = in[i].packetLoss;
        row.quality = latencyQuality(row.latencyMs, row.loss, in[i].lagging);
        const int32_t request = info_ ? info_->speedRequests[player | senderControllerOf(in[i].playerId) << 3] : -1;
        // Marks whoever holds the game back: the effective speed lies below the setting and this
        // player's request equals it.
        row.slowing = info_ && gameSpeedSetting_ > info_->effectiveSpeed && request == info_->effectiveSpeed;
    }
    return out;
}

// --- the send road -------------------------------------------------------------------

// The protocol's two channels; unit orders are predicted for the panels as
// they leave and taken back when the protocol does not take them.
tSendRoad cMulti::sendRoad() {
    // The callbacks capture nothing and reach this object through `context`, so the road must not
    // outlive it. The two send callbacks use protocol_ unchecked; whoever uses the road tests it
    // first, as the three senders below do.
    tSendRoad road;
    road.context = this;
    road.sendOrders = [](void* c, const void* data, int32_t length) {
        return static_cast<cMulti*>(c)->protocol_->sendOrders(data, length);
    };
    road.sendChat = [](void* c, const void* data, int32_t length) {
        return static_cast<cMulti*>(c)->protocol_->sendChat(data, length, 0);
    };
    road.predictUnitOrder = [](void* c, const tOrder& order, const uint16_t* ids, int32_t n) {
        predictUnitOrder(order, ids, n, static_cast<cMulti*>(c)->localPlayer);
    };
    road.discardUnitOrder = [](void*, const tOrder& order, const uint16_t* ids, int32_t n) {
        takeBackUnitOrder(order, ids, n);
    };
    // A system command sent at once (a second one of the pass) is predicted
    // and taken back as the slot's is.
    road.predictSystemCommand = [](void*, const uint8_t* command) {
        if (multiHooks.predictCommand) multiHooks.predictCommand(command);
    };
    road.discardSystemCommand = [](void*, const uint8_t* command) {
        if (multiHooks.commandDiscarded) multiHooks.commandDiscarded(command);
    };
    return road;
}

void cMulti::sendLocalCommands() {
    if (!interf_ || !protocol_) return;
    tSendRoad road = sendRoad();
    tPendingCommands pending = pendingCommandsOf(*interf_);
    // Without a player state the control mode is 0, which filters nothing.
    const tPlayerState* state = players ? players->state(localPlayer) : nullptr;
    ::sendLocalCommands(pending, state ? state->controlMode : 0, protocol_->pendingOwnOrders(), ownSenderByte(),
                        lastSentSelection, road);
    // Must follow the send, which frees the slot. A waiting command moved in here goes out on a
    // later pass.
    waiting_.refill(interf_->pendingSystemCommand);
}

bool cMulti::placeSystemCommand(tSystemMsg& slot, const uint8_t* command, int32_t length) {
    return waiting_.place(slot, command, length);
}

// Shares lastSentSelection with sendLocalCommands. Receivers keep one stored list per human, so an
// order sent without updating this record would make the next shorthand name the wrong units.
void cMulti::sendUnitOrder(const tOrder& order, const uint16_t* ids, int32_t n) {
    if (!protocol_) return;
    ::sendUnitOrder(order, ids, n, ownSenderByte(), lastSentSelection, sendRoad());
}

// Goes straight to the protocol, past the pending slot, the control-mode filter and the limit on
// unconfirmed blocks. The protocol test comes first because the road's callbacks rely on it.
bool cMulti::sendSystemCommand(const uint8_t* command) {
    return protocol_ && ::sendSystemCommand(command, sendRoad()) == 1;
}

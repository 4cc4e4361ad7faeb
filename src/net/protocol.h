// The host-authoritative lockstep protocol of a battle: the host gathers every
// player's order blocks into numbered turns and sends them to all; each machine
// runs the same turns in the same order on its own adaptive step clock. A
// single-player battle runs through the same object with one player.
//
// Calling order: `init` once; per battle `start`, then on every pass `pump` and
// `nextTick`; on a result 2 `setTurnChecksum`, the `nextOrder` loop until it
// returns 0; then `nextChat`, `nextEvent`, and `sendOrders` / `sendChat` as
// needed; `leave` when the battle ends. Every time is in timer ticks (120 a
// second) of the bound timer.
//
// Every machine sends its own checksum of each turn it opens to every other
// machine (`PROTOMSG_TURN_CHECKSUM`) and compares each peer's with its own as
// soon as it holds both, so a split is found on the turn it shows in, by
// every machine, whichever machine drifted.
//
// Everything that arrives is checked before use: turn packets, the drop notice
// and the latency table are taken only from the current host; every count,
// length and slot of a message is checked against its received size and the
// session; a message that fails changes nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "base/ring_queue.h"
#include "net/peer_offences.h"
#include "net/protocol_transport.h"

class cTimerLib;

// The sizes given to `init`. Slot counts are powers of two; each queue holds
// one item fewer than its slots.
struct tProtocolSizes {
    int32_t bytes[4];  // turn history, own-order history, chat queue, event queue
    int32_t slots[4];
    int32_t pacing;    // nonzero: the host times each turn from when it sent the previous one
    int32_t checksumDelay;  // turns; clamped to 2..16
};

// The session parameters given to `start`; `cMulti` fills them.
struct tProtocolParams {
    const int32_t* playerIds = nullptr;  // in slot order; ids are nonzero with more than one player
    int32_t playerCount = 1;             // 1 = single player
    int32_t hostId = 0;
    int32_t localId = 0;
    int32_t stepLength = 8;        // 16, 12, 8, 6 or 4 for game speeds 0..4
    int32_t catchUpSpacing = 2;    // least time between two steps while the clock is behind
    int32_t stepsPerTurn = 3;
    int32_t startTimeout = 3000;
    int32_t dropTimeout = 1800;    // silence after which a player or the host is gone
    int32_t resendInterval = 300;  // keep-alive interval; twice this marks lagging
    int32_t latencyInterval = 200;
    int32_t orderResendTurns = 2;  // an own block not seen back after this many turns is sent again
    int32_t firstTurn = 1;
    int32_t maxExtraDelay = 120;
    int32_t jitterWindow = 150;    // lateness samples kept minus one; clamped to 1..255
    int32_t redundantTurns = 0;    // older turns repeated in every turn packet
    // Called between two polls of the start handshake (null: sleep 1 ms).
    // The headless machines pass the idle of their shared clock.
    void (*idle)() = nullptr;
};

// The redundancy of turn packets for 0..8 players.
int32_t redundantTurnsFor(int32_t playerCount);

#pragma pack(push, 1)
// 150 bytes; copied whole into the battle information block and saved with it.
struct tProtocolStats {
    uint8_t lossWindow[50];     // newest first: 1 when that turn's packet was missed (client)
    int32_t latencySamples[10]; // round trips of own blocks, newest first (client)
    int32_t ordersSent;
    int32_t ordersReceived;     // blocks the host took in sequence
    int32_t ordersRepeated;     // blocks the host received out of sequence
    int32_t turnsTaken;         // turns sent (host) or taken in order (client)
    int32_t waitSync;           // nextTick calls that found the next turn missing
    int32_t accTicks;           // turns held but not executed yet
    int32_t accTimer;           // the extra delay (filled by `loopStats`)
    int32_t ticksFailed;        // resend requests sent (client)
    int32_t maxTick;            // most records in one turn packet
    int32_t lastSeenTurn;       // newest turn of the last turn packet (client)
    int32_t numPend;            // own blocks not yet seen in a turn (filled by `loopStats`)
    float avgPacketLoss;        // percent
    float avgLatency;           // ticks
    float avgRepOrder;
    float avgRefresh;           // measured step length (filled by `loopStats`)
};
#pragma pack(pop)
static_assert(sizeof(tProtocolStats) == 150);
static_assert(offsetof(tProtocolStats, latencySamples) == 50);
static_assert(offsetof(tProtocolStats, ordersSent) == 90);
static_assert(offsetof(tProtocolStats, numPend) == 130);
static_assert(offsetof(tProtocolStats, avgPacketLoss) == 134);
static_assert(offsetof(tProtocolStats, avgRefresh) == 146);

struct tProtocolEvent {
    int32_t code;
    int32_t playerId;
};

enum : int32_t {
    PROTOEV_GAME_CLOSED = 2,
    PROTOEV_HOST_LOST = 3,
    PROTOEV_NEW_HOST = 5,
    PROTOEV_PLAYER_LEFT = 6,
    PROTOEV_OUT_OF_SYNC = 7,
    PROTOEV_PLAYER_LAGGING = 8,
    PROTOEV_WAITING_HOST = 9,
    PROTOEV_PLAYER_RECOVERED = 10,
    PROTOEV_HOST_RECOVERED = 11,
    PROTOEV_BECAME_HOST = 12,
};

enum : int32_t {
    PROTOSTATE_RUNNING = 0,
    PROTOSTATE_CLOSED = 1,
    PROTOSTATE_LEAVING = 2,
    PROTOSTATE_ELECTING = 3,
    PROTOSTATE_AWAIT_HOST = 4,
    PROTOSTATE_STARTING = 5,  // the start handshake runs
};

// Message codes (the first int32; >= 0 are order blocks and turn packets).
enum : int32_t {
    PROTOMSG_RESEND = -10,
    PROTOMSG_KEEPALIVE = -11,
    PROTOMSG_CHAT = -12,
    PROTOMSG_DROPPED = -13,
    PROTOMSG_LEAVING = -14,
    PROTOMSG_LAST_TURN = -15,
    PROTOMSG_NEW_HOST = -16,
    PROTOMSG_START = -17,
    PROTOMSG_START_ACK = -18,
    PROTOMSG_LATENCY = -19,
    PROTOMSG_TURN_CHECKSUM = -20,
};

#pragma pack(push, 1)
// A machine's own synchronisation checksum of a turn it opened, sent
// guaranteed to every other active player: a split that shows on one turn
// only must not go unseen for one lost packet.
struct tTurnChecksumMsg {
    int32_t code;  // PROTOMSG_TURN_CHECKSUM
    int32_t turn;
    int32_t checksum;  // 0 is no measure and is never compared
};
#pragma pack(pop)
static_assert(sizeof(tTurnChecksumMsg) == 12);
static_assert(offsetof(tTurnChecksumMsg, turn) == 4);
static_assert(offsetof(tTurnChecksumMsg, checksum) == 8);

struct tPlayerLatency {
    int32_t playerId;
    uint16_t latency;
    uint8_t packetLoss;
    uint8_t lagging;
};

constexpr int32_t kProtocolMaxPlayers = 32;
constexpr int32_t kProtocolPacketBytes = 4096;
constexpr int32_t kTurnRecordBytes = 2048;
constexpr int32_t kTurnRecordHeader = 9;   // turn, checksum, entry count
constexpr int32_t kTurnEntryHeader = 3;    // slot, length
constexpr int32_t kOrdersHeader = 7;       // sequence, latency, loss
constexpr int32_t kOwnOrderHeader = 15;    // turn, send time + the orders header
// The command layer reads every block into a buffer of this size, so no
// longer block is sent, taken by the host or handed out by `nextOrder`.
constexpr int32_t kMaxOrderBlock = 512;
// The command layer stops sending while this many own blocks are unconfirmed;
// the own-order history holds that many of the longest blocks, so a block the
// command layer sent is never refused for want of room.
constexpr int32_t kMaxUnconfirmedBlocks = 126;
constexpr int32_t kOwnOrderHistoryBytes = kMaxUnconfirmedBlocks * (kOwnOrderHeader + kMaxOrderBlock);
// The host holds blocks it took but could not fit into the turn under
// assembly ({uint8 slot, block}), for the next turns in the order they came:
// the host's own as many as the command layer sends unconfirmed (so none is
// ever refused), the others' this many more. Another player's block past
// them is refused and comes again with its sender's resend.
constexpr int32_t kHeldPeerBlocks = 128;
constexpr int32_t kHeldBlocks = kMaxUnconfirmedBlocks + kHeldPeerBlocks;
// The extra delay moves toward the worst recent lateness by an eighth of the
// gap, at least 1 ms a turn, so one late packet does not jolt the pace.
int32_t stepExtraDelay(int32_t current, int32_t target);
// An own block sent for turn `sentFor` and not seen back by `lastTurn` goes
// again once more than `resendTurns` turns have passed.
bool resendDue(int32_t lastTurn, int32_t sentFor, int32_t resendTurns);
// What a battle session is started with.
inline constexpr tProtocolSizes kBattleProtocolSizes = {
    {65536, kOwnOrderHistoryBytes, 1024, 1024}, {256, 128, 16, 16}, 0, 6};
constexpr int32_t kMaxChatBytes = kProtocolPacketBytes - 4;
constexpr int32_t kLatencySampleCount = 10;
constexpr int32_t kLossWindow = 50;

// One turn record as laid out in the history and in turn packets, checked.
// 1 when `bytes` holds a well-formed record of exactly `length` bytes whose
// entries name slots below `playerCount` and whose blocks are at most
// `kMaxOrderBlock` long (drop markers have length 0).
int checkTurnRecord(const uint8_t* bytes, int32_t length, int32_t playerCount);
// The size of the turn record starting at `bytes` within `available` bytes,
// or 0 when its header or entries do not fit.
int32_t turnRecordSize(const uint8_t* bytes, int32_t available);

class cProtocol {
public:
    cProtocol() = default;
    ~cProtocol();
    cProtocol(const cProtocol&) = delete;
    cProtocol& operator=(const cProtocol&) = delete;

    // Binds the transport and the timer and creates the four queues. 0 when
    // either is missing or a queue cannot be created, else 1.
    int init(cProtocolTransport* transport, cTimerLib* timer, const tProtocolSizes& sizes);
    const tProtocolSizes& sizes() const { return sizes_; }
    // Frees the queues; `init` may follow.
    void release();

    // Starts a session: 1, or 0 when the local id or the host id is not among
    // the player ids, an id repeats or is 0 in a networked session, a
    // parameter is out of range, or the transport's messages are too short for
    // a turn with one full block. With more than one player it runs the start
    // handshake first (-17/-18): the host waits for every player's answer or
    // `startTimeout`, and fails with fewer than two present; a client fails
    // when the host does not answer in time or leaves. Players that did not
    // answer start absent and are dropped at the host's first pump.
    int start(const tProtocolParams& params);
    // The same start in steps, for a caller that drives several machines in
    // one thread: -1 while the handshake waits for messages, else as `start`.
    int beginStart(const tProtocolParams& params);
    int pumpStart();
    // Services the network; 1 while the session runs, else 0.
    int pump();
    // The step clock: 0 nothing due; 1 the next step of the current turn is
    // due (`out` = step index 1..stepsPerTurn-1); 2 a new turn is due and
    // open (`out` = its number).
    int nextTick(int32_t& out);
    // The local synchronisation checksum of `turn`, taken before its commands
    // run: kept, sent to every other active player, and compared with each
    // peer's measure of the same turn that has already come.
    void setTurnChecksum(int32_t turn, int32_t checksum);
    // Another machine compares this machine's turn checksums: none does in a
    // battle of one machine, or once this machine plays on alone.
    bool checksumsCompared() const { return playerCount_ > 1 && !playsAlone_; }
    // This machine's measure of `turn` while it is kept (0: none taken).
    int32_t measuredChecksum(int32_t turn) const {
        const int64_t k = int64_t(lastTurn_) - turn;
        return k >= 0 && k < 32 ? checksums_[k] : 0;
    }
    // 0 when the checksum that turn `turn` carries differs from the local one.
    int checkTurnChecksum(int32_t turn, int32_t checksum) const;
    // The turn whose checksums disagreed last (0 none). Each peer found
    // split from this machine raises `PROTOEV_OUT_OF_SYNC` once.
    int32_t splitTurn() const { return splitTurn_; }
    // True once this machine left the session because the turns came faster
    // than it ran them: the turn it was to run next had gone from its turn
    // history. Its world had not split; it could no longer follow.
    bool fellBehind() const { return fellBehind_ != 0; }
    // 1 once this machine's measure of a turn differed from player `playerId`'s.
    bool splitWith(int32_t playerId) const;
    // Hands the local player's order block for the next turn over. 1 when it
    // was taken; 0 when it is empty, longer than `kMaxOrderBlock`, or no room
    // is left for it.
    int sendOrders(const void* data, int32_t length);
    // The next block of the open turn: 1 with its bytes, length and the
    // sender's player id; 0 at the end of the turn, which closes it. A block
    // longer than the caller's buffer is skipped.
    int nextOrder(void* buffer, int32_t& length, int32_t& senderId);
    // Sends a chat text to one player id, or to every other player with
    // `target` 0 (the sender does not get its own text back; a single player
    // sends nothing). 0 when it is empty or longer than `kMaxChatBytes`.
    int sendChat(const void* text, int32_t length, int32_t target);
    // The oldest received chat text: 1 with the text, its length and the
    // sender's id; 0 when none waits. A text longer than the buffer is dropped.
    int nextChat(void* buffer, int32_t& length, int32_t& senderId);
    // The oldest event: 1, or 0 when none. `PROTOEV_GAME_CLOSED` stays at the
    // head and is reported by every later call.
    int nextEvent(tProtocolEvent& event);
    // On a client: leaves the session and plays on alone as its own host.
    void continueAlone();
    // One row per active player in slot order; returns the row count.
    int playerLatencies(tPlayerLatency rows[kProtocolMaxPlayers]) const;
    // A new step length (game speed change); the step clock re-anchors.
    void setTickLength(int32_t stepLength);
    void leave();
    void close();

    // The statistics with the three fields the battle loop fills before it
    // copies them: the extra delay, the own blocks pending and the measured
    // step length.
    tProtocolStats loopStats() const;
    const tProtocolStats& stats() const { return stats_; }
    // Messages refused since the start (each player is logged once).
    uint64_t offences() const { return offences_.count(); }
    int32_t state() const { return state_; }
    bool isHost() const { return isHost_ != 0; }
    int32_t hostId() const { return hostId_; }
    // While this machine waits for the host it elected: that player's id, else 0.
    int32_t awaitedHostId() const;
    int32_t localId() const { return players_[localSlot_].id; }
    int32_t localSlot() const { return localSlot_; }
    int32_t playerCount() const { return playerCount_; }
    bool playerActive(int32_t slot) const;
    int32_t playerIdAt(int32_t slot) const { return slot >= 0 && slot < playerCount_ ? players_[slot].id : 0; }
    // 1 once the turn stream has carried the removal of `slot`'s player: every
    // machine learns it at the same point of the same turn.
    bool leftInTurnStream(int32_t slot) const { return slot >= 0 && slot < playerCount_ && leftInStream_[slot]; }
    int32_t currentTurn() const { return currentTurn_; }
    int32_t lastTurn() const { return lastTurn_; }
    int32_t extraDelay() const { return extraDelay_; }
    int32_t turnLength() const { return turnLength_; }
    // Own blocks not yet seen back in a turn.
    int32_t pendingOwnOrders() const;
    // The turn record of `turn` from the history (a copy); 0 when not held.
    int turnRecord(int32_t turn, uint8_t* buffer, int32_t& length) const;

private:
    struct tPlayer {
        int32_t id;
        int32_t nextSequence;
        int32_t lastHeard;
        uint16_t latency;
        uint8_t packetLoss;
        uint8_t active;
        uint8_t lagging;
    };

    int32_t now() const;
    int32_t slotOf(int32_t playerId) const;
    void queueEvent(int32_t code, int32_t playerId);
    void resetSession(const tProtocolParams& params);
    int startSlots(const tProtocolParams& params);
    int openHandshake();
    int finishStart();
    int failStart();
    int hostStartStep();
    int clientStartStep();
    void hostStartMessage(int32_t from, int32_t length);
    int clientStartMessage(int32_t from, int32_t length);
    void sendStart(int32_t to);
    void markAbsentAtStart();
    void markInactive(int32_t slot);
    void markLagging(int32_t slot);
    void markRecovered(int32_t slot);
    void dropPlayer(int32_t slot);
    void hostLost();
    void takeHostRole();
    void pumpHost();
    void pumpClient();
    void pumpMigration();
    void runElection();
    int32_t activeReports() const;
    void receiveMigration();
    int receive(int32_t& from, int32_t& length);
    enum : int32_t { kNoticeAsHost, kNoticeAsClient, kNoticeInElection };
    void transportNotice(int32_t length, int32_t role);
    void receiveAsHost();
    void hostMessage(int32_t slot, int32_t length);
    void offence(int32_t slot, const char* what);
    void hostOrders(int32_t slot, int32_t length);
    void receiveAsClient();
    void clientMessage(int32_t slot, int32_t length);
    void clientTurnPacket(int32_t slot, int32_t length);
    int checkTurnPacket(int32_t length, int32_t& count) const;
    void storeReport(int32_t slot, int32_t lastTurn);
    void addLatencySample(int32_t sample);
    void migrationMessage(int32_t slot, int32_t code);
    void playOnAlone();
    void updateLossWindow(int32_t newestTurn);
    bool takeTurn(const uint8_t* record, int32_t size);
    void resendOldestOrder();
    void accountTurn(const uint8_t* record, int32_t size);
    void adaptDelay();
    int addToTurn(const void* data, int32_t length, int32_t slot);
    int takeBlock(const void* data, int32_t length, int32_t slot);
    void flushHeldBlocks();
    int32_t keptOwnOrders() const;
    void startAssembly(int32_t turn, int32_t checksum);
    int pushOwnOrder(const void* data, int32_t length);
    void flushOwnOrders();
    void queueChat(int32_t slot, int32_t length);
    int32_t controlLength(int32_t code) const;
    void sendTurn();
    int32_t buildTurnPacket();
    void startNextTurn();
    void sendLatencyTable();
    void shiftChecksums();
    void sendTurnChecksum(int32_t turn, int32_t checksum);
    void peerChecksum(int32_t slot, int32_t turn, int32_t checksum);
    void turnChecksumMessage(int32_t slot);
    void leftPlayerMessage(int32_t slot, int32_t length);
    void reportSplit(int32_t slot, int32_t turn);
    void sendToActive(int32_t length, bool guaranteed);
    void sendToAll(int32_t length);
    void sendToHost(int32_t length);
    void advanceStep();
    void openTurn();
    int32_t scheduleStep() const;

    cProtocolTransport* transport_ = nullptr;
    cTimerLib* timer_ = nullptr;
    tProtocolSizes sizes_ = {};
    cRingQueue turns_;      // turn records by turn number
    cRingQueue ownOrders_;  // own blocks not yet seen back
    // Host: blocks taken for later turns, oldest first; at most kHeldBlocks,
    // taken from the system's heap as they come (none while turns have room).
    struct tHeldBlock {
        int32_t slot;
        std::vector<uint8_t> bytes;
    };
    std::deque<tHeldBlock> held_;
    int32_t heldOwn_ = 0;   // the host's own among them
    cRingQueue chat_;       // {uint8 slot, text}
    cRingQueue events_;     // tProtocolEvent
    tProtocolStats stats_ = {};
    tProtocolParams params_ = {};

    int32_t lateness_[256] = {};
    int32_t extraDelay_ = 0;
    int32_t refTurn_ = 0, refTime_ = 0;
    int32_t latestTurn_ = 0, latestTime_ = 0;
    int32_t turnTime_ = 0;  // host: due time of the next turn; client: arrival of the last
    int32_t lastSentToHost_ = 0;
    int32_t hostHeard_ = 0;
    int32_t lastLatencyTable_ = 0;
    int32_t stepDue_ = 0;
    int32_t turnLength_ = 0;

    tPlayer players_[kProtocolMaxPlayers] = {};
    uint8_t packet_[kProtocolPacketBytes] = {};
    uint8_t assembly_[kTurnRecordBytes] = {};
    uint8_t executing_[kTurnRecordBytes] = {};
    int32_t checksums_[32] = {};
    // Each peer's measures of the turns it opened, by turn modulo 32 (the
    // span of the local history), and the peers found split from this machine.
    struct tPeerChecksum {
        int32_t turn;
        int32_t checksum;
    };
    tPeerChecksum peerChecksums_[kProtocolMaxPlayers][32] = {};
    uint8_t splitWith_[kProtocolMaxPlayers] = {};
    int32_t fellBehind_ = 0;  // left because the turn to run had gone from the history
    int32_t playsAlone_ = 0;  // left the session (or was dropped): no more peers to compare with
    int32_t reports_[kProtocolMaxPlayers] = {};
    int32_t electedSlot_ = -1;  // the slot whose -16 ends the wait for a new host
    uint8_t leftInStream_[kProtocolMaxPlayers] = {};
    // The start handshake: the phase, one presence byte per slot (0 not
    // heard, 1 present, 2 absent), the answers counted, and its times.
    int32_t startPhase_ = 0;
    uint8_t presence_[kProtocolMaxPlayers] = {};
    int32_t startAnswers_ = 0;
    int32_t startSentAt_ = 0;
    int32_t startAckAt_ = 0;

    int32_t checksumDelay_ = 2;
    int32_t splitTurn_ = 0;
    int32_t reportCount_ = 0;
    int32_t state_ = PROTOSTATE_CLOSED;
    int32_t isHost_ = 0;
    int32_t hostId_ = 0;
    cPeerOffences offences_{"Lockstep protocol"};
    int32_t playerCount_ = 0;
    int32_t localSlot_ = 0;
    int32_t assemblySize_ = 0;
    int32_t readPos_ = 0;
    int32_t executingSize_ = 0;
    int32_t turnOpen_ = 0;
    int32_t currentTurn_ = 0;
    int32_t lastTurn_ = 0;
    int32_t stepIndex_ = 0;
    int32_t repeatFrom_ = 0;
    int32_t repeatAsker_ = -1;
    int32_t pacing_ = 0;
    int32_t reanchor_ = 0;
    int32_t waitingHost_ = 0;
};

extern cProtocol* protocol;

// The lockstep command layer between the interface and the protocol: every
// command of every player (the local one and a single player included) goes
// out as a message, and runs on every machine when its turn is executed. It
// also keeps the turn counters, the game speed shared by all machines, the
// pause allowance charge, the 15-slot job schedule of the battle loop and the
// reaction to session events.
#pragma once
#include <cstdint>

#include "base/game_setup.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "battle/commands/waiting_commands.h"

class cProtocol;
class cTimerLib;

// Jobs the battle loop runs on a game step.
enum : int32_t {
    JOB_NONE = 0,
    JOB_GHOSTS = 100,
    JOB_MINIMAP_DOTS = 101,
    JOB_MINIMAP_IMAGE = 102,
    JOB_AI = 103,
    JOB_TRIGGERS = 104,
};
constexpr int32_t kJobSlots = 15;
extern const int32_t kJobSchedule[kJobSlots];
// Timer ticks per game step by game speed 0..4.
extern const int32_t kStepLengthBySpeed[5];
constexpr int32_t kMaxGameSpeed = 4;

// What the command layer reaches above or beside it: the interface's message
// line and boxes, chat, saved games, the synchronisation dump, the sight
// sharing of alliances and the trigger side. Each may be null: the interface
// ones then show nothing; the game-state ones (marked *) are entry points of
// later work and do nothing until it installs them.
struct tMultiHooks {
    // A message line: string-table text `text` with the sound of constants entry `sound`.
    void (*messageLine)(int32_t text, int32_t sound) = nullptr;
    // A line about a player of the session: its name, then string-table text
    // `text`, with the sound of constants entry `sound`; kept in the history.
    void (*playerLine)(const char* name, int32_t text, int32_t sound) = nullptr;
    void (*echoChat)(const char* text, int32_t player, int32_t controller) = nullptr;
    void (*closeCurrentBox)() = nullptr;
    // * The message box answer with `sequence` of `player` is the first one.
    int (*acceptAnswer)(int32_t sequence, int32_t player) = nullptr;
    // * Trigger switch n becomes 1.
    void (*setTriggerSwitch)(int32_t n) = nullptr;
    // * The saved game `path` (a plain file in the save folder) is written.
    void (*saveGame)(const char* path) = nullptr;
    void (*writeSyncDump)(int32_t mismatch) = nullptr;
    // This machine found its world split from a peer's at turn `turn` (the
    // turn whose checksums disagreed); once per peer; only reports.
    void (*syncLost)(int32_t turn) = nullptr;
    // A player of the session lags or recovers, or the host is waited for
    // or back (`code` the protocol event): the connection panel shows.
    void (*lagEvent)(int32_t code, int32_t networkId) = nullptr;
    // Alliance with the local player formed (1) or broken (0): sight sharing.
    void (*allianceChanged)(int32_t partner, int32_t allied) = nullptr;
    void (*unlockCampaignMaps)() = nullptr;
    void (*writeUnitDump)() = nullptr;
    // The local prediction of a system command the send road passes on, and
    // the same command dropped on its way after it was predicted.
    void (*predictCommand)(const uint8_t* command) = nullptr;
    void (*commandDiscarded)(const uint8_t* command) = nullptr;
    // Fatal session end (the game was closed): text 434.
    void (*fatal)(int32_t text) = nullptr;
};
extern tMultiHooks multiHooks;

// One row of the connection panel.
struct tLatencyRow {
    char name[32];
    int32_t latencyMs;
    uint8_t player;
    uint8_t loss;
    uint8_t quality;  // 0 good, 1 fair, 2 poor, 3 lagging
    uint8_t slowing;
};
// A row's quality from its latency (ms), its packet loss and the lagging mark.
uint8_t latencyQuality(int32_t latencyMs, int32_t loss, bool lagging);

class cMulti {
public:
    cMulti();
    // Empty queue and selections, turn counters 1.
    void reset();

    // Binds the battle: its set-up, protocol, information and interface blocks.
    void bind(const tGameSetup* setup, cProtocol* protocol, tBatInfo* info, tInterf* interfBlock);
    // The speed the battle starts from: the player's setting in single player,
    // 2 in a networked game (the player's own setting is left alone).
    void setConfiguredSpeed(int32_t speed) { gameSpeedSetting_ = speed; }
    int32_t configuredSpeed() const { return gameSpeedSetting_; }

    // Starts the lockstep session; nonzero on success.
    int startSession(int32_t localPlayer, int32_t localController, int32_t isHost, cTimerLib* timer);
    void resetSpeedRequests();
    void adaptSpeed();
    void setSpeed(int32_t speed);
    int32_t nextJob();
    void pollEvents();
    // Player index of a sender id; 8 when no slot has it.
    int32_t senderPlayer(int32_t networkId) const;
    int32_t senderControllerOf(int32_t networkId) const;
    // The turn stream has removed the machine that plays `player` as `controller`.
    bool leftInTurnStream(int32_t player, int32_t controller) const;
    void executeTurn(int32_t turn);
    void executeImmediate();
    int latencyTable(tLatencyRow* rows) const;

    // --- the send road ---
    void sendLocalCommands();
    void sendUnitOrder(const tOrder& order, const uint16_t* ids, int32_t n);
    // False when there is no session to send it on or the command is malformed.
    bool sendSystemCommand(const uint8_t* command);
    // The road both send through: the session, and the local predictions of
    // what is sent (taken back when the session refuses it).
    tSendRoad sendRoad();
    // The one road of every system command this machine gives: into the
    // pending `slot`, or behind it for a later pass, so every command meets
    // the filter and the limit of unconfirmed blocks. False when refused.
    bool placeSystemCommand(tSystemMsg& slot, const uint8_t* command, int32_t length);

    // --- system commands ---
    // 1 when the first byte is a system command code (whatever its outcome).
    int executeSystemCommand(const uint8_t* message, int32_t length, int32_t turn, int32_t sender);
    void payTribute(int32_t giver, int32_t giverController, int32_t receiver, int32_t amount);
    void applyStance(int32_t player, int32_t controller, int32_t other, int32_t stance, int32_t announce);
    void announceDebugToggle(int32_t player, int32_t controller, int32_t on);
    // The cheat phrases count in a single-player game or a game of a built-in rule set.
    bool cheatsAllowed() const;

    // --- unit orders ---
    void executeUnitOrder(const uint8_t* message, int32_t length, int32_t sender);
    // The order queue with the refusal shown to the player concerned.
    bool queueOrder(uint16_t unit, const tOrder& order);
    bool queueOrderFirst(uint16_t unit, const tOrder& order);

    int32_t tickSyncAtual = 1;
    int32_t tickObjAtual = 1;
    int32_t isHost = 0;
    int32_t localPlayer = 0;
    int32_t localController = 0;
    int32_t jobIndex = 14;
    tStoredSelections selections = {};
    tLastSentSelection lastSentSelection = {};
    // Set when the session failed for good on this machine (the game was
    // closed under it); the battle loop quits.
    int32_t sessionFailed = 0;
    // A single-player session whose one machine gives every player's orders
    // (the headless runner's session of one): a block runs as the player its
    // sender byte names, where the game's single player has only the local one.
    bool givesEveryPlayer = false;

private:
    uint8_t ownSenderByte() const { return senderByteOf(localPlayer, localController); }
    // Whether a message of this sender came from this machine: in a session
    // of one that gives every player's orders, every message did.
    bool ownMessage(int32_t player, int32_t controller) const {
        if (givesEveryPlayer && (!setup_ || setup_->singlePlayer)) return true;
        return player == localPlayer && controller == localController;
    }
    int32_t slotOf(int32_t networkId) const;
    // "name text" about the player of `networkId` (the slot's name; none when no slot has it).
    void playerLine(int32_t networkId, int32_t text, int32_t sound) const;
    int32_t blockPlayer(const uint8_t* message, int32_t length, int32_t networkId) const;
    void sendAtOnce(const uint8_t* command);
    void playerLeft(int32_t networkId);
    void chargePause(int32_t turn);
    void formationMove(const tOrder& order, const uint16_t* ids, int32_t n, int32_t player);
    void partnerSelection(const tOrder& order, const uint16_t* ids, int32_t n, int32_t player);
    void debugCommand(const uint8_t* m, int32_t player, int32_t controller);
    void researchCommand(const uint8_t* m, int32_t player, bool automatic);
    void pauseCommand(const uint8_t* m, int32_t turn);
    void playerDone(const uint8_t* m);

    const tGameSetup* setup_ = nullptr;
    cProtocol* protocol_ = nullptr;
    tBatInfo* info_ = nullptr;
    tInterf* interf_ = nullptr;
    cTimerLib* timer_ = nullptr;
    int32_t gameSpeedSetting_ = 2;
    cWaitingCommands waiting_;
};

extern cMulti* multi;

// The work of the game room that runs around a room rather than inside it:
// joining a session on a thread of its own (checking that this machine has
// the game's map or saved game, downloading a missing map), the co-op
// campaign start, closing a session on a thread of its own, and the ready
// exchange with which the players of a continued game begin the next battle.
//
// The join and close threads share only whole ints with the main thread
// (handles, statuses, the stop flag, the download percent), each an atomic
// with one writer at a time. While the join thread runs it owns the session's
// receive queue; the main thread only polls.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "base/game_setup.h"
#include "base/map_info.h"
#include "frontend/game_room.h"
#include "net/communication_lib.h"
#include "net/protocol_transport.h"
#include "save/save_header.h"

// Room messages that joining, the co-op start and the ready exchange speak:
// the game room's own codes and lengths, under the names this code uses.
namespace joinwire {

enum : int32_t {
    SETTINGS = ROOMMSG_SETTINGS,
    JOIN_REPLY = ROOMMSG_JOIN_REPLY,
    JOIN_REQUEST = ROOMMSG_JOIN_REQUEST,
    TABLE_JOINED = ROOMMSG_TABLE_JOINED,
    TABLE = ROOMMSG_TABLE,
    TABLE_REQUEST = ROOMMSG_TABLE_REQUEST,
    ROOM_FULL = ROOMMSG_ROOM_FULL,
    READY = ROOMMSG_READY,
    GO = ROOMMSG_GO,
    COOP_REQUEST = ROOMMSG_COOP_REQUEST,
    COOP_START = ROOMMSG_COOP_START,
    NAME_TAKEN = ROOMMSG_NAME_TAKEN,
};

constexpr int32_t kSettingsBytes = kRoomSettingsBytes;
constexpr int32_t kJoinReplyBytes = kRoomJoinReplyBytes;
constexpr int32_t kTableBytes = kRoomTableBytes;
constexpr int32_t kCoopStartBytes = kRoomCoopStartBytes;
constexpr int32_t kCodeBytes = 4;

// The host's answer to a new player: what the game is played on.
struct tJoinReply {
    char mapName[256] = {};   // map file name, or the packed map's name
    char saveName[96] = {};   // empty in a new game
    int32_t headerWord4 = 0;
    int32_t headerWord8 = 0;
    uint8_t mapId[16] = {};
    int32_t savedTick = 0;
    uint8_t fromSave = 0;
    uint8_t campaignTrack = 0;
    uint8_t aiDifficulty = 0;
};

// 1 and `out` filled when the message is a whole join reply whose texts end
// within their fields, whose map name is a plain map name, whose save name is
// empty or a plain name, and whose campaign track and difficulty are in range;
// else 0 and `why` says what failed.
int decodeJoinReply(const uint8_t* data, int32_t length, tJoinReply& out, const char** why = nullptr);
void encodeJoinReply(const tJoinReply& reply, uint8_t out[kJoinReplyBytes]);
// The file of a save the reply names (by the player's name for it, or by
// the file's own name with its suffix).
std::string saveFileName(const char* saveName);

}  // namespace joinwire

// Values of joinStatus.
enum : int32_t {
    JOIN_NONE = -1,
    JOIN_OK = 0,
    JOIN_CANCELLED = 1,
    JOIN_NO_ADMISSION = 2,
    JOIN_NO_REPLY = 3,
    JOIN_STARTED = 4,
    JOIN_ROOM_FULL = 5,
    JOIN_FAILED = 6,
    JOIN_RUNNING = 7,
    JOIN_DOWNLOADING = 8,
    JOIN_NO_SAVE = 9,
    JOIN_DIFFERS = 10,
    JOIN_NO_MAP = 11,
    JOIN_NAME_TAKEN = 12,
    JOIN_WRONG_PASSWORD = 20,  // the host refused the password given (13..15 are taken)
};
// Values of closeStatus.
enum : int32_t { CLOSE_NONE = -1, CLOSE_RUNNING = 16, CLOSE_NOT_STARTED = 17, CLOSE_DONE = 18 };
// Results of the ready exchange and the co-op wait.
enum : int32_t {
    READY_WAIT = 0,
    READY_HOST_GONE = 1,
    READY_TOO_FEW = 4,
    READY_GO = 16,
    COOP_NOTHING = 0,
    COOP_HOST_GONE = 1,
    COOP_PARTNER = 8,
};

// Timer ticks (120 a second) that a join waits for the host's answers, and
// that the close thread waits for the online client to finish its request.
constexpr int32_t kJoinWaitTicks = 60 * 120;
constexpr int32_t kCloseClientWaitTicks = 10 * 120;
constexpr int32_t kCloseMinTicks = 130;
constexpr int32_t kReadyResendTicks = 600;
constexpr int kReadyEntries = 16;

// What these operations need of the session: the communication library in
// the game, a loop network in tests.
class cRoomSession {
public:
    virtual ~cRoomSession() = default;
    virtual cProtocolTransport& transport() = 0;
    // Joins the listed session (or the lobby's when the program was started
    // by one); 1 when joined.
    virtual int joinSession(const char* playerName, const char* password, const uint8_t sessionId[16]) = 0;
    virtual int32_t localPlayerId() = 0;
    // Rebuilds the session's player table into `out`; the count.
    virtual int playerTable(tPlayerEntry out[kMaxPlayerEntries]) = 0;
    // Drops this machine from the session (over the online service only
    // marks it closed).
    virtual void closeSession() = 0;
    // True while the online client waits for the answer to a request.
    virtual bool onlineRequestPending() = 0;
    // True when the last join failed because the host refused its password.
    virtual bool passwordRefused() = 0;
};

// The session of the communication library.
class cCommunicationSession final : public cRoomSession {
public:
    cProtocolTransport& transport() override;
    int joinSession(const char* playerName, const char* password, const uint8_t sessionId[16]) override;
    int32_t localPlayerId() override;
    int playerTable(tPlayerEntry out[kMaxPlayerEntries]) override;
    void closeSession() override;
    bool onlineRequestPending() override;
    bool passwordRefused() override;
};

// Where joining finds maps and saved games, and the campaign's records.
struct tJoinFiles {
    std::string playerFolder;  // this player's saved games
    std::string mapsFolder;    // the installation's "Maps"
    // The packed map of the map index with that id: 1 with its summary and name.
    int (*openMapById)(const uint8_t id[16], char name[64], tMapInfo* info) = nullptr;
    // The campaign switch word of the map in list `track`.
    uint16_t (*campaignSwitches)(int32_t track, const char* name) = nullptr;
    // Records the map in the player's progress of list `track` and saves the settings.
    void (*setCampaignEntry)(int32_t track, const char* name, uint16_t switches) = nullptr;
};

// The application's answers: the current player's folders and the
// configuration's maps and campaign progress.
struct tJoinHooks {
    tJoinFiles (*files)() = nullptr;
};
extern tJoinHooks joinHooks;

// Timer ticks (120 a second).
using tJoinClock = int32_t (*)();
int32_t joinTimerTicks();

class cRoomJoin {
public:
    cRoomJoin(cRoomSession& session, tJoinFiles files, cGameRoom& room, tGameSetup& setup, tMapInfo& mapInfo,
              int32_t& isHost, tJoinClock clock = joinTimerTicks);
    ~cRoomJoin();
    cRoomJoin(const cRoomJoin&) = delete;
    cRoomJoin& operator=(const cRoomJoin&) = delete;

    // The folders follow the chosen player; set before a join.
    void setFiles(tJoinFiles files) { files_ = std::move(files); }

    // --- joining ---
    // Starts the join thread for that session (a null password: none). 1.
    int startJoin(const uint8_t sessionId[16], const char* password);
    // Asks the join thread to give up; with `wait`, blocks until it has
    // ended and then reports the join as cancelled.
    void cancelJoin(int wait);
    // The thread's body: join the session, then the handshake.
    void joinThread();
    int32_t joinHandshake();
    int32_t requestAdmission();
    int32_t requestCoopStart();
    // Every taken position's id is in the player table.
    bool tableIsKnown();

    // --- the co-op host's wait (screen 25) ---
    int32_t pumpCoopWait();

    // --- closing ---
    void startClose();
    void closeThread();

    // --- the ready exchange ---
    void resetReadyTable();
    void electHost();
    int32_t declareReady();
    int32_t pumpReady();
    bool isReady(int32_t id) const;
    void markReady(int32_t id);
    // On the host: when every entry is ready, sends GO; true then.
    bool allReady();
    void dropFromReady(int32_t id);
    void restoreIds();

    // The room these operations work on: its table, map summary, ids and
    // thread fields are the game room's own (one copy, the room's).
    cGameRoom& room;
    // Shared with the main thread.
    std::atomic<int32_t>& joinThreadHandle;
    std::atomic<int32_t>& closeThreadHandle;
    std::atomic<int32_t>& joinStatus;
    std::atomic<int32_t>& closeStatus;
    std::atomic<int32_t>& joinStop;
    std::atomic<int32_t>& downloadPercent;

    std::string playerName;
    char (&joinPassword)[17];
    uint8_t (&sessionId)[16];
    int32_t& localId;
    int32_t& hostId;
    // Whether this machine hosts (the application's flag in the game).
    int32_t& isHost;
    int32_t& gameType;
    int32_t& pauseRule;
    int32_t& playIntro;
    int32_t& lastReadySend;
    tRoomRecord (&records)[kRoomRecords];
    tMapInfo& mapSummary;
    tPlayerEntry (&players)[kRoomPlayers];
    int32_t& playerCount;
    cGameRoom::tReady (&readyTable)[kReadyEntries];
    int32_t& readyCount;

private:
    struct tMessage {
        int32_t from = 0;
        int32_t length = 0;
        int32_t code = 0;
        int32_t noticeId = 0;  // of a transport notice
    };
    bool nextMessage(tMessage& m);
    // The host's next message since `start`: JOIN_OK with it in m, the
    // cancel or host-gone code, or kWaitOver once the join wait has passed.
    static constexpr int32_t kWaitOver = -1;
    int32_t nextFromHost(int32_t start, tMessage& m);
    int32_t elapsed(int32_t since) const { return clock_() - since; }
    int refreshPlayers();
    bool inSession(int32_t id);
    const char* nameOf(int32_t id);
    void sendCode(int32_t to, int32_t code);
    void idle() const;
    int32_t takeReply(const joinwire::tJoinReply& reply, int32_t from);
    int32_t takeSavedGame(const joinwire::tJoinReply& reply);
    int32_t takeNewGame(const joinwire::tJoinReply& reply);
    int32_t findMapFile(const uint8_t id[16]);
    int32_t downloadMap(const char* name);
    bool setMapFile(const std::string& relative);
    void takeCoopStart(const uint8_t* data);
    void answerNewPlayer(int32_t id);
    int32_t answerCoopRequest(int32_t from);
    bool hostGone(const tMessage& m) const;

    cRoomSession& session_;
    tJoinFiles files_;
    tGameSetup& setup_;
    tMapInfo& mapInfo_;
    tJoinClock clock_;
    std::thread joinWorker_;
    std::thread closeWorker_;
    uint8_t buffer_[4096] = {};
};

// The menu's poll callbacks for the boxes that follow a room and a close.
int32_t roomPollCallback();
int32_t closePollCallback();
// The room whose close closePollCallback follows (the menu's).
extern cRoomJoin* roomJoin;
// The menu's room work over the communication library on the menu's game
// room, made on first use (null while the menu has no room).
cRoomJoin* menuRoomJoin();
// The same with the current player's folders and campaign records, which a
// join and the co-op start read.
cRoomJoin* menuRoomJoinWithFiles();
// Ends it with the menu's room (its threads are waited for).
void releaseMenuRoomJoin();
// What the menu's screens drive: the join, the close and the co-op wait of
// the menu's room (installed into roomLink at start-up).
struct tRoomLink;
tRoomLink joinRoomLink();

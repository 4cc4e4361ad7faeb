// The game room of a multiplayer game: the host's table of side records and
// player positions, the copy that joined machines keep, the room messages
// between the machines of the session, and the start that fills gameSetup.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/game_setup.h"
#include "base/map_info.h"
#include "net/communication_lib.h"

constexpr int kRoomRecords = 8;
constexpr int kRoomPlayers = 32;
constexpr int kRoomSendBytes = 4096;

// Position states.
enum : uint8_t { ROOMPOS_TAKEN = 0, ROOMPOS_OPEN = 1, ROOMPOS_CLOSED = 2, ROOMPOS_COMPUTER = 3 };
// Room events (bits).
enum : uint32_t { ROOMEV_LOST = 1, ROOMEV_REMOVED = 2, ROOMEV_START = 8, ROOMEV_CHANGED = 32 };

// Room messages: little-endian int32 code first.
enum : int32_t {
    ROOMMSG_SETTINGS = -256,
    ROOMMSG_JOIN_REPLY = -257,
    ROOMMSG_JOIN_REQUEST = -258,
    ROOMMSG_TABLE_JOINED = -259,
    ROOMMSG_TABLE = -260,
    ROOMMSG_TABLE_REQUEST = -261,
    ROOMMSG_ROOM_FULL = -263,
    ROOMMSG_REMOVED = -264,
    ROOMMSG_CHAT = -265,
    ROOMMSG_PRIVATE = -266,
    ROOMMSG_SET_SIDE = -267,
    ROOMMSG_SET_POSITION = -268,
    ROOMMSG_SET_READY = -269,
    ROOMMSG_ADMITTED = -270,
    ROOMMSG_READY = -271,
    ROOMMSG_GO = -272,
    ROOMMSG_COOP_REQUEST = -273,
    ROOMMSG_COOP_START = -274,
    ROOMMSG_NAME_TAKEN = -275,
};
// Their whole lengths (chat and private texts vary: 4 + text + NUL).
constexpr int32_t kRoomSettingsBytes = 4 + int32_t(sizeof(tGameSetup));
constexpr int32_t kRoomJoinReplyBytes = 387;
constexpr int32_t kRoomTableBytes = 110;
constexpr int32_t kRoomCoopStartBytes = 13;
// The file transfer's "ready" from a receiver: someone downloads the map.
constexpr int32_t kFileReadyCode = -3;

// Chat-log colours.
constexpr uint16_t kRoomOwnChat = 0x0596, kRoomPeerChat = 0xD69A, kRoomPrivate = 0xE700, kRoomNotice = 0x0700;

#pragma pack(push, 1)
struct tRoomPosition {
    int32_t id;     // meaningful only when taken
    uint8_t state;  // ROOMPOS_*
    uint8_t ready;  // 0 or 1
};
// One side record of the map that the room offers; two humans may share it.
struct tRoomRecord {
    uint8_t side;
    tRoomPosition pos[2];
};
#pragma pack(pop)
static_assert(sizeof(tRoomRecord) == 13, "the record travels in the table messages");
static_assert(offsetof(tRoomRecord, pos) == 1 && sizeof(tRoomPosition) == 6);
static_assert(2 + kRoomRecords * sizeof(tRoomRecord) + 4 == size_t(kRoomTableBytes));

// What the room needs of the session: the communication library in the
// game, a scripted session in tests.
class cRoomLink {
public:
    virtual ~cRoomLink() = default;
    virtual int32_t localPlayerId() = 0;
    virtual int32_t connectionKind() = 0;
    virtual int hostSession(const tHostSessionParams& params) = 0;
    virtual int hostLobbySession(const char* playerName, int32_t maxPlayers) = 0;
    virtual int updatePlayerList(tPlayerEntry* out) = 0;
    virtual int sendGuaranteed(int32_t to, const void* data, int32_t length) = 0;
    // The next message or null; valid until the next call. Sender 0: a notice.
    virtual const uint8_t* receive(int32_t& sender, int32_t& length) = 0;
    virtual void setMaxPlayers(int32_t n) = 0;
    virtual void closeSessionToJoin() = 0;
    virtual void setSessionStatus(int32_t word) = 0;
    // The map offered to the joining players (peer 0) or asked of a peer.
    virtual int startFileTransfer(int32_t peer, const char* path) = 0;
    virtual void cancelFileTransfer() = 0;
    virtual int32_t fileTransferState(int32_t* percent) = 0;
    // Every received message and notice passes here first: 1 when the
    // running file transfer took it.
    virtual int fileMessage(int32_t sender, const uint8_t* data, int32_t length) = 0;
};
// The link over a communication library, by default the game's
// communicationLib (with the map's file transfer).
std::unique_ptr<cRoomLink> communicationRoomLink(cCommunicationLib* lib = nullptr);

class cGameRoom {
public:
    cGameRoom();
    explicit cGameRoom(std::unique_ptr<cRoomLink> link);

    // Host side and common.
    int host(const char* sessionName, const char* password, const tMapInfo& map, int savedGame);
    void start(int savedGame);
    uint32_t pumpNewRoom(int peek) { return pump(peek, false); }
    uint32_t pumpSavedRoom(int peek) { return pump(peek, true); }
    // The lowest pending event not above `limit`, cleared unless peek; 0 when none.
    uint32_t takeEvent(uint32_t limit, int peek);

    int setGameType(int32_t type);
    void setPauseRule(int32_t rule);
    int ruleSetFits(int32_t type);
    int canStart();
    void requestSide(int32_t record, int32_t side);
    void requestPosition(int32_t record, int32_t position, int32_t wanted);
    void requestReady(int32_t record, int32_t position, int32_t mark);
    void requestSavedPosition(int32_t record, int32_t position, int32_t wanted);
    void applyPositionRequest(int32_t record, int32_t position, int32_t wanted, int32_t requester);
    void applySavedPositionRequest(int32_t record, int32_t position, int32_t wanted);
    void relocatePlayer(int32_t record, int32_t position, bool& overflow);
    int admitNew(int32_t id);
    int admitSaved(int32_t id);
    int sendChat(const char* text);
    int sendPrivate(const char* name, const char* text);
    void broadcastTable(int joined);

    // Look-ups.
    int findPlayer(int32_t id, int32_t* record, int32_t* position);
    // The record that plays the map's player record, -1 when none does.
    int32_t recordOfMapPlayer(int32_t mapPlayer) const;
    const char* playerName(int32_t id);
    int32_t playerIndexById(int32_t id);
    int32_t playerIndexByName(const char* name);
    int isNameUnique(int32_t id);
    int32_t playerCount();
    void addPeer(int32_t id);
    void removePeer(int32_t id);
    void restoreIds();
    // The records the room shows: by the game type, from the map summary.
    int32_t usedRecords() const;
    // Saved-game room: the position cannot be changed by the host.
    bool isPositionLocked(int32_t record, int32_t position) const;
    bool isHost() const;

    cRoomLink& link() { return *link_; }
    // Another session (tests, the two-machine runner).
    void setLink(std::unique_ptr<cRoomLink> link) { link_ = std::move(link); }

    // What the room shows and asks through the menu; tests put their own.
    std::function<void(const char* text, uint16_t colour)> chatLine;
    std::function<bool(const char* question)> askYesNo;
    std::function<void()> refreshRows;
    // The online service hears of the session's new maximum (the online
    // screens install it; nothing to report on other connections).
    std::function<void(int32_t maxPlayers)> reportGameStatus;
    const char* (*text)(int n) = nullptr;
    uint32_t (*tickMs)() = nullptr;

    // The room (fields in the order the room keeps them).
    tPlayerEntry players[kRoomPlayers] = {};
    tRoomRecord records[kRoomRecords] = {};
    struct tReady {
        int32_t id;
        uint8_t ready;
    } readyTable[16] = {};
    int32_t readyCount = 0;
    tMapInfo map = {};
    uint8_t sendBuffer[kRoomSendBytes] = {};
    char password[17] = {};
    char textBuffer[256] = {};
    int32_t localId = 0, hostId = 0;
    int32_t pauseRule = 0, gameType = 0;
    int32_t playerCount_ = 0;
    int32_t sessionMax = 0;
    uint32_t events = 0;
    int32_t playIntro = 0, lastReadySend = 0;
    // Shared with the join and close threads: whole ints, one writer at a time.
    std::atomic<int32_t> downloadPercent{0};
    std::atomic<int32_t> joinThread{0}, closeThread{0};
    std::atomic<int32_t> joinStatus{-1}, closeStatus{-1}, joinStop{0};
    char joinPassword[17] = {};
    uint8_t sessionId[16] = {};

private:
    uint32_t pump(int peek, bool saved);
    void countSessionMax();
    void systemMessage(const uint8_t* data, int32_t length, bool saved);
    bool roomMessage(int32_t sender, const uint8_t* data, int32_t length, bool saved);
    bool hostMessage(int32_t sender, int32_t code, const uint8_t* data, int32_t length);
    void requestMessage(int32_t sender, int32_t code, const uint8_t* data, int32_t length, bool saved);
    void playerCreated(int32_t id, bool saved);
    void playerDestroyed(int32_t id, const uint8_t* data, int32_t length);
    void admit(int32_t id, bool saved);
    void sendJoinReply(int32_t to, bool saved);
    bool takeSettings(const uint8_t* data);
    bool takeTable(const uint8_t* data);
    void chatReceived(int32_t sender, const char* line);
    bool privateReceived(int32_t sender, const char* line);
    void closeAllPositions();
    void hostNewRecords();
    void hostSavedRecords();
    void moveIn(tRoomPosition& target, int32_t requester);
    void removeOccupant(tRoomPosition& at, uint8_t state, bool clearReady);
    bool askRemove(const tRoomPosition& at);
    void makeComputer(int32_t record);
    void reopenSaved(int32_t record);
    void tableChanged();
    void notice(int n, const char* name);
    void say(const char* line, uint16_t colour);
    bool ask(const char* question);
    const char* label(int n) const;
    void refresh();
    int send(int32_t to, int32_t length);
    int sendCode(int32_t to, int32_t code);
    int sendCodeId(int32_t to, int32_t code, int32_t id);
    bool isPeer(int32_t id) const;

    std::unique_ptr<cRoomLink> link_;
};

extern cGameRoom* gameRoom;

// The confirmation boxes of the room keep its pump running (events stay pending).
int32_t roomPollCallback();

class cMenu;
// The rows of the room screens from the room's table.
void refreshRoomRows(cMenu& m);
void fillPositionList(cMenu& m, int32_t record, int32_t position);
void fillSavedPositionList(cMenu& m, int32_t record, int32_t position);

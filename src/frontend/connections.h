// The menu's side of multiplayer connections and of the online service:
// opening and closing connections, the session list of the session screen,
// logging in and out, chat commands, room and game requests, and the online
// events turned into chat-log lines and answers of the waiting boxes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "net/communication_lib.h"
#include "net/online_client.h"
#include "net/ravix_client_lib.h"

class cMenu;
class cTextLog;

#pragma pack(push, 1)
// A row of the session table (144 bytes), as the session screen reads it.
struct tSessionRow {
    char name[32];
    char host[32];         // the hosting player (LAN) or the game's second text (online)
    char map[28];          // the map title (LAN) or the game's third text (online)
    uint8_t id[16];        // session instance id, or the online game's id
    int64_t roundTrip;     // online: 100-ns units; 0 otherwise
    int32_t value;         // online: the game entry's int; 0 otherwise
    int32_t gameId;        // online: the id the join request names; 0 otherwise
    int32_t players;
    int32_t maxPlayers;
    int32_t password;      // 0 or 1
    int32_t running;       // first byte of the status word
    int32_t track;         // second byte of the status word
};
#pragma pack(pop)
static_assert(sizeof(tSessionRow) == 144);
static_assert(offsetof(tSessionRow, id) == 92 && offsetof(tSessionRow, roundTrip) == 108);
static_assert(offsetof(tSessionRow, players) == 124 && offsetof(tSessionRow, track) == 140);

constexpr int kMaxSessionRows = 128;
constexpr int kSessionRefreshTicks = 40;
constexpr int kUserEntryBytes = 98;
constexpr int kRoomEntryBytes = 46;
constexpr int kMaxRoomEntries = 24;

// Unpacks a LAN session's packed name (three length bytes of 32 + length, the
// texts, a terminator) into the row's three texts. False when a length is
// outside 0..31 or the texts do not fit the 128-byte field: the session is
// then not listed.
bool unpackSessionName(const char packed[128], tSessionRow& row);
// Builds the packed name a host advertises (the three texts cut to 31
// characters each).
void packSessionName(const char* session, const char* host, const char* map, char packed[128]);
// Session-table rows from LAN session entries and from online game entries;
// entries that fail their checks are skipped. At most kMaxSessionRows.
std::vector<tSessionRow> sessionRowsFromLan(const tSessionEntry* entries, int count);
std::vector<tSessionRow> sessionRowsFromOnline(const std::vector<tRavixGame>& games);

// What the menu uses of the communication library and the online client.
// The game forwards to communicationLib and ravixClientLib; tests put a fake
// in its place (menuNetwork).
class cMenuNetwork {
public:
    virtual ~cMenuNetwork() = default;
    virtual void availableProviders(int32_t table[8]);
    virtual int openConnection(int32_t kind, const void* address);
    virtual int enumSessions(tSessionEntry* out);
    virtual int nextOnlineEvent(tRavixEvent& event);
    virtual int32_t playerIdByName(const char* name);
    virtual int reinitialise();
    virtual int lobbyLaunchInfo(char name[40], int32_t* isHost);
    virtual void setSessionStatus(int32_t word);
    virtual int32_t connectionKind();
    virtual void applicationId(uint8_t out[16]);
    // The online client.
    virtual bool hasOnlineClient();
    virtual int postRequest(const tRavixRequest& request);
    virtual int takeEvent(tRavixEvent& event);
    virtual int isLoggedIn();
    virtual int32_t pendingType();
    virtual int32_t gameId();
    virtual void gameDescription(uint8_t out[kGameDescriptionBytes]);
    virtual int userList(std::vector<tRavixUser>& out);
    virtual int gameList(std::vector<tRavixGame>& out);
    virtual void resetSession();
    // The online client's current room: its name and its describing text.
    virtual void roomNames(char name[32], char text[32]);
};
extern cMenuNetwork* menuNetwork;

// What the menu asks of the game room's join and close threads. The room
// installs these; until then each gives the room's "not available" answer
// (a join that cannot start, a close done at once on this thread).
struct tRoomLink {
    void (*startJoin)(const uint8_t* sessionId, const char* password);  // null id: the lobby's session
    void (*cancelJoin)(int wait);
    int32_t (*joinStatus)();
    void (*setJoinStatus)(int32_t status);
    int32_t (*downloadPercent)();
    int32_t (*playIntro)();
    // Copies the room's map summary (with the three bytes after it) into mapInfo.
    void (*takeMapSummary)();
    // 1 when the close thread runs (or the close is done), 0 when it cannot start.
    int (*startClose)();
    int (*closeRunning)();
    int32_t (*closePollCallback)();
    int32_t (*pumpCoopWait)();
    // The room's own chat and private messages; 1 sent.
    int (*sendChat)(const char* text);
    int (*sendPrivate)(const char* name, const char* text);
};
extern tRoomLink roomLink;
// The defaults above (tests put them back).
tRoomLink unbuiltRoomLink();

// Ends the game with the game's own text n (a close that cannot start, a
// communication library that cannot start again).
[[noreturn]] void fatalMenuError(int gameString);

// The menu's online fields.
struct tMenuOnline {
    tRavixRequest request = {};   // every request is built here
    tRavixRequest lastRequest = {};  // the one handed over last (passwords wiped)
    int32_t loginInfo[5] = {};    // previous login (FILETIME) and three counts
    int32_t roomFilter = 0;
    int32_t lastReportedCount = 0;
    char loginName[32] = {};
    char loginPassword[16] = {};
    int32_t roomCount = 0;
    uint8_t rooms[kMaxRoomEntries * kRoomEntryBytes] = {};
    std::vector<tRavixUser> users;
    int32_t usersRefreshed = -1000;
    std::vector<tSessionRow> sessions;
    int32_t sessionsRefreshed = -1000;
    int32_t sessionCount = 0;
    int32_t lobbyHost = 0;
    char lobbyName[40] = {};
};
extern tMenuOnline menuOnline;
// The online chat room's log, and the game room's chat log while a room
// screen shows it (null otherwise).
extern cTextLog chatLog;
extern cTextLog* roomChatLog;
// Writes a line: into the room's log when `room` and a room screen is
// current, else into chatLog.
void writeChatLog(bool room, const char* text, uint16_t colour);
// Lays chatLog out on the chat room screen's area and hotspots (the menu's
// start, once its constants and hotspots are read); it starts empty.
void layOutChatLog();

// Menu string n with its "%s" and "%d" places filled from `args` in turn
// (the texts come from the data file: nothing else in them is read as a
// place, and missing arguments stay empty).
std::string onlineText(int n, std::initializer_list<std::string> args);
// A FILETIME (100-ns units since 1601) as a local date and time.
std::string localDateText(int64_t fileTime);
// What the login does with a waiting box's answer: LOGIN_OK, LOGIN_ASK_REGISTER,
// or the menu string that says why it failed.
enum : int { LOGIN_OK = -1, LOGIN_ASK_REGISTER = -2 };
int loginAnswer(int32_t answer, bool registering);
// The events the login's poll took but does not answer wait here for
// pumpOnlineEvents (at most kKeptEvents; the oldest goes first).
constexpr int kKeptEvents = 32;
int keptOnlineEvents();

// Forgets a password typed into a message box (the menu's copy and the
// box's field).
void forgetTypedPassword(cMenu& m);

// Connections and sessions.
int openConnection(cMenu& m);
void closeConnection(cMenu& m, int background);
void leaveSession(cMenu& m, int background);
int refreshSessionList(cMenu& m);
void showConnectionSettings(cMenu& m);
void storeConnectionSettings(cMenu& m);

// The online service.
int loginOnline(cMenu& m);
int logoutOnline(cMenu& m);
int handleChatLine(cMenu& m, const char* line, int32_t user);
void handleRoomChatLine(cMenu& m, const char* line);
int32_t requestRoomList(cMenu& m, int32_t filter);
int32_t requestCreateRoom(cMenu& m, int32_t filter);
int32_t requestJoinRoom(cMenu& m, int32_t index);
void fillRoomList(cMenu& m);
int32_t requestCreateGame(cMenu& m, const char* name, const char* password, const char* mapTitle,
                          const uint8_t applicationId[16], int32_t maxPlayers, int32_t flag);
int32_t requestJoinGame(cMenu& m, int32_t index, const char* password);
int32_t announceGameStatus(cMenu& m, int32_t flag);
int32_t reportGameStatus(cMenu& m, int32_t count);
int32_t requestLeaveGame(cMenu& m);
int32_t waitLeaveGame(cMenu& m);
void refreshUserList(cMenu& m);
int32_t pumpOnlineEvents(cMenu& m);

// Poll callbacks of the waiting boxes: -1 keeps the box open.
int32_t loginPollCallback();
int32_t onlinePollCallback();
int32_t createGamePollCallback();
int32_t joinGamePollCallback();

// The online-service client: logs a player in, keeps the room's user and game
// lists, carries texts, creates and joins games and carries the game's traffic
// between the players' machines. All network work runs on a worker of its own;
// the program talks to it through one request slot, an event ring and copies
// of the lists.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/random.h"
#include "net/cryptography_lib.h"
#include "net/online_client.h"
#include "net/peer_offences.h"
#include "platform/wake.h"

class cSocketLib;

// The start record: window message for socket notices, the server's host
// name, the version the account value carries, the protocol version.
struct tRavixStart {
    int32_t notifyMessage;
    char hostName[64];
    int32_t appVersion;
    uint16_t one;
};

constexpr uint16_t kRavixServerPort = 17327;
constexpr int32_t kRavixMaxDatagram = 1536;
// Datagrams one worker pass reads from each socket.
constexpr int kRavixDatagramsPerPass = 64;
constexpr int32_t kRavixMaxGameData = kOnlineMaxMessage;
constexpr int kRavixMaxUsers = 128;
constexpr int kRavixMaxGames = 128;
constexpr int kRavixEventSlots = 32;
constexpr int kRavixPoolRecords = 255;
constexpr int kRavixQueueSlots = 32;
constexpr int32_t kRavixMaxText = 511;
constexpr int64_t kRavixSecond = 10'000'000;  // 100-nanosecond units

// Request types.
constexpr int32_t RAVIXREQ_LOGIN = 1;
constexpr int32_t RAVIXREQ_REGISTER = 2;
constexpr int32_t RAVIXREQ_REGISTER_KEY = 3;
constexpr int32_t RAVIXREQ_LOGIN_CONFIRM = 4;
constexpr int32_t RAVIXREQ_LOGOUT = 5;
constexpr int32_t RAVIXREQ_CHANGE_PASSWORD = 11;
constexpr int32_t RAVIXREQ_CREATE_GAME = 16;
constexpr int32_t RAVIXREQ_JOIN_GAME = 17;
constexpr int32_t RAVIXREQ_LEAVE_GAME = 19;
constexpr int32_t RAVIXREQ_TEXT_TO_USER = 20;
constexpr int32_t RAVIXREQ_TEXT_TO_ROOM = 21;
constexpr int32_t kRavixRequestTypes = 23;

// Event codes beside those the communication library reads.
constexpr int32_t RAVIXEV_LOGGED_IN = 1;
constexpr int32_t RAVIXEV_TIMED_OUT = 13;
constexpr int32_t RAVIXEV_NO_SERVER = 14;
constexpr int32_t RAVIXEV_ROOM_JOINED = 15;
constexpr int32_t RAVIXEV_REQUEST_DONE = 17;
constexpr int32_t RAVIXEV_SERVER_TEXT = 18;
constexpr int32_t RAVIXEV_SERVER_NOTICE = 19;
constexpr int32_t RAVIXEV_GAME_ENTERED = 28;
constexpr int32_t RAVIXEV_TEXT_UNDELIVERED = 29;
constexpr int32_t RAVIXEV_TEXT_FROM_USER = 30;
constexpr int32_t RAVIXEV_TEXT_TO_ROOM = 31;
constexpr int32_t RAVIXEV_USER_ENTERED = 32;
constexpr int32_t RAVIXEV_USER_LEFT = 33;
constexpr int32_t RAVIXEV_GAME_SOCKET_FAILED = 41;

// A request (548 bytes): int32 type, then the fields of that type at fixed
// byte offsets from the start of the record.
struct tRavixRequest {
    uint8_t bytes[548];
};
static_assert(sizeof(tRavixRequest) == 548);
constexpr int kReqNameAt = 4;
constexpr int kReqPasswordAt = 36;
constexpr int kReqTextAt = 36;
constexpr int kReqByteAt = 52;
constexpr int kReqDescriptionAt = 52;
constexpr int kReqWordAt = 98;
constexpr int kGameDescriptionBytes = 46;

tRavixRequest makeRavixRequest(int32_t type);
int32_t ravixRequestType(const tRavixRequest& request);

struct tRavixUser {
    char name[32];
    int64_t lastTextStamp;
    int64_t latency;  // 100 ns units; -1 not measured, 0 the local user
    int64_t lastPing;
    int64_t lastHandshake;
    int32_t gameId;
    int32_t userId;
    uint32_t address;
    uint32_t gameAddress;
    uint16_t port;
    uint16_t gamePort;
    uint16_t messageInFlight;
    uint16_t addressConfirmed;
    uint16_t peerState;  // 0 no answer yet, 1 answered, 2 unreachable
    uint16_t status;     // 1 in the room, 2 in a game
    uint16_t nextExpected;
    uint16_t nextToSend;
    uint16_t handshakes;
};

struct tRavixGame {
    int32_t gameId;
    char name[32];
    char hostName[32];
    int64_t hostLatency;
    int32_t value;
    uint16_t values[4];
    uint8_t description[kGameDescriptionBytes];
    uint16_t extra;
};

// Where the client's time comes from: 100-nanosecond units. Tests install
// their own to move time on without waiting.
using tRavixClock = std::function<int64_t()>;

class cRavixClientLib final : public cOnlineGameClient {
public:
    cRavixClientLib();
    ~cRavixClientLib() override;
    cRavixClientLib(const cRavixClientLib&) = delete;
    cRavixClientLib& operator=(const cRavixClientLib&) = delete;

    // Opens the server socket and starts the worker; 1 on success.
    int init(const tRavixStart& start, cSocketLib* sockets, cCryptographyLib* crypto);
    void onSocketMessage() { wake_.signal(); }
    int postRequest(const tRavixRequest& request);
    // The logout that the shutdown posts.
    void postLogout() { postRequest(makeRavixRequest(RAVIXREQ_LOGOUT)); }
    int isLoggedIn() const { return loggedIn_.load() ? 1 : 0; }
    int takeEvent(tRavixEvent& event) override;
    int userList(std::vector<tRavixUser>& out);
    int gameList(std::vector<tRavixGame>& out);
    int gamePlayers(std::vector<tOnlinePlayer>& out) override;
    int gamePlayerRows(std::vector<tRavixUser>& out);
    void resetSession();
    void stop();
    void release() { stop(); }
    int sendGameData(const void* data, int32_t length, const char* userName) override;
    int sendGameDataReliable(const void* data, int32_t length, const char* userName) override;

    const tRavixStart& start() const { return start_; }

    // For tests and the tools: run without the worker, one pass at a time,
    // on a clock of their own.
    void setRunsWorker(bool runs) { runsWorker_ = runs; }
    void setClock(tRavixClock clock) { clock_ = std::move(clock); }
    // Pins the server's public key: a registration accepts only this blob
    // (empty: any).
    void setPinnedServerKey(std::vector<uint8_t> blob) { pinnedKey_ = std::move(blob); }
    // How long sendGameDataReliable waits for free records at most (ms).
    void setReliableWaitLimit(uint32_t ms) { reliableWaitMs_ = ms; }
    // Benchmarks: drops this share of the datagrams leaving the game socket
    // (a fixed generator, so runs repeat).
    void setGameLossForTest(int percent) { gameLossPercent_ = percent; }
    // One worker pass; true when work is in flight.
    bool runPass();
    // Waits up to `ms` for traffic or a signal (what the worker sleeps on).
    bool waitForTraffic(uint32_t ms);
    bool workerRunning() const { return worker_.joinable(); }
    int32_t gameId() const;
    // The current room's name and the text that describes it (each 32
    // characters with the terminator; empty outside a room).
    void roomNames(char name[32], char text[32]) const;
    // The 46-byte record of the current game (the game-status request sends it).
    void gameDescription(uint8_t out[kGameDescriptionBytes]) const;
    int32_t pendingType() const;
    uint16_t requestSequence() const;
    uint16_t gameSocketPort() const;
    uint16_t serverSocketPort() const;
    int32_t gameSocket() const { return gameSocket_; }

    // The datagram dispatchers (also the fuzz targets' entries): a datagram
    // from the server socket, and one from the game socket.
    void dispatchServerDatagram(uint8_t* data, int32_t length, uint32_t address, uint16_t port);
    void dispatchGameDatagram(const uint8_t* data, int32_t length, uint32_t address, uint16_t port);
    // Pretends the login and room were reached (fuzzing the dispatchers).
    void enterSessionForTest(const char* name, int32_t roomId);

private:
    struct tPoolRecord {
        uint8_t datagram[1320];
        char name[32];
        int64_t created;
        int64_t lastSend;
        int32_t length;
        int32_t userId;
        uint32_t address;
        uint16_t port;
        int32_t resends;
        uint16_t sequence;
        bool sent;
        bool inUse;
        int next;
    };
    struct tQueued {
        uint8_t datagram[1320];
        int32_t length;
        int32_t socket;
        uint32_t address;
        uint16_t port;
    };

    // Core.
    void workerMain();
    bool workInFlight() const;
    bool ringHasRoom() const;
    void raise(int32_t code, const void* payload = nullptr, int32_t length = 0);
    void raiseUser(int32_t code, const tRavixUser& user);
    int64_t now() const { return clock_(); }
    void forgetLogin();
    void closeGameSocket();
    void clearSecrets();
    int findUser(const char* name) const;
    int findUserByGameAddress(uint32_t address, uint16_t port) const;
    int localUser() const;
    bool inThisGame(const tRavixUser& user) const;

    // Server messages.
    void receiveServer();
    void acceptServerMessage(uint8_t* data, int32_t length);
    void handleSequenced(uint16_t code, uint16_t sequence, uint8_t* data, int32_t length);
    void acknowledgeMessage(const uint8_t* data, uint16_t code);
    void acknowledgeList(uint16_t code, uint16_t sequence);
    void handleRoom(const uint8_t* data);
    void handleUserChanges(const uint8_t* data, int32_t length);
    void applyUserEntry(const uint8_t* entry);
    void resetPeer(tRavixUser& user, const uint8_t* entry);
    void handleGameChanges(const uint8_t* data, int32_t length);
    void handleReply(uint16_t code, const uint8_t* data, int32_t length);
    bool handleDoneReply(uint16_t code, const uint8_t* data, int32_t length);
    void handleLoginAnswer(int32_t kind);
    void handlePublicKey(const uint8_t* data, int32_t length);
    void finishRequest();

    // Requests.
    void processRequest();
    void resendRequest(int64_t t);
    bool buildRequest(int32_t type);
    void buildLogin(uint8_t* d);
    void buildRegister(uint8_t* d);
    bool buildRegisterKey(uint8_t* d);
    void buildConfirm(uint8_t* d);
    void buildLogout(uint8_t* d);
    bool buildSessionRequest(int32_t type, uint8_t* d);
    void deriveServerKey(const char* name, const uint8_t* password);
    bool openGameSocket();
    void sendRequestDatagram(int64_t t);

    // Peer traffic.
    void receiveGame();
    void resendReliable();
    void ping();
    void handshakePeers();
    void flushSendQueue();
    bool queueText(int32_t type);
    bool queueDatagram(const uint8_t* data, int32_t length, int32_t socket, uint32_t address, uint16_t port);
    int queueFree() const;
    void receiveText(uint8_t* data, int32_t length, uint32_t address, uint16_t port);
    void receiveTextAck(uint8_t* data, int32_t length, uint32_t address, uint16_t port);
    void receivePing(const uint8_t* data, int32_t length, uint32_t address, uint16_t port);
    void receivePingAnswer(const uint8_t* data, int32_t length, uint32_t address, uint16_t port);
    void receiveHandshake(const uint8_t* data, int32_t length, uint32_t address, uint16_t port, bool answer);
    bool checkOrLearnAddress(tRavixUser& user, uint32_t address, uint16_t port);
    void forgedName(uint32_t address, uint16_t port);
    void acknowledgeReliable(const char* name, uint16_t sequence, int64_t stamp);
    void updateLatency(tRavixUser& user, int64_t roundTrip);
    void resetReliablePool();
    int takeRecord();
    void freeRecord(int index);
    void dropUserRecords(const char* name);
    bool queueReliableRecord(const tRavixUser& user, const void* data, int32_t length);
    void endPing();
    int eligibleGameRecipients(const char* userName, std::vector<int>& out) const;

    mutable std::recursive_mutex lock_;
    plat::WakeDescriptor wake_;
    std::thread worker_;
    std::thread::id workerId_;
    std::atomic<bool> stopFlag_{false};
    bool runsWorker_ = true;
    tRavixClock clock_;
    cSocketLib* sockets_ = nullptr;
    cCryptographyLib* crypto_ = nullptr;
    cRandom random_;
    tRavixStart start_ = {};
    uint8_t account_[16] = {};
    uint16_t version_ = 1;
    std::vector<uint8_t> pinnedKey_;
    uint32_t reliableWaitMs_ = 2000;
    int gameLossPercent_ = 0;
    uint32_t lossDraw_ = 12345;

    // Lists.
    std::vector<tRavixUser> users_;
    std::vector<tRavixGame> games_;
    int usersInGames_ = 0;
    bool userTableFullLogged_ = false;
    cPeerOffences offences_{"Online client"};
    bool gameTableFullLogged_ = false;

    // Room and game.
    tCryptKey roomKey_;
    char roomName_[32] = {};
    char roomName2_[32] = {};
    int32_t roomId_ = 0;
    bool inRoom_ = false;
    int32_t gameId_ = 0;
    uint8_t gameDescription_[kGameDescriptionBytes] = {};

    // Session.
    tCryptKey serverToClient_;
    tCryptKey clientToServer_;
    char userName_[32] = {};
    uint8_t password_[16] = {};
    std::atomic<bool> active_{false};
    std::atomic<bool> loggedIn_{false};
    int32_t sessionId_ = 0;
    uint16_t requestSeq_ = 0;
    uint16_t listSeq_ = 0;
    uint16_t messageSeq_ = 0;
    int32_t serverSocket_ = -1;
    int32_t gameSocket_ = -1;
    int32_t doomedGameSocket_ = -1;
    uint32_t serverAddress_ = 0;
    int64_t lastServerContact_ = 0;

    // The request slot.
    tRavixRequest request_ = {};
    bool pending_ = false;
    bool sent_ = false;
    int64_t lastSend_ = 0;
    int32_t sendCount_ = 0;
    int64_t registerStamp_ = 0;
    int32_t registerValues_[2] = {};
    uint8_t requestDatagram_[kRavixMaxDatagram] = {};
    int32_t requestLength_ = 0;
    bool gameSocketFailRaised_ = false;

    // Event ring: indices read without the lock, written only under it.
    tRavixEvent events_[kRavixEventSlots] = {};
    std::atomic<int> eventWrite_{0};
    std::atomic<int> eventRead_{0};
    bool ringFullLogged_ = false;

    // Reliable pool (records 1..255) and send queue.
    std::vector<tPoolRecord> pool_;
    int pendingHead_ = 0;
    int pendingTail_ = 0;
    int freeHead_ = 0;
    int freeCount_ = 0;
    std::vector<tQueued> queue_;
    int queueWrite_ = 0;
    int queueRead_ = 0;

    // Ping state.
    char pingName_[32] = {};
    bool pingActive_ = false;
    int64_t pingSent_ = 0;
    int64_t pingEnded_ = 0;
    int32_t pingCount_ = 0;
};

extern cRavixClientLib* ravixClientLib;

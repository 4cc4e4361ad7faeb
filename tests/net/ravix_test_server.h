// A small online-service server for tests: UDP port 17327 on a loopback
// address of its own, accounts the test gives, both login roads with an RSA
// pair made at its start, a room with user and game lists, and a script per
// request code naming each answer. Its key derivation and blob opening are its
// own, on the platform's primitives, so one slip cannot pass both sides.
//
// Its clients may be hostile: the sessions, each session's pushes awaiting an
// acknowledgement, the registered accounts and the record of what it took
// are all bounded. A session whose pushes stay unacknowledged is dropped, and
// when the sessions are full a new login takes the place of the stalest one,
// so an honest login is answered whatever a flood left behind.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/crypto.h"

struct tTestAccount {
    std::string name;
    std::string password;  // up to 16 bytes, zero-padded
};

// How the server answers one request.
struct tScriptAnswer {
    enum Kind { Default, Silence, Code, LoginKind, Repeat, WrongLength, WrongSequence, OtherPort };
    Kind kind = Default;
    uint16_t code = 0;      // Code: this reply code (8-byte reply unless payload)
    int32_t loginKind = 0;  // LoginKind: this 4-byte answer
    std::vector<uint8_t> payload;  // bytes from offset 8 of the reply
};

// A datagram the server took, with its encrypted range opened.
struct tServerSeen {
    int32_t kind = 0;     // first int32
    uint16_t code = 0;    // session datagrams: the request code
    std::vector<uint8_t> bytes;  // whole datagram, decrypted where it was encrypted
    uint32_t address = 0;
    uint16_t port = 0;
};

class cRavixTestServer {
public:
    static constexpr uint16_t kPort = 17327;
    static constexpr size_t kMaxSessions = 64;
    static constexpr size_t kMaxUnacked = 128;     // pushes of one session awaiting their acknowledgement
    static constexpr int kMaxResends = 20;         // of one push (every 300 ms) before its session is dropped
    static constexpr size_t kMaxRegistered = 256;  // accounts made by registration, besides the given ones
    static constexpr size_t kMaxSeen = 2048;       // datagrams kept in the record, the newest
    static constexpr size_t kMaxAckKeys = 4096;    // (code, sequence) pairs counted
    static constexpr int kUsersPerPush = 24;       // user entries in one list push

    explicit cRavixTestServer(std::vector<tTestAccount> accounts);
    ~cRavixTestServer();
    cRavixTestServer(const cRavixTestServer&) = delete;
    cRavixTestServer& operator=(const cRavixTestServer&) = delete;

    bool ok() const { return socket_ >= 0; }
    uint32_t address() const { return address_; }
    std::string addressText() const;
    const std::vector<uint8_t>& publicKeyBlob() const { return publicBlob_; }

    // Takes what arrives within `ms` (at least one wait) and answers it.
    int pump(uint32_t ms);
    // The millisecond clock of the resends (the platform's by default); set
    // before the server serves.
    void setClock(uint32_t (*clock)()) { clock_ = clock; }
    // Serves on a thread of its own until stopThread.
    void startThread();
    void stopThread();

    // The next request with this code (session code; login kinds as the
    // negative kind) gets this answer instead of the default.
    void script(int32_t code, tScriptAnswer answer);
    std::vector<tServerSeen> seen();
    void clearSeen();
    // Whether any datagram seen holds these bytes (in its decrypted form).
    bool sawBytes(const std::vector<uint8_t>& needle);

    // Pushes to the session of this user name.
    void pushServerText(const std::string& to, const std::string& from, const std::string& text);
    void pushUserEntries(const std::string& to, const std::vector<std::vector<uint8_t>>& entries,
                         int sequenceAhead = 1);
    void pushRaw(const std::string& to, uint16_t code, uint16_t sequence, std::vector<uint8_t> payload);
    // The next message of its sequence (codes 0x2000..0x2004), resent until acknowledged.
    void pushNext(const std::string& to, uint16_t code, std::vector<uint8_t> payload);
    // The list and message sequences a new session starts from.
    void setFirstSequences(uint16_t list, uint16_t message);
    uint16_t listSequence(const std::string& name);
    uint16_t messageSequence(const std::string& name);
    int32_t sessionIdOf(const std::string& name);
    // Acknowledgements the server got for (code, sequence).
    int acknowledgements(uint16_t code, uint16_t sequence);
    bool loggedOut(const std::string& name);
    // What the server holds: sessions, pushes awaiting acknowledgement (all
    // sessions), registered accounts, datagrams in the record, ack counters.
    struct tHeld {
        size_t sessions, unacked, registered, seen, ackKeys;
    };
    tHeld held();
    std::vector<uint8_t> roomSeed() const { return std::vector<uint8_t>(roomSeed_, roomSeed_ + 16); }
    // The key material of a user's session: the server-to-client and the
    // client-to-server key (their 5 significant bytes) and the latter's seed.
    std::vector<std::vector<uint8_t>> sessionSecrets(const std::string& name);
    static constexpr int32_t kRoomId = 77;

    // A 54-byte user list entry.
    static std::vector<uint8_t> userEntry(const std::string& name, int32_t id, int32_t game, uint32_t address,
                                          uint32_t gameAddress, uint16_t port, uint16_t gamePort, uint16_t status);

private:
    struct tSession {
        std::string name;
        int32_t id = 0;
        int32_t userId = 0;
        uint8_t serverKey[16] = {};
        uint8_t clientKey[16] = {};
        uint8_t clientSeed[16] = {};
        uint32_t address = 0;
        uint16_t port = 0;
        uint32_t gameAddress = 0;
        uint16_t gamePort = 0;
        int32_t gameId = 0;
        uint16_t listSeq = 0;
        uint16_t messageSeq = 0;
        bool confirmed = false;
        bool loggedOut = false;
        struct tOut {
            std::vector<uint8_t> datagram;
            uint16_t code;
            uint16_t sequence;
            uint32_t sentAt;
            int resends = 0;
        };
        std::vector<tOut> unacked;
        uint32_t lastHeard = 0;
        bool stalled = false;  // its pushes stay unacknowledged: dropped at the end of the pass
    };

    void handle(std::vector<uint8_t> data, uint32_t address, uint16_t port);
    void handleLogin(std::vector<uint8_t>& data, uint32_t address, uint16_t port);
    void handleRegister(std::vector<uint8_t>& data, uint32_t address, uint16_t port);
    void handleRegisterKey(std::vector<uint8_t>& data, uint32_t address, uint16_t port);
    void handleLogout(std::vector<uint8_t>& data, uint32_t address, uint16_t port);
    void handleSession(std::vector<uint8_t>& data, uint32_t address, uint16_t port);
    void startSession(const std::string& name, const uint8_t password[16], uint16_t sequence, uint32_t address,
                      uint16_t port);
    void confirm(tSession& session, uint16_t sequence, uint32_t address, uint16_t port);
    void replyDefault(tSession& session, uint16_t code, uint16_t sequence, uint32_t address, uint16_t port);
    void reply(tSession& session, uint16_t code, uint16_t sequence, const std::vector<uint8_t>& payload,
               uint32_t address, uint16_t port, const tScriptAnswer* how = nullptr);
    void pushSequenced(tSession& session, uint16_t code, std::vector<uint8_t> payload);
    void broadcastUser(const tSession& who, uint16_t status, bool toSelf = true);
    uint32_t now() const { return clock_ ? clock_() : plat::tickCount(); }
    void resendUnacked();
    void dropStalled();
    void makeRoomForSession();
    void record(tServerSeen seen);
    void addAccount(const tTestAccount& account);
    void sendTo(const std::vector<uint8_t>& datagram, uint32_t address, uint16_t port, bool otherPort = false);
    bool takeScript(int32_t code, tScriptAnswer& out);
    // A scripted silence or 4-byte answer for a login-phase kind; true when sent.
    bool scriptedLoginPhase(int32_t kind, tScriptAnswer& how, uint32_t address, uint16_t port);
    tSession* sessionById(int32_t id);
    tSession* sessionByName(const std::string& name);
    std::vector<uint8_t> userEntryOf(const tSession& s, uint16_t status) const;

    void serverKeyOf(const std::string& name, const uint8_t password[16], uint8_t key[16]) const;

    std::vector<tTestAccount> accounts_;
    size_t givenAccounts_ = 0;
    uint32_t (*clock_)() = nullptr;
    plat::RsaKey rsa_;
    std::vector<uint8_t> publicBlob_;
    int socket_ = -1;
    int otherSocket_ = -1;
    uint32_t address_ = 0;
    std::recursive_mutex lock_;
    std::map<int32_t, std::deque<tScriptAnswer>> scripts_;
    std::deque<tServerSeen> seen_;
    std::vector<tSession> sessions_;
    std::map<std::pair<uint16_t, uint16_t>, int> acks_;
    uint8_t roomSeed_[16] = {};
    uint16_t firstListSeq_ = 100;
    uint16_t firstMessageSeq_ = 200;
    int32_t nextSession_ = 1000;
    int32_t nextGame_ = 500;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

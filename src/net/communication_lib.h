// The transport of every multiplayer game: a connection of one kind (our LAN
// transport, or the online service through its client), the sessions on it,
// the table of the session's players, and messages addressed by player id.
// The lockstep protocol and the front end's game room see this one
// interface. One lock guards the connection state: the front end joins and
// closes from threads of its own.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/lan_transport.h"
#include "net/online_client.h"
#include "net/protocol_transport.h"

class cRavixClientLib;

// Connection kinds. Serial cable and modem have no provider here; the LAN
// transport takes the place of the third kind.
constexpr int32_t CONN_SERIAL = 0;
constexpr int32_t CONN_MODEM = 1;
constexpr int32_t CONN_LAN = 2;
constexpr int32_t CONN_ONLINE = 3;
constexpr int32_t CONN_NONE = 4;

constexpr int32_t kMaxSessionEntries = 16;
constexpr int32_t kMaxPlayerEntries = 32;

#pragma pack(push, 1)
// A listed session, as the session list screen reads it (160 bytes).
struct tSessionEntry {
    char name[128];
    uint8_t instance[16];
    int32_t players;
    int32_t maxPlayers;
    int32_t passwordRequired;
    int32_t status;
};
// A row of the player table (44 bytes).
struct tPlayerEntry {
    char name[40];
    int32_t id;
};
#pragma pack(pop)
static_assert(sizeof(tSessionEntry) == 160 && sizeof(tPlayerEntry) == 44);

struct tHostSessionParams {
    std::string playerName;
    std::string sessionName;
    std::string password;  // empty: none
    int32_t maxPlayers = 8;
    int32_t status = 0;
};

struct tJoinSessionParams {
    std::string playerName;
    std::string password;
    uint8_t instance[16] = {};
};

class cCommunicationLib : public cProtocolTransport {
public:
    cCommunicationLib() = default;
    ~cCommunicationLib() override { release(); }
    cCommunicationLib(const cCommunicationLib&) = delete;
    cCommunicationLib& operator=(const cCommunicationLib&) = delete;

    // Closes everything, then keeps the application id, the online client
    // and the receive ring's size (16 at start-up). 1 ok.
    int init(const uint8_t appGuid[16], cOnlineGameClient* client, int lobbyCheck, int ringSlots);
    // Where the LAN transport binds and looks for sessions (the next
    // connection of kind 2 takes them).
    void setLanSettings(const tLanSettings& settings);
    // table[class] = 1 for each kind this machine offers: 2 (the LAN) and 3 (the online service).
    void availableProviders(int32_t table[8]);
    // 1 when connected. Kinds 0 and 1 have no provider.
    int openConnection(int32_t kind, const void* address);
    // The sessions found (at most 16), or -1 on failure; 0 on the online service.
    int enumSessions(tSessionEntry* out);
    int hostSession(const tHostSessionParams& params);
    int joinSession(const tJoinSessionParams& params);
    void setMaxPlayers(int32_t n);
    void closeSessionToJoin() override;
    void setSessionStatus(int32_t word);
    // Rebuilds the player table and copies it when `out` is given; the count.
    int updatePlayerList(tPlayerEntry* out);
    int32_t playerIdByName(const char* name);
    // 1 with the name (32 bytes, terminated); 0 when the id is not in the table.
    int nameById(int32_t id, char name[32]);
    void addPlayerName(const char* name, int32_t id);
    void removePlayerName(const char* name);

    int send(int32_t to, const void* data, int32_t length) override;
    int sendGuaranteed(int32_t to, const void* data, int32_t length) override;
    // The next message, or null; valid until the next call. Sender 0: a
    // notice (protocol_transport.h).
    const uint8_t* receive(int32_t& sender, int32_t& length);
    int receive(int32_t& from, void* buffer, int32_t& length) override;
    int32_t maxMessage() const override { return kind_ == CONN_ONLINE ? kOnlineMaxMessage : kLanMaxMessage; }
    // 1 with the next online event that is not game traffic.
    int nextOnlineEvent(tRavixEvent& event);

    // No lobby ever launches this program.
    int lobbyLaunchInfo(char playerName[40], int32_t* isHost);
    int hostLobbySession(const char* playerName, int32_t maxPlayers);
    int joinLobbySession(const char* playerName);

    // What the front end once did to the session directly.
    void cancelSends();
    void destroyLocalPlayer();
    void closeSession();

    void close();
    void release();

    int32_t localPlayerId() const { return localId_; }
    int32_t connectionKind() const { return kind_; }
    bool sessionOpen() const { return sessionOpen_; }
    const uint8_t* applicationId() const { return appGuid_; }
    // The LAN transport while a connection of kind 2 is open (tests, the runner).
    cLanTransport* lanTransport() { return lan_.get(); }

private:
    struct tMessage {
        int32_t from;
        std::vector<uint8_t> bytes;
    };
    bool nextMessage(int32_t& from, std::vector<uint8_t>& bytes);
    void pullOnlineEvents();
    void onlinePlayerGone(const tRavixEvent& event);
    void onlinePlayerJoined(const tRavixEvent& event);
    void onlineData(const tRavixEvent& event);
    void rebuildOnlinePlayers();
    void rebuildLanPlayers();
    bool ringFull() const { return int32_t(ring_.size()) >= ringSlots_ - 1; }
    int sendAny(int32_t to, const void* data, int32_t length, bool guaranteed);

    mutable std::recursive_mutex lock_;
    uint8_t appGuid_[16] = {};
    cOnlineGameClient* client_ = nullptr;
    int32_t ringSlots_ = 16;
    int32_t kind_ = CONN_NONE;
    bool connected_ = false;
    bool sessionOpen_ = false;
    int32_t localId_ = 0;
    tLanSettings lanSettings_;
    std::unique_ptr<cLanTransport> lan_;
    std::vector<tLanSessionInfo> sessions_;
    std::vector<tPlayerEntry> players_;
    std::deque<tMessage> ring_;
    std::deque<tRavixEvent> events_;
    std::vector<uint8_t> current_;
};

extern cCommunicationLib* communicationLib;

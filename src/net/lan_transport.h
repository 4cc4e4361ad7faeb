// Our own LAN transport: sessions of one application id found by UDP
// discovery, one TCP link per pair of machines for guaranteed messages, UDP
// for unreliable ones. The session host hands out player ids (non-zero,
// never reused), admits joiners, destroys players who leave or fall silent,
// and passes its role to the oldest remaining player when it goes. Notices
// arrive as messages from sender 0 (protocol_transport.h). Not thread-safe:
// the communication library that owns it holds the lock.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "net/lan_frames.h"
#include "net/peer_offences.h"
#include "platform/clock.h"

constexpr uint16_t kLanDefaultPort = 28960;

struct tLanAddress {
    uint32_t address = 0;
    uint16_t port = 0;
};

// "a.b.c.d:port,..." (a missing port is the default one); false on any bad item.
bool parseLanAddresses(const std::string& text, std::vector<tLanAddress>& out);

// The default discovery: the broadcast address on the default port.
std::vector<tLanAddress> lanBroadcastDiscovery();

struct tLanSettings {
    uint32_t bindAddress = 0;             // 0: every local address
    uint16_t hostPort = kLanDefaultPort;  // where a host answers enumerations (0: the system picks)
    std::vector<tLanAddress> discovery = lanBroadcastDiscovery();
    uint32_t keepAliveMs = 15000;  // silence after which a player counts as gone
    uint32_t enumWaitMs = 300;     // how long an enumeration collects replies (real time)
    uint32_t joinWaitMs = 3000;    // how long a join waits for the host's answer (real time)
    plat::TickSource clock = plat::tickCount;  // for the keep-alive (the runner scales it)
};

class cLanTransport {
public:
    cLanTransport(const uint8_t appId[kLanIdBytes], tLanSettings settings);
    ~cLanTransport();
    cLanTransport(const cLanTransport&) = delete;
    cLanTransport& operator=(const cLanTransport&) = delete;

    // Creates a session with this machine as host and player 1. An empty
    // password is none. 1 on success.
    int host(const std::string& playerName, const std::string& sessionName, const std::string& password,
             int32_t maxPlayers, int32_t status);
    // Asks the discovery addresses for sessions of this application and
    // collects the answers; the count, or -1 when no socket could be opened.
    int enumerate(std::vector<tLanSessionInfo>& out);
    // Joins a session of the last enumeration. 1 on success; 0 when it is
    // unknown, closed, full, the password is wrong, or the host did not answer.
    int join(const uint8_t instance[kLanIdBytes], const std::string& password, const std::string& playerName);
    // Why the last join failed (a tLanRefusal, or 0 when there was no answer).
    int32_t lastRefusal() const { return lastRefusal_; }
    // Leaves the session: links and sockets close; the others see the player go.
    void leave();

    void setMaxPlayers(int32_t n) { maxPlayers_ = n; }
    void closeToJoin() { userOpen_ = 0; }
    void setStatus(int32_t word) { userStatus_ = word; }
    int32_t userOpen() const { return userOpen_; }

    bool inSession() const { return localId_ != 0; }
    bool isHost() const { return inSession() && hostId_ == localId_; }
    int32_t localId() const { return localId_; }
    int32_t hostId() const { return hostId_; }
    // The session's players, the local one included, by id (oldest first).
    struct tPlayer {
        int32_t id;
        std::string name;
    };
    std::vector<tPlayer> players() const;
    // Players with a working link to this machine.
    int linkedPeers() const;
    // Bytes received and held here: links' partial frames and the messages
    // waiting to be taken. Bounded whatever the peers send.
    size_t bufferedBytes() const;
    // The most bufferedBytes() has been after any read, inside a pass too.
    size_t mostBufferedBytes() const { return mostBuffered_; }
    // Messages from peers refused since the start (each peer is logged once).
    uint64_t offences() const { return offences_.count(); }
    // The UDP port enumerations reach a host on (tests point discovery there).
    uint16_t enumerationPort() const;
    // The TCP port other players' links reach this machine on.
    uint16_t linkPort() const;

    // `to` 0: every other player. Messages to the local id are not looped
    // back. 1 when taken.
    int send(int32_t to, const void* data, int32_t length, bool guaranteed);
    // Drops the guaranteed messages still waiting to leave.
    void cancelSends();
    // Services the sockets and the keep-alive, then takes the oldest message.
    bool receive(int32_t& from, std::vector<uint8_t>& bytes);
    // Services the sockets and the keep-alive.
    void poll();

private:
    struct tLink {
        int fd = -1;
        bool connecting = false;
        uint32_t address = 0;
        uint32_t opened = 0;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    };
    struct tPeer {
        tLanPlayerRecord record;
        tLink link;
        uint32_t lastHeard = 0;
        uint32_t lastSent = 0;
    };
    struct tMessage {
        int32_t from;
        std::vector<uint8_t> bytes;
    };

    uint32_t now() const { return settings_.clock(); }
    bool openSockets(uint16_t udpPort);
    void closeSockets();
    void resetSession();
    void acceptLinks();
    bool makeRoomForLink(uint32_t address);
    bool isIdle(tLink& link);
    void readDatagrams();
    void answerEnumeration(uint32_t address, uint16_t port);
    void takeUnreliable(const tLanFrame& frame, uint32_t address, uint16_t port);
    void servicePending();
    bool pendingFrame(tLink& link, const tLanFrame& frame);
    bool admit(tLink& link, const tLanJoin& join);
    void refuse(tLink& link, int32_t reason);
    void servicePeers();
    bool readLink(tLink& link, size_t maxHeld);
    void queueMessage(int32_t from, std::vector<uint8_t> bytes);
    void peerFrame(int32_t id, const tLanFrame& frame);
    void keepAlive();
    void offence(uint32_t address, uint16_t port, const char* what);
    void playerOffence(int32_t id, const char* what);
    void linkLost(int32_t id);
    void hostGone();
    void destroyPlayer(int32_t id);
    void cutOff();
    void notice(int32_t kind, int32_t id, const std::string& name);
    void queueFrame(tPeer& peer, const std::vector<uint8_t>& frame);
    void flush(tLink& link);
    void closeLink(tLink& link);
    tLanPlayerRecord ownRecord() const;
    bool waitForAccept(tLink& link, uint32_t hostAddress);
    void connectPeers(const tLanAccept& accept, uint32_t hostAddress);

    uint8_t appId_[kLanIdBytes];
    tLanSettings settings_;
    int udp_ = -1;
    int listener_ = -1;
    // Session state.
    int32_t localId_ = 0;
    int32_t hostId_ = 0;
    int32_t nextId_ = 1;
    uint32_t localToken_ = 0;
    int32_t maxPlayers_ = 0;
    int32_t userOpen_ = 0;
    int32_t userStatus_ = 0;
    uint8_t instance_[kLanIdBytes] = {};
    uint8_t nonce_[kLanIdBytes] = {};
    std::string sessionName_;
    std::string password_;
    std::string localName_;
    std::map<int32_t, tPeer> peers_;
    std::vector<tLink> pending_;  // accepted links that have not said who they are
    std::deque<tMessage> inbox_;
    size_t inboxBytes_ = 0;
    size_t mostBuffered_ = 0;
    cPeerOffences offences_{"LAN transport"};
    bool polledSinceEmpty_ = false;  // see receive
    std::vector<tLanSessionInfo> found_;
    int32_t lastRefusal_ = 0;
};

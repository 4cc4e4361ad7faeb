// The communication library over our LAN transport and the online client.
#include "net/communication_lib.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "base/byte_codec.h"

// Gives the game one interface for sessions, players and messages over either the LAN transport or
// the online client. The order is init, openConnection, hostSession or joinSession, then sending
// and receiving until closeSession or close. LAN messages come straight from the transport; online
// events are sorted into a ring of game messages and a queue that nextOnlineEvent empties. Both
// kinds fill the same player table, which online sending and receiving use to turn ids into names
// and back. The lock is recursive because methods that hold it call others that take it again.
cCommunicationLib* communicationLib = nullptr;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Zeroing the whole field first ends the name and leaves no old bytes behind it. The source needs
// no terminator within inRoom; a name of 40 characters in a field of 32 keeps its first 31. The
// room must be at least 1.
void copyName(char* out, size_t room, const char* in, size_t inRoom) {
    std::memset(out, 0, room);
    const size_t n = strnlen(in, inRoom);
    std::memcpy(out, in, std::min(n, room - 1));
}

std::vector<uint8_t> namedNotice(int32_t kind, int32_t id, const char* name, size_t nameRoom) {
    std::vector<uint8_t> bytes(size_t(kTransportNamedNoticeBytes), 0);
    ByteWriter w(bytes.data(), bytes.size());
    w.i32(0, kind);
    w.i32(4, id);
    copyName(reinterpret_cast<char*>(bytes.data() + 8), kTransportNameBytes, name, nameRoom);
    return bytes;
}

// The event's name field, terminated whatever the client left in it.
std::string eventName(const tRavixEvent& event) {
    // The offset constants are 4 greater than the position within body, so 4 is taken off here, in
    // eventInt and in onlineData.
    const char* at = reinterpret_cast<const char*>(event.body + kRavixNameAt - 4);
    return std::string(at, strnlen(at, kRavixNameBytes));
}

int32_t eventInt(const tRavixEvent& event, int32_t offset) { return loadLe<int32_t>(event.body + offset - 4); }

}  // namespace

int cCommunicationLib::init(const uint8_t appGuid[16], cOnlineGameClient* client, int lobbyCheck, int ringSlots) {
    (void)lobbyCheck;  // no lobby exists to ask
    // The old connection ends before the arguments are checked, so a refused init leaves the
    // library closed.
    close();
    Guard guard(lock_);
    if (!appGuid || ringSlots < 2) return 0;
    std::memcpy(appGuid_, appGuid, sizeof appGuid_);
    client_ = client;
    ringSlots_ = ringSlots;
    return 1;
}

// The settings reach a LAN transport when openConnection builds it, so they must be set before
// that.
void cCommunicationLib::setLanSettings(const tLanSettings& settings) {
    Guard guard(lock_);
    lanSettings_ = settings;
}

void cCommunicationLib::availableProviders(int32_t table[8]) {
    std::fill(table, table + 8, 0);
    table[CONN_LAN] = 1;
    table[CONN_ONLINE] = 1;
}

int cCommunicationLib::openConnection(int32_t kind, const void* address) {
    (void)address;  // neither of our kinds takes one
    Guard guard(lock_);
    // This comes before the kind is checked: asking for an unknown kind also ends the connection
    // that was open.
    if (connected_) close();
    if (kind != CONN_LAN && kind != CONN_ONLINE) return 0;
    kind_ = kind;
    players_.clear();
    if (kind == CONN_LAN) lan_ = std::make_unique<cLanTransport>(appGuid_, lanSettings_);
    connected_ = true;
    return 1;
}

// Returns -1 without a connection or when the search fails, and 0 online. With a null out the
// sessions are only counted; otherwise out needs room for as many entries as are found.
int cCommunicationLib::enumSessions(tSessionEntry* out) {
    Guard guard(lock_);
    if (!connected_) return -1;
    if (kind_ != CONN_LAN) return 0;
    const int found = lan_->enumerate(sessions_);
    if (found < 0) return -1;
    for (int i = 0; i < found && out; ++i) {
        const tLanSessionInfo& s = sessions_[size_t(i)];
        tSessionEntry& e = out[i];
        std::memset(&e, 0, sizeof e);
        copyName(e.name, sizeof e.name, s.name.c_str(), s.name.size());
        std::memcpy(e.instance, s.instance, sizeof e.instance);
        e.players = s.players;
        e.maxPlayers = s.maxPlayers;
        e.passwordRequired = s.passwordRequired;
        e.status = s.userStatus;
    }
    return found;
}

int cCommunicationLib::hostSession(const tHostSessionParams& params) {
    Guard guard(lock_);
    if (!connected_) return 0;
    if (kind_ == CONN_ONLINE) {
        sessionOpen_ = true;
        players_.clear();
        // Nothing is sent to the service here: the table is filled from the game the client is
        // already in, and the local id is looked up by name. A player missing from that game gets
        // id 0, and the call answers 0.
        rebuildOnlinePlayers();
        localId_ = playerIdByName(params.playerName.c_str());
        return localId_ != 0;
    }
    if (!lan_->host(params.playerName, params.sessionName, params.password, params.maxPlayers, params.status))
        return 0;
    sessionOpen_ = true;
    localId_ = lan_->localId();
    rebuildLanPlayers();
    return 1;
}

int cCommunicationLib::joinSession(const tJoinSessionParams& params) {
    Guard guard(lock_);
    if (!connected_) return 0;
    if (kind_ == CONN_ONLINE) {
        sessionOpen_ = true;
        rebuildOnlinePlayers();
        localId_ = playerIdByName(params.playerName.c_str());
        return localId_ != 0;
    }
    if (!lan_->join(params.instance, params.password, params.playerName)) return 0;
    sessionOpen_ = true;
    localId_ = lan_->localId();
    rebuildLanPlayers();
    return 1;
}

void cCommunicationLib::setMaxPlayers(int32_t n) {
    Guard guard(lock_);
    // Only a LAN connection has a transport, so online this does nothing; the same holds for the
    // two methods below.
    if (lan_) lan_->setMaxPlayers(n);
}

void cCommunicationLib::closeSessionToJoin() {
    Guard guard(lock_);
    if (lan_) lan_->closeToJoin();
}

void cCommunicationLib::setSessionStatus(int32_t word) {
    Guard guard(lock_);
    if (lan_) lan_->setStatus(word);
}

int cCommunicationLib::updatePlayerList(tPlayerEntry* out) {
    Guard guard(lock_);
    if (kind_ == CONN_ONLINE) rebuildOnlinePlayers();
    else if (lan_) rebuildLanPlayers();
    // The caller's array must have room for kMaxPlayerEntries entries, the most the table takes.
    if (out) std::copy(players_.begin(), players_.end(), out);
    return int(players_.size());
}

void cCommunicationLib::rebuildLanPlayers() {
    players_.clear();
    // Polling first lets the transport take in what has arrived before its players are copied into
    // the emptied table.
    lan_->poll();
    for (const cLanTransport::tPlayer& p : lan_->players()) {
        if (players_.size() >= size_t(kMaxPlayerEntries)) break;
        tPlayerEntry e;
        copyName(e.name, sizeof e.name, p.name.c_str(), p.name.size());
        e.id = p.id;
        players_.push_back(e);
    }
}

// The online game's players that the table does not have yet.
void cCommunicationLib::rebuildOnlinePlayers() {
    if (!client_) return;
    std::vector<tOnlinePlayer> game;
    client_->gamePlayers(game);
    for (const tOnlinePlayer& p : game) {
        char name[kRavixNameBytes + 1];
        copyName(name, sizeof name, p.name, sizeof p.name);
        // Known names are left alone and none are removed here; departures come through
        // onlinePlayerGone.
        if (!playerIdByName(name)) addPlayerName(name, p.id);
    }
}

// Case is ignored, and 0 means that nobody has the name, so 0 cannot serve as a player's id.
int32_t cCommunicationLib::playerIdByName(const char* name) {
    Guard guard(lock_);
    if (!name) return 0;
    for (const tPlayerEntry& e : players_)
        if (strcasecmp(e.name, name) == 0) return e.id;
    return 0;
}

int cCommunicationLib::nameById(int32_t id, char name[32]) {
    Guard guard(lock_);
    for (const tPlayerEntry& e : players_)
        if (e.id == id) {
            copyName(name, 32, e.name, sizeof e.name);
            return 1;
        }
    return 0;
}

void cCommunicationLib::addPlayerName(const char* name, int32_t id) {
    Guard guard(lock_);
    if (!name) return;
    for (tPlayerEntry& e : players_)
        if (strcasecmp(e.name, name) == 0) {
            // A name that is already in the table takes the new id instead of a second entry, so a
            // player who comes back under another id is still found.
            e.id = id;
            return;
        }
    if (players_.size() >= size_t(kMaxPlayerEntries)) return;
    tPlayerEntry e;
    copyName(e.name, sizeof e.name, name, sizeof e.name);
    e.id = id;
    players_.push_back(e);
}

void cCommunicationLib::removePlayerName(const char* name) {
    Guard guard(lock_);
    if (!name) return;
    for (size_t i = 0; i < players_.size(); ++i)
        if (strcasecmp(players_[i].name, name) == 0) {
            // The last entry fills the hole, so the table's order is not kept.
            players_[i] = players_.back();
            players_.pop_back();
            return;
        }
}

int cCommunicationLib::send(int32_t to, const void* data, int32_t length) { return sendAny(to, data, length, false); }

int cCommunicationLib::sendGuaranteed(int32_t to, const void* data, int32_t length) {
    return sendAny(to, data, length, true);
}

// On the online service the target goes by name; 0 means every player (a
// name look-up of 0 would find nobody and send nothing).
int cCommunicationLib::sendAny(int32_t to, const void* data, int32_t length, bool guaranteed) {
    Guard guard(lock_);
    if (!connected_ || length < 0 || length > maxMessage()) return 0;
    if (kind_ == CONN_LAN) return lan_->send(to, data, length, guaranteed);
    if (!client_) return 0;
    char name[32] = {};
    // An id missing from the table sends nothing; falling through with no name would address every
    // player instead.
    if (to != 0 && !nameById(to, name)) return 0;
    const char* who = to != 0 ? name : nullptr;
    return guaranteed ? client_->sendGameDataReliable(data, length, who) : client_->sendGameData(data, length, who);
}

// The caller holds the lock. Online, waiting events are first sorted into the ring, then the
// oldest message is taken out.
bool cCommunicationLib::nextMessage(int32_t& from, std::vector<uint8_t>& bytes) {
    if (!connected_) return false;
    if (kind_ == CONN_LAN) return lan_->receive(from, bytes);
    pullOnlineEvents();
    if (ring_.empty()) return false;
    from = ring_.front().from;
    bytes = std::move(ring_.front().bytes);
    ring_.pop_front();
    return true;
}

// The returned bytes belong to current_ and last only until the next call of this overload or
// close(). Null means no message, which is why an empty one needs a real pointer.
const uint8_t* cCommunicationLib::receive(int32_t& sender, int32_t& length) {
    Guard guard(lock_);
    current_.clear();
    if (!nextMessage(sender, current_)) {
        length = 0;
        return nullptr;
    }
    length = int32_t(current_.size());
    // A message of no bytes still needs a pointer that is not null.
    if (current_.empty()) current_.reserve(1);
    return current_.data();
}

// On entry length is the buffer's size, on success the message's. With 100 bytes of room, a
// message of 300 is dropped and a following one of 40 is delivered with length 40. When 0 is
// returned, from and length are unchanged.
int cCommunicationLib::receive(int32_t& from, void* buffer, int32_t& length) {
    Guard guard(lock_);
    std::vector<uint8_t> bytes;
    int32_t sender = 0;
    while (nextMessage(sender, bytes)) {
        if (int32_t(bytes.size()) > length) continue;  // too long for the caller: dropped
        if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
        from = sender;
        length = int32_t(bytes.size());
        return 1;
    }
    return 0;
}

// Events wait in the client while the receive ring is full: game data the
// client has already acknowledged, and players' departures, are not lost.
void cCommunicationLib::pullOnlineEvents() {
    if (!client_) return;
    tRavixEvent event;
    // The ring is tested before an event is taken, since a taken event cannot be put back. Each
    // event adds at most one message, so one free slot is enough.
    while (!ringFull() && client_->takeEvent(event)) {
        switch (event.code) {
        case RAVIXEV_PEER_LOST:
        case RAVIXEV_GAME_PLAYER_LEFT: onlinePlayerGone(event); break;
        case RAVIXEV_GAME_PLAYER_JOINED: onlinePlayerJoined(event); break;
        case RAVIXEV_PEER_DATA:
        case RAVIXEV_PEER_DATA_RELIABLE: onlineData(event); break;
        default:
            // These wait for nextOnlineEvent; once 31 are queued, further ones are dropped.
            if (events_.size() < 31) events_.push_back(event);
            break;
        }
    }
}

void cCommunicationLib::onlinePlayerGone(const tRavixEvent& event) {
    if (!connected_) return;
    const std::string name = eventName(event);
    // The name leaves the table before the notice is queued, so by the time the game reads of the
    // departure, a look-up no longer finds the player. The notice carries the id from the event
    // itself.
    removePlayerName(name.c_str());
    if (!ringFull())
        ring_.push_back({TRANSPORT_SYSTEM_SENDER, namedNotice(TRANSPORT_PLAYER_DESTROYED, eventInt(event, kRavixIdAt),
                                                              name.c_str(), name.size())});
}

void cCommunicationLib::onlinePlayerJoined(const tRavixEvent& event) {
    if (!connected_) return;
    const std::string name = eventName(event);
    const int32_t id = eventInt(event, kRavixIdAt);
    // The table is updated before the notice is queued, so the game can look the player up as soon
    // as it reads the notice.
    addPlayerName(name.c_str(), id);
    if (!ringFull())
        ring_.push_back(
            {TRANSPORT_SYSTEM_SENDER, namedNotice(TRANSPORT_PLAYER_CREATED, id, name.c_str(), name.size())});
}

void cCommunicationLib::onlineData(const tRavixEvent& event) {
    if (!connected_ || ringFull()) return;
    // The table is brought up to date first, so that data from a player whose arrival has not been
    // handled yet still finds its sender.
    rebuildOnlinePlayers();
    const int32_t sender = playerIdByName(eventName(event).c_str());
    const int32_t length = eventInt(event, kRavixDataLengthAt);
    // The length comes from the event, so it is checked before it decides how many bytes are
    // copied. Data from an unknown sender is dropped.
    if (sender == 0 || length < 0 || length > kRavixMaxData) return;
    const uint8_t* data = event.body + kRavixDataAt - 4;
    ring_.push_back({sender, std::vector<uint8_t>(data, data + length)});
}

int cCommunicationLib::nextOnlineEvent(tRavixEvent& event) {
    Guard guard(lock_);
    // The online client's events reach the menu from its login on, before
    // any connection is opened (its chat room and room list live on them).
    if (!connected_ || kind_ == CONN_ONLINE) pullOnlineEvents();
    if (events_.empty()) {
        event.code = 0;
        return 0;
    }
    event = events_.front();
    events_.pop_front();
    return 1;
}

int cCommunicationLib::lobbyLaunchInfo(char playerName[40], int32_t* isHost) {
    if (playerName) std::memset(playerName, 0, 40);
    if (isHost) *isHost = 0;
    return 0;
}

int cCommunicationLib::hostLobbySession(const char*, int32_t) { return 0; }
int cCommunicationLib::joinLobbySession(const char*) { return 0; }

void cCommunicationLib::cancelSends() {
    Guard guard(lock_);
    if (lan_) lan_->cancelSends();
}

// The others see the player go; the connection stays for another session.
void cCommunicationLib::destroyLocalPlayer() {
    Guard guard(lock_);
    // sessionOpen_ stays set, so a later close() still goes through closeSession().
    if (lan_) lan_->leave();
    localId_ = 0;
}

void cCommunicationLib::closeSession() {
    Guard guard(lock_);
    if (lan_) lan_->leave();
    sessionOpen_ = false;
    localId_ = 0;
    // Online messages not yet received are dropped with the session, while the connection and its
    // transport stay for the next one.
    ring_.clear();
}

void cCommunicationLib::close() {
    Guard guard(lock_);
    // Pending sends are cancelled and the session is left while the transport still exists;
    // lan_.reset() below destroys it. The rest is cleared in any case, so closing an unused
    // library does no harm, and init and release rely on that.
    if (connected_ && sessionOpen_) {
        cancelSends();
        closeSession();
    }
    lan_.reset();
    connected_ = false;
    sessionOpen_ = false;
    localId_ = 0;
    kind_ = CONN_NONE;
    sessions_.clear();
    players_.clear();
    ring_.clear();
    events_.clear();
    current_.clear();
}

void cCommunicationLib::release() {
    close();
    Guard guard(lock_);
    std::memset(appGuid_, 0, sizeof appGuid_);
    // Only the pointer is dropped: the client belongs to whoever passed it to init.
    client_ = nullptr;
}

// The online client's core: start and stop, the worker and its pass, the
// request slot's gate, the event ring and the copies of the lists.
#include "net/ravix_client_lib.h"

#include <cstring>

#include "base/byte_codec.h"
#include "base/log_file.h"
#include "net/socket_lib.h"
#include "platform/clock.h"

// Callers post one request at a time and poll for events, while a worker thread does the network
// work in repeated passes. postRequest() fills the single request slot, sets active_ and wakes the
// worker; runPass() then receives, processes that request, resends and flushes, and raise() puts
// results into a ring that takeEvent() empties. Session state, lists and keys are shared under
// lock_, and the list getters hand out copies. init() must succeed before a request is accepted,
// and stop() joins the worker before it closes sockets and destroys keys.
cRavixClientLib* ravixClientLib = nullptr;

// The type sits in the first four bytes, little-endian, which is where ravixRequestType() reads it
// back; the rest of the request starts as zeros.
tRavixRequest makeRavixRequest(int32_t type) {
    tRavixRequest request = {};
    storeLe<int32_t>(request.bytes, type);
    return request;
}

int32_t ravixRequestType(const tRavixRequest& request) { return loadLe<int32_t>(request.bytes); }

cRavixClientLib::cRavixClientLib() : clock_([] { return plat::monotonic100ns(); }) {
    // One record more than the pool's nominal size, because workInFlight() takes a pendingHead_ of
    // 0 to mean an empty list.
    pool_.resize(kRavixPoolRecords + 1);
    queue_.resize(kRavixQueueSlots);
    resetReliablePool();
}

cRavixClientLib::~cRavixClientLib() { stop(); }

int cRavixClientLib::init(const tRavixStart& start, cSocketLib* sockets, cCryptographyLib* crypto) {
    // Runs before the lock is taken, because it joins a worker that needs lock_ itself. It also
    // releases the old sockets and keys through the library pointers that are replaced below.
    stop();
    std::lock_guard guard(lock_);
    start_ = start;
    // The host name comes from a setting; keep it terminated whatever it held.
    start_.hostName[sizeof(start_.hostName) - 1] = '\0';
    sockets_ = sockets;
    crypto_ = crypto;
    if (!sockets_ || !crypto_ || wake_.descriptor() < 0) return 0;
    if (sockets_->open(serverSocket_, 0, &wake_) != 0) {
        serverSocket_ = -1;
        return 0;
    }
    const int64_t seed = int64_t(plat::tickCount() & 0x7FFFFFFF);
    random_.setSeed(seed == 0 ? 1 : seed);  // 0 would stay 0 for ever
    // The account value: the version, then zeros.
    std::memset(account_, 0, sizeof account_);
    storeLe<int32_t>(account_, start_.appVersion);
    version_ = start_.one;
    // resetSession() locks again on the same thread, so lock_ has to be a recursive mutex.
    resetSession();
    serverAddress_ = 0;
    eventWrite_ = 0;
    eventRead_ = 0;
    queueWrite_ = queueRead_ = 0;
    stopFlag_ = false;
    wake_.drain();
    // Without a worker the owner has to drive the client through runPass() and waitForTraffic().
    if (runsWorker_) {
        worker_ = std::thread([this] { workerMain(); });
        // Set while lock_ is still held. The new worker must take that lock before its first wait,
        // so it can't reach closeGameSocket() with the id still unset.
        workerId_ = worker_.get_id();
    }
    return 1;
}

// Returns 0 when the slot is taken, the server socket is closed or the type doesn't fit the login
// state: login and register need a logged-out client, the other accepted types a logged-in one.
int cRavixClientLib::postRequest(const tRavixRequest& request) {
    const int32_t type = ravixRequestType(request);
    std::lock_guard guard(lock_);
    if (pending_ || serverSocket_ < 0) return 0;
    const bool loggedIn = loggedIn_.load();
    if (type == RAVIXREQ_LOGIN || type == RAVIXREQ_REGISTER) {
        if (loggedIn) return 0;
    } else if (type == RAVIXREQ_REGISTER_KEY || type == RAVIXREQ_LOGIN_CONFIRM) {
        return 0;  // entered by the client itself
    } else if (type < 1 || type > kRavixRequestTypes || !loggedIn) {
        return 0;
    }
    request_ = request;
    pending_ = true;
    sent_ = false;
    sendCount_ = 0;
    // workerMain() skips its passes while active_ is false and may be in a wait of 15 seconds, so
    // the flag is set first and the wake-up follows.
    active_ = true;
    wake_.signal();
    return 1;
}

// Meant for one consumer thread: the read index is taken before the lock, so an empty ring costs
// no locking, but two readers could pick the same slot.
int cRavixClientLib::takeEvent(tRavixEvent& event) {
    const int read = eventRead_.load();
    if (read == eventWrite_.load()) return 0;
    std::lock_guard guard(lock_);
    event = events_[read];
    std::memset(&events_[read], 0, sizeof events_[read]);
    eventRead_ = (read + 1) % kRavixEventSlots;
    return 1;
}

// One slot stays unused so that equal indices can mean empty. With the read index at 0, the ring
// counts as full once the write index is kRavixEventSlots - 1.
bool cRavixClientLib::ringHasRoom() const {
    return (eventWrite_.load() + 1) % kRavixEventSlots != eventRead_.load();
}

// A payload longer than the event body is cut to fit, and a shorter one leaves zeros behind it.
// The lock is retaken here, so callers may already hold it.
void cRavixClientLib::raise(int32_t code, const void* payload, int32_t length) {
    std::lock_guard guard(lock_);
    if (!ringHasRoom()) {
        // Reception stops while the ring is full; what one datagram raises
        // beyond the room left is dropped.
        if (!ringFullLogged_) logLine("Online client: event ring full, event %d dropped\n", int(code));
        ringFullLogged_ = true;
        return;
    }
    const int write = eventWrite_.load();
    tRavixEvent& event = events_[write];
    std::memset(&event, 0, sizeof event);
    event.code = code;
    if (payload && length > 0)
        std::memcpy(event.body, payload, size_t(std::min<int32_t>(length, int32_t(sizeof event.body))));
    eventWrite_ = (write + 1) % kRavixEventSlots;
}

// The payload is 36 bytes: the name from offset 0 and the user id, little-endian, at offset 32.
void cRavixClientLib::raiseUser(int32_t code, const tRavixUser& user) {
    uint8_t payload[36] = {};
    std::memcpy(payload, user.name, sizeof user.name);
    storeLe<int32_t>(payload + 32, user.userId);
    raise(code, payload, sizeof payload);
}

int cRavixClientLib::userList(std::vector<tRavixUser>& out) {
    std::lock_guard guard(lock_);
    out.clear();
    if (!loggedIn_) return 0;
    out = users_;
    return int(out.size());
}

// Returns 0 both outside a game and when no row matches. Unlike inThisGame(), it also leaves out
// rows whose peerState is 2.
int cRavixClientLib::gamePlayerRows(std::vector<tRavixUser>& out) {
    std::lock_guard guard(lock_);
    out.clear();
    if (!loggedIn_ || gameId_ == 0) return 0;
    for (const tRavixUser& user : users_)
        if (user.status == 2 && user.peerState != 2 && user.gameId == gameId_) out.push_back(user);
    return int(out.size());
}

int cRavixClientLib::gamePlayers(std::vector<tOnlinePlayer>& out) {
    std::vector<tRavixUser> rows;
    gamePlayerRows(rows);
    out.clear();
    for (const tRavixUser& row : rows) {
        tOnlinePlayer player = {};
        // The copy is sized by the target field, so tOnlinePlayer's name must not be longer than
        // the row's.
        std::memcpy(player.name, row.name, sizeof player.name);
        player.id = row.userId;
        out.push_back(player);
    }
    return int(out.size());
}

int cRavixClientLib::gameList(std::vector<tRavixGame>& out) {
    std::lock_guard guard(lock_);
    out.clear();
    if (!loggedIn_) return 0;
    out = games_;
    for (tRavixGame& game : out) {
        // The latency is looked up by the host's name in the user list; -1 marks a host who isn't
        // listed there.
        const int host = findUser(game.hostName);
        game.hostLatency = host < 0 ? -1 : users_[size_t(host)].latency;
    }
    return int(out.size());
}

// Keys are destroyed before their handles are blanked, or the handles would be lost. It can run
// twice in a row, as in init(), so destroyKey() also meets blank keys. The caller holds lock_.
void cRavixClientLib::clearSecrets() {
    if (crypto_) {
        crypto_->destroyKey(roomKey_);
        crypto_->destroyKey(serverToClient_);
        crypto_->destroyKey(clientToServer_);
    }
    roomKey_ = serverToClient_ = clientToServer_ = tCryptKey{};
    std::memset(password_, 0, sizeof password_);
    std::memset(userName_, 0, sizeof userName_);
    // The request slot and its datagram hold passwords and login blocks.
    std::memset(&request_, 0, sizeof request_);
    std::memset(requestDatagram_, 0, sizeof requestDatagram_);
    requestLength_ = 0;
}

void cRavixClientLib::resetSession() {
    std::lock_guard guard(lock_);
    clearSecrets();
    users_.clear();
    games_.clear();
    usersInGames_ = 0;
    inRoom_ = false;
    roomId_ = 0;
    gameId_ = 0;
    closeGameSocket();
    resetReliablePool();
    loggedIn_ = false;
    sessionId_ = 0;
    requestSeq_ = listSeq_ = messageSeq_ = 0;
    // With active_ off the worker runs no passes until postRequest() turns it on again.
    active_ = false;
    pending_ = false;
    sent_ = false;
    sendCount_ = 0;
    lastSend_ = 0;
    registerStamp_ = 0;
    registerValues_[0] = registerValues_[1] = 0;
}

void cRavixClientLib::forgetLogin() { resetSession(); }

// The worker polls the socket table outside the lock, so another thread only
// marks the game socket for closing; the worker closes it before its next wait.
void cRavixClientLib::closeGameSocket() {
    if (gameSocket_ < 0) return;
    // With no worker running, or on the worker itself, nobody else can be polling the socket, so
    // it is closed directly.
    if (worker_.joinable() && std::this_thread::get_id() != workerId_) {
        doomedGameSocket_ = gameSocket_;
        wake_.signal();
    } else if (sockets_) {
        sockets_->close(gameSocket_);
    }
    // Cleared at once in both cases, so later code sees no game socket even while the worker has
    // yet to close the old one.
    gameSocket_ = -1;
}

void cRavixClientLib::stop() {
    if (worker_.joinable()) {
        stopFlag_ = true;
        wake_.signal();
        // Joined without holding lock_, which the worker needs to finish. Sockets and keys must
        // last until here, because the worker may still send a logout on its way out.
        worker_.join();
    }
    std::lock_guard guard(lock_);
    stopFlag_ = false;
    if (sockets_) {
        // The worker may have left its loop before closing a marked socket, so that one is closed
        // here too.
        if (doomedGameSocket_ >= 0) sockets_->close(doomedGameSocket_);
        if (gameSocket_ >= 0) sockets_->close(gameSocket_);
        if (serverSocket_ >= 0) sockets_->close(serverSocket_);
    }
    doomedGameSocket_ = gameSocket_ = serverSocket_ = -1;
    clearSecrets();
    loggedIn_ = false;
    active_ = false;
    pending_ = false;
}

// Tells runPass() whether something still needs prompt attention: a request, unfinished sends, a
// ping, a room user without a latency, or another player of this game whose peerState is 0. The
// caller holds lock_.
bool cRavixClientLib::workInFlight() const {
    if (pending_ || pendingHead_ != 0 || queueRead_ != queueWrite_ || pingActive_) return true;
    if (inRoom_ && gameId_ == 0) {
        for (const tRavixUser& user : users_)
            if (user.latency < 0) return true;
    }
    if (gameId_ != 0) {
        for (const tRavixUser& user : users_)
            if (user.status == 2 && user.gameId == gameId_ && user.peerState == 0 &&
                std::strncmp(user.name, userName_, sizeof user.name) != 0)
                return true;
    }
    return false;
}

bool cRavixClientLib::runPass() {
    std::lock_guard guard(lock_);
    if (doomedGameSocket_ >= 0 && sockets_) sockets_->close(doomedGameSocket_);
    doomedGameSocket_ = -1;
    if (!active_ || serverSocket_ < 0) return false;
    // A full ring pauses the whole pass, sends included, until takeEvent() frees a slot; datagrams
    // stay unread instead of raising events that would be dropped.
    if (ringHasRoom()) {
        receiveServer();
        receiveGame();
        // active_ is tested again because the receive calls above run under the same lock and
        // could have ended the session.
        if (pending_ && active_) processRequest();
        resendReliable();
        ping();
        handshakePeers();
        flushSendQueue();
    }
    return workInFlight();
}

bool cRavixClientLib::waitForTraffic(uint32_t ms) { return sockets_ && sockets_->wait(wake_, ms); }

void cRavixClientLib::workerMain() {
    while (!stopFlag_) {
        // The wait is 15 seconds while inactive, 5 seconds when active with nothing outstanding
        // and 250 ms with work in flight. Traffic or a wake-up can end it sooner.
        uint32_t waitMs = 15000;
        if (active_) waitMs = runPass() ? 250 : 5000;
        {
            // Another thread may mark a socket after runPass() has let go of the lock, and an
            // inactive client runs no pass at all, so this check comes right before the wait that
            // polls the table.
            std::lock_guard guard(lock_);
            if (doomedGameSocket_ >= 0) sockets_->close(doomedGameSocket_);
            doomedGameSocket_ = -1;
        }
        if (stopFlag_) break;
        sockets_->wait(wake_, waitMs);
    }
    // A logout posted just before the stop still leaves: one bounded pass
    // builds and sends it.
    std::lock_guard guard(lock_);
    if (pending_ && ravixRequestType(request_) == RAVIXREQ_LOGOUT && !sent_) {
        processRequest();
        flushSendQueue();
    }
}

// Returns an index into users_, or -1. It holds only until the list changes, so the caller keeps
// lock_ while using it.
int cRavixClientLib::findUser(const char* name) const {
    for (size_t i = 0; i < users_.size(); ++i)
        if (std::strncmp(users_[i].name, name, sizeof users_[i].name) == 0) return int(i);
    return -1;
}

int cRavixClientLib::findUserByGameAddress(uint32_t address, uint16_t port) const {
    for (size_t i = 0; i < users_.size(); ++i)
        if (users_[i].gameAddress == address && users_[i].gamePort == port && users_[i].peerState != 2)
            return int(i);
    return -1;
}

// The empty-name test keeps a logged-out client from matching a row with a blank name.
int cRavixClientLib::localUser() const { return userName_[0] ? findUser(userName_) : -1; }

bool cRavixClientLib::inThisGame(const tRavixUser& user) const {
    // A gameId_ of 0 means no game, so users whose own id is 0 must not count as fellow players.
    return gameId_ != 0 && user.status == 2 && user.gameId == gameId_;
}

int32_t cRavixClientLib::gameId() const {
    std::lock_guard guard(lock_);
    return gameId_;
}

void cRavixClientLib::roomNames(char name[32], char text[32]) const {
    std::lock_guard guard(lock_);
    std::memcpy(name, roomName_, 32);
    std::memcpy(text, roomName2_, 32);
    name[31] = text[31] = 0;
    // resetSession() leaves the stored room names alone, so inRoom_ decides whether they are
    // reported or come back as empty strings.
    if (!inRoom_) name[0] = text[0] = 0;
}

void cRavixClientLib::gameDescription(uint8_t out[kGameDescriptionBytes]) const {
    std::lock_guard guard(lock_);
    std::memcpy(out, gameDescription_, kGameDescriptionBytes);
}

int32_t cRavixClientLib::pendingType() const {
    std::lock_guard guard(lock_);
    // 0 can stand for an empty slot because postRequest() accepts no type below 1.
    return pending_ ? ravixRequestType(request_) : 0;
}

uint16_t cRavixClientLib::requestSequence() const {
    std::lock_guard guard(lock_);
    return requestSeq_;
}

// A finished request leaves no password or login block behind in the slot.
void cRavixClientLib::finishRequest() {
    pending_ = false;
    std::memset(&request_, 0, sizeof request_);
    std::memset(requestDatagram_, 0, sizeof requestDatagram_);
    requestLength_ = 0;
}

uint16_t cRavixClientLib::gameSocketPort() const {
    std::lock_guard guard(lock_);
    return gameSocket_ < 0 || !sockets_ ? 0 : sockets_->localPort(gameSocket_);
}

uint16_t cRavixClientLib::serverSocketPort() const {
    std::lock_guard guard(lock_);
    return serverSocket_ < 0 || !sockets_ ? 0 : sockets_->localPort(serverSocket_);
}

// Puts the client into a logged-in room state without any exchange with a server. The three keys
// come from the same material and differ by the number passed to deriveKey().
void cRavixClientLib::enterSessionForTest(const char* name, int32_t roomId) {
    std::lock_guard guard(lock_);
    std::strncpy(userName_, name, sizeof userName_ - 1);
    const uint8_t material[4] = {1, 2, 3, 4};
    if (crypto_) {
        crypto_->deriveKey(material, 1, serverToClient_);
        crypto_->deriveKey(material, 2, clientToServer_);
        crypto_->deriveKey(material, 3, roomKey_);
    }
    serverAddress_ = 0x7F000001;
    loggedIn_ = true;
    active_ = true;
    inRoom_ = true;
    roomId_ = roomId;
}

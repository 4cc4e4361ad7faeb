// The online client's traffic with other users: texts and their
// acknowledgements, pings, the game's handshakes and data, the reliable
// records and the one send queue every datagram leaves through.
#include <algorithm>
#include <cstring>

#include "base/byte_codec.h"
#include "base/log_file.h"
#include "net/ravix_client_lib.h"
#include "net/socket_lib.h"
#include "platform/clock.h"

namespace {

// These waits, like kRavixSecond, count 100-nanosecond units, so they compare directly with
// differences between two now() values.
constexpr int64_t kReliableResend = 7'500'000;   // 0.75 s
constexpr int64_t kTextResend = 15'000'000;      // 1.5 s
constexpr int64_t kPingResend = 5'000'000;       // 0.5 s
constexpr int64_t kPingRest = 50'000'000;        // 5 s
constexpr int64_t kHandshakeEvery = 7'500'000;   // 0.75 s
constexpr int64_t kKeepAlive = 150'000'000;      // 15 s
constexpr int kGameDataResends = 20;
constexpr int kTextResends = 10;
constexpr int kPingSends = 20;
constexpr int kHandshakes = 20;
// sendGameData asks for this many free slots before it queues one datagram, so at least two stay
// free afterwards for acknowledgements, handshakes and resends.
constexpr int kSlotsPerGameDatagram = 3;

// Sequence numbers run from 1 to 0x7FFF and then back to 1. Zero is kept out because it marks
// unreliable data and texts, and the top bit is kept out because it marks an acknowledgement.
uint16_t nextSequence(uint16_t sequence) { return sequence >= 0x7FFF ? 1 : uint16_t(sequence + 1); }

}  // namespace

// ---- send queue ----

int cRavixClientLib::queueFree() const {
    // The indices are equal when the ring is empty, so one slot must stay unused or a full ring
    // would look the same. With write at 3 and read at 30, used is (3 - 30 + 32) % 32 = 5 and 26
    // slots are free.
    const int used = (queueWrite_ - queueRead_ + kRavixQueueSlots) % kRavixQueueSlots;
    return kRavixQueueSlots - 1 - used;
}

// The bytes are copied into the slot, so callers may pass a buffer on their stack. False means the
// length does not fit or the ring is full, and then nothing is queued. The datagram leaves at the
// next flushSendQueue.
bool cRavixClientLib::queueDatagram(const uint8_t* data, int32_t length, int32_t socket, uint32_t address,
                                    uint16_t port) {
    std::lock_guard guard(lock_);
    if (length < 0 || length > int32_t(sizeof queue_[0].datagram) || queueFree() < 1) return false;
    tQueued& slot = queue_[size_t(queueWrite_)];
    std::memcpy(slot.datagram, data, size_t(length));
    slot.length = length;
    slot.socket = socket;
    slot.address = address;
    slot.port = port;
    queueWrite_ = (queueWrite_ + 1) % kRavixQueueSlots;
    return true;
}

void cRavixClientLib::flushSendQueue() {
    std::lock_guard guard(lock_);
    while (queueRead_ != queueWrite_) {
        tQueued& slot = queue_[size_t(queueRead_)];
        // A datagram chosen for loss gets result 0 below, so it leaves the ring just like one that
        // was sent and the resend logic has to recover it. Only the game socket's traffic is drawn
        // for.
        bool lost = false;
        if (gameLossPercent_ > 0 && slot.socket == gameSocket_) {
            lossDraw_ = lossDraw_ * 1103515245u + 12345u;
            lost = int((lossDraw_ >> 16) % 100) < gameLossPercent_;
        }
        const int result = lost ? 0
                           : slot.socket < 0
                               ? SOCK_ERR_SEND
                               : sockets_->sendTo(slot.socket, slot.address, slot.port, slot.datagram, slot.length);
        if (result == SOCK_ERR_WOULDBLOCK) break;  // stays queued for the next pass
        // A socket closed since (or a hard failure) drops the datagram rather
        // than holding up everything behind it.
        if (result == 0 && slot.address == serverAddress_ && slot.port == kRavixServerPort) lastServerContact_ = now();
        // Only the used bytes are wiped, and the read index moves on afterwards. This point is
        // reached for sent and failed datagrams alike, but not after a would-block, which leaves
        // the slot as it was.
        std::memset(slot.datagram, 0, size_t(slot.length));
        queueRead_ = (queueRead_ + 1) % kRavixQueueSlots;
    }
    // Any datagram that reached the server in the loop has already moved lastServerContact_, so
    // the keep-alive goes out only after more than 15 seconds of silence towards the server.
    if (!loggedIn_ || now() - lastServerContact_ <= kKeepAlive) return;
    uint8_t alive[8];
    storeLe<int32_t>(alive, sessionId_);
    storeLe<uint16_t>(alive + 4, 2);
    storeLe<uint16_t>(alive + 6, 0);
    // The session id in the first four bytes stays in the clear, and only the four bytes after it
    // are encrypted.
    crypto_->encrypt(alive + 4, 4, clientToServer_);
    // The keep-alive leaves with the next flush, which sets the contact time to the real one.
    // Until then the time is moved on by 15 seconds so that the passes in between do not queue
    // another. If the ring was full it stays as it is and the next pass tries again.
    if (queueDatagram(alive, sizeof alive, serverSocket_, serverAddress_, kRavixServerPort))
        lastServerContact_ += kKeepAlive;
}

// ---- reliable records ----

void cRavixClientLib::resetReliablePool() {
    // Record 0 is never handed out, so index 0 can mean "none" in every link. The free list
    // becomes 1, 2, and so on to 255, then 0, and the pending list is emptied. The ping state
    // starts afresh along with it.
    std::lock_guard guard(lock_);
    for (int i = 1; i <= kRavixPoolRecords; ++i) {
        pool_[size_t(i)].inUse = false;
        pool_[size_t(i)].next = i < kRavixPoolRecords ? i + 1 : 0;
    }
    freeHead_ = 1;
    freeCount_ = kRavixPoolRecords;
    pendingHead_ = pendingTail_ = 0;
    pingActive_ = false;
    pingSent_ = pingEnded_ = 0;
    pingCount_ = 0;
    std::memset(pingName_, 0, sizeof pingName_);
}

// Moves a record from the head of the free list to the tail of the pending list, so the pending
// list keeps the order in which messages were created. Returns 0 when none is free; the callers
// compare freeCount_ with their need first. The lock must be held.
int cRavixClientLib::takeRecord() {
    if (freeHead_ == 0) return 0;
    const int index = freeHead_;
    tPoolRecord& record = pool_[size_t(index)];
    freeHead_ = record.next;
    --freeCount_;
    // The wipe also clears next, which makes the record a proper list end. The free list's link
    // therefore has to be read before this.
    std::memset(&record, 0, sizeof record);
    record.inUse = true;
    if (pendingTail_) pool_[size_t(pendingTail_)].next = index;
    else pendingHead_ = index;
    pendingTail_ = index;
    return index;
}

// Searches the pending list, since a singly linked record cannot name its predecessor. An index
// that is not pending changes nothing, so freeing twice does no harm.
void cRavixClientLib::freeRecord(int index) {
    int previous = 0;
    for (int at = pendingHead_; at; previous = at, at = pool_[size_t(at)].next) {
        if (at != index) continue;
        tPoolRecord& record = pool_[size_t(at)];
        if (previous) pool_[size_t(previous)].next = record.next;
        else pendingHead_ = record.next;
        if (pendingTail_ == at) pendingTail_ = previous;
        std::memset(record.datagram, 0, sizeof record.datagram);
        record.inUse = false;
        // From here next links the free list instead of the pending one, so a loop over pending
        // records must not step on from a record it has just freed.
        record.next = freeHead_;
        freeHead_ = at;
        ++freeCount_;
        return;
    }
}

void cRavixClientLib::dropUserRecords(const char* name) {
    // The indices are collected first because freeRecord rewrites the links this walk follows.
    std::vector<int> doomed;
    for (int at = pendingHead_; at; at = pool_[size_t(at)].next)
        if (std::strncmp(pool_[size_t(at)].name, name, 32) == 0) doomed.push_back(at);
    for (int index : doomed) freeRecord(index);
    const int user = findUser(name);
    if (user >= 0) users_[size_t(user)].messageInFlight = 0;
}

void cRavixClientLib::updateLatency(tRavixUser& user, int64_t roundTrip) {
    // The first measurement is taken whole, since -1 means not measured; later ones count for a
    // tenth. A latency of 1,000,000 (100 ms) and a round trip of 2,000,000 give 1,100,000, or 110
    // ms.
    user.latency = user.latency < 0 ? roundTrip : (9 * user.latency + roundTrip) / 10;
}

void cRavixClientLib::acknowledgeReliable(const char* name, uint16_t sequence, int64_t stamp) {
    for (int at = pendingHead_; at; at = pool_[size_t(at)].next) {
        tPoolRecord& record = pool_[size_t(at)];
        if (std::strncmp(record.name, name, 32) != 0 || record.sequence != sequence) continue;
        // Texts all carry sequence 0, so their creation stamp tells them apart. Game data is
        // matched by its sequence alone and the stamp is ignored.
        if (sequence == 0 && record.created != stamp) continue;
        const int64_t created = record.created;
        freeRecord(at);
        const int user = findUser(name);
        if (user < 0) return;
        tRavixUser& u = users_[size_t(user)];
        // The time runs from the record's creation, so any wait behind an earlier message and any
        // resends count as part of the round trip.
        updateLatency(u, now() - created);
        u.lastPing = now();
        // Clearing the flag lets resendReliable send this user's next waiting record.
        u.messageInFlight = 0;
        return;
    }
}

void cRavixClientLib::resendReliable() {
    std::lock_guard guard(lock_);
    // The loop works on a snapshot of the indices, because giving up on a user frees several
    // records at once and relinks them into the free list.
    std::vector<int> order;
    for (int at = pendingHead_; at; at = pool_[size_t(at)].next) order.push_back(at);
    const int64_t t = now();
    for (int index : order) {
        tPoolRecord& record = pool_[size_t(index)];
        if (!record.inUse) continue;  // dropped with an earlier record of its user
        const int found = findUser(record.name);
        if (found < 0) {
            // The name is copied out because the drop frees the very record it lies in.
            char name[32];
            std::memcpy(name, record.name, sizeof name);
            dropUserRecords(name);
            continue;
        }
        tRavixUser& user = users_[size_t(found)];
        const bool game = record.sequence != 0;
        const int32_t socket = game ? gameSocket_ : serverSocket_;
        // The address is read from the user at each send, not from the record, so an address or
        // port learned after the message was created is used.
        const uint32_t address = game ? user.gameAddress : user.address;
        const uint16_t port = game ? user.gamePort : user.port;
        if (!record.sent) {
            // Holding back later records keeps a user's messages in order: the receiver takes only
            // the sequence number it expects next. If the send queue is full, the record stays
            // unsent and is tried again on the next pass.
            if (user.messageInFlight) continue;  // one message in flight per user
            if (!queueDatagram(record.datagram, record.length, socket, address, port)) continue;
            user.messageInFlight = 1;
            record.sent = true;
            record.lastSend = t;
            continue;
        }
        const int64_t every = game ? kReliableResend : kTextResend;
        if (t - record.lastSend <= every) continue;
        ++record.resends;
        // Game data is resent 19 times at 0.75 s and given up at the twentieth wait; a text is
        // resent 9 times at 1.5 s and given up at the tenth. Both come to about 15 seconds after
        // the first send. A resend that finds the queue full still counts.
        if (record.resends < (game ? kGameDataResends : kTextResends)) {
            record.lastSend += every;
            queueDatagram(record.datagram, record.length, socket, address, port);
            continue;
        }
        if (game) user.peerState = 2;
        // The copy keeps the user as it was at the failure, since the drop clears messageInFlight
        // in the list entry. All of the user's waiting messages go, not just this one, and a
        // single event reports it.
        const tRavixUser copy = user;
        dropUserRecords(copy.name);
        raiseUser(game ? RAVIXEV_PEER_LOST : RAVIXEV_TEXT_UNDELIVERED, copy);
    }
}

// ---- texts ----

bool cRavixClientLib::queueText(int32_t type) {
    if (!inRoom_ || roomKey_.length == 0) return true;  // no room to talk in: the request ends
    std::vector<int> recipients;
    const int local = localUser();
    if (type == RAVIXREQ_TEXT_TO_USER) {
        char name[32];
        std::memcpy(name, request_.bytes + kReqNameAt, sizeof name);
        name[31] = 0;
        const int found = findUser(name);
        // A text to an unknown user, to oneself or to a user in a game is dropped without an
        // event, and the request counts as finished.
        if (found < 0 || found == local || users_[size_t(found)].status == 2) return true;
        recipients.push_back(found);
    } else {
        for (size_t i = 0; i < users_.size(); ++i)
            if (users_[i].status != 2 && int(i) != local) recipients.push_back(int(i));
    }
    // A text to the room needs a record for every user not in a game, this
    // player included; it waits for them.
    int needed = int(recipients.size());
    if (type == RAVIXREQ_TEXT_TO_ROOM && local >= 0 && users_[size_t(local)].status != 2) ++needed;
    // False means "try again later" and nothing has been taken yet. Records are taken for all
    // recipients or for none, so a retry cannot send the text twice to some of them.
    if (freeCount_ < needed) return false;
    const size_t text = strnlen(reinterpret_cast<const char*>(request_.bytes + kReqTextAt), kRavixMaxText);
    // One stamp serves every copy of the text. The receiver returns it in its acknowledgement and
    // also uses it to recognise a resend.
    const int64_t stamp = now();
    for (int found : recipients) {
        const tRavixUser& user = users_[size_t(found)];
        const int index = takeRecord();
        tPoolRecord& record = pool_[size_t(index)];
        uint8_t* d = record.datagram;
        // The layout is kind (1 to one user, 2 to the room), stamp at 4, room id at 12, sender's
        // name at 16 and text with its terminator at 48. The kind stays in the clear; everything
        // from byte 4 on is encrypted. The longest text, 511 characters, makes 560 bytes.
        storeLe<int32_t>(d, type == RAVIXREQ_TEXT_TO_USER ? 1 : 2);
        std::memcpy(d + 4, &stamp, 8);
        storeLe<int32_t>(d + 12, roomId_);
        std::memcpy(d + 16, userName_, 32);
        std::memcpy(d + 48, request_.bytes + kReqTextAt, text);
        d[48 + text] = 0;
        record.length = int32_t(49 + text);
        crypto_->encrypt(d + 4, record.length - 4, roomKey_);
        std::memcpy(record.name, user.name, 32);
        record.userId = user.userId;
        record.address = user.address;
        record.port = user.port;
        record.created = stamp;
        record.sequence = 0;
    }
    return true;
}

// The first contact is believed only from the machine the server saw the
// user on; its port may differ (a router in between), later ones may not.
bool cRavixClientLib::checkOrLearnAddress(tRavixUser& user, uint32_t address, uint16_t port) {
    // Until the address is confirmed, a matching machine address is enough and the port is taken
    // from the datagram. After that both must match. The learned port is then used for texts,
    // pings and handshakes to this user.
    if (!user.addressConfirmed) {
        if (address != user.address) return forgedName(address, port), false;
        user.address = address;
        user.port = port;
        user.addressConfirmed = 1;
        return true;
    }
    if (user.address == address && user.port == port) return true;
    forgedName(address, port);
    return false;
}

// Logged once per sender: a user's name from where that user is not.
void cRavixClientLib::forgedName(uint32_t address, uint16_t port) {
    offences_.note(cPeerOffences::addressKey(address, port), cPeerOffences::addressText(address, port),
                   "a message in another user's name");
}

void cRavixClientLib::receiveText(uint8_t* data, int32_t length, uint32_t address, uint16_t port) {
    if (!loggedIn_ || !inRoom_ || roomKey_.length == 0 || length < 49) return;
    // Decrypts in place, so the caller's buffer is changed. The fields may be read only after
    // this.
    crypto_->decrypt(data + 4, length - 4, roomKey_);
    const size_t text = strnlen(reinterpret_cast<const char*>(data + 48), size_t(std::min(length - 48, kRavixMaxText)));
    // The length must be exactly the header, the text and one terminator, so "hello" needs 54
    // bytes. Six characters without a terminator also make 54 bytes, but would need 55 and are
    // refused.
    if (length != int32_t(49 + text) || loadLe<int32_t>(data + 12) != roomId_) return;
    char name[32];
    std::memcpy(name, data + 16, sizeof name);
    name[31] = 0;
    const int found = findUser(name);
    if (found < 0 || found == localUser()) return;
    tRavixUser& user = users_[size_t(found)];
    if (!checkOrLearnAddress(user, address, port)) return;
    int64_t stamp = 0;
    std::memcpy(&stamp, data + 4, 8);
    // A resend carries the stamp already seen and raises no second event. It is still acknowledged
    // below, because its arrival may mean that the first acknowledgement was lost.
    if (stamp > user.lastTextStamp) {
        uint8_t payload[32 + kRavixMaxText + 1] = {};
        std::memcpy(payload, name, 32);
        std::memcpy(payload + 32, data + 48, text);
        raise(loadLe<int32_t>(data) == 1 ? RAVIXEV_TEXT_FROM_USER : RAVIXEV_TEXT_TO_ROOM, payload,
              int32_t(33 + text));
        user.lastTextStamp = stamp;
    }
    uint8_t ack[48];
    storeLe<int32_t>(ack, 3);
    std::memcpy(ack + 4, &stamp, 8);
    storeLe<int32_t>(ack + 12, roomId_);
    std::memcpy(ack + 16, userName_, 32);
    crypto_->encrypt(ack + 4, 44, roomKey_);
    queueDatagram(ack, sizeof ack, serverSocket_, address, port);
}

void cRavixClientLib::receiveTextAck(uint8_t* data, int32_t length, uint32_t address, uint16_t port) {
    if (!loggedIn_ || !inRoom_ || roomKey_.length == 0 || length != 48) return;
    crypto_->decrypt(data + 4, length - 4, roomKey_);
    if (loadLe<int32_t>(data + 12) != roomId_) return;
    char name[32];
    std::memcpy(name, data + 16, sizeof name);
    name[31] = 0;
    const int found = findUser(name);
    if (found < 0 || !checkOrLearnAddress(users_[size_t(found)], address, port)) return;
    int64_t stamp = 0;
    std::memcpy(&stamp, data + 4, 8);
    acknowledgeReliable(name, 0, stamp);
    users_[size_t(found)].messageInFlight = 0;
}

// ---- pings ----

void cRavixClientLib::endPing() {
    // The end time starts the rest before the next ping, whether this one was answered or not.
    pingEnded_ = now();
    pingActive_ = false;
    pingSent_ = 0;
}

void cRavixClientLib::ping() {
    // Pings run only in the room and outside a game, one user at a time. Each pass either
    // continues the ping under way or picks the next user.
    if (!active_ || !loggedIn_ || !inRoom_ || gameId_ != 0) return;
    const int64_t t = now();
    uint8_t datagram[12];
    storeLe<int32_t>(datagram, -512);
    if (pingActive_) {
        if (t - pingSent_ <= kPingResend) return;
        const int found = findUser(pingName_);
        if (found < 0) {
            endPing();
            return;
        }
        tRavixUser& user = users_[size_t(found)];
        // Every repeat carries the stamp of the first send, so an answer to any of them matches
        // and is timed from the beginning. After 19 repeats at 0.5 s the ping is given up, about
        // 10 seconds in.
        if (++pingCount_ < kPingSends) {
            std::memcpy(datagram + 4, &user.lastPing, 8);
            queueDatagram(datagram, sizeof datagram, serverSocket_, user.address, user.port);
            pingSent_ += kPingResend;
            return;
        }
        // Never answered: the whole wait stands for the round trip.
        updateLatency(user, t - user.lastPing);
        user.lastPing = t;
        endPing();
        return;
    }
    const int local = localUser();
    int oldest = -1;
    // The user whose last ping is the oldest comes next, so everyone gets a turn. The local user
    // is passed over.
    for (size_t i = 0; i < users_.size(); ++i)
        if (int(i) != local && (oldest < 0 || users_[i].lastPing < users_[size_t(oldest)].lastPing)) oldest = int(i);
    if (oldest < 0) return;
    tRavixUser& user = users_[size_t(oldest)];
    // A user without a measurement is pinged at once; the others wait until 5 seconds after the
    // last ping ended.
    if (user.latency >= 0 && t - pingEnded_ < kPingRest) return;
    // The name is kept rather than the index, because the list can change before the answer
    // arrives.
    std::memcpy(pingName_, user.name, sizeof pingName_);
    // lastPing doubles as the stamp that receivePingAnswer expects back, so it must equal the
    // value sent.
    user.lastPing = t;
    pingSent_ = t;
    pingActive_ = true;
    pingCount_ = 0;
    std::memcpy(datagram + 4, &t, 8);
    queueDatagram(datagram, sizeof datagram, serverSocket_, user.address, user.port);
}

void cRavixClientLib::receivePing(const uint8_t* data, int32_t length, uint32_t address, uint16_t port) {
    if (!loggedIn_ || length != 12) return;
    // The stamp goes back unchanged and nothing is remembered here; the asking side does all the
    // timing.
    uint8_t answer[12];
    std::memcpy(answer, data, sizeof answer);
    storeLe<int32_t>(answer, -513);
    queueDatagram(answer, sizeof answer, serverSocket_, address, port);
}

void cRavixClientLib::receivePingAnswer(const uint8_t* data, int32_t length, uint32_t address, uint16_t port) {
    if (!pingActive_ || length != 12) return;
    const int found = findUser(pingName_);
    if (found < 0) return;
    tRavixUser& user = users_[size_t(found)];
    int64_t stamp = 0;
    std::memcpy(&stamp, data + 4, 8);
    // The stamp is compared first, so an answer to some other ping cannot teach a port.
    if (stamp != user.lastPing || !checkOrLearnAddress(user, address, port)) return;
    updateLatency(user, now() - stamp);
    user.lastPing = now();
    endPing();
}

// ---- game traffic ----

void cRavixClientLib::handshakePeers() {
    if (!active_ || gameId_ == 0 || gameSocket_ < 0) return;
    const int64_t t = now();
    const int local = localUser();
    for (size_t i = 0; i < users_.size(); ++i) {
        tRavixUser& user = users_[i];
        if (int(i) == local || !inThisGame(user) || user.peerState != 0) continue;
        // The first handshake goes out without waiting. The count rises only when a datagram was
        // queued, so a full queue does not use up attempts.
        if (user.handshakes > 0 && t - user.lastHandshake <= kHandshakeEvery) continue;
        if (user.handshakes >= kHandshakes) {
            user.peerState = 2;
            raiseUser(RAVIXEV_PEER_LOST, user);
            continue;
        }
        uint8_t hello[36];
        storeLe<int32_t>(hello, -514);
        std::memcpy(hello + 4, userName_, 32);
        // It leaves from the game socket but goes to the address and port known from the room. The
        // receiver learns the game address from where the datagram came.
        if (queueDatagram(hello, sizeof hello, gameSocket_, user.address, user.port)) {
            user.lastHandshake = t;
            ++user.handshakes;
        }
    }
}

void cRavixClientLib::receiveHandshake(const uint8_t* data, int32_t length, uint32_t address, uint16_t port,
                                       bool answer) {
    if (!active_ || gameId_ == 0 || gameSocket_ < 0 || length != 36) return;
    char name[32];
    std::memcpy(name, data + 4, sizeof name);
    name[31] = 0;
    const int found = findUser(name);
    if (found < 0 || found == localUser()) return;
    tRavixUser& user = users_[size_t(found)];
    // Only the machine the server saw that user on may set its game address,
    // and only until the user has answered: another program on that machine
    // (or behind the same router) cannot take the game's traffic over.
    if (!inThisGame(user) || user.peerState == 2) return;
    if (user.address != address) return forgedName(address, port);
    if (user.peerState == 1 && (user.gameAddress != address || user.gamePort != port)) return forgedName(address, port);
    user.gameAddress = address;
    user.gamePort = port;
    user.peerState = 1;
    // Only a greeting is answered. If answers were answered too, two machines would keep replying
    // to each other without end. A repeated greeting gets a new reply, in case the last one was
    // lost.
    if (answer) return;
    uint8_t reply[36];
    storeLe<int32_t>(reply, -515);
    std::memcpy(reply + 4, userName_, 32);
    queueDatagram(reply, sizeof reply, gameSocket_, user.address, user.port);
}

void cRavixClientLib::receiveGame() {
    uint8_t buffer[kRavixMaxDatagram];
    // Room in the event ring is checked before each read because a datagram can raise an event.
    // What is not read stays in the socket for a later pass.
    for (int n = 0; n < kRavixDatagramsPerPass && active_ && gameId_ != 0 && gameSocket_ >= 0 && ringHasRoom(); ++n) {
        uint32_t address = 0;
        uint16_t port = 0;
        int32_t length = sizeof buffer;
        if (!sockets_->receiveFrom(gameSocket_, &address, &port, buffer, length)) break;
        dispatchGameDatagram(buffer, length, address, port);
    }
}

void cRavixClientLib::dispatchGameDatagram(const uint8_t* data, int32_t length, uint32_t address, uint16_t port) {
    std::lock_guard guard(lock_);
    if (!data || gameId_ == 0) return;
    // Each sender of what no player of the game sends is named once.
    const uint64_t sender = cPeerOffences::addressKey(address, port);
    if (length < 2 || length > kRavixMaxDatagram)
        return offences_.note(sender, cPeerOffences::addressText(address, port), "a malformed game datagram");
    const int found = findUserByGameAddress(address, port);
    if (found < 0)
        return offences_.note(sender, cPeerOffences::addressText(address, port), "a game datagram from no player of the game");
    tRavixUser& user = users_[size_t(found)];
    // A datagram from a player's game address proves contact, so handshakePeers stops greeting
    // that user even if no handshake answer arrived.
    user.peerState = 1;
    const uint16_t header = loadLe<uint16_t>(data);
    if (header & 0x8000) {
        // The lower 15 bits name the sequence, so 0x8005 acknowledges message 5. 0x8000 would name
        // sequence 0, which is never acknowledged.
        if (header != 0x8000 && length == 2) acknowledgeReliable(user.name, uint16_t(header - 0x8000), 0);
        return;
    }
    // Unreliable data is passed on as it comes, reliable data only when it is next in order. With
    // 6 expected, a repeated 5 raises no event but is still answered with 0x8005, or its sender
    // would go on resending until it gave this player up.
    if (header == 0 || header == user.nextExpected) {
        uint8_t payload[kRavixEventBytes - 4] = {};
        std::memcpy(payload, user.name, 32);
        std::memcpy(payload + 32, data + 2, size_t(length - 2));
        // kRavixDataLengthAt counts from the start of the event, while the payload begins four
        // bytes in, hence the subtraction.
        storeLe<int32_t>(payload + kRavixDataLengthAt - 4, length - 2);
        raise(header == 0 ? RAVIXEV_PEER_DATA : RAVIXEV_PEER_DATA_RELIABLE, payload, sizeof payload);
        if (header == 0) return;
        user.nextExpected = nextSequence(user.nextExpected);
    }
    uint8_t ack[2];
    storeLe<uint16_t>(ack, uint16_t(header + 0x8000));
    queueDatagram(ack, sizeof ack, gameSocket_, address, port);
}

// A null name selects every other player of the game who is not marked unreachable, including
// those who have not answered yet. The results are indices into users_ and hold only while the
// lock is kept.
int cRavixClientLib::eligibleGameRecipients(const char* userName, std::vector<int>& out) const {
    out.clear();
    const int local = localUser();
    for (size_t i = 0; i < users_.size(); ++i) {
        const tRavixUser& user = users_[i];
        if (int(i) == local || !inThisGame(user) || user.peerState == 2) continue;
        if (userName && std::strncmp(user.name, userName, 32) != 0) continue;
        out.push_back(int(i));
    }
    return int(out.size());
}

int cRavixClientLib::sendGameData(const void* data, int32_t length, const char* userName) {
    if (length < 0 || length > kRavixMaxGameData || (!data && length > 0)) return 0;
    std::lock_guard guard(lock_);
    if (!active_ || gameId_ == 0 || gameSocket_ < 0) return 0;
    std::vector<int> recipients;
    // Sending to everyone when there is nobody to reach counts as success; a named player who
    // cannot be reached is a failure.
    if (eligibleGameRecipients(userName, recipients) == 0 && userName) return 0;
    uint8_t datagram[2 + kRavixMaxGameData];
    storeLe<uint16_t>(datagram, 0);
    if (length > 0) std::memcpy(datagram + 2, data, size_t(length));
    for (int found : recipients) {
        // The check is made for each recipient, so a return of 0 here can follow datagrams already
        // queued for earlier ones.
        if (queueFree() < kSlotsPerGameDatagram) return 0;
        const tRavixUser& user = users_[size_t(found)];
        queueDatagram(datagram, 2 + length, gameSocket_, user.gameAddress, user.gamePort);
    }
    wake_.signal();
    return 1;
}

// Stores one record per recipient for resendReliable to send. The caller must not already hold the
// lock: it is recursive, so the unlock in the wait would release only one level and the worker
// could not free records.
int cRavixClientLib::sendGameDataReliable(const void* data, int32_t length, const char* userName) {
    if (length < 0 || length > kRavixMaxGameData || (!data && length > 0)) return 0;
    uint32_t waited = 0;
    std::unique_lock guard(lock_);
    for (;;) {
        // Checked on every round, and the recipients are gathered anew, because the game may end
        // or the list change while the lock is released.
        if (!active_ || gameId_ == 0) return 0;
        std::vector<int> recipients;
        if (eligibleGameRecipients(userName, recipients) == 0) return userName ? 0 : 1;
        if (freeCount_ >= int(recipients.size())) {
            for (int found : recipients) {
                tRavixUser& user = users_[size_t(found)];
                const int index = takeRecord();
                tPoolRecord& record = pool_[size_t(index)];
                // Each recipient has a numbering of its own, so the same data can carry a
                // different sequence for each player.
                storeLe<uint16_t>(record.datagram, user.nextToSend);
                if (length > 0) std::memcpy(record.datagram + 2, data, size_t(length));
                record.length = 2 + length;
                record.sequence = user.nextToSend;
                user.nextToSend = nextSequence(user.nextToSend);
                std::memcpy(record.name, user.name, 32);
                record.userId = user.userId;
                record.created = now();
            }
            wake_.signal();
            return 1;
        }
        // The pool is full: wait for acknowledgements, but not for ever.
        if (waited >= reliableWaitMs_) return 0;
        guard.unlock();
        plat::sleepMs(100);
        waited += 100;
        guard.lock();
    }
}

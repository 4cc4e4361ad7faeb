// What the online client receives on its server socket: the server's
// sequenced messages, its replies to requests, the login-phase answers and the
// public key, and the room's user and game list changes.
#include <algorithm>
#include <cstring>

#include "base/byte_codec.h"
#include "base/log_file.h"
#include "net/ravix_client_lib.h"
#include "net/socket_lib.h"

namespace {

// The kind is the first four bytes of a datagram. Sequenced messages and replies to requests share
// kind 0 and are told apart by the code found after decryption.
constexpr int32_t kKindServer = 0;
constexpr int32_t kKindPublicKey = -128;
// The entry sizes are the sums of the fields read below: a user is a 32-byte name, four 4-byte
// values and three 2-byte ones, 54 in all. A field added to an entry must change its size here
// too.
constexpr int kUserEntryBytes = 54;
constexpr int kGameEntryBytes = 128;

// A reply to a pending request: its code, its length (0: 12 + n records of
// `record` bytes), the request types it answers (bit per type), its event.
struct tReplyRule {
    uint16_t code;
    int32_t length;
    // handleReply divides by this when length is 0, so a rule without a fixed length needs a
    // nonzero record size.
    int32_t record;
    uint32_t types;
    // With 0 no event is raised from the rule.
    int32_t event;
};

// Types must stay below 32 to have a bit in the mask; {1, 3} gives 2 + 8 = 10.
constexpr uint32_t typeBits(std::initializer_list<int> types) {
    uint32_t bits = 0;
    for (int type : types) bits |= 1u << type;
    return bits;
}

// Each code has one row, because handleReply stops at the first match and a second row would never
// be reached. For 0x4004 with three records the length must be 12 + 3 * 46 = 150.
constexpr tReplyRule kReplies[] = {
    {0x4000, 8, 0, typeBits({6, 8, 9, 10, 11, 12, 14, 15, 18, 19, 23}), 17},
    {0x4001, 28, 0, typeBits({1, 3}), 0},
    {0x4002, 64, 0, typeBits({4}), 1},
    {0x4003, 108, 0, typeBits({7}), 20},
    {0x4004, 0, 46, typeBits({13}), 25},
    {0x4005, 12, 0, typeBits({16, 17}), 28},
    {0x4006, 0, 48, typeBits({22}), 34},
    {0x4007, 8, 0, typeBits({8}), 35},
    {0x6000, 8, 0, typeBits({8, 9, 10, 11, 12, 18, 23}), 2},
    {0x6001, 8, 0, typeBits({6}), 16},
    {0x6002, 8, 0, typeBits({6, 7, 8, 9, 23}), 5},
    {0x6003, 8, 0, typeBits({6, 7}), 7},
    {0x6004, 8, 0, typeBits({8, 9, 10, 12, 14}), 21},
    {0x6005, 8, 0, typeBits({14}), 24},
    {0x6006, 8, 0, typeBits({15}), 22},
    {0x6007, 8, 0, typeBits({15}), 23},
    {0x6008, 8, 0, typeBits({14, 17, 23}), 9},
    {0x6009, 8, 0, typeBits({17}), 26},
    {0x600A, 8, 0, typeBits({17, 18, 19}), 27},
    {0x600B, 8, 0, typeBits({23}), 6},
    {0x600C, 8, 0, typeBits({9}), 36},
    {0x600D, 8, 0, typeBits({14, 19}), 37},
};

// Login-phase answers: the kind, the types that forget the login, the types
// that only clear the request, the event.
struct tAnswerRule {
    int32_t kind;
    uint32_t forget;
    uint32_t clear;
    int32_t event;
};

// A pending type found in neither set leaves the answer without effect. Kind -259, for example,
// forgets the login for type 1, clears the request for type 5 and is ignored for the others. The
// kinds run from -256 to -266, the range dispatchServerDatagram lets through, so a new row outside
// it needs that test widened.
constexpr tAnswerRule kAnswers[] = {
    {-256, 0, typeBits({5}), 2},          {-257, typeBits({1, 2}), 0, 3},
    {-258, typeBits({1, 2}), 0, 4},       {-259, typeBits({1}), typeBits({5}), 5},
    {-260, typeBits({1}), 0, 6},          {-261, typeBits({5}), 0, 7},
    {-262, typeBits({1, 2, 3}), 0, 8},    {-263, typeBits({1}), 0, 9},
    {-264, typeBits({1, 3}), 0, 10},      {-265, typeBits({1, 3}), 0, 11},
    {-266, typeBits({3}), 0, 12},
};

// The bounds come first because shifting a 32-bit value by 32 or more is undefined.
bool typeIn(uint32_t bits, int32_t type) { return type > 0 && type < 32 && (bits >> type) & 1u; }

// A 32-byte name field copied and terminated.
void copyName(char out[32], const uint8_t* field) {
    std::memcpy(out, field, 32);
    out[31] = '\0';
}

}  // namespace

// At most a pass's share of datagrams: a flood waits in the socket rather
// than holding the worker from its other steps.
void cRavixClientLib::receiveServer() {
    uint8_t buffer[kRavixMaxDatagram];
    // Room in the ring and the socket are tested again before each datagram, so one that takes the
    // last room ends the loop and the rest wait in the socket.
    for (int n = 0; n < kRavixDatagramsPerPass && ringHasRoom() && serverSocket_ >= 0; ++n) {
        uint32_t address = 0;
        uint16_t port = 0;
        // The length goes in as the buffer's size and is then used as the datagram's, so it has to
        // be set anew on every round.
        int32_t length = sizeof buffer;
        if (!sockets_->receiveFrom(serverSocket_, &address, &port, buffer, length)) break;
        dispatchServerDatagram(buffer, length, address, port);
    }
}

void cRavixClientLib::dispatchServerDatagram(uint8_t* data, int32_t length, uint32_t address, uint16_t port) {
    // The lock is held for the whole dispatch, so the handlers called from here change the lists,
    // keys and request slot under it.
    std::lock_guard guard(lock_);
    if (!data || length < 4 || length > kRavixMaxDatagram) return;
    const int32_t kind = loadLe<int32_t>(data);
    // As long as no server address is resolved, nothing counts as coming from the server.
    const bool fromServer = serverAddress_ != 0 && address == serverAddress_ && port == kRavixServerPort;
    switch (kind) {
        case kKindServer:
            if (fromServer) acceptServerMessage(data, length);
            return;
        // Texts, pings and handshakes skip the fromServer test; their handlers are given the
        // sender's address and port instead.
        case 1:
        case 2: receiveText(data, length, address, port); return;
        case 3: receiveTextAck(data, length, address, port); return;
        case -512: receivePing(data, length, address, port); return;
        case -513: receivePingAnswer(data, length, address, port); return;
        case -514: receiveHandshake(data, length, address, port, false); return;
        case -515: receiveHandshake(data, length, address, port, true); return;
        case kKindPublicKey:
            if (fromServer) handlePublicKey(data, length);
            return;
        default: break;
    }
    // These answers are bare four-byte kinds, neither encrypted nor numbered, so the sender and
    // the pending type are all they can be matched by.
    if (kind <= -256 && kind >= -266 && length == 4 && fromServer) handleLoginAnswer(kind);
}

void cRavixClientLib::acceptServerMessage(uint8_t* data, int32_t length) {
    // Eight bytes hold the kind, code and sequence. Without a key from deriveServerKey nothing can
    // be read, so the datagram is dropped.
    if (length < 8 || serverToClient_.length == 0) return;
    // Decryption is done in place, so the handlers that follow, acknowledgeMessage among them, see
    // plain bytes from offset 4 on.
    crypto_->decrypt(data + 4, length - 4, serverToClient_);
    const uint16_t code = loadLe<uint16_t>(data + 4);
    const uint16_t sequence = loadLe<uint16_t>(data + 6);
    if (code >= 0x2000 && code <= 0x2004) {
        if (loggedIn_) handleSequenced(code, sequence, data, length);
        return;
    }
    // A late reply to an earlier request has another number and is dropped. Resends keep their
    // number, so a reply to any copy of the current request fits.
    if (pending_ && sequence == requestSeq_) handleReply(code, data, length);
}

namespace {

// The exact length a sequenced server message must have (0: none fits).
bool sequencedLengthFits(uint16_t code, const uint8_t* data, int32_t length) {
    switch (code) {
        // The text starts at 40, so at least one byte of it must be there.
        case 0x2000: return length >= 41;
        case 0x2001: return length == 40;
        case 0x2002: return length == 109;
        case 0x2003:
        case 0x2004: {
            if (length < 12) return false;
            const int32_t n = loadLe<int32_t>(data + 8);
            const int32_t entry = code == 0x2003 ? kUserEntryBytes : kGameEntryBytes;
            // The count is bounded before it is multiplied, so the product cannot overflow. Two
            // user entries need 12 + 2 * 54 = 120 bytes.
            return n >= 0 && n <= (kRavixMaxDatagram - 12) / entry && length == 12 + entry * n;
        }
        default: return false;
    }
}

}  // namespace

// Applies the server's numbered messages once and in order. With 7 as the last number, 8 is
// applied and acknowledged, 7 is only acknowledged again in case the first acknowledgement was
// lost, and 9 is dropped without an answer. Texts and notices count in messageSeq_, room and list
// changes in listSeq_, so the two streams do not hold each other up.
void cRavixClientLib::handleSequenced(uint16_t code, uint16_t sequence, uint8_t* data, int32_t length) {
    if (!sequencedLengthFits(code, data, length)) return;
    const bool message = code <= 0x2001;
    uint16_t& last = message ? messageSeq_ : listSeq_;
    // The cast makes the count wrap: after 65535 the next number is 0, where plain int arithmetic
    // would wait for 65536.
    const bool next = sequence == uint16_t(last + 1);
    if (!next && sequence != last) return;  // neither the next nor a repeat
    if (next) {
        last = sequence;
        switch (code) {
            case 0x2000: {
                uint8_t payload[36 + 1500] = {};
                std::memcpy(payload, data + 8, 32);
                payload[31] = 0;
                // The payload has 1536 bytes, of which 32 go to the name and one to the
                // terminator, so at most 1503 of text fit. A 45-byte datagram has 5 bytes of text
                // and raises 38.
                const int32_t text = std::min<int32_t>(length - 40, int32_t(sizeof payload) - 33);
                std::memcpy(payload + 32, data + 40, size_t(text));
                payload[32 + text] = 0;  // terminated whatever the server sent
                raise(RAVIXEV_SERVER_TEXT, payload, 33 + text);
                break;
            }
            case 0x2001: {
                uint8_t payload[32];
                std::memcpy(payload, data + 8, 32);
                payload[31] = 0;
                raise(RAVIXEV_SERVER_NOTICE, payload, sizeof payload);
                break;
            }
            case 0x2002: handleRoom(data); break;
            case 0x2003: handleUserChanges(data, length); break;
            default: handleGameChanges(data, length); break;
        }
    }
    if (message)
        acknowledgeMessage(data, code);
    else
        acknowledgeList(code, sequence);
}

void cRavixClientLib::acknowledgeMessage(const uint8_t* data, uint16_t code) {
    uint8_t ack[40];
    // The first 40 bytes are echoed, so the sequence at 6 and the name from 8 go back unchanged;
    // sequencedLengthFits has made sure they are there. The code gets 0x8000 added, so 0x2000 is
    // answered by 0xA000.
    std::memcpy(ack, data, sizeof ack);
    storeLe<int32_t>(ack, sessionId_);
    storeLe<uint16_t>(ack + 4, uint16_t(code + 0x8000));
    crypto_->encrypt(ack + 4, 36, clientToServer_);
    queueDatagram(ack, sizeof ack, serverSocket_, serverAddress_, kRavixServerPort);
}

void cRavixClientLib::acknowledgeList(uint16_t code, uint16_t sequence) {
    // Room and list changes are acknowledged by the header alone, without the name field that a
    // message's acknowledgement carries.
    uint8_t ack[8];
    storeLe<int32_t>(ack, sessionId_);
    storeLe<uint16_t>(ack + 4, uint16_t(code + 0x8000));
    storeLe<uint16_t>(ack + 6, sequence);
    crypto_->encrypt(ack + 4, 4, clientToServer_);
    queueDatagram(ack, sizeof ack, serverSocket_, serverAddress_, kRavixServerPort);
}

// Entering a room replaces all that belonged to the former one: its key is destroyed before the
// new one is derived, and both lists start empty, to be filled by the 0x2003 and 0x2004 messages.
void cRavixClientLib::handleRoom(const uint8_t* data) {
    crypto_->destroyKey(roomKey_);
    users_.clear();
    games_.clear();
    usersInGames_ = 0;
    copyName(roomName_, data + 8);
    copyName(roomName2_, data + 40);
    roomId_ = loadLe<int32_t>(data + 96);
    crypto_->deriveKey(data + 72, 16, roomKey_);
    inRoom_ = true;
    resetReliablePool();
    uint8_t payload[81] = {};
    std::memcpy(payload, roomName_, 32);
    std::memcpy(payload + 32, roomName2_, 32);
    // The room id at 96 to 99 is left out of the payload, so it takes the 8 bytes before it and
    // the 9 after it, which end at the message's 109th byte.
    std::memcpy(payload + 64, data + 88, 8);
    std::memcpy(payload + 72, data + 100, 9);
    raise(RAVIXEV_ROOM_JOINED, payload, sizeof payload);
}

void cRavixClientLib::handleUserChanges(const uint8_t* data, int32_t length) {
    const int32_t n = loadLe<int32_t>(data + 8);
    for (int32_t i = 0; i < n && 12 + (i + 1) * kUserEntryBytes <= length; ++i)
        applyUserEntry(data + 12 + i * kUserEntryBytes);
    // Counting anew after the whole batch keeps the number right through removals, status changes
    // and refused entries.
    usersInGames_ = int(std::count_if(users_.begin(), users_.end(), [](const tRavixUser& u) { return u.status == 2; }));
}

// Brings one entry into the user list, with the name as the key. Status 3 removes the user, 1 and
// 2 add or update it, and any other value is ignored.
void cRavixClientLib::applyUserEntry(const uint8_t* entry) {
    char name[32];
    copyName(name, entry);
    const uint16_t status = loadLe<uint16_t>(entry + 52);
    const int found = findUser(name);
    if (status == 3) {
        if (found < 0) return;
        // Both values are taken before the erase: the events need the record afterwards, and the
        // user leaving may be the local player, who would then no longer be found.
        const tRavixUser gone = users_[size_t(found)];
        const bool raises = localUser() >= 0;
        dropUserRecords(name);
        users_.erase(users_.begin() + found);
        if (raises && inThisGame(gone)) raiseUser(RAVIXEV_GAME_PLAYER_LEFT, gone);
        if (raises) raiseUser(RAVIXEV_USER_LEFT, gone);
        return;
    }
    if (status != 1 && status != 2) return;
    // The limit stops new names only; users already listed are still updated. The flag keeps a
    // full list from writing the log line for every further entry.
    if (found < 0 && users_.size() >= size_t(kRavixMaxUsers)) {
        if (!userTableFullLogged_) logLine("Online client: the user list is full; further users are refused\n");
        userTableFullLogged_ = true;
        return;
    }
    const bool isNew = found < 0;
    if (isNew) {
        tRavixUser user = {};
        std::memcpy(user.name, name, sizeof name);
        user.latency = std::strncmp(name, userName_, sizeof name) == 0 ? 0 : -1;
        users_.push_back(user);
    }
    // The reference is taken after push_back, which may move the whole list and leave an earlier
    // one dangling.
    tRavixUser& user = isNew ? users_.back() : users_[size_t(found)];
    // This must be read before the fields are overwritten below, or a change of game could not be
    // noticed.
    const bool wasIn = !isNew && inThisGame(user);
    const int32_t userId = loadLe<int32_t>(entry + 32);
    const int32_t gameId = loadLe<int32_t>(entry + 36);
    const uint32_t address = loadLe<uint32_t>(entry + 40);
    // The same user on the same machine in the same game keeps what was
    // learned from its answers (the ports it answered from, its sequences):
    // a repeated entry would otherwise open the first-contact window again.
    const bool same = !isNew && user.userId == userId && user.gameId == gameId && user.status == status &&
                      user.address == address;
    user.status = status;
    user.userId = userId;
    user.gameId = gameId;
    user.address = address;
    // A new user is never the same, so its ports and sequences get their first values here as
    // well.
    if (!same) resetPeer(user, entry);
    const bool nowIn = inThisGame(user);
    const tRavixUser copy = user;
    if (localUser() < 0) return;  // events only once this player is listed
    if (isNew) raiseUser(RAVIXEV_USER_ENTERED, copy);
    // An entry that changes nothing about the game has wasIn equal to nowIn and raises neither
    // event. A new user who is already in the game raises the entering first, then the joining.
    if (nowIn && !wasIn) raiseUser(RAVIXEV_GAME_PLAYER_JOINED, copy);
    if (wasIn && !nowIn) raiseUser(RAVIXEV_GAME_PLAYER_LEFT, copy);
}

// Where the server saw the user, and no answer heard from it yet.
void cRavixClientLib::resetPeer(tRavixUser& user, const uint8_t* entry) {
    user.gameAddress = loadLe<uint32_t>(entry + 44);
    user.port = loadLe<uint16_t>(entry + 48);
    user.gamePort = loadLe<uint16_t>(entry + 50);
    user.nextExpected = user.nextToSend = 1;
    user.peerState = user.addressConfirmed = user.handshakes = 0;
    user.lastHandshake = user.lastPing = 0;
}

void cRavixClientLib::handleGameChanges(const uint8_t* data, int32_t length) {
    const int32_t n = loadLe<int32_t>(data + 8);
    for (int32_t i = 0; i < n && 12 + (i + 1) * kGameEntryBytes <= length; ++i) {
        const uint8_t* entry = data + 12 + i * kGameEntryBytes;
        const int32_t id = loadLe<int32_t>(entry);
        const uint16_t operation = loadLe<uint16_t>(entry + 4);
        auto it = std::find_if(games_.begin(), games_.end(), [id](const tRavixGame& g) { return g.gameId == id; });
        // Games are found by id. Operation 2 removes one, and an unknown id is no error; operation
        // 1 adds or overwrites, and other values are skipped.
        if (operation == 2) {
            if (it != games_.end()) games_.erase(it);
            continue;
        }
        if (operation != 1) continue;
        if (it == games_.end()) {
            if (games_.size() >= size_t(kRavixMaxGames)) {
                if (!gameTableFullLogged_) logLine("Online client: the game list is full; further games are refused\n");
                gameTableFullLogged_ = true;
                continue;
            }
            // The iterator is taken from insert because adding may move the list and invalidate
            // the old one.
            it = games_.insert(games_.end(), tRavixGame{});
        }
        tRavixGame& game = *it;
        game.gameId = id;
        copyName(game.name, entry + 6);
        copyName(game.hostName, entry + 38);
        game.hostLatency = -1;
        game.value = loadLe<int32_t>(entry + 70);
        for (int k = 0; k < 4; ++k) game.values[k] = loadLe<uint16_t>(entry + 74 + 2 * k);
        std::memcpy(game.description, entry + 82, kGameDescriptionBytes);
    }
}

// Checks a reply against its rule before anything is changed. An unknown code, a type the rule
// does not answer or a wrong length leaves the request pending, so its resends go on.
void cRavixClientLib::handleReply(uint16_t code, const uint8_t* data, int32_t length) {
    const int32_t type = ravixRequestType(request_);
    for (const tReplyRule& rule : kReplies) {
        if (rule.code != code) continue;
        if (!typeIn(rule.types, type)) return;
        if (rule.length > 0 && length != rule.length) return;
        if (rule.length == 0) {
            if (length < 12) return;
            const int32_t n = loadLe<int32_t>(data + 8);
            if (n < 0 || n > (kRavixMaxDatagram - 12) / rule.record || length != 12 + n * rule.record) return;
        }
        // The effects come before finishRequest because they still read the type and password from
        // request_.
        if (handleDoneReply(code, data, length)) return;  // the login's first reply keeps a request
        finishRequest();
        // Replies with records pass on the count and the records, all from offset 8. The three
        // codes excluded below have raised their own event with data in handleDoneReply.
        if (rule.length == 0)
            raise(rule.event, data + 8, length - 8);
        else if (rule.event != 0 && code != 0x4002 && code != 0x4003 && code != 0x4005)
            raise(rule.event);
        return;
    }
}

// The effects of the replies that change more than the request slot; true
// when the request stays (the login's first reply).
bool cRavixClientLib::handleDoneReply(uint16_t code, const uint8_t* data, int32_t) {
    const int32_t type = ravixRequestType(request_);
    switch (code) {
        case 0x4000:
            // The new password replaces the kept one only after the server has accepted it;
            // buildLogout sends the kept one.
            if (type == RAVIXREQ_CHANGE_PASSWORD) std::memcpy(password_, request_.bytes + 4, sizeof password_);
            if (type == RAVIXREQ_LEAVE_GAME) {
                gameId_ = 0;
                closeGameSocket();
            }
            return false;
        case 0x4001:
            // The login's first reply brings the session id and the 16 bytes for the client's
            // sending key. The request is turned into its confirm, keeping name and password, and
            // clearing sent_ makes processRequest build it.
            sessionId_ = loadLe<int32_t>(data + 8);
            crypto_->deriveKey(data + 12, 16, clientToServer_);
            storeLe<int32_t>(request_.bytes, RAVIXREQ_LOGIN_CONFIRM);
            sent_ = false;
            sendCount_ = 0;
            return true;
        case 0x4002:
            std::memcpy(password_, request_.bytes + kReqPasswordAt, sizeof password_);
            // The name is kept as the server returns it, which may differ from the one typed.
            // applyUserEntry compares list entries with it to find the player's own.
            copyName(userName_, data + 8);
            loggedIn_ = true;
            lastServerContact_ = now();
            // Both counters start from the server's values, so the first message accepted as new
            // is one above them.
            listSeq_ = loadLe<uint16_t>(data + 60);
            messageSeq_ = loadLe<uint16_t>(data + 62);
            raise(RAVIXEV_LOGGED_IN, data + 40, 20);
            return false;
        case 0x4003: raise(20, data + 8, 100); return false;
        case 0x4005:
            gameId_ = loadLe<int32_t>(data + 8);
            endPing();
            raise(RAVIXEV_GAME_ENTERED, data + 8, 4);
            return false;
        case 0x6008:
        case 0x6009:
        case 0x600A:
            // A refused join gives up the socket opened for it; for the other types these codes
            // answer, it is left alone.
            if (type == RAVIXREQ_JOIN_GAME) closeGameSocket();
            return false;
        case 0x600D:
            // A refused leave ends the game locally just as a granted one does.
            if (type == RAVIXREQ_LEAVE_GAME) {
                gameId_ = 0;
                closeGameSocket();
            }
            return false;
        default: return false;
    }
}

void cRavixClientLib::handleLoginAnswer(int32_t kind) {
    if (!pending_) return;
    const int32_t type = ravixRequestType(request_);
    for (const tAnswerRule& rule : kAnswers) {
        if (rule.kind != kind) continue;
        if (typeIn(rule.forget, type)) {
            forgetLogin();
        } else if (typeIn(rule.clear, type)) {
            // The logout's answer: the session is over on the server too.
            if (type == RAVIXREQ_LOGOUT) forgetLogin();
            finishRequest();
        } else {
            // An answer that does not suit the pending type changes nothing and raises no event.
            return;
        }
        raise(rule.event);
        return;
    }
}

void cRavixClientLib::handlePublicKey(const uint8_t* data, int32_t length) {
    // Only a registration that has been sent and not yet answered takes a key. The key starts at
    // 20, behind the kind, two values and the stamp.
    if (!pending_ || ravixRequestType(request_) != RAVIXREQ_REGISTER || !sent_ || length <= 20) return;
    int64_t stamp = 0;
    std::memcpy(&stamp, data + 12, sizeof stamp);
    if (stamp != registerStamp_) return;
    const uint8_t* blob = data + 20;
    const int32_t blobLength = length - 20;
    // The sizes are compared first, so memcmp never reads past the received key. A mismatch leaves
    // the request as it is, and its resends continue until the time-out.
    if (!pinnedKey_.empty() &&
        (size_t(blobLength) != pinnedKey_.size() || std::memcmp(blob, pinnedKey_.data(), pinnedKey_.size()) != 0)) {
        logLine("Online client: the server's public key is not the pinned one; registration ignores it\n");
        return;
    }
    if (!crypto_->importKey(blob, blobLength)) return;
    // These two values go back to the server in buildRegisterKey. The type changes only after the
    // import has succeeded, because that stage needs the key.
    registerValues_[0] = loadLe<int32_t>(data + 4);
    registerValues_[1] = loadLe<int32_t>(data + 8);
    storeLe<int32_t>(request_.bytes, RAVIXREQ_REGISTER_KEY);
    sent_ = false;
    sendCount_ = 0;
}

// The tests' online-service server (see the header).
#include "ravix_test_server.h"

#include <algorithm>
#include <cstring>

#include "base/byte_codec.h"
#include "platform/clock.h"
#include "platform/udp_socket.h"
#include "platform/wake.h"

namespace {

// The service's RC4 key: the first 5 bytes of the MD5 hash, 11 zero bytes.
void keyFromHash(const uint8_t* data, size_t length, uint8_t key[16]) {
    uint8_t digest[plat::kMd5Bytes];
    plat::md5(data, length, digest);
    std::memset(key, 0, 16);
    std::memcpy(key, digest, 5);
}

// RC4 XORs the data with a key stream, so the same call enciphers and deciphers in place.
void cipher(const uint8_t key[16], uint8_t* data, size_t length) { plat::rc4(key, 16, data, length); }

std::string nameAt(const std::vector<uint8_t>& data, size_t at) {
    // The whole 32-byte field must be there: a name at 4 needs at least 36 bytes, and shorter data
    // gives an empty name. strnlen stops at 32 because a full field may hold no terminator.
    if (data.size() < at + 32) return {};
    return std::string(reinterpret_cast<const char*>(data.data() + at), strnlen(reinterpret_cast<const char*>(data.data() + at), 32));
}

// Writes a fixed-width text field. The buffer grows if needed, the field is zeroed first so
// nothing old stays behind the text, and at most size - 1 characters are copied, which leaves a
// terminating zero.
void putText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t size) {
    if (out.size() < at + size) out.resize(at + size);
    std::memset(out.data() + at, 0, size);
    std::memcpy(out.data() + at, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

cRavixTestServer::cRavixTestServer(std::vector<tTestAccount> accounts)
    : accounts_(std::move(accounts)), givenAccounts_(accounts_.size()) {
    // A fresh key pair for each server object. A 512-bit modulus takes 64 bytes, which sets the
    // length handleRegisterKey expects.
    rsa_.generate(512, 65537);
    std::vector<uint8_t> modulus;
    uint32_t exponent = 0;
    rsa_.publicParts(modulus, exponent);
    // The public key as handleRegister sends it: a 20-byte header with the modulus length in bits
    // at 12 and the exponent at 16, then the modulus.
    publicBlob_.assign(20, 0);
    publicBlob_[0] = 6;
    publicBlob_[1] = 2;
    storeLe<uint32_t>(publicBlob_.data() + 4, 0xA400);
    storeLe<uint32_t>(publicBlob_.data() + 8, 0x31415352);
    storeLe<uint32_t>(publicBlob_.data() + 12, uint32_t(modulus.size() * 8));
    storeLe<uint32_t>(publicBlob_.data() + 16, exponent);
    // The modulus goes in reversed, just as handleRegisterKey reverses the enciphered key it gets
    // back.
    publicBlob_.insert(publicBlob_.end(), modulus.rbegin(), modulus.rend());
    plat::randomBytes(roomSeed_, sizeof roomSeed_);
    // Tries random loopback addresses until one is free on kPort, so servers running side by side
    // need not share one. After 50 failures socket_ stays negative.
    for (int attempt = 0; attempt < 50 && socket_ < 0; ++attempt) {
        uint8_t pick[3];
        plat::randomBytes(pick, sizeof pick);
        // The last three address bytes are kept within 1 to 254: a pick of 0 gives 1, 253 gives
        // 254 and 254 gives 1 again. That avoids 0 and 255 in each of them.
        address_ = 0x7F000000u | uint32_t(1 + pick[0] % 254) << 16 | uint32_t(1 + pick[1] % 254) << 8 |
                   uint32_t(1 + pick[2] % 254);
        socket_ = plat::udpCreate();
        if (socket_ >= 0 && !plat::udpBindAt(socket_, address_, kPort)) {
            plat::udpClose(socket_);
            socket_ = -1;
        }
    }
    // Same address but a port the system picks (0). Answers scripted as OtherPort leave from here,
    // so the client sees the right host with the wrong port.
    otherSocket_ = plat::udpCreate();
    if (otherSocket_ >= 0) plat::udpBindAt(otherSocket_, address_, 0);
}

cRavixTestServer::~cRavixTestServer() {
    // The thread must end before the sockets close, since pump() waits on and reads from socket_.
    stopThread();
    if (socket_ >= 0) plat::udpClose(socket_);
    if (otherSocket_ >= 0) plat::udpClose(otherSocket_);
}

std::string cRavixTestServer::addressText() const {
    return std::to_string(address_ >> 24) + "." + std::to_string((address_ >> 16) & 255) + "." +
           std::to_string((address_ >> 8) & 255) + "." + std::to_string(address_ & 255);
}

// Waits up to ms for input, handles every datagram already queued, then does the timed work.
// Returns the number of datagrams taken in, including those handle() ignores. Without the thread a
// test has to call this itself, or nothing is answered or resent.
int cRavixTestServer::pump(uint32_t ms) {
    int handled = 0;
    const int descriptors[1] = {socket_};
    if (plat::waitReadable(descriptors, 1, ms, nullptr) > 0) {
        for (;;) {
            // A new buffer for each datagram, because handle() takes it over by move.
            std::vector<uint8_t> buffer(2048);
            uint32_t address = 0;
            uint16_t port = 0;
            int length = int(buffer.size());
            if (!plat::udpReceiveFrom(socket_, &address, &port, buffer.data(), length)) break;
            buffer.resize(size_t(length));
            // The lock is held per datagram and not while waiting, so calls from the test's thread
            // get in between.
            std::lock_guard guard(lock_);
            handle(std::move(buffer), address, port);
            ++handled;
        }
    }
    std::lock_guard guard(lock_);
    // Resending comes first because it marks sessions as stalled, and dropStalled() then removes
    // them in the same round.
    resendUnacked();
    dropStalled();
    return handled;
}

void cRavixTestServer::startThread() {
    // Cleared here so that the server can be started again after stopThread(). The earlier thread
    // must have been joined by then: assigning over a joinable std::thread ends the program.
    stop_ = false;
    thread_ = std::thread([this] {
        while (!stop_) pump(20);
    });
}

void cRavixTestServer::stopThread() {
    // Makes a second stop, or the destructor of a server that never had a thread, do nothing.
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
}

// Queues an answer for the next message of this kind: negative codes are the login kinds, positive
// ones session requests. Answers are used up in order, one per message. With Default and then
// Silence queued for 12, the first such request is answered normally and the second not at all.
void cRavixTestServer::script(int32_t code, tScriptAnswer answer) {
    std::lock_guard guard(lock_);
    scripts_[code].push_back(std::move(answer));
}

// Takes the next scripted answer for the code and leaves out untouched when there is none. The
// caller holds lock_.
bool cRavixTestServer::takeScript(int32_t code, tScriptAnswer& out) {
    auto it = scripts_.find(code);
    if (it == scripts_.end() || it->second.empty()) return false;
    out = it->second.front();
    it->second.pop_front();
    return true;
}

std::vector<tServerSeen> cRavixTestServer::seen() {
    std::lock_guard guard(lock_);
    return {seen_.begin(), seen_.end()};
}

void cRavixTestServer::record(tServerSeen seen) {
    // The record is bounded: the oldest entry goes, so a long run keeps the latest traffic.
    if (seen_.size() >= kMaxSeen) seen_.pop_front();
    seen_.push_back(std::move(seen));
}

// A name registered again takes its new password; past the bound the oldest
// registered account goes (the given ones stay).
void cRavixTestServer::addAccount(const tTestAccount& account) {
    // The search starts behind the given accounts, so registering never changes the password of
    // one of those.
    for (size_t k = givenAccounts_; k < accounts_.size(); ++k)
        if (strcasecmp(accounts_[k].name.c_str(), account.name.c_str()) == 0) {
            accounts_[k].password = account.password;
            return;
        }
    if (accounts_.size() - givenAccounts_ >= kMaxRegistered) accounts_.erase(accounts_.begin() + ptrdiff_t(givenAccounts_));
    accounts_.push_back(account);
}

void cRavixTestServer::clearSeen() {
    std::lock_guard guard(lock_);
    seen_.clear();
}

// Looks through the recorded datagrams, which hold clear text wherever the handler could decipher
// them. An empty needle matches as soon as anything is recorded.
bool cRavixTestServer::sawBytes(const std::vector<uint8_t>& needle) {
    std::lock_guard guard(lock_);
    for (const tServerSeen& s : seen_)
        if (std::search(s.bytes.begin(), s.bytes.end(), needle.begin(), needle.end()) != s.bytes.end()) return true;
    return false;
}

// Derives the key for what the server sends from a 62-byte block: name at 0, password at 32,
// account bytes at 48, version at 60. The client can build the same block from what the player
// typed, so this key itself is never sent.
void cRavixTestServer::serverKeyOf(const std::string& name, const uint8_t password[16], uint8_t key[16]) const {
    uint8_t block[62] = {};
    for (size_t i = 0; i < name.size() && i < 31; ++i) {
        const char c = name[i];
        // Lower case for ASCII letters, so "Ann" and "ann" lead to the same key. The name stops at
        // 31 characters, which leaves a zero before the password.
        block[i] = uint8_t(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    std::memcpy(block + 32, password, 16);
    // account bytes 4..15 are zero in every test; the protocol version is 1
    storeLe<uint16_t>(block + 60, 1);
    keyFromHash(block, sizeof block, key);
}

// Sorts by the first int32, which is never enciphered: negative values are login steps, a positive
// one is a session id. Session messages need 8 bytes, up to the end of their sequence number.
// Anything else is dropped without a record.
void cRavixTestServer::handle(std::vector<uint8_t> data, uint32_t address, uint16_t port) {
    if (data.size() < 4) return;
    const int32_t kind = loadLe<int32_t>(data.data());
    switch (kind) {
        case -1: handleLogin(data, address, port); return;
        case -2: handleRegister(data, address, port); return;
        case -3: handleRegisterKey(data, address, port); return;
        case -5: handleLogout(data, address, port); return;
        default: break;
    }
    if (kind > 0 && data.size() >= 8) handleSession(data, address, port);
}

// A login is 72 bytes: the name at 4 in clear, then 30 enciphered bytes from 42 with the password
// first and the sequence number at 70. The key depends on the password, so the account's own
// password is used to decipher; a client that used another one yields bytes that fail the
// comparison below.
void cRavixTestServer::handleLogin(std::vector<uint8_t>& data, uint32_t address, uint16_t port) {
    tServerSeen seen{-1, 0, data, address, port};
    const std::string name = nameAt(data, 4);
    auto account = std::find_if(accounts_.begin(), accounts_.end(), [&](const tTestAccount& a) {
        return strcasecmp(a.name.c_str(), name.c_str()) == 0;
    });
    tScriptAnswer how;
    // Taken before any check, so a login that would be refused uses up a scripted answer too.
    const bool scripted = takeScript(-1, how);
    if (data.size() == 72 && account != accounts_.end()) {
        uint8_t password[16] = {};
        std::memcpy(password, account->password.data(), std::min<size_t>(16, account->password.size()));
        uint8_t key[16];
        serverKeyOf(name, password, key);
        // Deciphers the recorded copy; data keeps the bytes as they came. The checks and
        // startSession() therefore read from seen.bytes.
        cipher(key, seen.bytes.data() + 42, 30);
    }
    record(seen);
    if (scripted && how.kind == tScriptAnswer::Silence) return;
    if (scripted && how.kind == tScriptAnswer::LoginKind) {
        std::vector<uint8_t> answer(4);
        storeLe<int32_t>(answer.data(), how.loginKind);
        sendTo(answer, address, port, false);
        return;
    }
    // The comparison includes the terminating zero, so a stored "abc" compares 4 bytes and does
    // not accept "abcd". From 16 characters on the field is full and just its 16 bytes count.
    if (data.size() != 72 || account == accounts_.end() ||
        std::memcmp(seen.bytes.data() + 42, account->password.c_str(), std::min<size_t>(16, account->password.size() + 1)) != 0) {
        std::vector<uint8_t> answer(4);
        // Wrong length, unknown name and wrong password get the same refusal.
        storeLe<int32_t>(answer.data(), -258);
        sendTo(answer, address, port);
        return;
    }
    startSession(name, seen.bytes.data() + 42, loadLe<uint16_t>(seen.bytes.data() + 70), address, port);
}

void cRavixTestServer::startSession(const std::string& name, const uint8_t password[16], uint16_t sequence,
                                    uint32_t address, uint16_t port) {
    // One session per name: a new login replaces the old session. This comes before making room,
    // so that a returning player does not push out somebody else.
    sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(), [&](const tSession& s) { return s.name == name; }),
                    sessions_.end());
    makeRoomForSession();
    tSession session;
    session.name = name;
    session.lastHeard = now();
    session.id = nextSession_++;
    // Kept apart from the session id, so mixing up the two shows: session 3 has user id 5003.
    session.userId = session.id + 5000;
    serverKeyOf(name, password, session.serverKey);
    uint8_t seed[16];
    // The client's key comes from a random seed. The seed travels in the reply below, enciphered
    // with the server key, and the client derives the same key from it.
    plat::randomBytes(seed, sizeof seed);
    keyFromHash(seed, sizeof seed, session.clientKey);
    std::memcpy(session.clientSeed, seed, sizeof seed);
    session.address = address;
    session.port = port;
    session.listSeq = firstListSeq_;
    session.messageSeq = firstMessageSeq_;
    sessions_.push_back(session);
    std::vector<uint8_t> payload(20);
    storeLe<int32_t>(payload.data(), session.id);
    std::memcpy(payload.data() + 4, seed, 16);
    // Echoes the login's sequence number. The payload is the session id at 0 and the seed at 4.
    reply(sessions_.back(), 0x4001, sequence, payload, address, port);
}

// Handles a scripted answer for a login step. True means the step is finished, by silence or by a
// bare kind. False lets the caller go on, with how filled in if there was a script, so that
// handleRegister can still act on WrongSequence.
bool cRavixTestServer::scriptedLoginPhase(int32_t kind, tScriptAnswer& how, uint32_t address, uint16_t port) {
    if (!takeScript(kind, how)) return false;
    if (how.kind == tScriptAnswer::Silence) return true;
    if (how.kind != tScriptAnswer::LoginKind) return false;
    std::vector<uint8_t> answer(4);
    storeLe<int32_t>(answer.data(), how.loginKind);
    sendTo(answer, address, port);
    return true;
}

// First step of registering: answers a 50-byte request with a 20-byte header and the public key,
// 104 bytes in all for a 64-byte modulus. The last 8 bytes of the request come back at 12.
void cRavixTestServer::handleRegister(std::vector<uint8_t>& data, uint32_t address, uint16_t port) {
    record({-2, 0, data, address, port});
    tScriptAnswer how;
    if (scriptedLoginPhase(-2, how, address, port)) return;
    if (data.size() != 50) return;
    std::vector<uint8_t> answer(20);
    storeLe<int32_t>(answer.data(), -128);
    storeLe<int32_t>(answer.data() + 4, 11);
    storeLe<int32_t>(answer.data() + 8, 22);
    std::memcpy(answer.data() + 12, data.data() + 42, 8);
    if (how.kind == tScriptAnswer::WrongSequence) answer[12] ^= 1;  // another time stamp
    answer.insert(answer.end(), publicBlob_.begin(), publicBlob_.end());
    sendTo(answer, address, port);
}

// Second step: 88 bytes of request, a 12-byte blob header and the enciphered key, 164 bytes for a
// 64-byte modulus. The opened key deciphers bytes 58 to 87, which hold the password at 58 and the
// sequence number at 86. Each way out records the datagram, and the failing ones send no answer.
void cRavixTestServer::handleRegisterKey(std::vector<uint8_t>& data, uint32_t address, uint16_t port) {
    tServerSeen seen{-3, 0, data, address, port};
    tScriptAnswer how;
    if (scriptedLoginPhase(-3, how, address, port)) {
        record(seen);
        return;
    }
    const int modulus = rsa_.modulusBytes();
    if (data.size() != size_t(88 + 12 + modulus)) {
        record(seen);
        return;
    }
    // The simple blob: 12-byte header, then the enciphered key least
    // significant byte first.
    std::vector<uint8_t> enciphered(data.rbegin(), data.rbegin() + modulus);
    std::vector<uint8_t> opened(static_cast<size_t>(modulus), 0);
    const int length = rsa_.decryptPrivate(enciphered.data(), enciphered.size(), opened.data());
    // The client sends 5 key bytes; the other 11 are zero, as in keyFromHash.
    if (length != 5) {
        record(seen);
        return;
    }
    uint8_t key[16] = {};
    std::memcpy(key, opened.data(), 5);
    cipher(key, seen.bytes.data() + 58, 30);
    record(seen);
    const std::string name = nameAt(data, 4);
    tTestAccount account{name, std::string(reinterpret_cast<const char*>(seen.bytes.data() + 58),
                                           strnlen(reinterpret_cast<const char*>(seen.bytes.data() + 58), 16))};
    // Added before the session starts, so the player can log in again later with the same name and
    // password.
    addAccount(account);
    startSession(name, seen.bytes.data() + 58, loadLe<uint16_t>(seen.bytes.data() + 86), address, port);
}

// The name at 4 is in clear and picks the session, whose client key opens bytes 38 to 71. Without
// such a session the record keeps the enciphered bytes.
void cRavixTestServer::handleLogout(std::vector<uint8_t>& data, uint32_t address, uint16_t port) {
    tServerSeen seen{-5, 0, data, address, port};
    if (data.size() != 72) {
        record(seen);
        return;
    }
    const std::string name = nameAt(data, 4);
    tSession* session = sessionByName(name);
    if (session) cipher(session->clientKey, seen.bytes.data() + 38, 34);
    record(seen);
    // The session id inside the enciphered part must match, which fails if the wrong key was used.
    // No answer goes out then.
    if (!session || loadLe<int32_t>(seen.bytes.data() + 66) != session->id) return;
    tScriptAnswer how;
    if (scriptedLoginPhase(-5, how, address, port)) return;
    // The session is marked, not removed, so loggedOut() can report it and a repeated logout is
    // answered again. A scripted silence returns above and leaves the player logged in.
    session->loggedOut = true;
    broadcastUser(*session, 3);
    std::vector<uint8_t> answer(4);
    storeLe<int32_t>(answer.data(), -256);
    sendTo(answer, address, port);
}

void cRavixTestServer::handleSession(std::vector<uint8_t>& data, uint32_t address, uint16_t port) {
    tSession* session = sessionById(loadLe<int32_t>(data.data()));
    if (!session) return;
    // Deciphered in place before recording, so seen() and sawBytes() work on clear text. The
    // session id in front stays as it came.
    cipher(session->clientKey, data.data() + 4, data.size() - 4);
    const uint16_t code = loadLe<uint16_t>(data.data() + 4);
    const uint16_t sequence = loadLe<uint16_t>(data.data() + 6);
    record({data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24, code, data, address, port});
    // Set before the codes are told apart, so acknowledgements and keep-alives count as signs of
    // life as well.
    session->lastHeard = now();
    // The high bit marks an acknowledgement, and the rest names the push: 0xA003 acknowledges a
    // 0x2003.
    if (code & 0x8000) {
        const uint16_t of = uint16_t(code - 0x8000);
        const uint16_t acked = of <= 0x2001 ? loadLe<uint16_t>(data.data() + 6) : sequence;
        const std::pair<uint16_t, uint16_t> key{of, acked};
        // Repeated acknowledgements are counted too. Once the table is full new pairs are ignored,
        // while known ones go on counting.
        if (acks_.size() < kMaxAckKeys || acks_.count(key)) ++acks_[key];
        auto& out = session->unacked;
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](const tSession::tOut& o) { return o.code == of && o.sequence == acked; }),
                  out.end());
        return;
    }
    if (code == 2) return;  // keep-alive
    tScriptAnswer how;
    if (takeScript(code, how)) {
        if (how.kind == tScriptAnswer::Silence) return;
        if (how.kind == tScriptAnswer::Code) {
            reply(*session, how.code, sequence, how.payload, address, port);
            return;
        }
        if (how.kind != tScriptAnswer::Default) {
            // A disturbed form of the default answer.
            tScriptAnswer disturbed = how;
            // The code and payload size match the normal answer, but the payload is zeros and the
            // session does not change: a disturbed code 1 confirms nobody, and a disturbed 12
            // opens no game.
            const uint16_t answer = code == 1 ? 0x4002 : (code == 12 || code == 13) ? 0x4005 : 0x4000;
            std::vector<uint8_t> payload(answer == 0x4002 ? 56 : answer == 0x4005 ? 4 : 0);
            reply(*session, answer, sequence, payload, address, port, &disturbed);
            return;
        }
    }
    if (code == 1) {
        confirm(*session, sequence, address, port);
        return;
    }
    replyDefault(*session, code, sequence, address, port);
}

// Completes the login. The answer carries the current sequence numbers and must go out before the
// pushes advance them: with listSeq at 7 the client is told 7, the room arrives as 8 and the first
// user list as 9.
void cRavixTestServer::confirm(tSession& session, uint16_t sequence, uint32_t address, uint16_t port) {
    session.confirmed = true;
    std::vector<uint8_t> payload(56);
    putText(payload, 0, session.name, 32);
    for (int i = 0; i < 5; ++i) storeLe<int32_t>(payload.data() + 32 + 4 * i, 10 + i);
    storeLe<uint16_t>(payload.data() + 52, session.listSeq);
    storeLe<uint16_t>(payload.data() + 54, session.messageSeq);
    reply(session, 0x4002, sequence, payload, address, port);
    // The room, then everyone in it to the newcomer and the newcomer to the rest.
    std::vector<uint8_t> room(101);
    putText(room, 0, "Lobby", 32);
    putText(room, 32, "Main", 32);
    std::memcpy(room.data() + 64, roomSeed_, 16);
    storeLe<int32_t>(room.data() + 80, 3);
    storeLe<int32_t>(room.data() + 84, 4);
    storeLe<int32_t>(room.data() + 88, kRoomId);
    room[100] = 9;
    pushSequenced(session, 0x2002, room);
    // The users in pieces that fit a datagram the client takes (at most 1,536 bytes).
    std::vector<uint8_t> list(4);
    int n = 0;
    // Fills in the count at the front, sends the piece and empties the list down to its 4 count
    // bytes for the next one.
    const auto pushList = [&] {
        storeLe<int32_t>(list.data(), n);
        pushSequenced(session, 0x2003, list);
        list.resize(4);
        n = 0;
    };
    for (const tSession& other : sessions_) {
        if (!other.confirmed || other.loggedOut) continue;
        const std::vector<uint8_t> entry = userEntryOf(other, other.gameId ? 2 : 1);
        list.insert(list.end(), entry.begin(), entry.end());
        // An entry has 54 bytes, so with 8 bytes of header and 4 of count, 28 entries make 1,524
        // bytes and 29 would pass the limit.
        if (++n == kUsersPerPush) pushList();
    }
    if (n > 0) pushList();  // the newcomer is among them: at least one entry goes
    // Not to the newcomer, who already found itself in the list above.
    broadcastUser(session, 1, false);
}

void cRavixTestServer::replyDefault(tSession& session, uint16_t code, uint16_t sequence, uint32_t address,
                                    uint16_t port) {
    switch (code) {
        case 12:
        case 13: {
            if (code == 12) {
                session.gameId = nextGame_++;
            } else {
                // Joins the game whose id the first int32 names, or the newest.
                session.gameId = nextGame_ - 1;
            }
            // Where this request came from, which may be the client's game socket and so differ
            // from the session's own address and port.
            session.gameAddress = address;
            session.gamePort = port;
            std::vector<uint8_t> payload(4);
            storeLe<int32_t>(payload.data(), session.gameId);
            reply(session, 0x4005, sequence, payload, address, port);
            broadcastUser(session, 2);
            return;
        }
        case 15:
            // Game id 0 means no game: confirm() lists such a player with status 1, others with 2.
            session.gameId = 0;
            reply(session, 0x4000, sequence, {}, address, port);
            broadcastUser(session, 1);
            return;
        default: reply(session, 0x4000, sequence, {}, address, port); return;
    }
}

// Builds and sends one answer: 4 zero bytes in clear, then code, sequence number and payload under
// the server key. The sequence number is that of the request. Answers are not kept for resending,
// unlike the pushes.
void cRavixTestServer::reply(tSession& session, uint16_t code, uint16_t sequence, const std::vector<uint8_t>& payload,
                             uint32_t address, uint16_t port, const tScriptAnswer* how) {
    std::vector<uint8_t> datagram(8);
    storeLe<uint16_t>(datagram.data() + 4, code);
    const bool wrongSequence = how && how->kind == tScriptAnswer::WrongSequence;
    storeLe<uint16_t>(datagram.data() + 6, uint16_t(sequence + (wrongSequence ? 1 : 0)));
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    // Appended before enciphering, so the client deciphers cleanly and finds one byte too many.
    if (how && how->kind == tScriptAnswer::WrongLength) datagram.push_back(0);
    cipher(session.serverKey, datagram.data() + 4, datagram.size() - 4);
    // Replies go to the client's server socket, also for the requests that
    // come from its game socket.
    if (session.port != 0) {
        address = session.address;
        port = session.port;
    }
    const bool other = how && how->kind == tScriptAnswer::OtherPort;
    sendTo(datagram, address, port, other);
    // The very same bytes again, as if the network had doubled the datagram.
    if (how && how->kind == tScriptAnswer::Repeat) sendTo(datagram, address, port);
}

// Sends a push under the next sequence number and keeps it until it is acknowledged.
void cRavixTestServer::pushSequenced(tSession& session, uint16_t code, std::vector<uint8_t> payload) {
    if (session.stalled) return;
    // A client that acknowledges nothing is not followed for ever.
    if (session.unacked.size() >= kMaxUnacked) {
        // Marked and not removed, because callers such as broadcastUser() are still looping over
        // sessions_. dropStalled() removes it later.
        session.stalled = true;
        return;
    }
    // Two separate counters: codes up to 0x2001 use the message one, higher codes the list one.
    // The counter advances before use and wraps from 65535 to 0.
    uint16_t& sequence = code <= 0x2001 ? session.messageSeq : session.listSeq;
    ++sequence;
    std::vector<uint8_t> datagram(8);
    storeLe<uint16_t>(datagram.data() + 4, code);
    storeLe<uint16_t>(datagram.data() + 6, sequence);
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    cipher(session.serverKey, datagram.data() + 4, datagram.size() - 4);
    // Stored as enciphered, so a resend repeats the same bytes and sequence number.
    session.unacked.push_back({datagram, code, sequence, now()});
    sendTo(datagram, session.address, session.port);
}

// Sends a push with a sequence number of the caller's choice. The counters stay as they are and
// nothing is kept for resending, so a test can send repeated or out-of-order numbers.
void cRavixTestServer::pushRaw(const std::string& to, uint16_t code, uint16_t sequence, std::vector<uint8_t> payload) {
    std::lock_guard guard(lock_);
    tSession* session = sessionByName(to);
    if (!session) return;
    std::vector<uint8_t> datagram(8);
    storeLe<uint16_t>(datagram.data() + 4, code);
    storeLe<uint16_t>(datagram.data() + 6, sequence);
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    cipher(session->serverKey, datagram.data() + 4, datagram.size() - 4);
    sendTo(datagram, session->address, session->port);
}

void cRavixTestServer::pushNext(const std::string& to, uint16_t code, std::vector<uint8_t> payload) {
    std::lock_guard guard(lock_);
    if (tSession* session = sessionByName(to)) pushSequenced(*session, code, std::move(payload));
}

// Tells the other confirmed players about one user's status. With toSelf the user's own session
// must still be in sessions_, so dropStalled(), which passes a copy of a removed one, turns that
// off.
void cRavixTestServer::broadcastUser(const tSession& who, uint16_t status, bool toSelf) {
    std::vector<uint8_t> list(4);
    storeLe<int32_t>(list.data(), 1);
    const std::vector<uint8_t> entry = userEntryOf(who, status);
    list.insert(list.end(), entry.begin(), entry.end());
    for (tSession& other : sessions_) {
        // Compares addresses, so who has to be the element of sessions_ itself for the sender to
        // be skipped here.
        if (&other == &who || !other.confirmed || other.loggedOut) continue;
        pushSequenced(other, 0x2003, list);
    }
    // The player sees its own entry change too (entering or leaving a game).
    if (toSelf && status != 3 && who.confirmed) pushSequenced(*sessionByName(who.name), 0x2003, list);
}

void cRavixTestServer::pushServerText(const std::string& to, const std::string& from, const std::string& text) {
    std::lock_guard guard(lock_);
    tSession* session = sessionByName(to);
    if (!session) return;
    // The sender's name in a 32-byte field, then the text with its terminating zero.
    std::vector<uint8_t> payload(32 + text.size() + 1);
    putText(payload, 0, from, 32);
    std::memcpy(payload.data() + 32, text.c_str(), text.size() + 1);
    pushSequenced(*session, 0x2000, payload);
}

void cRavixTestServer::pushUserEntries(const std::string& to, const std::vector<std::vector<uint8_t>>& entries,
                                       int sequenceAhead) {
    std::lock_guard guard(lock_);
    tSession* session = sessionByName(to);
    if (!session) return;
    std::vector<uint8_t> list(4);
    storeLe<int32_t>(list.data(), int32_t(entries.size()));
    for (const auto& entry : entries) list.insert(list.end(), entry.begin(), entry.end());
    // 1 is the regular next number, so that push is counted and resent like the others. Other
    // values are offsets from listSeq: at 7, a 0 means 7 again and a 2 means 9, leaving out 8.
    if (sequenceAhead == 1) {
        pushSequenced(*session, 0x2003, list);
        return;
    }
    pushRaw(to, 0x2003, uint16_t(session->listSeq + sequenceAhead), list);
}

// Builds one 54-byte user entry. The name takes the first 32 bytes and is cut to 31 characters.
std::vector<uint8_t> cRavixTestServer::userEntry(const std::string& name, int32_t id, int32_t game, uint32_t address,
                                                 uint32_t gameAddress, uint16_t port, uint16_t gamePort,
                                                 uint16_t status) {
    std::vector<uint8_t> entry(54);
    putText(entry, 0, name, 32);
    storeLe<int32_t>(entry.data() + 32, id);
    storeLe<int32_t>(entry.data() + 36, game);
    storeLe<uint32_t>(entry.data() + 40, address);
    storeLe<uint32_t>(entry.data() + 44, gameAddress);
    storeLe<uint16_t>(entry.data() + 48, port);
    storeLe<uint16_t>(entry.data() + 50, gamePort);
    storeLe<uint16_t>(entry.data() + 52, status);
    return entry;
}

std::vector<uint8_t> cRavixTestServer::userEntryOf(const tSession& s, uint16_t status) const {
    return userEntry(s.name, s.userId, s.gameId, s.address, s.gameAddress, s.port, s.gamePort, status);
}

void cRavixTestServer::resendUnacked() {
    const uint32_t at = now();
    for (tSession& session : sessions_)
        for (tSession::tOut& out : session.unacked) {
            // Unsigned subtraction gives the right age even when the millisecond count wraps
            // around.
            if (at - out.sentAt < 300) continue;
            // Counts before sending, so a push is resent kMaxResends times, and the next time it
            // is due the session counts as stalled.
            if (++out.resends > kMaxResends) {
                session.stalled = true;
                break;
            }
            out.sentAt = at;
            sendTo(out.datagram, session.address, session.port);
        }
}

// The stalled sessions go, and the others hear that they left; that news can
// stall another session in turn, so until none is left (each round removes one).
void cRavixTestServer::dropStalled() {
    for (;;) {
        auto it = std::find_if(sessions_.begin(), sessions_.end(), [](const tSession& s) { return s.stalled; });
        if (it == sessions_.end()) return;
        // A copy, since erasing destroys the element while its name and addresses are still needed
        // for the news.
        const tSession gone = *it;
        sessions_.erase(it);
        // A player who was never confirmed was never announced, and one who logged out was already
        // reported as gone.
        if (gone.confirmed && !gone.loggedOut) broadcastUser(gone, 3, false);
    }
}

// A new session when the sessions are full takes the place of the stalest:
// the one whose oldest waiting push was resent most, else the one heard from
// longest ago.
void cRavixTestServer::makeRoomForSession() {
    if (sessions_.size() < kMaxSessions) return;
    const uint32_t at = now();
    const auto staleness = [&](const tSession& s) {
        // Pairs compare by their first part, so resends outweigh silence: a session with 2 resends
        // heard from a second ago is staler than one with none and a minute of silence. -1 ranks
        // sessions with nothing waiting lowest.
        return std::make_pair(s.unacked.empty() ? -1 : s.unacked.front().resends, at - s.lastHeard);
    };
    auto stalest = sessions_.begin();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
        if (staleness(*it) > staleness(*stalest)) stalest = it;
    // Goes through the stalled path, so the other players hear that this one left.
    stalest->stalled = true;
    dropStalled();
}

// The current sizes of all the bounded stores, taken under one lock so they fit together. Given
// accounts are left out, as their number is not limited here.
cRavixTestServer::tHeld cRavixTestServer::held() {
    std::lock_guard guard(lock_);
    tHeld out{sessions_.size(), 0, accounts_.size() - givenAccounts_, seen_.size(), acks_.size()};
    for (const tSession& s : sessions_) out.unacked += s.unacked.size();
    return out;
}

void cRavixTestServer::sendTo(const std::vector<uint8_t>& datagram, uint32_t address, uint16_t port, bool otherPort) {
    // The result is ignored: a failed send looks like a lost datagram, and pushes are sent again
    // anyway.
    plat::udpSendTo(otherPort ? otherSocket_ : socket_, address, port, datagram.data(), int(datagram.size()));
}

cRavixTestServer::tSession* cRavixTestServer::sessionById(int32_t id) {
    for (tSession& s : sessions_)
        if (s.id == id) return &s;
    return nullptr;
}

// Compares exactly, unlike the account lookup, so callers must spell the name as it was at login.
// The pointer holds until sessions_ changes, and the caller needs lock_.
cRavixTestServer::tSession* cRavixTestServer::sessionByName(const std::string& name) {
    for (tSession& s : sessions_)
        if (s.name == name) return &s;
    return nullptr;
}

// Applies to sessions started afterwards. The first push uses the number after this one, so 65535
// makes it 0 and tests the wrap.
void cRavixTestServer::setFirstSequences(uint16_t list, uint16_t message) {
    std::lock_guard guard(lock_);
    firstListSeq_ = list;
    firstMessageSeq_ = message;
}

std::vector<std::vector<uint8_t>> cRavixTestServer::sessionSecrets(const std::string& name) {
    std::lock_guard guard(lock_);
    const tSession* s = sessionByName(name);
    if (!s) return {};
    // Just the 5 key bytes that vary, as the other 11 are zero, and the whole seed. No session
    // gives an empty result.
    return {std::vector<uint8_t>(s->serverKey, s->serverKey + 5), std::vector<uint8_t>(s->clientKey, s->clientKey + 5),
            std::vector<uint8_t>(s->clientSeed, s->clientSeed + 16)};
}

uint16_t cRavixTestServer::listSequence(const std::string& name) {
    std::lock_guard guard(lock_);
    tSession* s = sessionByName(name);
    // 0 also stands for no such session, so it cannot be told from a counter that is at 0.
    return s ? s->listSeq : 0;
}

uint16_t cRavixTestServer::messageSequence(const std::string& name) {
    std::lock_guard guard(lock_);
    tSession* s = sessionByName(name);
    return s ? s->messageSeq : 0;
}

int32_t cRavixTestServer::sessionIdOf(const std::string& name) {
    std::lock_guard guard(lock_);
    tSession* s = sessionByName(name);
    return s ? s->id : 0;
}

// How often this push was acknowledged, repeats included; 0 if never.
int cRavixTestServer::acknowledgements(uint16_t code, uint16_t sequence) {
    std::lock_guard guard(lock_);
    auto it = acks_.find({code, sequence});
    return it == acks_.end() ? 0 : it->second;
}

bool cRavixTestServer::loggedOut(const std::string& name) {
    std::lock_guard guard(lock_);
    tSession* s = sessionByName(name);
    // False for an unknown name too, including a session that has since been dropped.
    return s && s->loggedOut;
}

// The online client's pending request: each type turned into its datagram to
// the server, the login and registration roads, and the resends and time-out.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/byte_codec.h"
#include "base/log_file.h"
#include "net/ravix_client_lib.h"
#include "net/socket_lib.h"

namespace {

// Session request codes by request type (0: no session datagram).
constexpr uint16_t kSessionCodes[kRavixRequestTypes + 1] = {
    0, 0, 0, 0, 1, 0, 16, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 0, 17, 18,
};

// A 32-byte name field of the request, terminated.
void putName(uint8_t* out, const uint8_t* name) {
    // All 32 bytes are copied, so what stands behind the name's terminator goes along. Zeroing
    // byte 31 cuts a name that fills the field to 31 characters.
    std::memcpy(out, name, 32);
    out[31] = 0;
}

}  // namespace

// Moves the pending request on by one step. The first call builds and sends it; while sent_ is
// set, later calls only run the resend timer. handleDoneReply and handlePublicKey write the next
// type into request_ and clear sent_, so the call after them builds the next stage of the login or
// registration.
void cRavixClientLib::processRequest() {
    const int64_t t = now();
    if (sent_) {
        resendRequest(t);
        return;
    }
    const int32_t type = ravixRequestType(request_);
    // Only the two types that start a road look the host up, and a nonzero address is used again.
    // On failure the address is put back to 0, so the next attempt resolves afresh.
    if ((type == RAVIXREQ_LOGIN || type == RAVIXREQ_REGISTER) && serverAddress_ == 0 &&
        !sockets_->resolve(start_.hostName, serverAddress_)) {
        serverAddress_ = 0;
        forgetLogin();
        raise(RAVIXEV_NO_SERVER);
        return;
    }
    // Texts leave through queueText and not as a request datagram. When it returns false, sent_
    // stays clear and the next call tries again.
    if (type == RAVIXREQ_TEXT_TO_USER || type == RAVIXREQ_TEXT_TO_ROOM) {
        if (queueText(type)) finishRequest();
        return;
    }
    if (type == RAVIXREQ_CREATE_GAME)
        std::memcpy(gameDescription_, request_.bytes + kReqDescriptionAt, kGameDescriptionBytes);
    if (type == 18) std::memcpy(gameDescription_, request_.bytes + 10, kGameDescriptionBytes);
    if ((type == RAVIXREQ_CREATE_GAME || type == RAVIXREQ_JOIN_GAME) && !openGameSocket()) {
        // Raised once, and the request ends: without a game socket there is
        // nothing to create or join a game from.
        raise(RAVIXEV_GAME_SOCKET_FAILED);
        finishRequest();
        return;
    }
    // A false return means that the type has no datagram or the registration's session key could
    // not be made. Nothing has been sent then, but the caller gets the same event as for a
    // time-out.
    if (!buildRequest(type)) {
        forgetLogin();
        raise(RAVIXEV_TIMED_OUT);
        return;
    }
    // The datagram is built once and stays in requestDatagram_, so each resend carries the same
    // bytes and the same sequence number.
    sent_ = true;
    sendCount_ = 0;
    lastSend_ = t;
    sendRequestDatagram(t);
}

void cRavixClientLib::resendRequest(int64_t t) {
    if (t - lastSend_ < kRavixSecond) return;
    const int32_t type = ravixRequestType(request_);
    ++sendCount_;
    // The first send is not counted. With a limit of 15 there are resends at seconds 1 to 14, and
    // second 15 raises the time-out, after 15 datagrams in all; the types up to the login's
    // confirm get 30.
    if (sendCount_ >= (type <= RAVIXREQ_LOGIN_CONFIRM ? 30 : 15)) {
        forgetLogin();
        raise(RAVIXEV_TIMED_OUT);
        return;
    }
    // Adding a second instead of storing t keeps the rhythm: a call at 1.3 s leaves the next
    // resend due at 2.0 s, not 2.3 s.
    lastSend_ += kRavixSecond;
    sendRequestDatagram(t);
}

void cRavixClientLib::sendRequestDatagram(int64_t) {
    const int32_t type = ravixRequestType(request_);
    // Creating and joining go out from the game socket, so those datagrams carry its port as their
    // source. processRequest has opened it before either is built.
    const bool fromGame = type == RAVIXREQ_CREATE_GAME || type == RAVIXREQ_JOIN_GAME;
    queueDatagram(requestDatagram_, requestLength_, fromGame ? gameSocket_ : serverSocket_, serverAddress_,
                  kRavixServerPort);
}

bool cRavixClientLib::openGameSocket() {
    if (gameSocket_ >= 0) return true;
    int32_t socket = -1;
    if (sockets_->open(socket, 0, &wake_) != 0) return false;
    gameSocket_ = socket;
    return true;
}

void cRavixClientLib::deriveServerKey(const char* name, const uint8_t* password) {
    // Name lower-cased by ASCII rules up to its terminator, password, account
    // bytes 4..15, version: built here, hashed, and wiped.
    uint8_t block[62];
    std::memcpy(block, name, 32);
    // Bytes behind the terminator enter the hash as they stand, so "Bob" and "bob" give one key
    // only if the rest of their fields agrees.
    for (int i = 0; i < 32 && block[i]; ++i)
        if (block[i] >= 'A' && block[i] <= 'Z') block[i] = uint8_t(block[i] - 'A' + 'a');
    std::memcpy(block + 32, password, 16);
    std::memcpy(block + 48, account_ + 4, 12);
    storeLe<uint16_t>(block + 60, version_);
    crypto_->deriveKey(block, sizeof block, serverToClient_);
    std::memset(block, 0, sizeof block);
}

bool cRavixClientLib::buildRequest(int32_t type) {
    uint8_t* d = requestDatagram_;
    // Clearing the whole buffer leaves no byte of an earlier request in it. The chosen builder
    // then fills it and sets requestLength_.
    std::memset(d, 0, sizeof requestDatagram_);
    switch (type) {
        case RAVIXREQ_LOGIN: buildLogin(d); return true;
        case RAVIXREQ_REGISTER: buildRegister(d); return true;
        case RAVIXREQ_REGISTER_KEY: return buildRegisterKey(d);
        case RAVIXREQ_LOGIN_CONFIRM: buildConfirm(d); return true;
        case RAVIXREQ_LOGOUT: buildLogout(d); return true;
        default: return buildSessionRequest(type, d);
    }
}

void cRavixClientLib::buildLogin(uint8_t* d) {
    char name[32];
    putName(reinterpret_cast<uint8_t*>(name), request_.bytes + kReqNameAt);
    // The key must exist before the encrypt below. It covers the 30 bytes from 42 on (password 16,
    // account 12, sequence 2), while name, version and four account bytes stay readable.
    // acceptServerMessage later decrypts with the same key.
    deriveServerKey(name, request_.bytes + kReqPasswordAt);
    // The login draws a random starting number; the confirm, logout and session builders count on
    // from it, with 65535 followed by 0.
    requestSeq_ = uint16_t(random_.nextInt(65536));
    storeLe<int32_t>(d, -1);
    std::memcpy(d + 4, name, 32);
    storeLe<uint16_t>(d + 36, version_);
    std::memcpy(d + 38, account_, 4);
    std::memcpy(d + 42, request_.bytes + kReqPasswordAt, 16);
    std::memcpy(d + 58, account_ + 4, 12);
    storeLe<uint16_t>(d + 70, requestSeq_);
    crypto_->encrypt(d + 42, 30, serverToClient_);
    requestLength_ = 72;
}

void cRavixClientLib::buildRegister(uint8_t* d) {
    storeLe<int32_t>(d, -2);
    putName(d + 4, request_.bytes + kReqNameAt);
    storeLe<uint16_t>(d + 36, version_);
    std::memcpy(d + 38, account_, 4);
    // handlePublicKey takes a key only if it brings this stamp back. The bytes are copied in the
    // machine's own order both ways, so the comparison holds on any machine.
    registerStamp_ = now();
    std::memcpy(d + 42, &registerStamp_, 8);
    requestLength_ = 50;
}

bool cRavixClientLib::buildRegisterKey(uint8_t* d) {
    char name[32];
    putName(reinterpret_cast<uint8_t*>(name), request_.bytes + kReqNameAt);
    deriveServerKey(name, request_.bytes + kReqPasswordAt);
    requestSeq_ = uint16_t(random_.nextInt(65536));
    storeLe<int32_t>(d, -3);
    std::memcpy(d + 4, name, 32);
    storeLe<uint16_t>(d + 36, version_);
    std::memcpy(d + 38, account_, 4);
    std::memcpy(d + 42, &registerStamp_, 8);
    storeLe<int32_t>(d + 50, registerValues_[0]);
    storeLe<int32_t>(d + 54, registerValues_[1]);
    std::memcpy(d + 58, request_.bytes + kReqPasswordAt, 16);
    std::memcpy(d + 74, account_ + 4, 12);
    storeLe<uint16_t>(d + 86, requestSeq_);
    int32_t blobLength = 256;
    // Password, account bytes and sequence fill the 30 bytes from 58 to 87. blobLength starts at
    // 256 and is added to those 88 bytes as the call leaves it; 256 would make a datagram of 344.
    if (!crypto_->makeSessionKey(d + 58, 30, blobLength)) return false;
    requestLength_ = 88 + blobLength;
    return true;
}

void cRavixClientLib::buildConfirm(uint8_t* d) {
    ++requestSeq_;
    storeLe<int32_t>(d, sessionId_);
    storeLe<uint16_t>(d + 4, 1);
    storeLe<uint16_t>(d + 6, requestSeq_);
    putName(d + 8, request_.bytes + kReqNameAt);
    std::memcpy(d + 40, request_.bytes + kReqPasswordAt, 16);
    std::memcpy(d + 56, account_ + 4, 12);
    std::memcpy(d + 68, account_, 4);
    storeLe<uint16_t>(d + 72, version_);
    d[74] = request_.bytes[kReqByteAt];
    // Only the session id stays readable. clientToServer_ comes from the login's first reply, so
    // this stage cannot be built before it.
    crypto_->encrypt(d + 4, 71, clientToServer_);
    requestLength_ = 75;
}

void cRavixClientLib::buildLogout(uint8_t* d) {
    ++requestSeq_;
    storeLe<int32_t>(d, -5);
    std::memcpy(d + 4, userName_, 32);
    storeLe<uint16_t>(d + 36, version_);
    std::memcpy(d + 38, password_, 16);
    std::memcpy(d + 54, account_ + 4, 12);
    // Here the session id lies within the encrypted 34 bytes, unlike in session requests; the
    // readable part names the user instead.
    storeLe<int32_t>(d + 66, sessionId_);
    storeLe<uint16_t>(d + 70, requestSeq_);
    crypto_->encrypt(d + 38, 34, clientToServer_);
    requestLength_ = 72;
}

bool cRavixClientLib::buildSessionRequest(int32_t type, uint8_t* d) {
    // The range is tested before the table is indexed. A zero entry refuses types that have their
    // own builder or no datagram.
    if (type < 1 || type > kRavixRequestTypes || kSessionCodes[type] == 0) return false;
    const uint8_t* r = request_.bytes;
    ++requestSeq_;
    storeLe<int32_t>(d, sessionId_);
    storeLe<uint16_t>(d + 4, kSessionCodes[type]);
    storeLe<uint16_t>(d + 6, requestSeq_);
    // The 8-byte header and a 32-byte name make 40, which fits the types that send a name alone;
    // the others set their own length.
    int32_t length = 40;
    switch (type) {
        case 6: {
            putName(d + 8, r + kReqNameAt);
            const size_t text = strnlen(reinterpret_cast<const char*>(r + kReqTextAt), kRavixMaxText);
            std::memcpy(d + 40, r + kReqTextAt, text);
            d[40 + text] = 0;
            // The terminator is sent too: the text "hi" gives 40 + 2 + 1 = 43 bytes.
            length = 41 + int32_t(text);
            break;
        }
        case 7:
        case 12: putName(d + 8, r + kReqNameAt); break;
        case 8:
        case 9:
            putName(d + 8, r + kReqNameAt);
            std::memcpy(d + 40, r + 36, 32);
            length = 72;
            break;
        case 10:
        case 14:
        case 23:
            putName(d + 8, r + kReqNameAt);
            std::memcpy(d + 40, r + kReqPasswordAt, 16);
            length = 56;
            break;
        case RAVIXREQ_CHANGE_PASSWORD:
            std::memcpy(d + 8, userName_, 32);
            std::memcpy(d + 40, r + 4, 16);
            length = 56;
            break;
        case 13:
            d[8] = r[4];
            length = 9;
            break;
        case 15:
            putName(d + 8, r + kReqNameAt);
            std::memcpy(d + 40, r + kReqPasswordAt, 16);
            d[56] = r[kReqByteAt];
            length = 57;
            break;
        case RAVIXREQ_CREATE_GAME:
            putName(d + 8, r + kReqNameAt);
            std::memcpy(d + 40, r + kReqPasswordAt, 16);
            std::memcpy(d + 56, r + kReqDescriptionAt, kGameDescriptionBytes);
            // The fixed offset 102 leaves 46 bytes for the description from 56, as length 60 does
            // from 14 in type 18. kGameDescriptionBytes cannot change without these numbers.
            std::memcpy(d + 102, r + kReqWordAt, 2);
            length = 104;
            break;
        case RAVIXREQ_JOIN_GAME:
            std::memcpy(d + 8, r + 4, 20);
            length = 28;
            break;
        case 18:
            std::memcpy(d + 8, r + 4, 4);
            std::memcpy(d + 12, r + 8, 2);
            std::memcpy(d + 14, r + 10, kGameDescriptionBytes);
            length = 60;
            break;
        case RAVIXREQ_LEAVE_GAME:
            std::memcpy(d + 8, r + 4, 4);
            length = 12;
            break;
        case 22:
            std::memcpy(d + 8, account_ + 4, 12);
            length = 20;
            break;
        default: return false;
    }
    crypto_->encrypt(d + 4, length - 4, clientToServer_);
    requestLength_ = length;
    return true;
}

// The LAN transport's sessions, links and keep-alive.
#include "net/lan_transport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "base/byte_codec.h"
#include "net/protocol_transport.h"
#include "platform/crypto.h"
#include "platform/tcp_socket.h"
#include "platform/udp_socket.h"
#include "platform/wake.h"

namespace {

// A session holds as many players as the game's player table.
constexpr int32_t kLanMaxPlayers = 32;
constexpr size_t kLanMaxFrameBytes = size_t(kLanHeaderBytes + kLanMaxPayload);
// Links accepted but not yet a player's, and what each may hold meanwhile (a
// newcomer's hello may come with a few frames before the host's word on it);
// a link that sends more is dropped. One machine holds a few of them at most,
// so a process renewing idle links cannot fill the table for everyone.
constexpr size_t kMaxPendingLinks = 16;
constexpr size_t kMaxPendingPerAddress = 4;
constexpr size_t kPendingBytes = 4 * kLanMaxFrameBytes;
// What one service pass takes from a player's link: the rest waits in the
// system's buffers, so a machine streaming at us slows itself down.
constexpr size_t kPeerPassBytes = 8 * kLanMaxFrameBytes;
// Datagrams one service pass reads; the rest wait for the next pass.
constexpr int kDatagramsPerPass = 256;
// Received messages waiting for the game; beyond this, links are not read
// until it catches up (the keep-alive's notices are always queued).
constexpr size_t kInboxBytes = 64 * kLanMaxFrameBytes;

using Clock = std::chrono::steady_clock;

uint32_t randomWord() {
    uint32_t word = 0;
    // A zero token or nonce still works; it only proves less.
    if (!plat::randomBytes(&word, sizeof word)) word = uint32_t(Clock::now().time_since_epoch().count());
    return word;
}

void randomId(uint8_t out[kLanIdBytes]) {
    if (plat::randomBytes(out, kLanIdBytes)) return;
    for (int i = 0; i < kLanIdBytes; i += 4) {
        const uint32_t w = randomWord();
        std::memcpy(out + i, &w, 4);
    }
}

// Waits up to `ms` of real time for one descriptor to be readable.
void waitOn(int fd, uint32_t ms) {
    if (fd >= 0) plat::waitReadable(&fd, 1, ms, nullptr);
}

bool sameId(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, kLanIdBytes) == 0; }

}  // namespace

std::vector<tLanAddress> lanBroadcastDiscovery() {
    tLanAddress everyone;
    everyone.address = 0xFFFFFFFFu;
    everyone.port = kLanDefaultPort;
    return {everyone};
}

bool parseLanAddresses(const std::string& text, std::vector<tLanAddress>& out) {
    // A trailing comma is an empty item the splitting below would not see.
    if (text.empty() || text.back() == ',') return false;
    std::vector<tLanAddress> got;
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        tLanAddress a;
        a.port = kLanDefaultPort;
        const size_t colon = item.find(':');
        if (colon != std::string::npos) {
            char* end = nullptr;
            const long port = std::strtol(item.c_str() + colon + 1, &end, 10);
            if (colon + 1 == item.size() || *end != 0 || port < 1 || port > 65535) return false;
            a.port = uint16_t(port);
            item.resize(colon);
        }
        // The broadcast address is what the parser cannot tell from garbage.
        if (item == "255.255.255.255") a.address = 0xFFFFFFFFu;
        else if (item.empty() || !plat::parseDottedAddress(item.c_str(), a.address)) return false;
        got.push_back(a);
    }
    if (got.empty()) return false;
    out = std::move(got);
    return true;
}

cLanTransport::cLanTransport(const uint8_t appId[kLanIdBytes], tLanSettings settings)
    : settings_(std::move(settings)) {
    std::memcpy(appId_, appId, kLanIdBytes);
    if (!settings_.clock) settings_.clock = plat::tickCount;
    if (settings_.keepAliveMs < 100) settings_.keepAliveMs = 100;
}

cLanTransport::~cLanTransport() { leave(); }

bool cLanTransport::openSockets(uint16_t udpPort) {
    closeSockets();
    udp_ = plat::udpOpenOn(settings_.bindAddress, udpPort);
    listener_ = plat::tcpListen(settings_.bindAddress, 0);
    if (udp_ >= 0 && listener_ >= 0) return true;
    closeSockets();
    return false;
}

void cLanTransport::closeSockets() {
    if (udp_ >= 0) plat::udpClose(udp_);
    plat::tcpClose(listener_);
    udp_ = listener_ = -1;
}

void cLanTransport::resetSession() {
    for (auto& [id, peer] : peers_) closeLink(peer.link);
    for (tLink& link : pending_) closeLink(link);
    peers_.clear();
    pending_.clear();
    localId_ = hostId_ = 0;
    nextId_ = 1;
    offences_.forget();
    userOpen_ = 0;
    password_.clear();
}

int cLanTransport::host(const std::string& playerName, const std::string& sessionName, const std::string& password,
                        int32_t maxPlayers, int32_t status) {
    leave();
    if (!openSockets(settings_.hostPort)) return 0;
    randomId(instance_);
    randomId(nonce_);
    sessionName_ = sessionName.substr(0, kLanSessionNameBytes - 1);
    password_ = password;
    localName_ = playerName.substr(0, kLanPlayerNameBytes - 1);
    maxPlayers_ = maxPlayers;
    userOpen_ = 1;
    userStatus_ = status;
    localId_ = hostId_ = 1;
    nextId_ = 2;
    localToken_ = randomWord();
    return 1;
}

int cLanTransport::enumerate(std::vector<tLanSessionInfo>& out) {
    if (!inSession() && udp_ < 0 && !openSockets(0)) return -1;
    found_.clear();
    const std::vector<uint8_t> request = encodeFrame(LANF_ENUM_REQUEST, appId_, kLanIdBytes);
    for (const tLanAddress& a : settings_.discovery)
        plat::udpSendTo(udp_, a.address, a.port, request.data(), int(request.size()));
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(settings_.enumWaitMs);
    while (Clock::now() < end && found_.size() < 16) {
        waitOn(udp_, 10);
        readDatagrams();
    }
    out = found_;
    return int(out.size());
}

int cLanTransport::join(const uint8_t instance[kLanIdBytes], const std::string& password,
                        const std::string& playerName) {
    lastRefusal_ = 0;
    auto known = std::find_if(found_.begin(), found_.end(),
                              [&](const tLanSessionInfo& s) { return sameId(s.instance, instance); });
    if (known == found_.end() || inSession()) return 0;
    const tLanSessionInfo session = *known;
    if (udp_ < 0 && !openSockets(0)) return 0;
    tLink link;
    link.fd = plat::tcpConnect(session.address, session.tcpPort);
    if (link.fd < 0) return 0;
    link.connecting = true;
    tLanJoin request;
    std::memcpy(request.appId, appId_, kLanIdBytes);
    std::memcpy(request.instance, instance, kLanIdBytes);
    request.tcpPort = plat::tcpLocalPort(listener_);
    request.udpPort = plat::udpLocalPort(udp_);
    lanPasswordHash(password, session.nonce, request.passwordHash);
    request.name = playerName.substr(0, kLanPlayerNameBytes - 1);
    link.out = encodeJoin(request);
    localName_ = request.name;
    sessionName_ = session.name;
    std::memcpy(instance_, instance, kLanIdBytes);
    if (waitForAccept(link, session.address)) return 1;
    closeLink(link);
    return 0;
}

// Runs the joiner's side until the host accepts or refuses.
bool cLanTransport::waitForAccept(tLink& link, uint32_t hostAddress) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(settings_.joinWaitMs);
    while (Clock::now() < end) {
        flush(link);
        // A refusal comes with the host closing the link: read it first.
        const bool open = link.fd >= 0 && readLink(link, kPendingBytes);
        tLanFrame frame;
        const int decoded = decodeStreamFrame(link.in.data(), int32_t(link.in.size()), frame);
        if (decoded < 0) return false;
        if (decoded == 0 && !open) return false;
        if (decoded == 1) {
            tLanAccept accept;
            int32_t reason = 0;
            if (frame.kind == LANF_REFUSE && decodeInts(frame, reason)) lastRefusal_ = reason;
            if (frame.kind != LANF_ACCEPT || !decodeAccept(frame, accept)) return false;
            link.in.erase(link.in.begin(), link.in.begin() + kLanHeaderBytes + frame.length);
            localId_ = accept.yourId;
            localToken_ = accept.yourToken;
            hostId_ = accept.hostId;
            nextId_ = accept.nextId;
            maxPlayers_ = accept.maxPlayers;
            userOpen_ = 1;
            connectPeers(accept, hostAddress);
            tPeer& host = peers_[hostId_];
            host.link = std::move(link);
            link = tLink{};
            return true;
        }
        waitOn(link.fd, 10);
    }
    return false;
}

// The host's record comes without an address (the joiner knows where it
// reached it); every other player is called and told who this is.
void cLanTransport::connectPeers(const tLanAccept& accept, uint32_t hostAddress) {
    const uint32_t t = now();
    for (const tLanPlayerRecord& record : accept.players) {
        tPeer& peer = peers_[record.id];
        peer.record = record;
        peer.lastHeard = peer.lastSent = t;
        if (record.id == accept.hostId) {
            peer.record.address = hostAddress;
            continue;
        }
        peer.link.fd = plat::tcpConnect(record.address, record.tcpPort);
        peer.link.connecting = true;
        peer.link.opened = t;
        peer.link.out = encodeInts(LANF_HELLO, localId_, int32_t(localToken_));
    }
}

void cLanTransport::leave() {
    for (auto& [id, peer] : peers_) flush(peer.link);
    resetSession();
    closeSockets();
    inbox_.clear();
    inboxBytes_ = 0;
    polledSinceEmpty_ = false;
}

std::vector<cLanTransport::tPlayer> cLanTransport::players() const {
    std::vector<tPlayer> out;
    if (!inSession()) return out;
    out.push_back({localId_, localName_});
    for (const auto& [id, peer] : peers_) out.push_back({id, peer.record.name});
    std::sort(out.begin(), out.end(), [](const tPlayer& a, const tPlayer& b) { return a.id < b.id; });
    return out;
}

int cLanTransport::linkedPeers() const {
    int n = 0;
    for (const auto& [id, peer] : peers_) n += peer.link.fd >= 0 && !peer.link.connecting;
    return n;
}

uint16_t cLanTransport::enumerationPort() const { return udp_ >= 0 ? plat::udpLocalPort(udp_) : 0; }

uint16_t cLanTransport::linkPort() const { return listener_ >= 0 ? plat::tcpLocalPort(listener_) : 0; }

int cLanTransport::send(int32_t to, const void* data, int32_t length, bool guaranteed) {
    if (!inSession() || length < 0 || length > kLanMaxMessage || (!data && length > 0)) return 0;
    if (to != 0 && to != localId_ && !peers_.count(to)) return 0;
    const std::vector<uint8_t> frame =
        guaranteed ? encodeFrame(LANF_DATA, data, length) : encodeUnreliable(localId_, data, length);
    for (auto& [id, peer] : peers_) {
        if (to != 0 && id != to) continue;
        if (guaranteed) queueFrame(peer, frame);
        else plat::udpSendTo(udp_, peer.record.address, peer.record.udpPort, frame.data(), int(frame.size()));
    }
    return 1;
}

void cLanTransport::cancelSends() {
    for (auto& [id, peer] : peers_) {
        // A frame half on its way stays whole, or the stream would break.
        tLanFrame frame;
        std::vector<uint8_t>& out = peer.link.out;
        if (!out.empty() && decodeStreamFrame(out.data(), int32_t(out.size()), frame) == 1)
            out.resize(size_t(kLanHeaderBytes + frame.length));
    }
}

// Sockets are serviced once for each time the queue is read empty, so a
// caller taking messages until there are none ends its pass even while a
// peer keeps streaming.
bool cLanTransport::receive(int32_t& from, std::vector<uint8_t>& bytes) {
    if (inbox_.empty() && !polledSinceEmpty_) {
        poll();
        polledSinceEmpty_ = true;
    }
    if (inbox_.empty()) {
        polledSinceEmpty_ = false;
        return false;
    }
    from = inbox_.front().from;
    inboxBytes_ -= inbox_.front().bytes.size();
    bytes = std::move(inbox_.front().bytes);
    inbox_.pop_front();
    return true;
}

void cLanTransport::queueMessage(int32_t from, std::vector<uint8_t> bytes) {
    inboxBytes_ += bytes.size();
    inbox_.push_back({from, std::move(bytes)});
    mostBuffered_ = std::max(mostBuffered_, bufferedBytes());
}

size_t cLanTransport::bufferedBytes() const {
    size_t n = inboxBytes_;
    for (const tLink& link : pending_) n += link.in.size();
    for (const auto& [id, peer] : peers_) n += peer.link.in.size();
    return n;
}

void cLanTransport::poll() {
    if (udp_ < 0) return;
    readDatagrams();
    if (!inSession()) return;
    acceptLinks();
    servicePending();
    servicePeers();
    if (inSession()) keepAlive();
}

void cLanTransport::acceptLinks() {
    for (;;) {
        tLink link;
        link.fd = plat::tcpAccept(listener_, &link.address);
        if (link.fd < 0) return;
        if (!makeRoomForLink(link.address)) {
            closeLink(link);
            continue;
        }
        link.opened = now();
        pending_.push_back(std::move(link));
    }
}

// A newcomer pushes out the oldest idle pending link: of its own address
// when that address holds its share, else of anyone when the table is full
// (what waits in the system is read first, so a join that came is not
// lost). False when nothing could make way.
bool cLanTransport::makeRoomForLink(uint32_t address) {
    const size_t fromAddress = size_t(std::count_if(pending_.begin(), pending_.end(),
                                                    [&](const tLink& l) { return l.address == address; }));
    const bool addressFull = fromAddress >= kMaxPendingPerAddress;
    if (!addressFull && pending_.size() < kMaxPendingLinks) return true;
    for (size_t i = 0; i < pending_.size(); ++i) {
        tLink& old = pending_[i];
        if (addressFull && old.address != address) continue;
        if (!isIdle(old)) continue;
        closeLink(old);
        pending_.erase(pending_.begin() + long(i));
        return true;
    }
    return false;
}

// A pending link that has not said a whole frame, or only a hello for a
// player this machine has not heard of: anyone can send such a hello, so it
// holds no place a newcomer needs. A join is never idle.
bool cLanTransport::isIdle(tLink& link) {
    tLanFrame frame;
    if (!readLink(link, kPendingBytes + 1)) return true;
    if (decodeStreamFrame(link.in.data(), int32_t(link.in.size()), frame) != 1) return true;
    int32_t id = 0, token = 0;
    return frame.kind == LANF_HELLO && decodeInts(frame, id, token) && peers_.count(id) == 0;
}

void cLanTransport::readDatagrams() {
    uint8_t buffer[kLanHeaderBytes + kLanMaxPayload];
    for (int n = 0; n < kDatagramsPerPass && inboxBytes_ < kInboxBytes; ++n) {
        int length = int(sizeof buffer);
        uint32_t address = 0;
        uint16_t port = 0;
        if (!plat::udpReceiveFrom(udp_, &address, &port, buffer, length)) {
            if (length == EMSGSIZE) continue;  // an oversize datagram was discarded
            return;
        }
        tLanFrame frame;
        if (!decodeDatagram(buffer, length, frame)) {
            offence(address, port, "a malformed datagram");
            continue;
        }
        if (frame.kind == LANF_ENUM_REQUEST) {
            if (isHost() && frame.length == kLanIdBytes && sameId(frame.payload, appId_))
                answerEnumeration(address, port);
        } else if (frame.kind == LANF_ENUM_REPLY) {
            tLanSessionInfo info;
            if (inSession() || !decodeEnumReply(frame, info) || !sameId(info.appId, appId_)) continue;
            const bool known = std::any_of(found_.begin(), found_.end(), [&](const tLanSessionInfo& s) {
                return sameId(s.instance, info.instance);
            });
            if (!known && found_.size() < 16) {
                info.address = address;
                found_.push_back(std::move(info));
            }
        } else if (frame.kind == LANF_UDATA) {
            takeUnreliable(frame, address, port);
        }
    }
}

void cLanTransport::answerEnumeration(uint32_t address, uint16_t port) {
    tLanSessionInfo info;
    std::memcpy(info.appId, appId_, kLanIdBytes);
    std::memcpy(info.instance, instance_, kLanIdBytes);
    info.tcpPort = plat::tcpLocalPort(listener_);
    info.udpPort = plat::udpLocalPort(udp_);
    info.players = int32_t(peers_.size()) + 1;
    info.maxPlayers = maxPlayers_;
    info.passwordRequired = !password_.empty();
    info.userOpen = userOpen_;
    info.userStatus = userStatus_;
    std::memcpy(info.nonce, nonce_, kLanIdBytes);
    info.name = sessionName_;
    const std::vector<uint8_t> reply = encodeEnumReply(info);
    plat::udpSendTo(udp_, address, port, reply.data(), int(reply.size()));
}

// The sender is the player whose address the datagram came from; an id in
// the bytes that names someone else is a forgery and is dropped.
void cLanTransport::takeUnreliable(const tLanFrame& frame, uint32_t address, uint16_t port) {
    int32_t sender = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    if (!inSession()) return;
    if (!decodeUnreliable(frame, sender, data, length)) return offence(address, port, "a malformed message");
    auto found = peers_.find(sender);
    if (found == peers_.end()) return offence(address, port, "a message from no player of the session");
    tPeer& peer = found->second;
    if (peer.record.address != address || peer.record.udpPort != port)
        return offence(address, port, "a message in another player's name");
    peer.lastHeard = now();
    queueMessage(sender, std::vector<uint8_t>(data, data + length));
}

void cLanTransport::servicePending() {
    for (size_t i = 0; i < pending_.size();) {
        tLink& link = pending_[i];
        // A link nobody has vouched for yet holds a few frames at most.
        const bool open = readLink(link, kPendingBytes + 1);
        bool keep = open && now() - link.opened <= settings_.keepAliveMs;
        bool offended = false;
        if (link.in.size() > kPendingBytes) {
            offence(link.address, 0, "more than a link may send before it says who it is");
            keep = false, offended = true;
        }
        // What a link said before it closed is still looked at: a broken
        // first frame is named even when the sender hung up at once.
        tLanFrame frame;
        const int decoded = offended ? 0 : decodeStreamFrame(link.in.data(), int32_t(link.in.size()), frame);
        if (decoded < 0) keep = false, offence(link.address, 0, "a broken frame");
        else if (decoded == 1 && keep) keep = pendingFrame(link, frame);
        if (link.fd >= 0 && keep) {
            ++i;
            continue;
        }
        if (link.fd >= 0) {
            flush(link);
            closeLink(link);
        }
        pending_.erase(pending_.begin() + long(i));
    }
}

// The first frame of an accepted link: a join (at the host) or a newcomer's
// hello. True while the link should wait (a hello may come before the
// host's word about its sender); a link that moved to a peer leaves fd -1.
bool cLanTransport::pendingFrame(tLink& link, const tLanFrame& frame) {
    if (frame.kind == LANF_JOIN) {
        tLanJoin join;
        if (!isHost()) return false;
        if (!decodeJoin(frame, join) || !sameId(join.appId, appId_) || !sameId(join.instance, instance_)) {
            offence(link.address, 0, "a malformed join");
            refuse(link, LANREF_MALFORMED);
            return false;
        }
        link.in.erase(link.in.begin(), link.in.begin() + kLanHeaderBytes + frame.length);
        return admit(link, join);
    }
    int32_t id = 0, token = 0;
    if (frame.kind != LANF_HELLO || !decodeInts(frame, id, token))
        return offence(link.address, 0, "a frame before saying who it is"), false;
    auto found = peers_.find(id);
    // The host hands out every id, so a hello for one it does not know is a
    // lie; elsewhere the host's word on its sender may still be coming.
    if (found == peers_.end() && isHost()) return offence(link.address, 0, "a hello from no player of the session"), false;
    if (found == peers_.end()) return true;
    tPeer& peer = found->second;
    if (peer.record.token != uint32_t(token) || peer.link.fd >= 0)
        return offence(link.address, 0, "a hello in another player's name"), false;
    link.in.erase(link.in.begin(), link.in.begin() + kLanHeaderBytes + frame.length);
    std::vector<uint8_t> waiting = std::move(peer.link.out);
    peer.link = std::move(link);
    peer.link.out.insert(peer.link.out.end(), waiting.begin(), waiting.end());
    peer.lastHeard = now();
    link = tLink{};
    return true;
}

// False when refused: the link then closes, so a refused joiner cannot
// stay connected and guess again.
bool cLanTransport::admit(tLink& link, const tLanJoin& join) {
    // The player table holds 32; the accept frame counts players in one byte.
    const int32_t limit = maxPlayers_ > 0 && maxPlayers_ < kLanMaxPlayers ? maxPlayers_ : kLanMaxPlayers;
    if (userOpen_ != 1) return refuse(link, LANREF_CLOSED), false;
    if (int32_t(peers_.size()) + 1 >= limit) return refuse(link, LANREF_FULL), false;
    if (!password_.empty()) {
        uint8_t expected[kLanHashBytes];
        lanPasswordHash(password_, nonce_, expected);
        if (std::memcmp(expected, join.passwordHash, kLanHashBytes) != 0) return refuse(link, LANREF_PASSWORD), false;
    }
    tLanPlayerRecord record;
    record.id = nextId_++;
    record.address = link.address;
    record.tcpPort = join.tcpPort;
    record.udpPort = join.udpPort;
    record.token = randomWord();
    record.name = join.name;
    tLanAccept accept;
    accept.yourId = record.id;
    accept.yourToken = record.token;
    accept.hostId = localId_;
    accept.nextId = nextId_;
    accept.maxPlayers = maxPlayers_;
    accept.players.push_back(ownRecord());
    const std::vector<uint8_t> added = encodeAdded(record, nextId_);
    for (auto& [id, peer] : peers_) {
        accept.players.push_back(peer.record);
        queueFrame(peer, added);
    }
    tPeer& peer = peers_[record.id];
    peer.record = record;
    peer.link = std::move(link);
    link = tLink{};
    peer.lastHeard = peer.lastSent = now();
    queueFrame(peer, encodeAccept(accept));
    notice(TRANSPORT_PLAYER_CREATED, record.id, record.name);
    return true;
}

void cLanTransport::refuse(tLink& link, int32_t reason) {
    const std::vector<uint8_t> frame = encodeInts(LANF_REFUSE, reason);
    link.out.insert(link.out.end(), frame.begin(), frame.end());
    flush(link);
}

tLanPlayerRecord cLanTransport::ownRecord() const {
    tLanPlayerRecord own;
    own.id = localId_;
    own.tcpPort = plat::tcpLocalPort(listener_);
    own.udpPort = plat::udpLocalPort(udp_);
    own.token = localToken_;
    own.name = localName_;
    return own;
}

void cLanTransport::servicePeers() {
    std::vector<int32_t> lost;
    for (auto& [id, peer] : peers_) {
        if (peer.link.fd < 0) continue;
        // What arrived before a link closed still counts (a host's last
        // word to a player it removes). A full inbox leaves the bytes in
        // the system's buffers; the frames already here are still taken.
        const size_t room = inboxBytes_ < kInboxBytes ? peer.link.in.size() + kPeerPassBytes : 0;
        if (!readLink(peer.link, room)) lost.push_back(id);
        size_t at = 0;
        for (;;) {
            tLanFrame frame;
            const int got = decodeStreamFrame(peer.link.in.data() + at, int32_t(peer.link.in.size() - at), frame);
            if (got < 0) playerOffence(id, "a broken frame");
            if (got < 0) lost.push_back(id);
            if (got != 1) break;
            at += size_t(kLanHeaderBytes + frame.length);
            peer.lastHeard = now();
            peerFrame(id, frame);
            if (!inSession() || !peers_.count(id)) return;  // cut off, or the map changed under us
        }
        peer.link.in.erase(peer.link.in.begin(), peer.link.in.begin() + long(at));
        flush(peer.link);
    }
    for (int32_t id : lost)
        if (inSession() && peers_.count(id)) linkLost(id);
}

// Reads until the link holds `maxHeld` bytes (the last read may pass it by
// less than a chunk) or the system has no more.
bool cLanTransport::readLink(tLink& link, size_t maxHeld) {
    if (link.fd < 0) return false;
    if (link.connecting) {
        const int state = plat::tcpConnected(link.fd);
        if (state < 0) return false;
        if (state == 0) return true;
        link.connecting = false;
    }
    flush(link);
    if (link.fd < 0) return false;
    uint8_t chunk[8192];
    while (link.in.size() < maxHeld) {
        const int got = plat::tcpReceive(link.fd, chunk, int(std::min(sizeof chunk, maxHeld - link.in.size())));
        if (got < 0) return false;
        if (got == 0) return true;
        link.in.insert(link.in.end(), chunk, chunk + got);
        mostBuffered_ = std::max(mostBuffered_, bufferedBytes());
    }
    return true;
}

// A frame on a peer's link. Only the host may speak for the session
// (players added and removed); anyone else saying so is ignored.
void cLanTransport::peerFrame(int32_t id, const tLanFrame& frame) {
    const bool fromHost = id == hostId_;
    switch (frame.kind) {
    case LANF_DATA:
        if (frame.length <= kLanMaxMessage)
            queueMessage(id, std::vector<uint8_t>(frame.payload, frame.payload + frame.length));
        else
            playerOffence(id, "an oversize message");
        break;
    case LANF_ADDED: {
        tLanPlayerRecord record;
        int32_t next = 0;
        if (!fromHost) return playerOffence(id, "the host's word from a player who is not the host");
        if (!decodeAdded(frame, record, next)) return playerOffence(id, "a malformed new player");
        if (record.id == localId_ || peers_.count(record.id)) break;
        tPeer& peer = peers_[record.id];
        peer.record = record;
        peer.lastHeard = peer.lastSent = now();
        nextId_ = std::max(nextId_, next);
        notice(TRANSPORT_PLAYER_CREATED, record.id, record.name);
        break;
    }
    case LANF_REMOVED: {
        int32_t gone = 0;
        if (!fromHost) return playerOffence(id, "the host's word from a player who is not the host");
        if (!decodeInts(frame, gone)) return playerOffence(id, "a malformed removal");
        if (gone == localId_) return cutOff();
        auto found = peers_.find(gone);
        if (found == peers_.end()) break;
        const std::string name = found->second.record.name;
        closeLink(found->second.link);
        peers_.erase(found);
        notice(TRANSPORT_PLAYER_DESTROYED, gone, name);
        break;
    }
    default:
        break;  // keep-alives only refresh the time last heard
    }
}

void cLanTransport::offence(uint32_t address, uint16_t port, const char* what) {
    offences_.note(cPeerOffences::addressKey(address, port), cPeerOffences::addressText(address, port), what);
}

// Players are told apart by id; the name says who it is in the log.
void cLanTransport::playerOffence(int32_t id, const char* what) {
    auto found = peers_.find(id);
    const std::string name = found != peers_.end() ? found->second.record.name : std::string();
    offences_.note(uint64_t(1) << 48 | uint32_t(id), "player " + std::to_string(id) + " (" + name + ")", what);
}

void cLanTransport::keepAlive() {
    const uint32_t t = now();
    std::vector<int32_t> silent;
    for (auto& [id, peer] : peers_) {
        if (peer.link.fd >= 0 && !peer.link.connecting && t - peer.lastSent > settings_.keepAliveMs / 4)
            queueFrame(peer, encodeFrame(LANF_KEEPALIVE, nullptr, 0));
        const bool watched = isHost() || id == hostId_;
        if (watched && int32_t(t - peer.lastHeard) > int32_t(settings_.keepAliveMs)) silent.push_back(id);
    }
    for (int32_t id : silent)
        if (inSession() && peers_.count(id)) linkLost(id);
}

// The host destroys a player whose link broke or went silent; a client
// that loses the host moves the role on; a client that loses another
// client waits for the host's word.
void cLanTransport::linkLost(int32_t id) {
    if (isHost()) return destroyPlayer(id);
    if (id == hostId_) return hostGone();
    closeLink(peers_[id].link);
}

// Every remaining machine sees the same players, so each picks the same
// new host: the oldest, which is the lowest id, with no message needed.
// This host only admits and removes players. A battle's lockstep protocol
// elects its own host among the machines by the turns they hold
// (cProtocol::runElection): the machine that can resend the most turns, a
// thing the transport cannot know. The two may differ, and need not agree.
void cLanTransport::hostGone() {
    auto found = peers_.find(hostId_);
    const std::string name = found != peers_.end() ? found->second.record.name : std::string();
    if (found != peers_.end()) {
        closeLink(found->second.link);
        peers_.erase(found);
    }
    notice(TRANSPORT_PLAYER_DESTROYED, hostId_, name);
    hostId_ = localId_;
    for (const auto& [id, peer] : peers_) hostId_ = std::min(hostId_, id);
    const uint32_t t = now();
    for (auto& [id, peer] : peers_) peer.lastHeard = t;
    if (hostId_ == localId_) notice(TRANSPORT_BECAME_HOST, localId_, localName_);
}

void cLanTransport::destroyPlayer(int32_t id) {
    auto found = peers_.find(id);
    if (found == peers_.end()) return;
    const std::string name = found->second.record.name;
    // The player itself is told too, so a machine that was only slow
    // learns that it is cut off.
    queueFrame(found->second, encodeInts(LANF_REMOVED, id));
    flush(found->second.link);
    closeLink(found->second.link);
    peers_.erase(found);
    const std::vector<uint8_t> removed = encodeInts(LANF_REMOVED, id);
    for (auto& [other, peer] : peers_) queueFrame(peer, removed);
    notice(TRANSPORT_PLAYER_DESTROYED, id, name);
}

void cLanTransport::cutOff() {
    resetSession();
    notice(TRANSPORT_SESSION_LOST, 0, std::string());
}

void cLanTransport::notice(int32_t kind, int32_t id, const std::string& name) {
    std::vector<uint8_t> bytes(size_t(kTransportNamedNoticeBytes), 0);
    ByteWriter w(bytes.data(), bytes.size());
    w.i32(0, kind);
    w.i32(4, id);
    w.bytes(8, name.data(), std::min(name.size(), size_t(kTransportNameBytes - 1)));
    queueMessage(TRANSPORT_SYSTEM_SENDER, std::move(bytes));
}

void cLanTransport::queueFrame(tPeer& peer, const std::vector<uint8_t>& frame) {
    peer.link.out.insert(peer.link.out.end(), frame.begin(), frame.end());
    peer.lastSent = now();
    if (!peer.link.connecting) flush(peer.link);
}

void cLanTransport::flush(tLink& link) {
    if (link.fd < 0 || link.connecting) return;
    size_t at = 0;
    while (at < link.out.size()) {
        const int sent = plat::tcpSend(link.fd, link.out.data() + at, int(link.out.size() - at));
        if (sent <= 0) break;  // full (tried again later) or broken (the read finds it)
        at += size_t(sent);
    }
    link.out.erase(link.out.begin(), link.out.begin() + long(at));
}

void cLanTransport::closeLink(tLink& link) {
    plat::tcpClose(link.fd);
    link = tLink{};
}

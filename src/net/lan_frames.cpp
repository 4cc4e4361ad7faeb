// Encoding and checked decoding of the LAN transport's frames.
#include "net/lan_frames.h"

#include <cstring>

#include "base/byte_codec.h"
#include "platform/crypto.h"

namespace {

// A text field of at most `room` bytes at `offset` that must end in a
// terminator inside the field and inside the frame.
bool readText(const tLanFrame& frame, int32_t offset, int32_t room, std::string& out) {
    // An offset equal to the length gets past this test but leaves a span of 0, so the search
    // finds no terminator and the text is still refused.
    if (offset > frame.length) return false;
    const int32_t left = frame.length - offset;
    // The search stops at whichever ends first, the field or the frame. A session name at 72 in an
    // 80-byte payload is searched for 8 bytes, not 128, while a player name stops at 40 even when
    // another record follows.
    const int32_t span = left < room ? left : room;
    const void* end = std::memchr(frame.payload + offset, 0, size_t(span));
    if (!end) return false;
    out.assign(reinterpret_cast<const char*>(frame.payload + offset),
               size_t(static_cast<const uint8_t*>(end) - (frame.payload + offset)));
    return true;
}

// Cuts rather than fails: with a room of 128, a 200-byte name goes out as 127 bytes and a zero.
// Nothing is padded, so this suits only the last field of a payload. The room must be at least 1,
// or the subtraction wraps.
void writeText(ByteBuffer& out, const std::string& text, size_t room) {
    const size_t n = text.size() < room - 1 ? text.size() : room - 1;
    out.bytes(text.data(), n);
    out.u8(0);
}

// The order here must match the offsets in readRecord: 16 bytes of numbers, then the name.
// decodeAccept finds records in strides of 56 bytes, so the name has to take up its full 40 bytes
// however short it is.
void writeRecord(ByteBuffer& out, const tLanPlayerRecord& p) {
    out.i32(p.id);
    out.u32(p.address);
    out.u16(p.tcpPort);
    out.u16(p.udpPort);
    out.u32(p.token);
    out.fixedText(p.name, kLanPlayerNameBytes);
}

// Fills the record as it goes, so a failure can leave it half written. Callers pass a local record
// and hand it on only after success.
bool readRecord(const tLanFrame& frame, int32_t offset, tLanPlayerRecord& p) {
    ByteReader in(frame.payload, size_t(frame.length));
    if (!in.fits(size_t(offset), kLanPlayerRecordBytes)) return false;
    p.id = in.i32(size_t(offset));
    p.address = in.u32(size_t(offset) + 4);
    p.tcpPort = in.u16(size_t(offset) + 8);
    p.udpPort = in.u16(size_t(offset) + 10);
    p.token = in.u32(size_t(offset) + 12);
    // An id of 0 cannot name a player, because the transport's send takes 0 to mean everyone.
    return p.id > 0 && readText(frame, offset + 16, kLanPlayerNameBytes, p.name);
}

std::vector<uint8_t> framed(uint8_t kind, const ByteBuffer& payload) {
    return encodeFrame(kind, payload.data().data(), int32_t(payload.size()));
}

}  // namespace

// The frame's payload points into the caller's buffer and is valid only as long as that buffer is
// unchanged.
bool decodeDatagram(const uint8_t* data, int32_t size, tLanFrame& frame) {
    if (!data || size < kLanHeaderBytes) return false;
    ByteReader in(data, size_t(size));
    const uint8_t kind = in.u8(4);
    const int32_t length = in.u16(6);
    if (in.u32(0) != kLanMagic || kind == 0 || kind > LANF_LAST || in.u8(5) != 0) return false;
    // The header's length must be the datagram's: a shorter one would leave
    // bytes nobody checked, a longer one reads past what arrived.
    if (length != size - kLanHeaderBytes || length > kLanMaxPayload) return false;
    frame = tLanFrame{kind, data + kLanHeaderBytes, length};
    return true;
}

// Consumes nothing: the caller drops the header and payload bytes itself after a 1. With a payload
// length of 4, 10 bytes give 0 and 12 give 1; bytes beyond that belong to the next frame.
int decodeStreamFrame(const uint8_t* data, int32_t size, tLanFrame& frame) {
    if (size < kLanHeaderBytes) return 0;
    ByteReader in(data, size_t(size));
    const uint8_t kind = in.u8(4);
    const int32_t length = in.u16(6);
    // The header is judged as soon as its 8 bytes are there, so a broken stream is reported at
    // once instead of waiting for a payload that may never come.
    if (in.u32(0) != kLanMagic || kind == 0 || kind > LANF_LAST || in.u8(5) != 0 || length > kLanMaxPayload)
        return -1;
    if (size - kLanHeaderBytes < length) return 0;
    frame = tLanFrame{kind, data + kLanHeaderBytes, length};
    return 1;
}

// An empty result means the length was out of range. The payload may be null when the length is 0,
// as it is for keep-alives.
std::vector<uint8_t> encodeFrame(uint8_t kind, const void* payload, int32_t length) {
    if (length < 0 || length > kLanMaxPayload) return {};
    std::vector<uint8_t> out(size_t(kLanHeaderBytes + length));
    ByteWriter w(out.data(), out.size());
    w.u32(0, kLanMagic);
    w.u8(4, kind);
    w.u8(5, 0);
    w.u16(6, uint16_t(length));
    if (length > 0) std::memcpy(out.data() + kLanHeaderBytes, payload, size_t(length));
    return out;
}

// The fixed fields fill 72 bytes: two ids (32), two ports (4), five int32 values (20) and the
// nonce (16). The name comes last because its length varies; decodeEnumReply reads by these
// offsets.
std::vector<uint8_t> encodeEnumReply(const tLanSessionInfo& info) {
    ByteBuffer out;
    out.bytes(info.appId, kLanIdBytes);
    out.bytes(info.instance, kLanIdBytes);
    out.u16(info.tcpPort);
    out.u16(info.udpPort);
    out.i32(info.players);
    out.i32(info.maxPlayers);
    out.i32(info.passwordRequired);
    out.i32(info.userOpen);
    out.i32(info.userStatus);
    out.bytes(info.nonce, kLanIdBytes);
    writeText(out, info.name, kLanSessionNameBytes);
    return framed(LANF_ENUM_REPLY, out);
}

bool decodeEnumReply(const tLanFrame& frame, tLanSessionInfo& info) {
    constexpr int32_t kNameAt = 72;
    // Even an empty name needs its terminator, so the shortest valid payload is 73 bytes.
    if (frame.kind != LANF_ENUM_REPLY || frame.length <= kNameAt) return false;
    ByteReader in(frame.payload, size_t(frame.length));
    tLanSessionInfo got;
    in.bytes(0, got.appId, kLanIdBytes);
    in.bytes(16, got.instance, kLanIdBytes);
    got.tcpPort = in.u16(32);
    got.udpPort = in.u16(34);
    got.players = in.i32(36);
    got.maxPlayers = in.i32(40);
    got.passwordRequired = in.i32(44) != 0;
    got.userOpen = in.i32(48);
    got.userStatus = in.i32(52);
    in.bytes(56, got.nonce, kLanIdBytes);
    if (!in.ok() || got.tcpPort == 0 || got.players < 0 || got.maxPlayers < 0) return false;
    if (!readText(frame, kNameAt, kLanSessionNameBytes, got.name)) return false;
    // The whole struct is replaced, including the address, which becomes 0. The caller must
    // therefore fill in the address after decoding, not before.
    info = std::move(got);
    return true;
}

// The name starts at 52: two ids (32), two ports (4) and the hash (16).
std::vector<uint8_t> encodeJoin(const tLanJoin& join) {
    ByteBuffer out;
    out.bytes(join.appId, kLanIdBytes);
    out.bytes(join.instance, kLanIdBytes);
    out.u16(join.tcpPort);
    out.u16(join.udpPort);
    out.bytes(join.passwordHash, kLanHashBytes);
    writeText(out, join.name, kLanPlayerNameBytes);
    return framed(LANF_JOIN, out);
}

bool decodeJoin(const tLanFrame& frame, tLanJoin& join) {
    constexpr int32_t kNameAt = 52;
    if (frame.kind != LANF_JOIN || frame.length <= kNameAt) return false;
    ByteReader in(frame.payload, size_t(frame.length));
    tLanJoin got;
    in.bytes(0, got.appId, kLanIdBytes);
    in.bytes(16, got.instance, kLanIdBytes);
    got.tcpPort = in.u16(32);
    got.udpPort = in.u16(34);
    in.bytes(36, got.passwordHash, kLanHashBytes);
    // A name that does not end inside its 40 bytes is refused, not cut: the
    // player table and every notice keep names of that size.
    if (!in.ok() || got.tcpPort == 0 || got.udpPort == 0) return false;
    if (!readText(frame, kNameAt, kLanPlayerNameBytes, got.name)) return false;
    join = std::move(got);
    return true;
}

std::vector<uint8_t> encodeAccept(const tLanAccept& accept) {
    ByteBuffer out;
    out.i32(accept.yourId);
    out.u32(accept.yourToken);
    out.i32(accept.hostId);
    out.i32(accept.nextId);
    out.i32(accept.maxPlayers);
    // The count is a single byte. The host admits at most 32 players, so it lists at most 31
    // records, which makes a payload of 21 + 31 * 56 = 1757 bytes.
    out.u8(uint8_t(accept.players.size()));
    for (const tLanPlayerRecord& p : accept.players) writeRecord(out, p);
    return framed(LANF_ACCEPT, out);
}

bool decodeAccept(const tLanFrame& frame, tLanAccept& accept) {
    constexpr int32_t kRecordsAt = 21;
    if (frame.kind != LANF_ACCEPT || frame.length < kRecordsAt) return false;
    ByteReader in(frame.payload, size_t(frame.length));
    tLanAccept got;
    got.yourId = in.i32(0);
    got.yourToken = in.u32(4);
    got.hostId = in.i32(8);
    got.nextId = in.i32(12);
    got.maxPlayers = in.i32(16);
    const int32_t count = in.u8(20);
    // The length must match the count exactly, so 3 records need 189 bytes. This is settled before
    // the list is sized or any record is read.
    if (got.yourId <= 0 || got.hostId <= 0 || frame.length != kRecordsAt + count * kLanPlayerRecordBytes)
        return false;
    got.players.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        if (!readRecord(frame, kRecordsAt + i * kLanPlayerRecordBytes, got.players[size_t(i)])) return false;
    // Every listed player once, the host among them, the joiner not: else
    // links would be opened twice, to itself, or never to the host.
    bool hostListed = false;
    for (size_t i = 0; i < got.players.size(); ++i) {
        const int32_t id = got.players[i].id;
        if (id == got.yourId) return false;
        for (size_t j = 0; j < i; ++j)
            if (got.players[j].id == id) return false;
        hostListed = hostListed || id == got.hostId;
    }
    // A count of 0 passes the length test but is refused here, since no record can have been the
    // host's.
    if (!hostListed) return false;
    accept = std::move(got);
    return true;
}

std::vector<uint8_t> encodeAdded(const tLanPlayerRecord& player, int32_t nextId) {
    ByteBuffer out;
    writeRecord(out, player);
    out.i32(nextId);
    return framed(LANF_ADDED, out);
}

bool decodeAdded(const tLanFrame& frame, tLanPlayerRecord& player, int32_t& nextId) {
    if (frame.kind != LANF_ADDED || frame.length != kLanPlayerRecordBytes + 4) return false;
    tLanPlayerRecord got;
    if (!readRecord(frame, 0, got)) return false;
    // Read only once the record has been accepted, so a refusal leaves both outputs as they were.
    nextId = ByteReader(frame.payload, size_t(frame.length)).i32(kLanPlayerRecordBytes);
    player = std::move(got);
    return true;
}

std::vector<uint8_t> encodeInts(uint8_t kind, int32_t a) {
    uint8_t b[4];
    storeLe<int32_t>(b, a);
    return encodeFrame(kind, b, 4);
}

std::vector<uint8_t> encodeInts(uint8_t kind, int32_t a, int32_t b) {
    uint8_t v[8];
    storeLe<int32_t>(v, a);
    storeLe<int32_t>(v + 4, b);
    return encodeFrame(kind, v, 8);
}

// Checks the length but not the kind, so the caller must test the kind first; REFUSE and REMOVED
// have the same shape.
bool decodeInts(const tLanFrame& frame, int32_t& a) {
    if (frame.length != 4) return false;
    a = loadLe<int32_t>(frame.payload);
    return true;
}

bool decodeInts(const tLanFrame& frame, int32_t& a, int32_t& b) {
    if (frame.length != 8) return false;
    a = loadLe<int32_t>(frame.payload);
    b = loadLe<int32_t>(frame.payload + 4);
    return true;
}

// The largest message makes a payload of 4100 bytes, within the 4104 that encodeFrame accepts.
std::vector<uint8_t> encodeUnreliable(int32_t sender, const void* data, int32_t length) {
    if (length < 0 || length > kLanMaxMessage) return {};
    std::vector<uint8_t> payload(size_t(4 + length));
    storeLe<int32_t>(payload.data(), sender);
    if (length > 0) std::memcpy(payload.data() + 4, data, size_t(length));
    return encodeFrame(LANF_UDATA, payload.data(), int32_t(payload.size()));
}

bool decodeUnreliable(const tLanFrame& frame, int32_t& sender, const uint8_t*& data, int32_t& length) {
    // The general payload limit would let through messages of up to 4100 bytes, so the 4096 limit
    // is tested again here.
    if (frame.kind != LANF_UDATA || frame.length < 4 || frame.length - 4 > kLanMaxMessage) return false;
    sender = loadLe<int32_t>(frame.payload);
    // Points into the frame's payload without copying, so a caller that keeps the message must
    // copy it.
    data = frame.payload + 4;
    length = frame.length - 4;
    return sender > 0;
}

// Joiner and host each compute this, and the host compares the results. Both must use the same
// nonce, which the joiner takes from the enumeration reply.
void lanPasswordHash(const std::string& password, const uint8_t nonce[kLanIdBytes], uint8_t hash[kLanHashBytes]) {
    constexpr size_t kBlock = 64;
    uint8_t key[kBlock] = {};
    // HMAC needs a key of exactly one 64-byte block. An 8-byte password is followed by 56 zeros, a
    // 70-byte one is replaced by its 16-byte digest and 48 zeros, and one of exactly 64 bytes is
    // used as it is.
    if (password.size() > kBlock) plat::md5(password.data(), password.size(), key);
    else std::memcpy(key, password.data(), password.size());
    uint8_t inner[kBlock + kLanIdBytes];
    uint8_t outer[kBlock + plat::kMd5Bytes];
    for (size_t i = 0; i < kBlock; ++i) {
        // The two pads are fixed by HMAC; other values would give a hash the other side does not
        // match.
        inner[i] = uint8_t(key[i] ^ 0x36);
        outer[i] = uint8_t(key[i] ^ 0x5C);
    }
    std::memcpy(inner + kBlock, nonce, kLanIdBytes);
    // The inner digest lands right behind the outer pad, so this must run before the outer hash
    // reads those bytes.
    plat::md5(inner, sizeof inner, outer + kBlock);
    plat::md5(outer, sizeof outer, hash);
}

// The LAN transport's frames: an 8-byte header (magic, kind, payload length)
// and the payload of each kind. Every decoder checks lengths and texts before
// it hands a field out; a refused frame changes nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kLanMagic = 0x314C4B56;  // "VKL1"
constexpr int32_t kLanHeaderBytes = 8;
// The largest message a machine hands the transport, and the largest payload
// a frame may carry (a message plus the unreliable frame's sender field).
constexpr int32_t kLanMaxMessage = 4096;
constexpr int32_t kLanMaxPayload = kLanMaxMessage + 8;
constexpr int32_t kLanIdBytes = 16;
constexpr int32_t kLanSessionNameBytes = 128;  // with the terminator
constexpr int32_t kLanPlayerNameBytes = 40;    // with the terminator
constexpr int32_t kLanHashBytes = 16;

enum tLanFrameKind : uint8_t {
    LANF_ENUM_REQUEST = 1,  // UDP, to the discovery addresses
    LANF_ENUM_REPLY = 2,    // UDP, the host's answer
    LANF_JOIN = 3,          // TCP, joiner to host
    LANF_ACCEPT = 4,        // TCP, host to joiner
    LANF_REFUSE = 5,        // TCP, host to joiner
    LANF_ADDED = 6,         // TCP, host to the others: a player joined
    LANF_REMOVED = 7,       // TCP, host to all: a player is destroyed
    LANF_HELLO = 8,         // TCP, a newcomer to an older player
    LANF_DATA = 9,          // TCP, a guaranteed message
    LANF_UDATA = 10,        // UDP, an unreliable message
    LANF_KEEPALIVE = 11,    // TCP, nothing else was sent for a while
    LANF_LAST = LANF_KEEPALIVE,
};

// Why a host refused a joiner.
enum tLanRefusal : int32_t {
    LANREF_CLOSED = 1,
    LANREF_FULL = 2,
    LANREF_PASSWORD = 3,
    LANREF_MALFORMED = 4,
};

struct tLanFrame {
    uint8_t kind = 0;
    const uint8_t* payload = nullptr;
    int32_t length = 0;
};

// A whole datagram as one frame: false unless the magic, a known kind and a
// payload length that is exactly the rest of the datagram.
bool decodeDatagram(const uint8_t* data, int32_t size, tLanFrame& frame);
// The header at the front of a stream: 1 with the frame when it is all
// there, 0 when more bytes are needed, -1 when the stream is broken (bad
// magic or kind, a length over kLanMaxPayload).
int decodeStreamFrame(const uint8_t* data, int32_t size, tLanFrame& frame);
std::vector<uint8_t> encodeFrame(uint8_t kind, const void* payload, int32_t length);

// A session as the enumeration reply describes it.
struct tLanSessionInfo {
    uint8_t appId[kLanIdBytes] = {};
    uint8_t instance[kLanIdBytes] = {};
    uint16_t tcpPort = 0;
    uint16_t udpPort = 0;
    int32_t players = 0;
    int32_t maxPlayers = 0;
    int32_t passwordRequired = 0;
    int32_t userOpen = 0;    // first user word: 1 while the session takes players
    int32_t userStatus = 0;  // second user word: what the game room publishes
    uint8_t nonce[kLanIdBytes] = {};
    std::string name;
    uint32_t address = 0;  // where the reply came from (not on the wire)
};
std::vector<uint8_t> encodeEnumReply(const tLanSessionInfo& info);
bool decodeEnumReply(const tLanFrame& frame, tLanSessionInfo& info);

struct tLanJoin {
    uint8_t appId[kLanIdBytes] = {};
    uint8_t instance[kLanIdBytes] = {};
    uint16_t tcpPort = 0;
    uint16_t udpPort = 0;
    uint8_t passwordHash[kLanHashBytes] = {};
    std::string name;
};
std::vector<uint8_t> encodeJoin(const tLanJoin& join);
bool decodeJoin(const tLanFrame& frame, tLanJoin& join);

// A player as the host tells the others about it.
struct tLanPlayerRecord {
    int32_t id = 0;
    uint32_t address = 0;
    uint16_t tcpPort = 0;
    uint16_t udpPort = 0;
    uint32_t token = 0;  // proves a newcomer's hello to the older players
    std::string name;
};
constexpr int32_t kLanPlayerRecordBytes = 16 + kLanPlayerNameBytes;

struct tLanAccept {
    int32_t yourId = 0;
    uint32_t yourToken = 0;
    int32_t hostId = 0;
    int32_t nextId = 0;
    int32_t maxPlayers = 0;
    std::vector<tLanPlayerRecord> players;  // every player but the joiner
};
std::vector<uint8_t> encodeAccept(const tLanAccept& accept);
bool decodeAccept(const tLanFrame& frame, tLanAccept& accept);

std::vector<uint8_t> encodeAdded(const tLanPlayerRecord& player, int32_t nextId);
bool decodeAdded(const tLanFrame& frame, tLanPlayerRecord& player, int32_t& nextId);

// Frames of one or two int32 fields: REFUSE (reason), REMOVED (id), HELLO (id, token).
std::vector<uint8_t> encodeInts(uint8_t kind, int32_t a);
std::vector<uint8_t> encodeInts(uint8_t kind, int32_t a, int32_t b);
bool decodeInts(const tLanFrame& frame, int32_t& a);
bool decodeInts(const tLanFrame& frame, int32_t& a, int32_t& b);

// The unreliable message: the sender's id, then the message. The receiver
// trusts the id only when it matches the address the datagram came from.
std::vector<uint8_t> encodeUnreliable(int32_t sender, const void* data, int32_t length);
bool decodeUnreliable(const tLanFrame& frame, int32_t& sender, const uint8_t*& data, int32_t& length);

// The password never travels: HMAC-MD5 keyed with it over the host's nonce.
void lanPasswordHash(const std::string& password, const uint8_t nonce[kLanIdBytes], uint8_t hash[kLanHashBytes]);

// What the communication library needs of the online-service client: its
// events, the players of the current game, and sending game data. The
// client implements it; tests put a fake behind it.
#pragma once
#include <cstdint>
#include <vector>

// An event of the online client (1,576 bytes): int32 code, then the fields
// of that code.
constexpr int32_t kRavixEventBytes = 1576;
struct tRavixEvent {
    int32_t code;
    uint8_t body[kRavixEventBytes - 4];
};
static_assert(sizeof(tRavixEvent) == kRavixEventBytes);

// Codes the communication library turns into its own messages.
constexpr int32_t RAVIXEV_PEER_LOST = 38;            // 4 name (32), 36 user id
constexpr int32_t RAVIXEV_PEER_DATA = 39;            // 4 sender name, 36 data, 1572 int32 length
constexpr int32_t RAVIXEV_PEER_DATA_RELIABLE = 40;   // as 39
constexpr int32_t RAVIXEV_GAME_PLAYER_JOINED = 42;   // 4 name, 36 user id
constexpr int32_t RAVIXEV_GAME_PLAYER_LEFT = 43;     // 4 name, 36 user id
constexpr int32_t kRavixNameAt = 4;
constexpr int32_t kRavixNameBytes = 32;
constexpr int32_t kRavixIdAt = 36;
constexpr int32_t kRavixDataAt = 36;
constexpr int32_t kRavixDataLengthAt = 1572;
constexpr int32_t kRavixMaxData = kRavixDataLengthAt - kRavixDataAt;

// The most game data one online datagram carries (a 1,320-byte datagram less
// its 2-byte header).
constexpr int32_t kOnlineMaxMessage = 1318;

struct tOnlinePlayer {
    char name[kRavixNameBytes];
    int32_t id;
};

class cOnlineGameClient {
public:
    virtual ~cOnlineGameClient() = default;
    // 1 with the next event, 0 when none is waiting.
    virtual int takeEvent(tRavixEvent& event) = 0;
    // The players of the current game, the local one included.
    virtual int gamePlayers(std::vector<tOnlinePlayer>& out) = 0;
    // `userName` null: every other player of the game. 1 when queued.
    virtual int sendGameData(const void* data, int32_t length, const char* userName) = 0;
    virtual int sendGameDataReliable(const void* data, int32_t length, const char* userName) = 0;
};

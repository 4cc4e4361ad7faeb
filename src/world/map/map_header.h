// The header record of a map file (3,776 bytes, "VM" / "1.00"), its checked
// decode from outside bytes, and the size checks that the map readers share.
//
// Maps come from other players, so the decode refuses a header whose sizes,
// counts, rates, texts or names could make a reader write outside a grid, a
// table or a fixed text field; it never clamps.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t kMapHeaderSize = 3776;
constexpr int32_t kMapMinSide = 3;
constexpr int32_t kMapMaxSide = 256;
constexpr int32_t kMapMaxPlayers = 8;
constexpr int32_t kMapHeroBlockSize = 544;
constexpr int32_t kMapObjectSize = 18;
constexpr int32_t kMapPlayerRecordSize = 2188;
constexpr int32_t kCritterRates = 7;          // entries of the spawn and revolt tables
constexpr int32_t kMarketSettings = 13;
constexpr int32_t kMapDescriptionLength = 192;  // the description ends within these bytes
constexpr size_t kMapIdSize = 16;

constexpr int32_t TERRAIN_URBAN = 0;
constexpr int32_t TERRAIN_FOREST = 1;

#pragma pack(push, 1)

struct tMapHeader {
    char magic[3];              // "VM"
    uint8_t spare3;
    int32_t spare4;             // carried into the map info
    int32_t spare8;             // carried into the map info
    int32_t spare12;
    int32_t terrainSet;         // TERRAIN_*
    int32_t width;              // cells, 3..256
    int32_t height;             // cells, 3..256
    int32_t playerCount;        // player records that follow, 1..8
    int32_t objectCount;
    int32_t markerCount;
    int32_t spare40;
    int32_t introBackground;    // -1: no text screen before the battle
    int32_t outroBackground;    // -1: none after it
    uint8_t creditsAfter;
    uint8_t spare53;            // carried into the map info
    int32_t voiceTableOffset;   // from the start of the map; 0 = no voice clips
    uint8_t mapId[kMapIdSize];
    char version[5];            // "1.00"; only the menus insist on it
    uint8_t spare79;
    char introVideo[64];
    char outroVideo[64];
    char title[32];
    char description[208];
    char introText[1536];
    char outroText[1536];
    char introVoice[64];
    char outroVoice[64];
    int32_t maxAbo;             // most critters alive at once
    int32_t spawnRate;          // index into the critter spawn table
    int32_t revoltRate;         // index into the critter revolt table
    int32_t market[kMarketSettings];
    uint8_t spare3712[64];
};

#pragma pack(pop)

static_assert(sizeof(tMapHeader) == kMapHeaderSize, "the header is read and written byte for byte");
static_assert(offsetof(tMapHeader, terrainSet) == 16);
static_assert(offsetof(tMapHeader, width) == 20);
static_assert(offsetof(tMapHeader, height) == 24);
static_assert(offsetof(tMapHeader, playerCount) == 28);
static_assert(offsetof(tMapHeader, objectCount) == 32);
static_assert(offsetof(tMapHeader, markerCount) == 36);
static_assert(offsetof(tMapHeader, introBackground) == 44);
static_assert(offsetof(tMapHeader, outroBackground) == 48);
static_assert(offsetof(tMapHeader, creditsAfter) == 52);
static_assert(offsetof(tMapHeader, voiceTableOffset) == 54);
static_assert(offsetof(tMapHeader, mapId) == 58);
static_assert(offsetof(tMapHeader, version) == 74);
static_assert(offsetof(tMapHeader, introVideo) == 80);
static_assert(offsetof(tMapHeader, outroVideo) == 144);
static_assert(offsetof(tMapHeader, title) == 208);
static_assert(offsetof(tMapHeader, description) == 240);
static_assert(offsetof(tMapHeader, introText) == 448);
static_assert(offsetof(tMapHeader, outroText) == 1984);
static_assert(offsetof(tMapHeader, introVoice) == 3520);
static_assert(offsetof(tMapHeader, outroVoice) == 3584);
static_assert(offsetof(tMapHeader, maxAbo) == 3648);
static_assert(offsetof(tMapHeader, spawnRate) == 3652);
static_assert(offsetof(tMapHeader, revoltRate) == 3656);
static_assert(offsetof(tMapHeader, market) == 3660);
static_assert(offsetof(tMapHeader, spare3712) == 3712);

// True when the header starts with "VM" and its NUL (the battle's only test).
bool mapHeaderHasMagic(const tMapHeader& header);
// True when the version field holds "1.00" and its NUL (the menus' extra test).
bool mapHeaderHasVersion(const tMapHeader& header);

// Why a header is refused, or null when every field is usable.
const char* checkMapHeader(const tMapHeader& header);

// Decodes the header at the start of `bytes`. Returns 1 and fills `out` when
// the bytes hold a whole header that passes checkMapHeader; otherwise returns
// 0, leaves `out` untouched and, when `reason` is given, points it at why.
int decodeMapHeader(const uint8_t* bytes, size_t size, tMapHeader& out, const char** reason = nullptr);
// Writes the header's 3,776 bytes as they stand.
void encodeMapHeader(const tMapHeader& header, uint8_t* bytes);

// The fewest bytes a map with this (checked) header can have: header, player
// records, terrain, hero block, object and marker records. The locations and
// triggers of scenario maps come on top.
int64_t mapMinimumSize(const tMapHeader& header);
// File offsets of the sections of a map (from the start of the map).
int64_t mapTerrainOffset(const tMapHeader& header);
int64_t mapHeroBlockOffset(const tMapHeader& header);
int64_t mapObjectsOffset(const tMapHeader& header);
// True when the voice-clip index (its count word at least) lies inside a map
// of `mapBytes` bytes, or the map has none (offset 0).
bool mapVoiceTableInside(const tMapHeader& header, int64_t mapBytes);

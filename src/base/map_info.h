// The summary of a map built from its header and player records: what the
// menus show, the briefing reads and the battle set-up uses. It is kept
// unchanged in the saved-game header, so its layout is fixed.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kMapInfoSize = 5515;
constexpr int kMapInfoSlots = 8;

#pragma pack(push, 1)

// A player record of the map and its side.
struct tMapSlot {
    uint8_t player;
    uint8_t side;
};

struct tMapInfo {
    char fileName[64];          // without its folder
    char introVideo[64];
    char outroVideo[64];
    char briefingVoice[64];     // the local player's, from loadBriefingFromMap
    char briefingText[1536];
    char briefingSummary[192];
    char title[32];             // the header's, or the shortened file name
    char description[192];
    char introText[1536];
    char outroText[1536];
    char introVoice[64];
    char outroVoice[64];
    int32_t introBackground;    // -1 none
    int32_t outroBackground;    // -1 none
    int32_t spare8;             // the header's int32 at 8
    int32_t spare4;             // the header's int32 at 4
    uint8_t mapId[16];
    uint8_t hasIntroVideo;
    uint8_t hasOutroVideo;
    uint8_t terrainSet;
    uint8_t width;              // low byte: a 256-cell side holds 0 (see mapSide)
    uint8_t height;
    uint8_t creditsAfter;
    uint8_t spare53;
    uint8_t allCount;
    uint8_t humanCount;         // the human seats: the map's player count
    uint8_t playableCount;      // human seats not hidden
    uint8_t otherCount;
    tMapSlot humanSlots[kMapInfoSlots];
    tMapSlot playableSlots[kMapInfoSlots];
    tMapSlot otherSlots[kMapInfoSlots];
    tMapSlot allSlots[kMapInfoSlots];
};

#pragma pack(pop)

static_assert(sizeof(tMapInfo) == kMapInfoSize, "tMapInfo is stored byte for byte in saved games");
static_assert(offsetof(tMapInfo, briefingText) == 256);
static_assert(offsetof(tMapInfo, briefingSummary) == 1792);
static_assert(offsetof(tMapInfo, title) == 1984);
static_assert(offsetof(tMapInfo, description) == 2016);
static_assert(offsetof(tMapInfo, introText) == 2208);
static_assert(offsetof(tMapInfo, outroText) == 3744);
static_assert(offsetof(tMapInfo, introVoice) == 5280);
static_assert(offsetof(tMapInfo, introBackground) == 5408);
static_assert(offsetof(tMapInfo, spare8) == 5416);
static_assert(offsetof(tMapInfo, mapId) == 5424);
static_assert(offsetof(tMapInfo, hasIntroVideo) == 5440);
static_assert(offsetof(tMapInfo, width) == 5443);
static_assert(offsetof(tMapInfo, allCount) == 5447);
static_assert(offsetof(tMapInfo, humanSlots) == 5451);
static_assert(offsetof(tMapInfo, playableSlots) == 5467);
static_assert(offsetof(tMapInfo, otherSlots) == 5483);
static_assert(offsetof(tMapInfo, allSlots) == 5499);

// A side of the map in cells from its stored byte: the byte keeps only the low
// eight bits, and maps are 3..256 cells wide, so 0 stands for 256.
constexpr int32_t mapSide(uint8_t stored) { return stored == 0 ? 256 : stored; }

// The fixed header at the start of every saved game: enough to list,
// describe and start a save without reading its body.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/game_setup.h"
#include "base/map_info.h"

constexpr int32_t kSaveHeaderSize = 6953;
constexpr int kSaveNameSize = 70;
// The largest body a header may announce. The largest battle writes a few
// megabytes: eight players of some 59 KB each, 4,094 objects of some 220
// bytes, and the per-cell layers of a 256 x 256 map (its cells, movement and
// sight) at a few dozen bytes a cell; the saves of real battles take 0.7 to
// 1.4 MB. 64 MiB leaves room many times over and is still read at once, so a
// header claiming gigabytes is refused before a byte of its body is read.
constexpr int32_t kMaxSaveBodyBytes = 64 << 20;

#pragma pack(push, 1)

struct tSaveHeader {
    char saveName[kSaveNameSize];  // the name given to the save command
    int32_t headerSize;            // always kSaveHeaderSize
    int32_t bodySize;              // bytes of the body after the header
    char mapFile[256];
    uint8_t singlePlayer;
    uint8_t campaignTrack;
    uint8_t gameType;
    int32_t seed;                  // the random generator's state when saved
    int32_t tick;                  // the lockstep tick when saved
    int32_t localSide;
    int32_t playerCount;
    int32_t side0Players;
    int32_t side1Players;
    char clockText[9];             // "hh:mm:ss" of the battle clock
    tGameSetup gameSetup;
    tMapInfo mapInfo;              // the summary with the three bytes behind it
};

#pragma pack(pop)

static_assert(sizeof(tSaveHeader) == kSaveHeaderSize, "the header is stored byte for byte");
static_assert(offsetof(tSaveHeader, mapFile) == 78);
static_assert(offsetof(tSaveHeader, singlePlayer) == 334);
static_assert(offsetof(tSaveHeader, seed) == 337);
static_assert(offsetof(tSaveHeader, clockText) == 361);
static_assert(offsetof(tSaveHeader, gameSetup) == 370);
static_assert(offsetof(tSaveHeader, mapInfo) == 1438);
static_assert(offsetof(tSaveHeader, mapInfo) + offsetof(tMapInfo, mapId) == 6862);

// Takes the header from the first kSaveHeaderSize bytes. 1 and `out` filled
// when the size field holds kSaveHeaderSize and every text and slot the front
// end reads ends within its field and indexes within its table; else 0, `out`
// untouched and `why` (when given) says what failed: the record and the
// field (the text stays good on this thread until its next refusal).
int decodeSaveHeader(const uint8_t* bytes, size_t size, tSaveHeader& out, const char** why = nullptr);
// Why a game set-up and a map summary from a save are refused (a text
// without its end, a game type, a pause rule or a slot count past its range,
// a slot's kind, side or map player past its table), naming the slot and the
// field; empty when they are accepted. The header's and block 2's pass the
// same check.
std::string setupAndMapRefusal(const tGameSetup& setup, const tMapInfo& map);
// Why the set-up and map summary a save's body holds are refused against the
// ones of its header (the header chooses how the save loads, the body's are
// what the battle then plays, so they must be the same), naming the first
// field that differs; empty when they are the same. The map ids are not
// compared: the header holds the id of the map the battle read.
std::string setupDiffersFromHeader(const tGameSetup& setup, const tMapInfo& map, const tSaveHeader& header);
// Why a save whose file is longer or shorter than its header says is refused.
extern const char* const kSaveLengthRefusal;
// Reads the header of the save file at `path`. 1 or 0 as decodeSaveHeader;
// also 0 for what is not a regular file (a FIFO named as a save would block
// the read for good) and for a file whose length is not the header's and its
// body's (kSaveLengthRefusal): such a save can never load.
int readSaveHeader(const std::string& path, tSaveHeader& out, const char** why = nullptr);

// Checked decode of the map file header and the section sizes derived from it.
#include "world/map/map_header.h"

#include <cstring>
#include <string_view>

#include "base/byte_codec.h"
#include "platform/files.h"
#include "world/player_table.h"

// Turns the leading bytes of a map file into a header and refuses it with a reason text when a
// size, a choice or a text is out of bounds. The offset functions then add up the sections in file
// order: header, player records, terrain, hero block, objects and markers. They build on one
// another, so a change in one section's size moves those after it. They do no checks themselves
// and expect a header that has passed checkMapHeader.
static_assert(kMapPlayerRecordSize == sizeof(tPlayerInfo), "the map's player records are tPlayerInfo");

namespace {

template <size_t N>
bool terminatedWithin(const char (&text)[N], size_t limit = N) {
    // The limit must not exceed the array's length, since the search would then read past it.
    return std::memchr(text, 0, limit) != nullptr;
}

// A name the game joins to a folder: empty (none) or one plain file name.
template <size_t N>
bool plainNameOrEmpty(const char (&text)[N]) {
    // The end must be found first: the string_view below measures the text by running to its zero
    // byte.
    if (!terminatedWithin(text)) return false;
    const std::string_view name(text);
    return name.empty() || plat::isPlainName(name);
}

const char* checkSizes(const tMapHeader& h) {
    if (h.width < kMapMinSide || h.width > kMapMaxSide) return "map width outside 3..256";
    if (h.height < kMapMinSide || h.height > kMapMaxSide) return "map height outside 3..256";
    if (h.playerCount < 1 || h.playerCount > kMapMaxPlayers) return "player count outside 1..8";
    if (h.objectCount < 0) return "negative object count";
    if (h.markerCount < 0) return "negative marker count";
    if (h.terrainSet != TERRAIN_URBAN && h.terrainSet != TERRAIN_FOREST) return "unknown terrain set";
    if (h.spawnRate < 0 || h.spawnRate >= kCritterRates) return "critter spawn rate beyond its table";
    if (h.revoltRate < 0 || h.revoltRate >= kCritterRates) return "critter revolt rate beyond its table";
    // Zero passes, as it stands for a map without a voice table; whether another offset fits the
    // file is left to mapVoiceTableInside.
    if (h.voiceTableOffset < 0) return "negative voice table offset";
    return nullptr;
}

const char* checkTexts(const tMapHeader& h) {
    if (!terminatedWithin(h.title)) return "title without its end";
    // The description's end must lie within kMapDescriptionLength characters, whatever the size of
    // its array.
    if (!terminatedWithin(h.description, kMapDescriptionLength)) return "description without its end";
    if (!terminatedWithin(h.introText)) return "intro text without its end";
    if (!terminatedWithin(h.outroText)) return "outro text without its end";
    if (!plainNameOrEmpty(h.introVideo)) return "intro video is not a plain file name";
    if (!plainNameOrEmpty(h.outroVideo)) return "outro video is not a plain file name";
    if (!plainNameOrEmpty(h.introVoice)) return "intro voice is not a plain file name";
    if (!plainNameOrEmpty(h.outroVoice)) return "outro voice is not a plain file name";
    return nullptr;
}

}  // namespace

bool mapHeaderHasMagic(const tMapHeader& header) {
    // Three bytes are compared, so the zero after "VM" must be there as well.
    return std::memcmp(header.magic, "VM", 3) == 0;
}

bool mapHeaderHasVersion(const tMapHeader& header) {
    // Compares the closing zero too, so "1.001" does not match. checkMapHeader does not call this;
    // the version is a separate question for the caller.
    return std::memcmp(header.version, "1.00", 5) == 0;
}

// Returns nullptr for a good header, otherwise the first fault found: the magic, then the sizes,
// then the texts.
const char* checkMapHeader(const tMapHeader& header) {
    if (!mapHeaderHasMagic(header)) return "not a map file (no \"VM\" at its start)";
    if (const char* why = checkSizes(header)) return why;
    return checkTexts(header);
}

int decodeMapHeader(const uint8_t* bytes, size_t size, tMapHeader& out, const char** reason) {
    tMapHeader header;
    ByteReader reader(bytes, size);
    const char* why = nullptr;
    if (!reader.record(0, header)) why = "map file ends inside its header";
    else why = checkMapHeader(header);
    // The reason is written on success too, as nullptr, so an earlier text does not linger.
    if (reason) *reason = why;
    if (why) return 0;
    // Assigned only after the checks, so a refused file leaves the caller's header as it was.
    out = header;
    return 1;
}

void encodeMapHeader(const tMapHeader& header, uint8_t* bytes) {
    // The caller's buffer must hold kMapHeaderSize bytes.
    ByteWriter(bytes, kMapHeaderSize).record(0, header);
}

int64_t mapTerrainOffset(const tMapHeader& header) {
    return int64_t(kMapHeaderSize) + int64_t(header.playerCount) * kMapPlayerRecordSize;
}

int64_t mapHeroBlockOffset(const tMapHeader& header) {
    // Two bytes a cell: a 64 x 64 map has 8192 bytes of terrain.
    return mapTerrainOffset(header) + int64_t(header.width) * header.height * 2;
}

int64_t mapObjectsOffset(const tMapHeader& header) {
    return mapHeroBlockOffset(header) + kMapHeroBlockSize;
}

int64_t mapMinimumSize(const tMapHeader& header) {
    // Both counts are widened before adding and multiplying, so large values from the file do not
    // overflow an int.
    return mapObjectsOffset(header) +
           (int64_t(header.objectCount) + int64_t(header.markerCount)) * kMapObjectSize;
}

bool mapVoiceTableInside(const tMapHeader& header, int64_t mapBytes) {
    if (header.voiceTableOffset == 0) return true;
    // At least four bytes must follow the offset: in a file of 1000 bytes the last accepted offset
    // is 996.
    return header.voiceTableOffset > 0 && int64_t(header.voiceTableOffset) + 4 <= mapBytes;
}

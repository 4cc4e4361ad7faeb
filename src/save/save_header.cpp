// Reading and checking the fixed header of a saved game.
#include "save/save_header.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "base/random.h"
#include "platform/files.h"

namespace {

template <size_t N>
bool ends(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

// The last game type (1..4: the built-in rule sets) and the last pause rule
// (4: unlimited), and the kinds a slot may seat.
constexpr int kLastGameType = 4;
constexpr int kLastPauseRule = 4;
constexpr int kLastSlotKind = PLKIND_COMPUTER;
constexpr int kLastSide = 1;

// The fields the front end reads or shows; the battle checks the rest of
// the set-up itself when it starts.
std::string refusal(const tSaveHeader& h) {
    if (h.headerSize != kSaveHeaderSize) return "its header size is not 6953";
    if (!ends(h.saveName)) return "its header's save name has no end";
    if (!ends(h.mapFile)) return "its header's map file has no end";
    if (!ends(h.clockText)) return "its header's clock text has no end";
    // Copied by value: the header is a packed record.
    const int32_t seed = h.seed, body = h.bodySize;
    if (!cRandom::isValidSeed(seed)) return "its header's random seed lies outside 1 .. 2147483646";
    if (body < 0 || body > kMaxSaveBodyBytes)
        return "its header's body size " + std::to_string(body) + " lies outside 0 .. " +
               std::to_string(kMaxSaveBodyBytes) + ", larger than any battle's";
    return setupAndMapRefusal(h.gameSetup, h.mapInfo);
}

// The file's whole length in bytes, -1 when it cannot be told.
int64_t fileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    return end < 0 ? -1 : int64_t(end);
}

// A composed refusal handed out as a plain text: kept for the thread.
const char* kept(std::string why) {
    static thread_local std::string text;
    text = std::move(why);
    return text.c_str();
}

std::string slotRefusal(int index, const char* field, int value, int last) {
    return "slot " + std::to_string(index) + " of its set-up: its " + field + " " + std::to_string(value) +
           " lies outside 0 .. " + std::to_string(last);
}

// One field of the set-up, by its place in the record.
struct tSetupField {
    size_t at, size;
    const char* name;
};
constexpr tSetupField kSetupFields[] = {
    {offsetof(tGameSetup, saveName), sizeof tGameSetup::saveName, "save name"},
    {offsetof(tGameSetup, mapFile), sizeof tGameSetup::mapFile, "map file"},
    {offsetof(tGameSetup, fromSave), 1, "from-save flag"},
    {offsetof(tGameSetup, singlePlayer), 1, "single-player flag"},
    {offsetof(tGameSetup, campaignTrack), 1, "campaign track"},
    {offsetof(tGameSetup, packedMapFlag), 1, "packed-map flag"},
    {offsetof(tGameSetup, gameType), 1, "game type"},
    {offsetof(tGameSetup, pauseRule), 1, "pause rule"},
    {offsetof(tGameSetup, randomSeed), 4, "random seed"},
    {offsetof(tGameSetup, savedTick), 4, "saved tick"},
    {offsetof(tGameSetup, hostId), 4, "host id"},
    {offsetof(tGameSetup, localId), 4, "local id"},
    {offsetof(tGameSetup, aiDifficulty), 1, "computer players' difficulty"},
    {offsetof(tGameSetup, peerCount), 4, "peer count"},
    {offsetof(tGameSetup, peerIds), sizeof tGameSetup::peerIds, "peer ids"},
    {offsetof(tGameSetup, slotCount), 1, "slot count"},
};
static_assert(offsetof(tGameSetup, slots) == offsetof(tGameSetup, slotCount) + 1, "the slots follow their count");

struct tSlotField {
    size_t at, size;
    const char* name;
};
constexpr tSlotField kSlotFields[] = {
    {offsetof(tPlayerSlot, netId), 4, "session id"},
    {offsetof(tPlayerSlot, name), sizeof tPlayerSlot::name, "name"},
    {offsetof(tPlayerSlot, mapPlayer), 1, "map player"},
    {offsetof(tPlayerSlot, side), 1, "side"},
    {offsetof(tPlayerSlot, kind), 1, "kind"},
};

}  // namespace

const char* const kSaveLengthRefusal = "its length differs from its body size";

std::string setupAndMapRefusal(const tGameSetup& s, const tMapInfo& map) {
    if (!ends(s.saveName)) return "its set-up's save name has no end";
    if (!ends(s.mapFile)) return "its set-up's map file has no end";
    // Copied by value: the set-up is a packed record.
    const int gameType = s.gameType, pauseRule = s.pauseRule, slotCount = s.slotCount;
    if (gameType > kLastGameType)
        return "its set-up's game type " + std::to_string(gameType) + " lies outside 0 .. " + std::to_string(kLastGameType);
    if (pauseRule > kLastPauseRule)
        return "its set-up's pause rule " + std::to_string(pauseRule) + " lies outside 0 .. " +
               std::to_string(kLastPauseRule);
    if (slotCount > kPlayerSlots)
        return "its set-up's slot count " + std::to_string(slotCount) + " is more than 16 slots";
    for (int i = 0; i < slotCount; ++i) {
        const tPlayerSlot& slot = s.slots[i];
        if (!ends(slot.name)) return "slot " + std::to_string(i) + " of its set-up: its name has no end";
        if (slot.mapPlayer >= kMapInfoSlots)
            return slotRefusal(i, "map player", slot.mapPlayer, kMapInfoSlots - 1) + ", beyond the eighth";
        if (slot.kind > kLastSlotKind) return slotRefusal(i, "kind", slot.kind, kLastSlotKind);
        if (slot.side > kLastSide) return slotRefusal(i, "side", slot.side, kLastSide);
    }
    if (!ends(map.fileName)) return "its map summary's file name has no end";
    if (!ends(map.title)) return "its map summary's title has no end";
    return {};
}

std::string setupDiffersFromHeader(const tGameSetup& setup, const tMapInfo& map, const tSaveHeader& header) {
    const tGameSetup theirs = header.gameSetup;
    const auto* a = reinterpret_cast<const uint8_t*>(&setup);
    const auto* b = reinterpret_cast<const uint8_t*>(&theirs);
    const std::string lead = "its set-up differs from its header's in ";
    for (const tSetupField& f : kSetupFields)
        if (std::memcmp(a + f.at, b + f.at, f.size) != 0) return lead + "its " + f.name;
    for (int i = 0; i < kPlayerSlots; ++i) {
        const size_t slot = offsetof(tGameSetup, slots) + size_t(i) * sizeof(tPlayerSlot);
        for (const tSlotField& f : kSlotFields)
            if (std::memcmp(a + slot + f.at, b + slot + f.at, f.size) != 0)
                return lead + "slot " + std::to_string(i) + "'s " + f.name;
    }
    // The header's map id is the one of the map the battle read (the summary
    // a joiner was given may lack it), and only that id is checked against
    // the map a load reads: the ids are left out of the comparison.
    tMapInfo ours = map, theirMap = header.mapInfo;
    std::memset(ours.mapId, 0, sizeof ours.mapId);
    std::memset(theirMap.mapId, 0, sizeof theirMap.mapId);
    if (std::memcmp(&ours, &theirMap, sizeof ours) != 0) {
        if (std::memcmp(ours.fileName, theirMap.fileName, sizeof ours.fileName) != 0)
            return "its map summary differs from its header's in its file name";
        if (std::memcmp(ours.title, theirMap.title, sizeof ours.title) != 0)
            return "its map summary differs from its header's in its title";
        return "its map summary differs from its header's";
    }
    return {};
}

int decodeSaveHeader(const uint8_t* bytes, size_t size, tSaveHeader& out, const char** why) {
    ByteReader reader(bytes, size);
    tSaveHeader header;
    if (!reader.record(0, header)) {
        if (why) *why = "the file is shorter than a save header";
        return 0;
    }
    if (std::string what = refusal(header); !what.empty()) {
        if (why) *why = kept(std::move(what));
        return 0;
    }
    out = header;
    return 1;
}

int readSaveHeader(const std::string& path, tSaveHeader& out, const char** why) {
    std::FILE* file = plat::openRegularFile(path);
    if (!file) {
        if (why) *why = "it is not a file that can be opened";
        return 0;
    }
    std::vector<uint8_t> bytes(kSaveHeaderSize);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    const int64_t length = fileLength(file);
    const bool closed = std::fclose(file) == 0;
    if (!closed) {
        if (why) *why = "the file cannot be closed";
        return 0;
    }
    tSaveHeader header;
    if (!decodeSaveHeader(bytes.data(), got, header, why)) return 0;
    // A save cut short (or grown) cannot load: it is refused here, where
    // every list and every load reads it first, not once a battle gave way.
    // (The body size itself was bounded with the header.)
    const int32_t body = header.bodySize;
    if (length != int64_t(kSaveHeaderSize) + body) {
        if (why) *why = kSaveLengthRefusal;
        return 0;
    }
    out = header;
    return 1;
}

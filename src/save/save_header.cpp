// Reading and checking the fixed header of a saved game.
#include "save/save_header.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/byte_codec.h"
#include "base/random.h"
#include "platform/files.h"

namespace {

template <size_t N>
bool ends(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

// The fields the front end reads or shows; the battle checks the rest of
// the set-up itself when it starts.
const char* refusal(const tSaveHeader& h) {
    if (h.headerSize != kSaveHeaderSize) return "its header size is not 6953";
    if (!ends(h.saveName) || !ends(h.mapFile) || !ends(h.clockText)) return "a name of its header has no end";
    // Copied by value: the header is a packed record.
    const int32_t seed = h.seed;
    if (!cRandom::isValidSeed(seed)) return "its random seed lies outside 1 .. 2147483646";
    return setupAndMapRefusal(h.gameSetup, h.mapInfo);
}

}  // namespace

const char* setupAndMapRefusal(const tGameSetup& s, const tMapInfo& map) {
    if (!ends(s.saveName) || !ends(s.mapFile)) return "a name of its set-up has no end";
    // Copied by value: the set-up is a packed record.
    const uint8_t slotCount = s.slotCount;
    if (slotCount > kPlayerSlots) return "its set-up holds more than 16 slots";
    for (int i = 0; i < slotCount; ++i) {
        const tPlayerSlot& slot = s.slots[i];
        if (!ends(slot.name)) return "a slot name has no end";
        if (slot.mapPlayer >= kMapInfoSlots) return "a slot plays a map player beyond the eighth";
    }
    if (!ends(map.fileName) || !ends(map.title)) return "its map summary's names have no end";
    return nullptr;
}

int decodeSaveHeader(const uint8_t* bytes, size_t size, tSaveHeader& out, const char** why) {
    ByteReader reader(bytes, size);
    tSaveHeader header;
    if (!reader.record(0, header)) {
        if (why) *why = "the file is shorter than a save header";
        return 0;
    }
    if (const char* what = refusal(header)) {
        if (why) *why = what;
        return 0;
    }
    out = header;
    return 1;
}

int readSaveHeader(const std::string& path, tSaveHeader& out, const char** why) {
    std::FILE* file = plat::openFile(path, "rb");
    if (!file) {
        if (why) *why = "the file cannot be opened";
        return 0;
    }
    std::vector<uint8_t> bytes(kSaveHeaderSize);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool closed = std::fclose(file) == 0;
    if (!closed) {
        if (why) *why = "the file cannot be closed";
        return 0;
    }
    return decodeSaveHeader(bytes.data(), got, out, why);
}

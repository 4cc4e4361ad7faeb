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

// The file's whole length in bytes, -1 when it cannot be told.
int64_t fileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    return end < 0 ? -1 : int64_t(end);
}

}  // namespace

const char* const kSaveLengthRefusal = "its length differs from its body size";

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
    const int32_t body = header.bodySize;
    if (body < 0 || length != int64_t(kSaveHeaderSize) + body) {
        if (why) *why = kSaveLengthRefusal;
        return 0;
    }
    out = header;
    return 1;
}

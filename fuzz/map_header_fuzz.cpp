// Fuzz target: a map file's header and the map summary built from it. Input:
// the map file.
// A refused header leaves the output untouched and a refused map leaves the
// summary's fields but its counts as they were; an accepted header holds
// sizes, rates and texts the readers can use and encodes to the input's
// bytes, and an accepted summary's slots agree with each other.
#include <cstring>

#include "base/byte_codec.h"
#include "fuzz_support.h"
#include "world/map/map_header.h"
#include "world/map/map_info_reader.h"

namespace {

template <size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

bool titleFits(const char* title) { return std::strlen(title) <= 8; }
int noVoices(const char*, int32_t, int64_t) { return 1; }

void checkHeader(const uint8_t* data, size_t size) {
    tMapHeader out;
    std::memset(&out, 0xA5, sizeof out);
    tMapHeader untouched = out;
    if (!decodeMapHeader(data, size, out)) {
        FUZZ_CHECK(std::memcmp(&out, &untouched, sizeof out) == 0);
        return;
    }
    FUZZ_CHECK(out.width >= 3 && out.width <= 256 && out.height >= 3 && out.height <= 256);
    FUZZ_CHECK(out.playerCount >= 1 && out.playerCount <= 8);
    FUZZ_CHECK(out.objectCount >= 0 && out.markerCount >= 0);
    FUZZ_CHECK(out.spawnRate >= 0 && out.spawnRate < kCritterRates);
    FUZZ_CHECK(out.revoltRate >= 0 && out.revoltRate < kCritterRates);
    FUZZ_CHECK(terminated(out.title) && terminated(out.introText) && terminated(out.outroText));
    FUZZ_CHECK(std::memchr(out.description, 0, kMapDescriptionLength) != nullptr);
    FUZZ_CHECK(mapMinimumSize(out) >= mapObjectsOffset(out) && mapObjectsOffset(out) > mapTerrainOffset(out));
    uint8_t encoded[kMapHeaderSize];
    encodeMapHeader(out, encoded);
    FUZZ_CHECK(std::memcmp(encoded, data, sizeof encoded) == 0);
}

void checkSlots(const tMapSlot* slots, uint8_t count) {
    FUZZ_CHECK(count <= kMapInfoSlots);
    for (uint8_t i = 0; i < count; ++i) FUZZ_CHECK(slots[i].player < kMapInfoSlots);
}

void checkSummary(const uint8_t* data, size_t size) {
    static const FuzzFile file("fuzz.map");
    file.write(data, size);
    tMapInfo info;
    std::memset(&info, 0x5C, sizeof info);
    if (!readMapInfo(file.path().c_str(), &info, 1)) {
        FUZZ_CHECK(info.allCount == 0 && info.humanCount == 0 && info.playableCount == 0 && info.otherCount == 0);
        FUZZ_CHECK(uint8_t(info.title[0]) == 0x5C && info.introBackground == 0x5C5C5C5C);
        return;
    }
    FUZZ_CHECK(terminated(info.fileName) && terminated(info.title) && terminated(info.description));
    FUZZ_CHECK(terminated(info.introText) && terminated(info.outroVoice) && info.briefingText[0] == 0);
    FUZZ_CHECK(info.humanCount + info.otherCount == info.allCount);
    FUZZ_CHECK(info.playableCount <= info.humanCount);
    FUZZ_CHECK(info.allCount == loadLe<int32_t>(data + 28));
    checkSlots(info.humanSlots, info.humanCount);
    checkSlots(info.playableSlots, info.playableCount);
    checkSlots(info.otherSlots, info.otherCount);
    checkSlots(info.allSlots, info.allCount);
    FUZZ_CHECK(info.title[0] != 0);
    FUZZ_CHECK(mapSide(info.width) == loadLe<int32_t>(data + 20));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mapReaderHooks.titleFits = titleFits;
    mapReaderHooks.loadVoiceClips = noVoices;
    checkHeader(data, size);
    checkSummary(data, size);
    return 0;
}

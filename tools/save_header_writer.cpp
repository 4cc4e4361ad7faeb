// The data kit's writer of saved-game headers.
#include "save_header_writer.h"

#include <cstdio>
#include <cstring>

#include "base/byte_codec.h"
#include "base/random.h"
#include "platform/files.h"

tSaveHeader makeSaveHeader(const char* saveName, const tGameSetup& setup, const tMapInfo& map) {
    tSaveHeader h;
    // Fields not set below, such as the tick, stay zero; bodySize is filled in by buildSaveFile.
    std::memset(&h, 0, sizeof h);
    std::snprintf(h.saveName, sizeof h.saveName, "%s", saveName);
    h.headerSize = kSaveHeaderSize;
    std::memcpy(h.mapFile, setup.mapFile, sizeof h.mapFile);
    // The copy takes the whole field, so a name that fills it loses its last character to the
    // terminator.
    h.mapFile[sizeof h.mapFile - 1] = 0;
    h.singlePlayer = setup.singlePlayer;
    h.campaignTrack = setup.campaignTrack;
    h.gameType = setup.gameType;
    // The seed the battle of this set-up plays from (a set-up without one
    // starts from the generator's start seed).
    cRandom generator;
    generator.setSeed(setup.randomSeed);
    h.seed = int32_t(generator.seed());
    h.playerCount = setup.slotCount;
    std::snprintf(h.clockText, sizeof h.clockText, "00:00:00");
    // This copy keeps the set-up's own randomSeed, which can differ from h.seed;
    // BattleRunner::loadFromSave puts h.seed in its place.
    h.gameSetup = setup;
    h.mapInfo = map;
    return h;
}

std::vector<uint8_t> buildSaveFile(const tSaveHeader& header, int32_t bodySize) {
    // A negative size counts as none: -5 gives a file of the header alone, with a stored bodySize
    // of 0.
    const size_t body = bodySize > 0 ? size_t(bodySize) : 0;
    std::vector<uint8_t> bytes(kSaveHeaderSize + body, 0);
    ByteWriter writer(bytes.data(), bytes.size());
    // The size goes into a copy, so the caller's header keeps its old bodySize.
    tSaveHeader stored = header;
    stored.bodySize = int32_t(body);
    writer.record(0, stored);
    return bytes;
}

bool writeSaveFile(const std::string& path, const tSaveHeader& header, int32_t bodySize) {
    const std::vector<uint8_t> bytes = buildSaveFile(header, bodySize);
    std::FILE* file = plat::openFile(path, "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first so that it also happens after a short write, and its result counts
    // because buffered bytes may fail only then. A failure leaves the partial file behind.
    return std::fclose(file) == 0 && written;
}

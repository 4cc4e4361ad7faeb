// The battle set-up's two reads of the map it plays: the player information
// first, then the body (from a map file or the campaign maps packed in the
// data file, as the game set-up says).
#include "world/setup/battle_map_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/empty_hook.h"
#include "platform/files.h"
#include "world/map/locations.h"
#include "world/map/map_header.h"
#include "world/map/map_info_reader.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"

namespace {

// Map files are far smaller; a larger file is not a map.
constexpr int64_t kMaxMapFileBytes = 64 << 20;

bool packedSetup() {
    const tGameSetup& setup = appState.gameSetup;
    return setup.campaignTrack != 0 || setup.packedMapFlag;
}

// `count` bytes at `at` from the map's start, when they lie within `available`.
bool readAt(std::FILE* file, int64_t mapStart, int64_t at, int64_t available, void* out, size_t count) {
    if (at < 0 || at + int64_t(count) > available) return false;
    return std::fseek(file, long(mapStart + at), SEEK_SET) == 0 && std::fread(out, 1, count, file) == count;
}

int64_t wordAt(const uint8_t* bytes, size_t k) { return std::max<int64_t>(0, loadLe<int32_t>(bytes + 4 * k)); }

// A packed map is followed by the rest of the data file (its artwork, say), so
// its own length comes from the sizes its sections give: the fixed sections
// from the header, the locations by their count and the triggers by their
// counts and text size (an upper bound), and at least up to its voice table.
// The body's checks then refuse what does not hold together. A refused header
// gives the header's length, so that the body read names the fault.
int64_t packedMapLength(std::FILE* file, int64_t mapStart, int64_t available, int32_t gameType) {
    uint8_t bytes[kMapHeaderSize];
    tMapHeader header;
    if (!readAt(file, mapStart, 0, available, bytes, sizeof bytes) || !decodeMapHeader(bytes, sizeof bytes, header))
        return std::min<int64_t>(available, kMapHeaderSize);
    int64_t end = mapMinimumSize(header);
    // Only scenario games read the locations and triggers.
    if (gameType == 0) {
        uint8_t count[8];
        const int64_t entries = readAt(file, mapStart, end, available, count, sizeof count)
                                    ? std::min<int64_t>(wordAt(count, 1), kLocationIds)
                                    : 0;
        end += 16 + int64_t(kLocationIds) * 4 + entries * 20;
        uint8_t counts[12];
        if (readAt(file, mapStart, end, available, counts, sizeof counts))
            end += 12 + wordAt(counts, 0) * int64_t(kTriggerRecordBytes) +
                   wordAt(counts, 1) * int64_t(kTriggerItemBytes + 4) + wordAt(counts, 2);
    }
    if (header.voiceTableOffset > 0) end = std::max<int64_t>(end, int64_t(header.voiceTableOffset) + 4);
    return std::min(end, available);
}

}  // namespace

int cBattleMapReader::readPlayerInformation(const tMapPlace& place, std::string& error) {
    const tGameSetup& setup = appState.gameSetup;
    map_.gameType = setup.gameType;
    map_.fromSave = setup.fromSave != 0;
    const std::string name = setupMapName();
    int64_t mapBytes = 0;
    std::FILE* file = openSetupMap(mapBytes, place.mapsFolder);
    if (!file) return error = "cannot open the map " + name, 0;
    uint8_t bytes[kMapHeaderSize];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    tMapHeader header;
    const char* why = nullptr;
    std::string fault;
    if (!players) {
        fault = "no player table to read into";
    } else if (!decodeMapHeader(bytes, got, header, &why)) {
        fault = name + ": map header: " + why;
    } else {
        map_.width = header.width;
        map_.height = header.height;
        map_.terrainSet = header.terrainSet;
        battleMapSize.set(map_.width, map_.height);
        // Headless runs without slots play the map's own players.
        const int read = setup.slotCount > 0 ? players->readPlayerRecords(file, header.playerCount)
                                             : players->readMapRecords(file, header.playerCount);
        if (!read) fault = name + ": " + (players->refusal().empty() ? "its players are refused" : players->refusal());
    }
    std::fclose(file);
    if (!fault.empty()) return error = fault, 0;
    return 1;
}

int cBattleMapReader::loadFromSetup(const tMapPlace& place, std::string& error) {
    const std::string name = setupMapName();
    int64_t mapBytes = 0;
    std::FILE* file = openSetupMap(mapBytes, place.mapsFolder);
    if (!file) return error = "cannot open the map " + name, 0;
    const int64_t mapStart = std::ftell(file);
    const bool packed = packedSetup();
    const int64_t length = packed ? packedMapLength(file, mapStart, mapBytes, map_.gameType)
                                  : (mapBytes <= kMaxMapFileBytes ? mapBytes : -1);
    std::vector<uint8_t> bytes;
    bool read = length > 0 && std::fseek(file, long(mapStart), SEEK_SET) == 0;
    if (read) {
        bytes.resize(size_t(length));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    // The second read is checked like the first: a short read fails.
    if (!read) return error = "cannot read the map " + name, 0;
    if (!readBody(bytes.data(), bytes.size(), error)) return error = name + ": " + error, 0;
    // The voice table's offset counts from the map's start in its file: the
    // data file for a packed map.
    if (map_.voiceTableOffset != 0 && hookInstalled(mapReaderHooks.loadVoiceClips, "mapReader.loadVoiceClips")) {
        const std::string path = packed ? place.dataFile : plat::joinPath(place.mapsFolder, name);
        mapReaderHooks.loadVoiceClips(path.c_str(), map_.voiceTableOffset, mapStart);
    }
    return 1;
}

// The battle set-up's two reads of the map it plays: the player information
// first, then the body (from a map file or the campaign maps packed in the
// data file, as the game set-up says).
#include "world/map/battle_map.h"

#include <cstring>
#include <vector>

#include "base/app_state.h"
#include "base/empty_hook.h"
#include "world/map/map_header.h"
#include "world/map/map_info_reader.h"
#include "world/map/map_size.h"
#include "world/player_table.h"

namespace {

// Maps are far smaller; a larger span is a broken index, not a map.
constexpr int64_t kMaxMapBytes = 64 << 20;

std::string setupMapName() {
    const tGameSetup& setup = appState.gameSetup;
    return std::string(setup.mapFile, strnlen(setup.mapFile, sizeof setup.mapFile));
}

}  // namespace

int cBattleMap::readPlayerInformation() {
    const tGameSetup& setup = appState.gameSetup;
    gameType = setup.gameType;
    fromSave = setup.fromSave != 0;
    int64_t mapBytes = 0;
    std::FILE* file = openSetupMap(mapBytes);
    if (!file) return 0;
    uint8_t bytes[kMapHeaderSize];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    tMapHeader header;
    int ok = players && decodeMapHeader(bytes, got, header) ? 1 : 0;
    if (ok) {
        width = header.width;
        height = header.height;
        terrainSet = header.terrainSet;
        battleMapSize.set(width, height);
        ok = players->readPlayerRecords(file, header.playerCount);
    }
    std::fclose(file);
    return ok;
}

int cBattleMap::loadFromSetup(std::string& error) {
    const std::string name = setupMapName();
    int64_t mapBytes = 0;
    std::FILE* file = openSetupMap(mapBytes);
    if (!file) return error = "cannot open the map " + name, 0;
    const int64_t mapStart = std::ftell(file);
    std::vector<uint8_t> bytes;
    bool read = mapBytes > 0 && mapBytes <= kMaxMapBytes;
    if (read) {
        bytes.resize(size_t(mapBytes));
        read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    // The second read is checked like the first: a short read fails.
    if (!read) return error = "cannot read the map " + name, 0;
    if (!readBody(bytes.data(), bytes.size(), error)) return error = name + ": " + error, 0;
    const tGameSetup& setup = appState.gameSetup;
    const bool packed = setup.campaignTrack != 0 || setup.packedMapFlag;
    // Voice clips of packed campaign maps come with the data file's own index.
    if (voiceTableOffset != 0 && !packed && hookInstalled(mapReaderHooks.loadVoiceClips, "mapReader.loadVoiceClips"))
        mapReaderHooks.loadVoiceClips(name.c_str(), voiceTableOffset, mapStart);
    return 1;
}

// Writes map files: the header and player records here, and the body after
// them (terrain, hero block, object and marker records, and the locations and
// triggers of scenario maps).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "world/map/map_header.h"
#include "world/player_table.h"

// A header with the magic, the version, no text screens (backgrounds -1), no
// critters and the given size; every text empty. The player, object and marker
// counts are set by buildMapFile from what the map holds.
tMapHeader makeMapHeader(int32_t width, int32_t height);
// A player record of the given kind and side that starts at (x, y), colour =
// its index, every research allowed, its own ally and neutral to every other
// player.
tPlayerInfo makeMapPlayer(int32_t index, int32_t kind, int32_t side, int32_t startX, int32_t startY);

// Everything a map file holds. The header's counts follow the vectors.
struct MapFileParts {
    tMapHeader header;
    std::vector<tPlayerInfo> players;

    // --- the body (after the player records) ---
    // Terrain words width x height, x-major (index x * height + y); empty: all 0.
    std::vector<uint16_t> terrain;
    // The hero block and everything after it (objects, markers, then the
    // locations and triggers of scenario maps), written as it stands; empty:
    // an empty hero block and no objects or markers.
    std::vector<uint8_t> afterTerrain;
};

// The header's 3,776 bytes as they stand (tests corrupt them).
std::vector<uint8_t> buildMapHeader(const tMapHeader& header);
// Appends the body of the map: terrain rows (y outer, x inner), then the rest.
void appendMapBody(ByteBuffer& out, const MapFileParts& map);
// The whole file. The header's player count follows `players`.
std::vector<uint8_t> buildMapFile(const MapFileParts& map);
bool writeMapFile(const std::string& path, const MapFileParts& map);

// --- the body after the terrain ---
#include "world/map/battle_map.h"
#include "world/map/locations.h"
#include "world/rules/trigger_data.h"

struct MapLocation {
    int32_t id;
    tLocationRect cells;  // written in pixels (48 x 24 a cell)
};
struct MapTriggerItem {
    uint8_t kind = 0;               // bit 7 set on actions
    uint8_t fields[24] = {};        // bytes 5..28 of the record
    std::string text;               // written with its NUL when not empty
};
struct MapTrigger {
    uint16_t players = 0x1000;
    std::vector<MapTriggerItem> conditions, actions;
};
struct MapBody {
    tHeroInfo heroes[kHeroRecords] = {};
    std::vector<tMapObject> objects, markers;
    bool scenario = false;          // writes the locations and trigger blocks
    std::vector<MapLocation> locations;
    std::vector<MapTrigger> triggers;
};
// An object or marker record on cell (x, y), in no trigger group and no hero.
tMapObject makeMapObject(uint8_t player, uint16_t type, int x, int y, int32_t value = 0, int32_t index = 0);
void appendMapObject(ByteBuffer& out, const tMapObject& record);
// The hero block, object and marker records and, for scenarios, the
// locations and trigger blocks.
std::vector<uint8_t> buildMapAfterTerrain(const MapBody& body);
// Puts the body into the map and its counts into the header.
void setMapBody(MapFileParts& map, const MapBody& body);

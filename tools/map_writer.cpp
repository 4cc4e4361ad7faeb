// The data kit's map file writer.
#include "map_writer.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"

// Builds a map file in memory and writes it to disk: header, player records, terrain, then the
// block after the terrain. The make functions give records with default values to adjust.
// setMapBody turns a MapBody into that last block and sets the header's object and marker counts,
// so it has to run before buildMapFile.
tMapHeader makeMapHeader(int32_t width, int32_t height) {
    tMapHeader h;
    std::memset(&h, 0, sizeof(h));
    // The lengths 3 and 5 include the closing zero of each string.
    std::memcpy(h.magic, "VM", 3);
    std::memcpy(h.version, "1.00", 5);
    h.terrainSet = TERRAIN_FOREST;
    h.width = width;
    h.height = height;
    h.playerCount = 1;
    h.introBackground = -1;
    h.outroBackground = -1;
    return h;
}

tPlayerInfo makeMapPlayer(int32_t index, int32_t kind, int32_t side, int32_t startX, int32_t startY) {
    tPlayerInfo p;
    std::memset(&p, 0, sizeof(p));
    p.kind = kind;
    p.side = side;
    p.colour = index;
    p.startX = startX;
    p.startY = startY;
    std::memset(p.stance, STATUS_NEUTRAL, sizeof(p.stance));
    // A player is its own ally: its own units count for its sight.
    if (index >= 0 && index < int32_t(sizeof(p.stance))) p.stance[index] = STATUS_ALLY;
    std::snprintf(p.name, sizeof(p.name), "Player %d", int(index + 1));
    return p;
}

tMapObject makeMapObject(uint8_t player, uint16_t type, int x, int y, int32_t value, int32_t index) {
    tMapObject r;
    r.player = player;
    r.type = type;
    r.x = uint8_t(x);
    r.y = uint8_t(y);
    r.value = value;
    r.index = index;
    return r;
}

std::vector<uint8_t> buildMapHeader(const tMapHeader& header) {
    std::vector<uint8_t> bytes(kMapHeaderSize);
    encodeMapHeader(header, bytes.data());
    return bytes;
}

// Terrain rows, y outer and x inner, as the reader fills the x-major plane.
static void appendTerrain(ByteBuffer& out, const MapFileParts& map) {
    const int32_t w = map.header.width, h = map.header.height;
    // A plane of any other size is ignored and every cell is written as 0. In a 40 x 32 map, cell
    // (2, 5) is read from index 2 * 32 + 5 = 69 and written as entry 5 * 40 + 2 = 202.
    const bool given = map.terrain.size() == size_t(w) * size_t(h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) out.u16(given ? map.terrain[size_t(x) * size_t(h) + size_t(y)] : 0);
}

void appendMapBody(ByteBuffer& out, const MapFileParts& map) {
    appendTerrain(out, map);
    // A map without a body still gets a hero block, all zeros.
    if (map.afterTerrain.empty()) out.zeros(kMapHeroBlockSize);
    else out.bytes(map.afterTerrain);
}

std::vector<uint8_t> buildMapFile(const MapFileParts& map) {
    tMapHeader header = map.header;
    // The count comes from the list, so the header always agrees with the records that follow.
    header.playerCount = int32_t(map.players.size());
    ByteBuffer out;
    out.bytes(buildMapHeader(header));
    for (const tPlayerInfo& p : map.players) {
        uint8_t record[kMapPlayerRecordSize];
        encodePlayerInfo(p, record);
        out.bytes(record, sizeof(record));
    }
    appendMapBody(out, map);
    return out.data();
}

bool writeMapFile(const std::string& path, const MapFileParts& map) {
    const std::vector<uint8_t> bytes = buildMapFile(map);
    std::FILE* f = plat::openFile(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failing close counts as failure because
    // buffered bytes may only be written then.
    return std::fclose(f) == 0 && ok;
}

// Each record takes 18 bytes, field by field without padding.
void appendMapObject(ByteBuffer& out, const tMapObject& r) {
    out.u8(r.player);
    out.u16(r.type);
    out.u8(r.x);
    out.u8(r.y);
    out.u16(r.hp);
    out.u16(r.energy);
    out.i32(r.value);
    out.i32(r.index);
    out.u8(r.groups);
}

static void appendLocations(ByteBuffer& out, const std::vector<MapLocation>& list) {
    // Ids index these arrays, so each must be below kLocationIds and appear once. Link 0 ends a
    // chain, which rules out 0 as an id.
    int32_t next[kLocationIds] = {};
    bool used[kLocationIds] = {};
    // Links follow list order: ids 3 and 1 give next[3] = 1 and next[1] = 0. Writing k + 1 on the
    // left keeps an empty list from wrapping below zero.
    for (size_t k = 0; k + 1 < list.size(); ++k) next[list[k].id] = list[k + 1].id;
    for (const MapLocation& l : list) used[l.id] = true;
    // The free list chains the unused ids upward.
    int32_t firstFree = 0, lastFree = 0;
    for (int32_t id = 1; id < kLocationIds; ++id)
        if (!used[id]) {
            // With 1 and 2 in use, firstFree is 3, next[3] is 4, and the highest free id keeps
            // link 0.
            if (lastFree) next[lastFree] = id;
            else firstFree = id;
            lastFree = id;
        }
    out.i32(0);
    out.i32(int32_t(list.size()));
    out.i32(list.empty() ? 0 : list.front().id);
    out.i32(firstFree);
    for (int32_t link : next) out.i32(link);
    for (const MapLocation& l : list) {
        out.i32(l.id);
        // Cells become units of 48 across and 24 down: left 16 and right 40 give 768 and 1920.
        out.i32(l.cells.left * 48);
        out.i32(l.cells.top * 24);
        out.i32(l.cells.right * 48);
        out.i32(l.cells.bottom * 24);
    }
}

static void appendItem(ByteBuffer& out, const MapTriggerItem& item) {
    out.zeros(4);
    out.u8(item.kind);
    out.bytes(item.fields, sizeof item.fields);
    // The length includes the closing zero, so "abc" gives 4, but an empty text writes 0 and no
    // bytes.
    const int32_t len = item.text.empty() ? 0 : int32_t(item.text.size() + 1);
    out.i32(len);
    if (len) out.bytes(item.text.c_str(), size_t(len));
}

static void appendTriggers(ByteBuffer& out, const std::vector<MapTrigger>& list) {
    // The totals stand before the triggers, so a first pass gathers them. Its text length rule
    // must stay the same as in appendItem.
    int32_t items = 0, textBytes = 0;
    for (const MapTrigger& t : list)
        for (const auto* items2 : {&t.conditions, &t.actions})
            for (const MapTriggerItem& i : *items2) {
                ++items;
                textBytes += i.text.empty() ? 0 : int32_t(i.text.size() + 1);
            }
    out.i32(int32_t(list.size()));
    out.i32(items);
    out.i32(textBytes);
    for (const MapTrigger& t : list) {
        out.zeros(134);
        out.u16(t.players);
        out.u8(0);
        // Each count is a single byte, so a trigger can hold at most 255 conditions and 255
        // actions.
        out.u8(uint8_t(t.conditions.size()));
        out.u8(uint8_t(t.actions.size()));
        for (const MapTriggerItem& i : t.conditions) appendItem(out, i);
        for (const MapTriggerItem& i : t.actions) appendItem(out, i);
    }
}

std::vector<uint8_t> buildMapAfterTerrain(const MapBody& body) {
    ByteBuffer out;
    // Heroes are copied as they lie in memory, so their struct layout is the file layout.
    out.bytes(body.heroes, sizeof body.heroes);
    for (const tMapObject& r : body.objects) appendMapObject(out, r);
    for (const tMapObject& r : body.markers) appendMapObject(out, r);
    if (body.scenario) {
        appendLocations(out, body.locations);
        appendTriggers(out, body.triggers);
    }
    return out.data();
}

// Objects and markers share one record form and lie back to back, so only these header counts tell
// them apart. Later changes to the body need another call.
void setMapBody(MapFileParts& map, const MapBody& body) {
    map.afterTerrain = buildMapAfterTerrain(body);
    map.header.objectCount = int32_t(body.objects.size());
    map.header.markerCount = int32_t(body.markers.size());
}

// The data kit's map file writer.
#include "map_writer.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"

tMapHeader makeMapHeader(int32_t width, int32_t height) {
    tMapHeader h;
    std::memset(&h, 0, sizeof(h));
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
    std::snprintf(p.name, sizeof(p.name), "Player %d", int(index + 1));
    return p;
}

std::vector<uint8_t> buildMapHeader(const tMapHeader& header) {
    std::vector<uint8_t> bytes(kMapHeaderSize);
    encodeMapHeader(header, bytes.data());
    return bytes;
}

// Terrain rows, y outer and x inner, as the reader fills the x-major plane.
static void appendTerrain(ByteBuffer& out, const MapFileParts& map) {
    const int32_t w = map.header.width, h = map.header.height;
    const bool given = map.terrain.size() == size_t(w) * size_t(h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) out.u16(given ? map.terrain[size_t(x) * size_t(h) + size_t(y)] : 0);
}

void appendMapBody(ByteBuffer& out, const MapFileParts& map) {
    appendTerrain(out, map);
    if (map.afterTerrain.empty()) out.zeros(kMapHeroBlockSize);
    else out.bytes(map.afterTerrain);
}

std::vector<uint8_t> buildMapFile(const MapFileParts& map) {
    tMapHeader header = map.header;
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
    return std::fclose(f) == 0 && ok;
}

// Reads and converts the terrain tileset; every offset and index of the
// section is checked here once, so drawing a tile indexes without checks.
#include "battle/screen/terrain_art.h"

#include "base/byte_codec.h"
#include "base/data_section.h"
#include "base/log_file.h"

// Turns a terrain section, laid out as header, tile records, palettes and pixel data, into tile
// records that point into stored pixels and converted palettes. readTerrainSection fetches the
// bytes, readCounts checks the sizes, and convert builds new tables in the caller's locals. adopt
// or adoptColours moves these into the members only after every check has passed, and link then
// sets the pointers. load starts from nothing, while reload keeps the pixels in use and accepts
// only a section with the same counts.
const char* terrainArtTag(int32_t terrainSet) {
    if (terrainSet == 0) return "[TERRAIN_URBAN]";
    if (terrainSet == 1) return "[TERRAIN_FOREST]";
    return nullptr;
}

// Packs to 5-6-5 bits before the format converts it: 255, 128, 0 becomes 0xFC00.
uint16_t screenColour(const tPixelFormat& format, uint8_t red, uint8_t green, uint8_t blue) {
    const uint16_t rgb565 = uint16_t((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
    return format.fromRgb565(rgb565);
}

bool cTerrainArt::readCounts(const uint8_t* section, size_t size, tCounts& out) {
    ByteReader in(section, size);
    out = {in.u32(0), in.u32(4), in.u32(8)};
    if (!in.ok() || out.tiles == 0 || out.tiles > uint32_t(kMaxTerrainTiles)) return false;
    if (out.palettes == 0 || out.palettes > uint32_t(kMaxTerrainPalettes)) return false;
    // Within 32 bits: 4096 x 16 + 256 x 768 plus a pixel size below 2^31.
    if (out.pixelBytes > 0x7FFFFFFFu) return false;
    // Summed in 64 bits so that it cannot wrap. The size must match exactly, since adopt finds the
    // pixel data by counting back from the section's end.
    const uint64_t whole = kTerrainHeaderSize + uint64_t(out.tiles) * kTerrainTileRecordSize +
                           uint64_t(out.palettes) * kTerrainPaletteBytes + out.pixelBytes;
    return whole == size;
}

// The counts must have passed readCounts for this same section, as the reader's length is worked
// out from them. On false the two vectors may be half filled, so callers must discard them.
bool cTerrainArt::convert(const uint8_t* section, const tCounts& counts, const tPixelFormat& format,
                          std::vector<tTerrainTile>& tiles, std::vector<uint16_t>& palettes) {
    ByteReader in(section, kTerrainHeaderSize + size_t(counts.tiles) * kTerrainTileRecordSize +
                               size_t(counts.palettes) * kTerrainPaletteBytes);
    const size_t paletteStart = kTerrainHeaderSize + size_t(counts.tiles) * kTerrainTileRecordSize;
    palettes.assign(size_t(counts.palettes) * 512, 0);
    for (size_t p = 0; p < counts.palettes; ++p)
        for (size_t c = 0; c < 256; ++c) {
            const size_t at = paletteStart + p * kTerrainPaletteBytes + c * 3;
            const uint16_t colour = screenColour(format, in.u8(at), in.u8(at + 1), in.u8(at + 2));
            // Each palette takes 512 entries, the full colours and then their halves: colour 5 of
            // palette 2 goes to 1029 and its half to 1285.
            palettes[p * 512 + c] = colour;
            palettes[p * 512 + 256 + c] = format.half(colour);
        }
    tiles.assign(counts.tiles, {});
    for (size_t t = 0; t < counts.tiles; ++t) {
        const size_t at = kTerrainHeaderSize + t * kTerrainTileRecordSize;
        // Both sizes are unsigned, so the offset is compared with the pixel size before the
        // subtraction; otherwise offset 10 in 4 bytes would wrap to a huge remainder and pass.
        const uint32_t offset = in.u32(at), palette = in.u32(at + 4);
        // A tile must lie wholly inside the pixel data and name a palette the section has.
        if (offset > counts.pixelBytes || counts.pixelBytes - offset < uint32_t(kTerrainTileBytes)) return false;
        if (palette >= counts.palettes) return false;
        tTerrainTile& tile = tiles[t];
        tile.red = in.u8(at + 12);
        tile.green = in.u8(at + 13);
        tile.blue = in.u8(at + 14);
        tile.minimap = screenColour(format, tile.red, tile.green, tile.blue);
        tile.minimapHalf = format.half(tile.minimap);
        tile.pixelOffset = offset;
        tile.paletteIndex = palette;
    }
    return in.ok();
}

// Returns 1 on success; on 0 the members are as they were.
int cTerrainArt::adopt(const uint8_t* section, size_t size, const tPixelFormat& format) {
    tCounts counts{};
    std::vector<tTerrainTile> tiles;
    std::vector<uint16_t> palettes;
    if (!readCounts(section, size, counts) || !convert(section, counts, format, tiles, palettes)) return 0;
    // The pixels are copied, so the caller may free the section afterwards.
    pixels_.assign(section + (size - counts.pixelBytes), section + size);
    palettes_ = std::move(palettes);
    tiles_ = std::move(tiles);
    paletteCount_ = int(counts.palettes);
    link();
    return 1;
}

// Must run after tiles_, palettes_ or pixels_ is replaced, since the records hold raw pointers
// into the other two.
void cTerrainArt::link() {
    for (tTerrainTile& t : tiles_) {
        t.pixels = pixels_.data() + t.pixelOffset;
        t.palette = palettes_.data() + size_t(t.paletteIndex) * 512;
    }
}

int cTerrainArt::adoptColours(const uint8_t* section, size_t size, const tPixelFormat& format) {
    tCounts counts{};
    std::vector<tTerrainTile> tiles;
    std::vector<uint16_t> palettes;
    if (!loaded() || !readCounts(section, size, counts)) return 0;
    // The kept pixels have the size the new section claims, so offsets that convert checks against
    // that claim also fit them.
    if (counts.tiles != tiles_.size() || int(counts.palettes) != paletteCount_ || counts.pixelBytes != pixels_.size())
        return 0;
    if (!convert(section, counts, format, tiles, palettes)) return 0;
    // The pixel data stays; only the converted colours and the records change.
    palettes_ = std::move(palettes);
    tiles_ = std::move(tiles);
    link();
    return 1;
}

// Pointers to tiles, pixels or palettes taken earlier are no longer valid after this.
void cTerrainArt::release() {
    tiles_.clear();
    palettes_.clear();
    pixels_.clear();
    paletteCount_ = 0;
}

// An empty result means failure; a section that was read holds at least its header.
std::vector<uint8_t> readTerrainSection(const std::string& path, const char* tag) {
    cDataSection section(path, tag);
    if (!section.isOpen()) {
        section.refuseUnopened();
        return {};
    }
    uint8_t head[kTerrainHeaderSize];
    if (!section.readBytes(head, sizeof head)) {
        section.refuse("the counts are cut short");
        return {};
    }
    const uint64_t rest = uint64_t(loadLe<uint32_t>(head)) * kTerrainTileRecordSize +
                          uint64_t(loadLe<uint32_t>(head + 4)) * kTerrainPaletteBytes + loadLe<uint32_t>(head + 8);
    // Checked before the buffer is allocated, so corrupt counts cannot ask for gigabytes.
    if (rest > uint64_t(section.remaining())) {
        section.refuse("its counts claim more than the file holds");
        return {};
    }
    std::vector<uint8_t> bytes(kTerrainHeaderSize + size_t(rest));
    std::copy(head, head + kTerrainHeaderSize, bytes.begin());
    if (!section.readBytes(bytes.data() + kTerrainHeaderSize, size_t(rest))) {
        section.refuse("the tiles are cut short");
        return {};
    }
    return bytes;
}

// Releases first, so a failed load leaves no tiles at all.
int cTerrainArt::load(const std::string& path, const char* tag, const tPixelFormat& format) {
    release();
    const std::vector<uint8_t> bytes = readTerrainSection(path, tag);
    if (bytes.empty()) return 0;
    if (adopt(bytes.data(), bytes.size(), format)) return 1;
    logLine("Error: section %s of %s refused: a tile lies outside the pixel data or names a missing palette", tag,
            path.c_str());
    return 0;
}

// Unlike load, it does not release first: on 0 the tiles and colours in use stay as they are.
int cTerrainArt::reload(const std::string& path, const char* tag, const tPixelFormat& format) {
    const std::vector<uint8_t> bytes = readTerrainSection(path, tag);
    if (bytes.empty()) return 0;
    if (adoptColours(bytes.data(), bytes.size(), format)) return 1;
    logLine("Error: section %s of %s refused on reload: it no longer matches the tiles in use", tag, path.c_str());
    return 0;
}

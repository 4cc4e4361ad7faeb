// Fuzzes the terrain tileset and fog mask readers: a refused section leaves
// the art in use untouched; an accepted tileset has every tile inside its
// pixel data with a palette it holds, and accepted masks hold levels 0..8.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "battle/screen/fog_mask.h"
#include "battle/screen/terrain_art.h"
#include "tileset_writer.h"

namespace {

// A tileset accepted; everything inside the pixels and the palettes.
void checkTiles(const cTerrainArt& art) {
    for (int t = 0; t < art.tileCount(); ++t) {
        const tTerrainTile& tile = art.tile(t);
        if (tile.pixelOffset + size_t(kTerrainTileBytes) > art.pixelBytes()) std::abort();
        if (int(tile.paletteIndex) >= art.paletteCount()) std::abort();
        volatile uint16_t sink = tile.palette[511] ^ tile.pixels[kTerrainTileBytes - 1];
        (void)sink;
    }
}

void checkMasks(const cFogMask& fog) {
    for (int k = 0; k < kFogMaskCount; ++k) {
        const uint8_t* m = fog.mask(uint8_t(k));
        if ((m != nullptr) != fogMaskDrawn(k)) std::abort();
        for (int i = 0; m && i < kFogMaskBytes; ++i)
            if (m[i] > kFogMaskMaxLevel) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The demo's art is in use at every input's start: adopted once, and
    // again only after an input was adopted in its place.
    static const auto goodTiles = buildTerrainSection(makeDemoTileset(0));
    static const auto goodMasks = buildFogMaskSection(makeDemoFogMasks());
    const tPixelFormat format = tPixelFormat::rgb565();
    static cTerrainArt* art = new cTerrainArt;
    static cFogMask* fog = new cFogMask;
    static bool demoArt = false, demoMasks = false;
    if (!demoArt && !art->adopt(goodTiles.data(), goodTiles.size(), format)) std::abort();
    if (!demoMasks && !fog->adopt(goodMasks.data(), goodMasks.size())) std::abort();
    demoArt = demoMasks = true;
    static const uint16_t colour = art->tile(1).palette[7];
    static const uint8_t level = fog->mask(0x21)[9];

    if (art->adopt(data, size, format)) {
        checkTiles(*art);
        demoArt = false;
    } else if (art->tileCount() != DEMO_TILE_COUNT || art->tile(1).palette[7] != colour) {
        std::abort();
    }
    if (fog->adopt(data, size)) {
        checkMasks(*fog);
        demoMasks = false;
    } else if (fog->mask(0x21)[9] != level) {
        std::abort();
    }
    return 0;
}

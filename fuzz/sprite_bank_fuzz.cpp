// Fuzzes the sprite bank and picture list readers. A refused section leaves
// the loaded banks as they were; an accepted one satisfies the bank
// invariants, and every sprite draws at every edge without leaving a buffer.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data_file_writer.h"
#include "engine/graphics_lib.h"
#include "engine/rle_stream.h"
#include "fuzz_support.h"
#include "platform/window.h"
#include "sprite_bank_writer.h"

namespace {

cGraphicsLib* openLibrary(const tPixelFormat& format) {
    auto* g = new cGraphicsLib;
    g->init(cGraphicsLib::MODE_PRIMARY_ONLY);
    g->setScreenFormat(format);
    g->setDisplayMode(640, 480, 16);
    g->setColourKey(0xF81F);
    return g;
}

// A 555 display converts palettes in place, which may change the bytes of a
// stream that overlaps them: both formats are fuzzed.
cGraphicsLib& library(bool rgb555) {
    static const bool video = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        plat::initVideo();
        plat::createWindow("fuzz", plat::defaultWindowProc);
        return true;
    }();
    (void)video;
    static cGraphicsLib* lib565 = openLibrary(tPixelFormat::rgb565());
    static cGraphicsLib* lib555 = openLibrary(tPixelFormat::rgb555());
    return rgb555 ? *lib555 : *lib565;
}

std::vector<uint8_t> goodBank() {
    SpriteBankWriter w;
    w.addPage({8, 8, 2, 1, 0, std::vector<uint16_t>(128, 7)});
    const int group = w.addPalettes(std::vector<uint16_t>(256, 3));
    w.addSprite({2, 2, {1, 1, -1, 1}}, group);
    return w.build();
}

void checkAccepted(cGraphicsLib& lib, int cellsBefore) {
    if (lib.bankCellEnd(1) < cellsBefore) std::abort();
    for (int n = 0; n < lib.spriteCount(); ++n) {
        const tRleSprite& s = lib.sprite(n);
        static const uint16_t palette[256] = {};
        const int xs[] = {-s.width / 2, 0, 320, 640 - s.width / 2};
        for (int x : xs) {
            lib.drawSpriteClipped(n, x, 100, palette);
            lib.drawSpriteMirroredTranslucentClipped(n, x, 470, palette, 3);
            lib.drawShadowClipped(n, x, -2);
            lib.drawSpriteDistorted(n, x, 200);
        }
    }
    for (int n = 0; n < lib.cellCount(); ++n) lib.drawCellClipped(n, -3, 475);
}

void fuzzOne(cGraphicsLib& lib, const uint8_t* data, size_t size) {
    static const FuzzFile file("banks.dat");
    static const std::vector<uint8_t> good = goodBank();
    DataFileWriter banks;
    banks.addSection("[GOOD]", good);
    banks.addSection("[FUZZ]", std::vector<uint8_t>(data, data + size));
    file.write(banks.image());
    if (!lib.loadSpriteBank(file.path(), "[GOOD]")) std::abort();
    const int sprites = lib.spriteCount(), cells = lib.cellCount(), pages = lib.pageCount();
    if (lib.addSpriteBank("[FUZZ]")) {
        checkAccepted(lib, cells);
    } else if (lib.bankCount() != 1 || lib.spriteCount() != sprites || lib.cellCount() != cells ||
               lib.pageCount() != pages) {
        std::abort();  // a refused bank changed what was loaded
    }
    if (lib.loadPictures(file.path(), "[FUZZ]")) {
        for (int n = 0; n < lib.pictureCount(); ++n) lib.drawPicture(n, -1, 470);
    } else if (lib.pictureCount() != 0) {
        std::abort();
    }
    lib.releaseSpriteBanks(0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzOne(library(false), data, size);
    fuzzOne(library(true), data, size);
    return 0;
}

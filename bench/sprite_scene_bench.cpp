// A battle-like frame at 1024x768: keyed terrain cells, 1,500 run-length
// sprites of 48x48 (plain, mirrored, translucent, shadows, a few distorted,
// a third across the edges) and presentation. The plain sprites are also
// blitted by SDL2's own RLE colour-keyed blitter from pre-converted RGB 565
// surfaces; ours_over_sdl is our time over SDL's for the same sprites.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "data_file_writer.h"
#include "engine/graphics_lib.h"
#include "platform/window.h"
#include "sprite_bank_writer.h"
#include "test_support.h"

namespace {

// Builds one fixed scene, draws it through cGraphicsLib and reports times and pixel rates. scene()
// creates the shared Scene at its first call, which opens the window, writes a sprite bank to a
// temporary file, loads it back and places the items. BM_SpriteScene draws terrain and items and
// presents them, then times the plain unclipped items again against SDL. runOperation reuses the
// positions of the first 200 items for one kind at a time. The benchmarks share one library
// buffer, so each starts from what the last one left there.
constexpr int kW = 1024, kH = 768, kSprites = 1500, kSide = 48;
enum Kind { PLAIN, MIRRORED, TRANSLUCENT, SHADOW, DISTORTED };

// Sprite 0: a colour unit (about 70% opaque); 1: its shadow; 2: a shimmer.
IndexedImage unitImage() {
    IndexedImage img{kSide, kSide, std::vector<int>(size_t(kSide * kSide), -1)};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const double r = std::hypot(x - 23.5, y - 23.5);
            // The indices inside the disc run from 1 to 200, and -1 stays outside it as
            // transparent. At x = 23, y = 23 the index is 1 + (161 + 69) % 200 = 31.
            if (r < 22.5) img.pixels[size_t(y * kSide + x)] = 1 + (x * 7 + y * 3) % 200;
        }
    }
    return img;
}
// Recolours the opaque pixels and keeps the transparent ones, so the sprites share one outline and
// one opaque count. base is only a switch: 0 gives multiples of 32 up to 224, other values give 1
// to 48. Index 31 becomes (31 % 8) << 5 = 224 or 1 + 31 % 48 = 32.
IndexedImage levels(int base) {
    IndexedImage img = unitImage();
    for (int& p : img.pixels) {
        if (p >= 0) p = base ? 1 + p % 48 : (p % 8) << 5;
    }
    return img;
}

struct Scene {
    struct Item {
        Kind kind;
        int x, y;
        bool clipped;
    };
    std::unique_ptr<testsupport::TempDir> dir;
    cGraphicsLib lib;
    std::vector<Item> items;
    std::vector<uint16_t> palette565;
    int cellCount = 0;

    Scene() {
        // The 0 keeps a driver already set in the environment; otherwise the dummy driver lets the
        // scene run without a display.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        plat::initVideo();
        plat::createWindow("sprite scene", plat::defaultWindowProc);
        lib.init(cGraphicsLib::MODE_PRIMARY_ONLY);
        lib.setDisplayMode(kW, kH, 16);
        lib.setColourKey(0xF81F);
        SpriteBankWriter bank;
        BankPage page{48, 24, 8, 4, 0, std::vector<uint16_t>(size_t(8 * 48 * 4 * 24))};
        for (size_t i = 0; i < page.pixels.size(); ++i) page.pixels[i] = i % 97 == 0 ? 0xF81F : uint16_t(i * 13);
        bank.addPage(page);
        palette565.resize(256);
        // The sum is cut to 16 bits: entry 31 is 0xFFFF and entry 32 wraps to 0x0840. No entry
        // equals the colour key 0xF81F; one that did would vanish from the SDL sprite, and the two
        // sides would draw different pixels.
        for (int i = 0; i < 256; ++i) palette565[size_t(i)] = uint16_t(i * 0x0841 + 0x20);
        palette565[0] = 0x0001;
        const int group = bank.addPalettes(palette565);
        bank.addSprite(unitImage(), group);
        bank.addSprite(levels(0), -1);
        bank.addSprite(levels(1), -1);
        DataFileWriter data;
        data.addSection("[BENCH]", bank.build());
        dir = std::make_unique<testsupport::TempDir>();
        data.write(dir->file("bench.dat"));
        lib.loadSpriteBank(dir->file("bench.dat"), "[BENCH]");
        cellCount = lib.cellCount();
        uint32_t seed = 12345;
        // A linear congruential generator with a fixed seed, so each run places the same items.
        // The shift drops the lowest bits, which repeat in short cycles.
        auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        for (int i = 0; i < kSprites; ++i) {
            const uint32_t r = next() % 100;
            const Kind kind = r < 60 ? PLAIN : r < 75 ? MIRRORED : r < 87 ? TRANSLUCENT : r < 97 ? SHADOW : DISTORTED;
            const bool clipped = i % 3 == 0;
            // x stays below 976 and y below 720, so a sprite that is not moved to an edge lies
            // wholly on the screen.
            int x = int(next() % (kW - kSide)), y = int(next() % (kH - kSide));
            if (clipped) {
                // Across one of the four edges.
                switch (next() % 4) {
                // Offsets of 4 to 43 pixels leave 5 to 44 of the 48 columns or rows visible: the
                // item is cut but never wholly outside.
                case 0: x = -int(next() % 40) - 4; break;
                case 1: x = kW - kSide + 4 + int(next() % 40); break;
                case 2: y = -int(next() % 40) - 4; break;
                default: y = kH - kSide + 4 + int(next() % 40); break;
                }
            }
            items.push_back({kind, x, y, clipped});
        }
    }
    // Runs at process exit, because scene() holds the object in a static. The library is released
    // while its window still exists.
    ~Scene() {
        lib.release();
        plat::destroyWindow();
        plat::quitVideo();
    }
    // 1024 is not a multiple of 48: the 22nd column starts at x = 1008 and shows 16 pixels, hence
    // the clipped call. The 32 rows fit exactly.
    void drawCells() {
        for (int y = 0; y < kH; y += 24) {
            for (int x = 0; x < kW; x += 48) lib.drawCellClipped((x / 48 + y / 24) % cellCount, x, y);
        }
    }
    // The clipped flag alone picks the call, so it must be set for an item that crosses an edge.
    // The casts to void are needed because both arms of ?: must be void when one is.
    void draw(const Item& it) {
        const uint16_t* pal = lib.sprite(0).palette;
        switch (it.kind) {
        case PLAIN: it.clipped ? lib.drawSpriteClipped(0, it.x, it.y, pal) : (void)lib.drawSprite(0, it.x, it.y, pal); break;
        case MIRRORED:
            it.clipped ? lib.drawSpriteMirroredClipped(0, it.x, it.y, pal) : (void)lib.drawSpriteMirrored(0, it.x, it.y, pal);
            break;
        case TRANSLUCENT:
            it.clipped ? lib.drawSpriteTranslucentClipped(0, it.x, it.y, pal, 4) : lib.drawSpriteTranslucent(0, it.x, it.y, pal, 4);
            break;
        case SHADOW: it.clipped ? lib.drawShadowClipped(1, it.x, it.y) : lib.drawShadow(1, it.x, it.y); break;
        // The clipped flag is not read here, so distorted items across an edge take the same call.
        case DISTORTED: lib.drawSpriteDistorted(2, it.x, it.y); break;
        }
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

int opaquePixels() {
    int n = 0;
    for (int p : unitImage().pixels) n += p >= 0;
    return n;
}

// The same plain sprite as an RGB 565 surface with the colour key, RLE-accelerated.
SDL_Surface* sdlSprite(const std::vector<uint16_t>& palette) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 16, SDL_PIXELFORMAT_RGB565);
    const IndexedImage img = unitImage();
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kSide; ++x) {
            const int p = img.pixels[size_t(y * kSide + x)];
            row[x] = p < 0 ? 0xF81F : palette[size_t(p)];
        }
    }
    // Set after the pixels are written: SDL encodes an RLE surface when it is first blitted, and
    // from then on its pixels may be touched only while it is locked.
    SDL_SetColorKey(s, SDL_TRUE | SDL_RLEACCEL, 0xF81F);
    return s;
}

template <class F>
double seconds(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SpriteScene(benchmark::State& state) {
    Scene& s = scene();
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* sprite = sdlSprite(s.palette565);
    // The pointers stay valid because the item list does not change after the constructor. Clipped
    // items are left out, so each sprite counts with all its opaque pixels.
    std::vector<const Scene::Item*> plain;
    for (const auto& it : s.items) {
        if (it.kind == PLAIN && !it.clipped) plain.push_back(&it);
    }
    double ours = 0, sdl = 0;
    for (auto _ : state) {
        s.drawCells();
        for (const auto& it : s.items) s.draw(it);
        s.lib.present();
        benchmark::ClobberMemory();
        // The plain sprites once more, ours against SDL's, outside the frame time.
        state.PauseTiming();
        ours += seconds([&] {
            for (const auto* it : plain) s.lib.drawSprite(0, it->x, it->y, s.lib.sprite(0).palette);
        });
        sdl += seconds([&] {
            for (const auto* it : plain) {
                // A fresh rectangle for each blit, since SDL_BlitSurface writes the clipped result
                // back into it.
                SDL_Rect to{it->x, it->y, kSide, kSide};
                SDL_BlitSurface(sprite, nullptr, screen, &to);
            }
        });
        state.ResumeTiming();
    }
    state.counters["ours_over_sdl"] = sdl > 0 ? ours / sdl : 0;
    // Pixels of all passes over their summed seconds: 600 sprites of 1,600 opaque pixels drawn in
    // 1 ms would give 960.
    state.counters["plain_ours_Mpx_s"] = ours > 0 ? double(plain.size()) * opaquePixels() * state.iterations() / ours / 1e6 : 0;
    state.counters["plain_sdl_Mpx_s"] = sdl > 0 ? double(plain.size()) * opaquePixels() * state.iterations() / sdl / 1e6 : 0;
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(screen);
}
BENCHMARK(BM_SpriteScene)->Unit(benchmark::kMillisecond);

// One operation over many sprites; Mpixels_per_s counts the sprite pixels drawn.
void runOperation(benchmark::State& state, Kind kind, bool clipped) {
    Scene& s = scene();
    std::vector<Scene::Item> items;
    for (int i = 0; i < 200; ++i) {
        // Unclipped items are brought back onto the screen: x = 1000 becomes 1000 % 976 = 24 and x
        // = -20 becomes 0. Clipped ones all lose 10 columns on the left; a negative y stays
        // negative under %, so such an item is cut at the top too.
        const Scene::Item base = s.items[size_t(i)];
        items.push_back({kind, clipped ? -10 : (base.x < 0 ? 0 : base.x % (kW - kSide)),
                         clipped ? base.y % (kH - kSide) : (base.y < 0 ? 0 : base.y % (kH - kSide)), clipped});
    }
    for (auto _ : state) {
        for (const auto& it : items) s.draw(it);
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels_per_s"] =
        benchmark::Counter(double(items.size()) * opaquePixels() * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
void BM_SpritePlain(benchmark::State& st) { runOperation(st, PLAIN, false); }
void BM_SpritePlainClipped(benchmark::State& st) { runOperation(st, PLAIN, true); }
void BM_SpriteMirrored(benchmark::State& st) { runOperation(st, MIRRORED, false); }
void BM_SpriteTranslucent(benchmark::State& st) { runOperation(st, TRANSLUCENT, false); }
void BM_SpriteTranslucentClipped(benchmark::State& st) { runOperation(st, TRANSLUCENT, true); }
void BM_SpriteShadow(benchmark::State& st) { runOperation(st, SHADOW, false); }
void BM_SpriteDistorted(benchmark::State& st) { runOperation(st, DISTORTED, false); }
BENCHMARK(BM_SpritePlain);
BENCHMARK(BM_SpritePlainClipped);
BENCHMARK(BM_SpriteMirrored);
BENCHMARK(BM_SpriteTranslucent);
BENCHMARK(BM_SpriteTranslucentClipped);
BENCHMARK(BM_SpriteShadow);
BENCHMARK(BM_SpriteDistorted);

void BM_CellsKeyedFrame(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.drawCells();
        benchmark::ClobberMemory();
    }
    // Counts the 786,432 screen pixels of each frame, with the keyed holes but without the
    // overhang of the last column.
    state.counters["Mpixels_per_s"] = benchmark::Counter(double(kW) * kH * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CellsKeyedFrame);

// Nothing is drawn between the calls, so this times presentation alone.
void BM_Present(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.lib.present();
}
BENCHMARK(BM_Present);

}  // namespace

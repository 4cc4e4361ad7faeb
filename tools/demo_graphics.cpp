// The demo installation's placeholder artwork, drawn procedurally.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo_content.h"
#include "demo_interface.h"
#include "sprite_bank_writer.h"

namespace {

constexpr int kCellW = 48, kCellH = 24, kUnit = 48;
constexpr int kInterfaceKey = 385;
constexpr int kProgressMarks = 8;

uint16_t rgb(int r, int g, int b) {
    auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    return uint16_t(((clamp(r) >> 3) << 11) | ((clamp(g) >> 2) << 5) | (clamp(b) >> 3));
}

// A cheap repeatable noise for textures.
int noise(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 31);
}

// Terrain: 8 kinds (grass, dry grass, sand, rock, water, road, dark soil,
// snow) in 4 variations each; a diamond corner left in the key colour so
// keyed blits show the layer below.
BankPage terrainPage() {
    const int base[8][3] = {{70, 130, 50}, {140, 140, 60}, {200, 180, 120}, {120, 115, 110},
                            {40, 80, 160}, {110, 90, 70},  {70, 55, 40},    {230, 235, 240}};
    BankPage page{kCellW, kCellH, 8, 4, 0, std::vector<uint16_t>(size_t(8 * kCellW * 4 * kCellH))};
    const int w = 8 * kCellW;
    for (int y = 0; y < 4 * kCellH; ++y) {
        for (int x = 0; x < w; ++x) {
            const int kind = x / kCellW, variation = y / kCellH;
            const int cx = x % kCellW, cy = y % kCellH;
            const int n = noise(x, y, variation) - 16;
            // Cells are diamonds: the corners outside show through.
            const bool outside = std::abs(cx - 24) * kCellH + std::abs(cy - 12) * kCellW > kCellW * kCellH / 2 + 24;
            page.pixels[size_t(y * w + x)] =
                outside && variation == 3 ? 0xF81F : rgb(base[kind][0] + n, base[kind][1] + n, base[kind][2] + n);
        }
    }
    return page;
}

// A unit seen from above at angle `turn` (0..7): a body in player colours
// (indices 16..31 are the player ramp), a darker turret and a barrel.
IndexedImage unitImage(int turn, bool walker) {
    IndexedImage img{kUnit, kUnit, std::vector<int>(size_t(kUnit * kUnit), -1)};
    const double a = turn * 3.14159265358979 / 4;
    const double ca = std::cos(a), sa = std::sin(a);
    for (int y = 0; y < kUnit; ++y) {
        for (int x = 0; x < kUnit; ++x) {
            const double dx = x - 23.5, dy = y - 23.5;
            const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;  // unit-local axes
            int index = -1;
            if (walker ? (u * u / 100 + v * v / 196 <= 1) : (std::abs(u) <= 16 && std::abs(v) <= 11)) {
                index = 16 + int(8 + u / 3) % 16;  // player ramp shading
            }
            if (u * u + v * v <= 36) index = 40 + int(u * u + v * v) / 6;  // turret
            if (u > 4 && u < 22 && std::abs(v) <= 1.5) index = 50;         // barrel
            img.pixels[size_t(y * kUnit + x)] = index;
        }
    }
    return img;
}

// A soft shadow: alpha levels in the top three bits, darkest in the middle.
IndexedImage shadowImage(bool walker) {
    IndexedImage img{kUnit, kUnit, std::vector<int>(size_t(kUnit * kUnit), -1)};
    for (int y = 0; y < kUnit; ++y) {
        for (int x = 0; x < kUnit; ++x) {
            const double dx = (x - 27) / (walker ? 12.0 : 18.0), dy = (y - 28) / (walker ? 16.0 : 13.0);
            const double d = dx * dx + dy * dy;
            if (d <= 1) img.pixels[size_t(y * kUnit + x)] = int(4 * (1 - d)) << 5;
        }
    }
    return img;
}

// A heat shimmer: distortion indices in rings.
IndexedImage shimmerImage() {
    IndexedImage img{kUnit, kUnit, std::vector<int>(size_t(kUnit * kUnit), -1)};
    for (int y = 0; y < kUnit; ++y) {
        for (int x = 0; x < kUnit; ++x) {
            const double r = std::hypot(x - 23.5, y - 23.5);
            if (r < 22) img.pixels[size_t(y * kUnit + x)] = 1 + (int(r) % 8) * 3;
        }
    }
    return img;
}

std::vector<uint16_t> unitPalette(int player) {
    const int colours[8][3] = {{220, 40, 40}, {40, 90, 220}, {40, 180, 60}, {230, 200, 40},
                               {160, 60, 200}, {40, 200, 200}, {240, 130, 30}, {200, 200, 200}};
    std::vector<uint16_t> p(256, 0);
    for (int i = 0; i < 16; ++i) {
        const int k = 60 + i * 12;
        p[size_t(16 + i)] = rgb(colours[player][0] * k / 255, colours[player][1] * k / 255, colours[player][2] * k / 255);
    }
    for (int i = 0; i < 10; ++i) p[size_t(40 + i)] = rgb(60 + i * 8, 60 + i * 8, 70 + i * 8);
    p[50] = rgb(30, 30, 35);
    return p;
}

std::vector<uint8_t> spriteBank(DataFileWriter& data) {
    SpriteBankWriter bank;
    bank.addPage(terrainPage());
    std::vector<uint16_t> palettes;
    for (int player = 0; player < 8; ++player) {
        const std::vector<uint16_t> p = unitPalette(player);
        palettes.insert(palettes.end(), p.begin(), p.end());
    }
    const int group = bank.addPalettes(palettes);
    for (bool walker : {false, true}) {
        for (int turn = 0; turn < 8; ++turn) bank.addSprite(unitImage(turn, walker), group);
        bank.addSprite(shadowImage(walker), -1);
    }
    bank.addSprite(shimmerImage(), -1);
    addDemoBattleInterface(bank, data);
    return bank.build();
}

// Interface panels: bevelled button cells, and a round symbol sprite.
std::vector<uint8_t> menuBank(DataFileWriter& data) {
    SpriteBankWriter bank;
    bank.setWantsBackgroundPage(true);
    BankPage page{96, 24, 2, 2, 0, std::vector<uint16_t>(size_t(192 * 48))};
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 192; ++x) {
            const int cx = x % 96, cy = y % 24, pressed = (x / 96 + y / 24) % 2;
            const bool rim = cx < 2 || cy < 2 || cx > 93 || cy > 21;
            const int light = rim ? ((cx < 2 || cy < 2) != bool(pressed) ? 200 : 40) : 90 + cy * 2;
            page.pixels[size_t(y * 192 + x)] = rgb(light - 20, light, light + 30);
        }
    }
    bank.addPage(page);
    IndexedImage symbol{24, 24, std::vector<int>(576, -1)};
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const double r = std::hypot(x - 11.5, y - 11.5);
            if (r < 11) symbol.pixels[size_t(y * 24 + x)] = r < 8 ? 16 + int(r) : 40;
        }
    }
    bank.addSprite(symbol, bank.addPalettes(unitPalette(1)));
    addDemoMenuInterface(bank, data);
    return bank.build();
}

// A loading-screen background: sky, a ridge and an emblem, with a frame
// where the progress marks appear. Each set tints the same scene.
Picture565 loadingBackground(int w, int h, int barX, int barY) {
    Picture565 pic{w, h, std::vector<uint16_t>(size_t(w * h))};
    const int barW = kProgressMarks * w / 20 + 4, barBottom = barY + h / 40 + 1;
    std::vector<double> ridge(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) ridge[size_t(x)] = h * (0.62 + 0.05 * std::sin(x * 0.013) + 0.03 * std::sin(x * 0.041));
    const double inner = h * 0.09 * h * 0.09, outer = h * 0.12 * h * 0.12;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double ex = x - w / 2.0, ey = y - h * 0.3, e2 = ex * ex + ey * ey;
            int r = 20 + y * 60 / h, g = 30 + y * 90 / h, b = 80 + y * 120 / h;
            if (y > ridge[size_t(x)]) r = 50 + noise(x, y, 0), g = 45 + noise(x, y, 0), b = 40;
            if (e2 < outer && e2 > inner) r = 230, g = 200, b = 90;
            const bool frame = (x >= barX - 2 && x < barX + barW && (y == barY - 2 || y == barBottom)) ||
                               (y >= barY - 2 && y <= barBottom && (x == barX - 2 || x == barX + barW - 1));
            if (frame) r = 230, g = 200, b = 90;
            pic.pixels[size_t(y * w + x)] = rgb(r, g, b);
        }
    }
    return pic;
}

Picture565 tinted(Picture565 pic, int set) {
    const uint16_t tint[6] = {rgb(0, 0, 40), rgb(40, 0, 0), rgb(0, 28, 0), rgb(32, 28, 0), rgb(0, 28, 32), 0};
    for (uint16_t& p : pic.pixels) {
        // Adds per component without carrying into the next one.
        const int r = std::min((p >> 11) + (tint[set] >> 11), 31);
        const int g = std::min(((p >> 5) & 63) + ((tint[set] >> 5) & 63), 63);
        const int b = std::min((p & 31) + (tint[set] & 31), 31);
        p = uint16_t((r << 11) | (g << 5) | b);
    }
    return pic;
}

// Progress mark n: a bar n eighths long.
Picture565 progressMark(int w, int h, int n) {
    const int markW = n * w / 20, markH = h / 40;
    Picture565 pic{markW, markH, std::vector<uint16_t>(size_t(markW * markH))};
    for (int y = 0; y < markH; ++y) {
        for (int x = 0; x < markW; ++x) pic.pixels[size_t(y * markW + x)] = rgb(200 - y * 4, 160 + y * 4, 60);
    }
    return pic;
}

std::vector<uint8_t> pictureSet(const Picture565& background, int set) {
    std::vector<Picture565> pictures = {tinted(background, set)};
    for (int n = 1; n <= kProgressMarks; ++n) pictures.push_back(progressMark(background.width, background.height, n));
    return buildPictureList(pictures);
}

std::vector<uint8_t> subpalettes() {
    std::vector<SubpaletteRecord> records;
    for (int key : {0, 1, 2, kInterfaceKey}) {
        SubpaletteRecord r{key, 1, 8, {}};
        for (int player = 0; player < 8; ++player) {
            const std::vector<uint16_t> p = unitPalette(player);
            r.colours.insert(r.colours.end(), p.begin(), p.end());
        }
        records.push_back(r);
    }
    return buildSubpaletteSection(records);
}

}  // namespace

void addDemoGraphics(DataFileWriter& data) {
    data.addSection("[GRAPH_SPR]", spriteBank(data));
    data.addSection("[GRAPH_MENU]", menuBank(data));
    const char* const sets[5] = {"MAIN", "MULTI", "HUMAN", "ROBOT", "COOP"};
    const int modes[3][4] = {{640, 480, 168, 419}, {800, 600, 210, 524}, {1024, 768, 268, 671}};
    for (const auto& m : modes) {
        const Picture565 background = loadingBackground(m[0], m[1], m[2], m[3]);
        for (int set = 0; set < 5; ++set) {
            data.addSection(std::string("[PICT_") + sets[set] + "_" + std::to_string(m[0]) + "]",
                            pictureSet(background, set));
        }
        if (m[0] == 640) data.addSection("[PICT_INIT]", pictureSet(background, 5));
    }
    data.addSection("[SUBPALETA]", subpalettes());
}

// The demo installation's placeholder artwork, drawn procedurally.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "demo_content.h"
#include "demo_interface.h"
#include "demo_types.h"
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

// Colour indices of the type pictures: the player ramp (16..31), a darker
// outline, and one accent colour per type (64..127) the same in every palette.
constexpr int kRamp = 16, kOutline = 60, kFlash = 61, kGreen = 62, kBrown = 63, kAccent = 64, kAccents = 64;

int accentOf(int32_t type) { return kAccent + int(uint32_t(type) * 37u % kAccents); }

// Palette of owner colour `colour` (0..7 players, 8 neutral or frozen, 9 as
// a spare for darkened cells) with the accent colours added.
std::vector<uint16_t> typePalette(int colour) {
    std::vector<uint16_t> p = unitPalette(std::min(colour, 7));
    if (colour >= 8)
        for (int i = 0; i < 16; ++i) p[size_t(kRamp + i)] = colour == 8 ? rgb(70 + i * 8, 90 + i * 8, 110 + i * 9) : rgb(60 + i * 6, 60 + i * 6, 60 + i * 6);
    p[kOutline] = rgb(25, 25, 30);
    p[kFlash] = rgb(255, 230, 90);
    p[kGreen] = rgb(40, 120, 40);
    p[kBrown] = rgb(110, 75, 40);
    for (int i = 0; i < kAccents; ++i) {
        const double hue = i * 2.39996;  // golden angle: neighbours differ
        p[size_t(kAccent + i)] = rgb(int(150 + 100 * std::cos(hue)), int(150 + 100 * std::cos(hue - 2.094)),
                                     int(150 + 100 * std::cos(hue + 2.094)));
    }
    return p;
}

// The palette blocks of the type pictures: owner colour times eight levels
// for units and buildings, owner colour times two for two-level types; both
// leave room for the darkened-cell shift.
int typePalettes(SpriteBankWriter& bank, int levelsPerColour) {
    std::vector<uint16_t> all;
    for (int colour = 0; colour < 10; ++colour)
        for (int level = 0; level < levelsPerColour; ++level) {
            const std::vector<uint16_t> p = typePalette(colour);
            all.insert(all.end(), p.begin(), p.end());
        }
    for (int extra = 0; extra < 4; ++extra) {
        const std::vector<uint16_t> p = typePalette(9);
        all.insert(all.end(), p.begin(), p.end());
    }
    return bank.addPalettes(all);
}

// Draws pictures in unit-local axes: u along the heading, v across it.
struct cPicture {
    IndexedImage img;
    double ca = 1, sa = 0;
    cPicture(int w, int h, int heading) : img{std::max(w, 1), std::max(h, 1), std::vector<int>(size_t(std::max(w, 1) * std::max(h, 1)), -1)} {
        // Heading 0 points up the screen, the headings turn clockwise.
        const double a = heading * 3.14159265358979 / 8;
        ca = std::cos(a), sa = std::sin(a);
    }
    template <class F> void paint(F f) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const double dx = x - (img.width - 1) / 2.0, dy = y - (img.height - 1) / 2.0;
                const int index = f(dx * sa - dy * ca, dx * ca + dy * sa, dx, dy);
                if (index >= 0) img.pixels[size_t(y * img.width + x)] = index;
            }
    }
};

IndexedImage unitPart(const DemoSpriteSpan& s, int frame, int heading) {
    cPicture pic(s.width, s.height, heading);
    const double r = std::min(s.width, s.height) / 2.0 - 1;
    const int shape = int(s.type % 3), accent = accentOf(s.type);
    const bool turret = s.role == SPRITE_UNIT_TURRET, firing = frame >= 4;
    pic.paint([&](double u, double v, double, double) {
        if (turret) {
            if (u * u + v * v <= r * r * 0.16) return accent;
            return u > 0 && u < r && std::abs(v) <= 1.5 ? (firing && u > r - 3 ? kFlash : kOutline) : -1;
        }
        const double au = std::abs(u) / r, av = std::abs(v) / (r * 0.75);
        const bool inside = shape == 0 ? au <= 0.9 && av <= 0.9 : shape == 1 ? au * au + av * av <= 0.9 : au + av <= 1;
        if (!inside) return firing && u > r * 0.8 && std::abs(v) <= 2 ? kFlash : -1;
        if (u > r * 0.3 && std::abs(v) <= 2.5) return kOutline;  // the heading marker
        if (std::abs(v) <= r * 0.2) return accent;
        return kRamp + std::clamp(int(8 + u / 3 + (frame & 1)), 0, 15);
    });
    return pic.img;
}

IndexedImage unitBase(const DemoSpriteSpan& s) {
    cPicture pic(s.width, s.height, 0);
    pic.paint([&](double, double, double dx, double dy) {
        const double rx = s.width / 2.0, ry = s.height / 4.0, oy = dy - s.height / 4.0;
        return dx * dx / (rx * rx) + oy * oy / (ry * ry) <= 1 ? kOutline : -1;
    });
    return pic.img;
}

// A block with a roof in the owner's colours, walls in the type's accent and
// a roof light that blinks over the four frames.
IndexedImage buildingPicture(const DemoSpriteSpan& s, int frame) {
    cPicture pic(s.width, s.height, 0);
    const int accent = accentOf(s.type), roof = s.height / 2;
    pic.paint([&](double, double, double dx, double dy) {
        const double y = dy + (s.height - 1) / 2.0, x = dx + (s.width - 1) / 2.0;
        if (x < 2 || x > s.width - 3 || y < 4) return -1;
        if (std::abs(dx) < 4 && y < 10) return frame % 2 ? kFlash : kOutline;
        if (y < roof) return kRamp + std::clamp(int(4 + y * 10 / roof), 0, 15);
        return (int(x) % 12 < 2) ? kOutline : accent;
    });
    return pic.img;
}

// A building's footprint cell: a paved slab with a dark rim and a bolt in
// each corner; its shadow falls along the cell's lower and right edges.
IndexedImage footprintCell(int k) {
    IndexedImage img{kCellW, kCellH, std::vector<int>(kCellW * kCellH, -1)};
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
            const bool rim = x == 0 || y == 0 || x == kCellW - 1 || y == kCellH - 1;
            const bool bolt = (x == 3 || x == kCellW - 4) && (y == 3 || y == kCellH - 4);
            const bool seam = (x + k * 7) % 16 == 0;
            img.pixels[size_t(y * kCellW + x)] = rim || bolt ? kOutline : seam ? kRamp + 3 : kRamp + 6 + (x + y) % 2;
        }
    return img;
}

IndexedImage footprintShadow() {
    IndexedImage img{kCellW, kCellH, std::vector<int>(kCellW * kCellH, -1)};
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x)
            if (y >= kCellH - 4 || x >= kCellW - 6) img.pixels[size_t(y * kCellW + x)] = kOutline;
    return img;
}

// A tower's gun: three looks (intact, damaged, wrecked) of five frames.
IndexedImage towerGun(const DemoSpriteSpan& s, int k) {
    const int look = k / 45, frame = k % 45 / 9;
    cPicture pic(s.width, s.height, k % 9);
    const double r = s.width / 2.0 - 1;
    const int body = look == 0 ? accentOf(s.type) : look == 1 ? kBrown : kOutline;
    pic.paint([&](double u, double v, double, double) {
        if (u * u + v * v <= r * r * 0.3) return body;
        if (u > 0 && u < r && std::abs(v) <= 2) return frame > 0 && u > r - 4 ? kFlash : kOutline;
        return -1;
    });
    return pic.img;
}

// Trees stand, shots point along their heading, the rest are bursts that
// grow over their frames.
IndexedImage picture(const DemoSpriteSpan& s, int frame, int heading) {
    cPicture pic(s.width, s.height, heading);
    const int accent = accentOf(s.type);
    const bool tree = s.type >= 224 && s.type <= 245;
    const int frames = s.count / s.headings;
    pic.paint([&](double u, double v, double dx, double dy) {
        if (tree) {
            const double y = dy + s.height / 2.0;
            if (std::abs(dx) <= 3 && y > s.height * 0.7) return kBrown;
            return y < s.height * 0.75 && std::abs(dx) <= y * s.width / (2.2 * s.height) + frame ? (s.type == 244 || s.type == 245 ? kBrown : kGreen) : -1;
        }
        if (s.headings > 1) {
            const double r = s.width / 2.0 - 1;
            return u > -r && u < r && std::abs(v) <= (r - u) / 3 + 1 ? (u > r / 2 ? kFlash : accent) : -1;
        }
        const double rx = s.width / 2.0 * (frame + 2) / (frames + 1), ry = s.height / 2.0 * (frame + 2) / (frames + 1);
        const double d = dx * dx / (rx * rx) + dy * dy / (ry * ry);
        return d <= 1 ? (d < 0.3 ? kFlash : accent) : -1;
    });
    return pic.img;
}

IndexedImage typeSprite(const DemoSpriteSpan& s, int k) {
    const int frame = k / s.headings, heading = k % s.headings;
    switch (s.role) {
    case SPRITE_UNIT_BODY:
    case SPRITE_UNIT_TURRET: return unitPart(s, frame, heading);
    case SPRITE_UNIT_BASE: return unitBase(s);
    case SPRITE_BUILDING: return buildingPicture(s, frame);
    case SPRITE_TOWER_GUN: return towerGun(s, k);
    case SPRITE_PICTURE: return picture(s, frame, heading);
    case SPRITE_SITE: return picture(s, k + 2, 0);
    case SPRITE_CELL: return footprintCell(k);
    case SPRITE_CELL_SHADOW: return footprintShadow();
    default: return IndexedImage{1, 1, {kOutline}};
    }
}

// The pictures of every demo type, at the numbers the types name.
void addTypeSprites(SpriteBankWriter& bank, int first) {
    const int ownerGroup = typePalettes(bank, 8), twoLevelGroup = typePalettes(bank, 2);
    int next = first;
    for (const DemoSpriteSpan& s : demoSpriteSpans()) {
        for (; next < s.first; ++next) bank.addSprite(IndexedImage{1, 1, {kOutline}}, ownerGroup);
        // Shadows carry no palettes: they darken what lies under their shape.
        const bool shadow = s.role == SPRITE_UNIT_BASE || s.role == SPRITE_CELL_SHADOW;
        const int group = shadow ? -1 : s.twoLevel ? twoLevelGroup : ownerGroup;
        for (int k = 0; k < s.count; ++k, ++next)
            if (bank.addSprite(typeSprite(s, k), group) != next)
                throw std::logic_error("demo type pictures out of step with their sprite numbers");
    }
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
    // Sprite 0 stays a plain unit; the types' pictures follow it.
    bank.addSprite(unitImage(0, false), group);
    addTypeSprites(bank, kDemoTypeSpriteFirst);
    for (bool walker : {false, true}) {
        for (int turn = walker ? 0 : 1; turn < 8; ++turn) bank.addSprite(unitImage(turn, walker), group);
        bank.addSprite(shadowImage(walker), -1);
    }
    bank.addSprite(shimmerImage(), -1);
    addDemoBattleInterface(bank, data);
    return bank.build();
}

// Interface panels: bevelled button cells, and a round symbol sprite.
std::vector<uint8_t> menuBank(DataFileWriter& data, const std::vector<uint8_t>& before) {
    // The menu's bank follows the battle sprites' bank (bank 0 of the menu).
    SpriteBankWriter bank;
    bank.setNumberBase(loadLe<int32_t>(&before[12]), loadLe<int32_t>(&before[8]));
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

// The placement markers' colour remaps: a blocked cell's (the key of battle
// constant 115) tints every colour red, a free cell's (the next key) green,
// the brighter the colour the brighter the tint.
SubpaletteRecord markerRemap(int key, bool free) {
    SubpaletteRecord r{key, 1, 1, std::vector<uint16_t>(256)};
    for (int k = 0; k < 256; ++k) {
        const int level = 96 + k * 159 / 255;
        r.colours[size_t(k)] = free ? rgb(level / 4, level, level / 4) : rgb(level, level / 4, level / 4);
    }
    return r;
}

std::vector<uint8_t> subpalettes() {
    std::vector<SubpaletteRecord> records;
    records.push_back(markerRemap(kPlacementMarkerKey, false));
    records.push_back(markerRemap(kPlacementMarkerKey + 1, true));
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
    const std::vector<uint8_t> sprites = spriteBank(data);
    data.addSection("[GRAPH_SPR]", sprites);
    data.addSection("[GRAPH_MENU]", menuBank(data, sprites));
    addDemoInterfaceSprites(data, sprites);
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

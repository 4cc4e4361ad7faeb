// The eight-side melee: 128 x 128 cells, eight armies of 256 units in the
// corners and edge middles, every side the enemy of every other. The battle
// benchmark and the headless runner play it at full size.
#include <cstdio>

#include "demo_maps.h"
#include "tileset_writer.h"
#include "world/cell_grid.h"

namespace {

constexpr int kSize = 128;
constexpr int kArmy = 16;  // an army is a block of 16 x 16 units

tMapObject unitAt(int player, uint16_t type, int x, int y) {
    tMapObject r;
    r.player = uint8_t(player);
    r.type = type;
    r.x = uint8_t(x);
    r.y = uint8_t(y);
    return r;
}

}  // namespace

MapFileParts meleeMap() {
    MapFileParts m;
    m.header = makeMapHeader(kSize, kSize);
    std::snprintf(m.header.title, sizeof m.header.title, "%s", "Melee");
    m.terrain.assign(size_t(kSize) * kSize, 0);
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y) m.terrain[size_t(x) * kSize + size_t(y)] = uint16_t((x * 5 + y * 11) % 4);
    const int corners[3] = {4, 56, 108};
    const uint16_t human[3] = {2, 4, 6};
    const uint16_t robot[3] = {26, 29, 30};
    MapBody body;
    body.scenario = true;  // no locations or triggers: the armies fight it out
    int player = 0;
    for (int gy = 0; gy < 3; ++gy)
        for (int gx = 0; gx < 3; ++gx) {
            if (gx == 1 && gy == 1) continue;  // the middle stays open: they meet there
            const int x0 = corners[gx], y0 = corners[gy];
            m.players.push_back(makeMapPlayer(player, PLKIND_COMPUTER, player, x0 + kArmy / 2, y0 + kArmy / 2));
            body.markers.push_back(unitAt(player, 137, x0 + kArmy / 2, y0 + kArmy / 2));
            const uint16_t* kinds = player % 2 ? robot : human;
            for (int k = 0; k < kArmy * kArmy; ++k)
                body.objects.push_back(unitAt(player, kinds[k % 3], x0 + k % kArmy, y0 + k / kArmy));
            ++player;
        }
    m.players[0].kind = PLKIND_HUMAN;
    for (int p = 0; p < 8; ++p)
        for (int q = 0; q < 8; ++q) m.players[size_t(p)].stance[q] = p == q ? STATUS_ALLY : STATUS_ENEMY;
    setMapBody(m, body);
    return m;
}

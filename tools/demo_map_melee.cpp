// The eight-side melee: 128 x 128 cells, eight armies of 256 units in the
// corners and edge middles, every side the enemy of every other. The battle
// benchmark and the headless runner play it at full size.
#include "demo_maps.h"

namespace {

constexpr int kSize = 128;
constexpr int kArmy = 16;  // an army is a block of 16 x 16 units

}  // namespace

MapFileParts meleeMap() {
    MapFileParts m = titledMap(kSize, kSize, "Melee");
    varyGround(m, 5, 11);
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
            // Every army is a seat that the player or a computer may take; its
            // side (0 human, 1 robot) is what its units are.
            m.players.push_back(makeMapPlayer(player, PLKIND_HUMAN, player % 2, x0 + kArmy / 2, y0 + kArmy / 2));
            body.markers.push_back(placed(uint8_t(player), 137, x0 + kArmy / 2, y0 + kArmy / 2));
            const uint16_t* kinds = player % 2 ? robot : human;
            for (int k = 0; k < kArmy * kArmy; ++k)
                body.objects.push_back(placed(uint8_t(player), kinds[k % 3], x0 + k % kArmy, y0 + k / kArmy));
            ++player;
        }
    makeEnemies(m.players);
    setMapBody(m, body);
    return m;
}

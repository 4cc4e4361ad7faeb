// The wind, fire spread and smoke drift.
#include "world/combat/wind_fire.h"

#include <bitset>

#include "base/random.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/combat/damage.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/life/object_creation.h"

// Keeps one shared wind that wanders turn by turn, and applies it to burning trees and drifting
// smoke. updateWind is the only code here that changes the record; the fire and smoke functions
// just read it, so they act on the wind as of its last call. Strength below 10 counts as calm for
// both, and the heading then has no effect. Everything starts at zero, so the wind stays calm
// until a goal is drawn. Random draws come from the shared generator, so reordering them changes
// the results that follow.
tWind wind;

namespace {

// Spread weights: index 0 calm, 1 + windDir otherwise; [row dy + 1][column dx + 1].
constexpr uint8_t kSpreadWeights[17][3][3] = {
    {{2, 2, 2}, {2, 5, 2}, {2, 2, 2}},  // 0 calm
    {{5, 6, 5}, {0, 5, 0}, {0, 0, 0}},  // 1 N
    {{3, 6, 5}, {0, 5, 2}, {0, 0, 0}},  // 2
    {{0, 5, 6}, {0, 5, 5}, {0, 0, 0}},  // 3
    {{0, 2, 5}, {0, 5, 6}, {0, 0, 3}},  // 4
    {{0, 0, 5}, {0, 5, 6}, {0, 0, 5}},  // 5 E
    {{0, 0, 3}, {0, 5, 6}, {0, 2, 5}},  // 6
    {{0, 0, 0}, {0, 5, 5}, {0, 5, 6}},  // 7
    {{0, 0, 0}, {0, 5, 2}, {3, 6, 5}},  // 8
    {{0, 0, 0}, {0, 5, 0}, {5, 6, 5}},  // 9 S
    {{0, 0, 0}, {2, 5, 0}, {5, 6, 3}},  // 10
    {{0, 0, 0}, {5, 5, 0}, {6, 5, 0}},  // 11
    {{3, 0, 0}, {6, 5, 0}, {5, 2, 0}},  // 12
    {{5, 0, 0}, {6, 5, 0}, {5, 0, 0}},  // 13 W
    {{5, 2, 0}, {6, 5, 0}, {3, 0, 0}},  // 14
    {{6, 5, 0}, {5, 5, 0}, {0, 0, 0}},  // 15
    {{5, 6, 3}, {2, 5, 0}, {0, 0, 0}},  // 16
};

// Smoke drift in pixels by windDir: [strong][heading], strong = strength 50 or more.
constexpr int8_t kSmokeDx[2][16] = {{0, 2, 3, 3, 4, 3, 3, 2, 0, -2, -3, -3, -4, -3, -3, -2},
                                    {0, 3, 5, 6, 7, 6, 5, 3, 0, -3, -5, -6, -7, -6, -5, -3}};
// Negative is up the screen; the steps are about half of those in x, since cells are half as high
// as wide.
constexpr int8_t kSmokeDy[2][16] = {{-2, -2, -1, -1, 0, 1, 1, 2, 2, 2, 1, 1, 0, -1, -1, -2},
                                    {-3, -3, -2, -1, 0, 1, 2, 3, 3, 3, 2, 1, 0, -1, -2, -3}};

// Wraps any value into 0..15, negatives included (-1 gives 15), so the table lookups stay in
// bounds.
int heading(int32_t v) { return int(v & 15); }

void turnHeading() {
    if (wind.windDirDelay > 0) {
        --wind.windDirDelay;
        return;
    }
    if (wind.windDir == wind.windDirGoal) {
        if (rnd->nextInt(1000) < 200) wind.windDirGoal = rnd->nextInt(16);  // draw: wind heading goal
    } else {
        const int32_t gap = wind.windDir > wind.windDirGoal ? wind.windDir - wind.windDirGoal
                                                            : wind.windDirGoal - wind.windDir;
        // Takes the shorter way round the 16 headings: from 14 to 2 the gap is 12, so it steps up
        // through 15, 0 and 1.
        const bool down = wind.windDir > wind.windDirGoal ? gap < 8 : gap >= 8;
        // Adding 15 is a step of -1 that never goes negative: 0 becomes 15.
        wind.windDir = (wind.windDir + (down ? 15 : 1)) % 16;
    }
    // Set after a failed goal draw too, so a steady heading is reconsidered only after another
    // wait.
    wind.windDirDelay = 10 + rnd->nextInt(40);  // draw: wind heading delay
}

void changeStrength() {
    if (wind.windStrengthDelay > 0) {
        --wind.windStrengthDelay;
        return;
    }
    if (wind.windStrength == wind.windStrengthGoal) {
        if (rnd->nextInt(1000) < 200) {                      // draw: wind strength change
            wind.windStrengthGoal = rnd->nextInt(100);       // draw: wind strength goal
            wind.windStrengthDelay = rnd->nextInt(5);        // draw: wind strength delay
        } else {
            wind.windStrengthDelay = 10 + rnd->nextInt(40);  // draw: wind strength delay
        }
        return;
    }
    // Steps of one cannot overshoot, so the equality test above is sure to be met.
    wind.windStrength += wind.windStrength < wind.windStrengthGoal ? 1 : -1;
    wind.windStrengthDelay = rnd->nextInt(5);  // draw: wind strength delay
}

bool spreadsTo(const tObject& o) {
    return o.state != ST_DD_STATIC && o.state != ST_DD_INFRA && !(o.tipo >= 244 && o.tipo <= 254);
}

// Picks one of effect types 98 to 100 and places it at the object's pixel position plus its type's
// fire offset.
void smallFire(const tObject& o) {
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    tFxSpawn s;
    s.type = s.kind = uint16_t(98 + rnd->nextInt(3));  // draw: small fire
    s.player = kNeutralPlayer;
    s.dxPix = int16_t(o.xPix + t.spriteFireX());
    s.dyPix = int16_t(o.yPix + t.spriteFireY());
    createFx(s);
}

}  // namespace

// Strength 30 with heading 4 gives row 5, where the east neighbour weighs 6 and the west 0. The
// result refers to the constant table, so it stays valid.
const uint8_t (&spreadWeights(int strength, int dir))[3][3] {
    return kSpreadWeights[strength <= 9 ? 0 : 1 + heading(dir)];
}

// The two helpers use the generator unchecked, so this test has to come first.
void updateWind() {
    if (!rnd) return;
    turnHeading();
    changeStrength();
}

// The centre weight is 5 in every row, so the tree's own cell is handled like its neighbours and
// the tree can burn itself down.
void spreadFire(uint16_t tree) {
    if (!rnd || !cellGrid || !objectLists || !objectLists->isUnit(tree)) return;
    const auto& w = spreadWeights(wind.windStrength, wind.windDir);
    const int x = objectPool[tree].xCel, y = objectPool[tree].yCel;
    // One slot per cell of the 3x3 block is enough, as a cell adds at most one id.
    uint16_t handled[9] = {};
    int count = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // Neighbours outside the grid are skipped rather than wrapped.
            if (w[dy + 1][dx + 1] == 0 || !battleMapSize.onMap(x + dx, y + dy)) continue;
            const uint16_t id = cellGrid->objTer(x + dx, y + dy);
            if (!id || !spreadsTo(objectPool[id])) continue;
            bool seen = false;
            // An object covering several cells is hurt once, by the first weighted cell in row
            // order: under wind row 1, one on the top left and top cells takes 5, not 6.
            for (int k = 0; k < count; ++k) seen = seen || handled[k] == id;
            if (seen) continue;
            handled[count++] = id;
            damageObject(id, w[dy + 1][dx + 1], 0);
            if (typeInfoOrEmpty(objectPool[id].tipo).kind != TYPEKIND_BUILDING) scatterFromDanger(id, true);
            // The state is read after the damage, so a change made by it counts here.
            if (id != tree && objectPool[id].state != ST_TREE_BURNING) smallFire(objectPool[id]);
        }
}

void driftSmoke(uint16_t fx) {
    if (!rnd || !objectLists || !objectLists->isFx(fx)) return;
    tObject& e = objectPool[fx];
    const int strength = wind.windStrength, dir = heading(wind.windDir);
    if (strength < 10) {
        e.xPix = int16_t(e.xPix + rnd->nextInt(3) - 1);  // draw: smoke x
        e.yPix = int16_t(e.yPix + rnd->nextInt(3) - 6);  // draw: smoke y
    } else {
        const int strong = strength >= 50 ? 1 : 0;
        // At strength 60 and heading 4 the smoke moves 6 to 8 pixels right and at most 1 up or
        // down; the steady rise of calm air is gone.
        e.xPix = int16_t(e.xPix + rnd->nextInt(3) - 1 + kSmokeDx[strong][dir]);  // draw: smoke x
        e.yPix = int16_t(e.yPix + rnd->nextInt(3) - 1 + kSmokeDy[strong][dir]);  // draw: smoke y
    }
    e.flags |= OBJF_REDRAW;
}

int32_t windValue() { return wind.windStrength; }

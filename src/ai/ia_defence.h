// What the computer player's defence and auxiliary defence modules share: the
// defence constants by difficulty, work and side, the side's tower, builder
// and mine order, and the attack layers of a unit.
#pragma once
#include <cstdint>

#include "ai/ia.h"
#include "ai/ia_support.h"
#include "base/random.h"
#include "objects/object.h"
#include "objects/type_info.h"
#include "world/economy/research_tree.h"
#include "world/player_table.h"

namespace iadefence {

// A candidate cell or block scored this low is never taken.
constexpr int32_t kDefRejected = -99999999;

constexpr int32_t kTechLadder[2][9] = {{16, 18, 19, 20, 21, 22, 23, 24, 24},
                                       {96, 98, 98, 99, 100, 101, 102, 103, 104}};
constexpr int32_t kCleanReload[3] = {240, 120, 60};
constexpr int32_t kTurretIncome[3] = {1500, 2250, 3000};
constexpr int32_t kMineIncome[2] = {2500, 4000};
constexpr int32_t kTurretSpacing[3] = {8, 6, 4};
constexpr float kTroopFactor[3] = {0.25f, 0.4f, 0.6f};
// Cells a mine needs free around its cell, by side.
constexpr int32_t kMinePattern[2][5][2] = {{{0, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}},
                                           {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

constexpr int32_t kTowerHuman = 18, kTowerRobot = 42, kTowerRobotAir = 43;
constexpr uint16_t kBuilder[2] = {0, 25};
constexpr uint8_t kMineOrder[2] = {ORDEM_INSTALL_MINE, ORDEM_INSTALL_FREEZE};
constexpr int32_t kResearchTowers[2] = {7, 87};
constexpr int32_t kResearchAirTowers = 88;
constexpr int32_t kResearchMines[2] = {28, 107};
// A mine's price is the builder type's word at 613.
constexpr size_t kMinePriceAt = 613;
constexpr int32_t kMaxMines = 100;

constexpr int32_t kDefRunning = 13;
constexpr int32_t kDefPrior = 15;
constexpr int32_t kAuxPrior = 30;
constexpr int32_t kUrgentPrior = 100;
// Posts: a block that just received a unit rests this many module runs.
constexpr uint8_t kPostRest = 10;

inline int32_t sideOf(int32_t player) {
    const tPlayerInfo* info = players ? players->info(player) : nullptr;
    return info && info->side == 1 ? 1 : 0;
}
inline int32_t difficultyIndex(int32_t difficulty) { return difficulty < 0 ? 0 : difficulty > 2 ? 2 : difficulty; }
inline bool completed(int32_t research, int32_t player) {
    return researchTree && researchTree->isCompleted(research, player) != 0;
}
inline bool allowed(int32_t research, int32_t player) {
    return researchTree && researchTree->isAllowed(research, player) != 0;
}
// The knowledge's 16-bit counters hold values up to 65,535.
inline int32_t u16Of(int16_t v) { return uint16_t(v); }

// The other players whose strength the player weighs: met, not hidden and not
// allied (and still playing when the caller asks).
inline bool weighedRival(int32_t player, int32_t other, bool mustPlay) {
    if (other == player || !players || other < 0 || other >= players->count()) return false;
    const tPlayerState* me = players->state(player);
    const tPlayerInfo* info = players->info(other);
    const tPlayerState* s = players->state(other);
    if (!me || !info || !s || me->met[other] == 0 || info->hidden != 0) return false;
    if (mustPlay && s->battleStatus != PLSTATUS_PLAYING) return false;
    return players->relation(other, player) != STATUS_ALLY;
}

inline bool isGroundType(int32_t type) { return typeInfoOrEmpty(type).ground == 1; }

// Bit 0: the unit can engage ground targets; bit 1: air targets. The main
// weapon counts for combat units and finished towers, the second one for
// the air-attacking types once their research is done; a player who lost
// engages nothing.
inline int32_t attackLayers(uint16_t unit) {
    if (!isObjectIdInRange(unit)) return 0;
    const tObject& o = objectPool[unit];
    if (players && players->battleStatus(o.player) == PLSTATUS_LOST) return 0;
    const tTypeInfo& t = typeInfoOrEmpty(o.tipo);
    const int32_t type = o.tipo;
    int32_t layers = 0;
    const bool combatType = (type >= 0 && type <= 11) || (type >= 25 && type <= 35) || (type >= 49 && type <= 51);
    const bool tower = type == kTowerHuman || type == kTowerRobot || type == kTowerRobotAir;
    if (combatType || (tower && o.state != ST_INCOMPLETE && o.state != ST_DEMOLISHED)) layers |= t.weaponMask[0];
    bool second = type == 10;
    if (type == 9) second = completed(41, o.techOwner);
    if (type == 28) second = completed(114, o.techOwner);
    if (type == 33) second = completed(116, o.techOwner);
    if (second) layers |= t.weaponMask[1];
    return layers & 3;
}

}  // namespace iadefence

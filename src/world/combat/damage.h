// Damage and death of objects: armour, shields and multipliers, the alerts and
// messages of an attack, the kill, and what a survivor does next.
#pragma once
#include <cstdint>

#include "world/player_table.h"

// Calls into the interface, the effect code and the computer players, which
// lie above the damage code (installed at start-up). Each may stay empty in a headless
// run; none of them changes the synchronised state through its answer except
// those marked "sim", which report an empty hook when asked.
struct tDamageHooks {
    void (*blinkObject)(uint16_t id) = nullptr;
    void (*ping)(int x, int y, uint16_t id) = nullptr;
    void (*attackAlert)(int x, int y, uint16_t id, int kind) = nullptr;
    // A message line (not displaceable) with its interface sound.
    void (*showMessage)(const char* text, int32_t sound) = nullptr;
    // The interface's selection kind, and the two ways a retreating unit
    // leaves the local selections.
    int (*selectionKind)() = nullptr;
    void (*toggleSelection)(uint16_t id) = nullptr;
    int (*partnerSelectionCount)() = nullptr;
    void (*removePartnerSelection)(uint16_t id) = nullptr;
    void (*markObjectCells)(uint16_t id) = nullptr;
    void (*unitGroupsRemove)(uint16_t id) = nullptr;
    // sim: the object services of the effect code.
    void (*spawnDeathEffect)(uint16_t id) = nullptr;
    void (*setCritterHostile)(uint16_t id, int hostile) = nullptr;
    void (*unmaskCritter)(uint16_t id) = nullptr;
    // sim: tells the computer players.
    void (*aiEvent)(int32_t player, int32_t event, uint16_t id, int x, int y) = nullptr;
    // An observer of every hit: the object hit and the unit or building whose
    // effect hit it (0 when none stands behind it). It changes nothing.
    void (*struck)(uint16_t target, uint16_t source) = nullptr;
};
extern tDamageHooks damageHooks;

// The debug command's invulnerability switch, per player who set it: objects
// of that player take no damage.
constexpr int kDamageDebugPlayers = 9;
extern bool debugInvulnerable[kDamageDebugPlayers];

// Attack messages: the last message time per attacking player (interface
// state of the whole battle), and how far apart they must be.
constexpr uint32_t kAttackMessageTicks = 600;
void resetAttackMessages();

struct tObject;
// The object's armour with research and maintenance, as combat applies it
// (0..255); the unit panel shows the same figure.
int armourOf(const tObject& o);

// Hurts object `target` by `damage` through effect `fx` (0: no effect).
void damageObject(uint16_t target, int damage, uint16_t fx);
// Gives the object its death order unless it is dying already.
void killObject(uint16_t id);
// Ends the object without damage; `player` is credited with the kill, `cause`
// 1..3 goes into the death order.
void destroyObject(uint16_t id, int32_t player, int32_t cause);
// The damage that hit points take from `damage` after armour (step of
// damageObject, shared with the weapon rules): 0 for no damage, at least 1.
int32_t armouredDamage(uint16_t target, int32_t damage, uint16_t fx);
// A fighting unit in danger (a cloud, a burning neighbour) that finds a safe
// cell gets ORDEM_SCATTER_AUTO; under ORDEM_ATTACK only when its target stays
// in weapon range of that cell. Critters' ORDEM_ABOMINABLE counts when asked.
bool scatterFromDanger(uint16_t id, bool includeAbominable);

// The per-type ability handlers that the ability dispatch calls each turn:
// upkeep of charges and toggles, the automatic rules, and the instant
// abilities (teleport, nova, disguise), the airstrike's bombs, the countdown
// building and the volley of type 28.
#pragma once
#include <cstdint>

// Upkeep, per turn, when the type's research is completed.
void chargeAirstrike(uint16_t id);       // type 8
void chargeArmour(uint16_t id);          // type 6
void drainNitro(uint16_t id);            // type 2
void chargeReserve(uint16_t id);         // type 2
void drainFastRepeat(uint16_t id);       // type 4
void drainInvulnerability(uint16_t id);  // type 7
void drainStealth(uint16_t id);          // type 10
void drainNapalm(uint16_t id);           // type 5
void drainQuadDamage(uint16_t id);       // type 28
void drainDisguise(uint16_t id);         // types 26, 51
void chargeArmourFixed(uint16_t id);     // type 35
void upkeepAmplify(uint16_t id);         // type 34
void chargeMissile(uint16_t id);         // building 12
// The refinery research completed: building 12 at work has its missile ready.
void fillMissileCharge(uint16_t id);
void chargeSilo(uint16_t id);            // building 36, first charge
void chargeSilo2(uint16_t id);           // building 36, second charge

// Automatic rules, per turn, for units with automatic abilities on.
void autoNitro(uint16_t id);             // type 2
void autoFastRepeat(uint16_t id);        // type 4
void autoNapalm(uint16_t id);            // type 5
void autoInvulnerability(uint16_t id);   // type 7
void autoStealth(uint16_t id);           // type 10
void autoNova(uint16_t id);              // type 27
void autoQuadDamage(uint16_t id);        // type 28
void autoTeleportHome(uint16_t id);      // type 32
void autoAmplify(uint16_t id);           // type 34

// Firing hooks: a disguised type 51 shows itself; a critter (type 50) fired.
void endDisguise(uint16_t id);
void critterFired(uint16_t id);

// Instant abilities and the other per-type entry points.
void teleport(uint16_t id, int x, int y);  // type 32
void nova(uint16_t id);                    // type 27: 32 shards
void disguise(uint16_t id);                // types 26 -> 51
void dropBomb(uint16_t plane, uint16_t value);  // type 8 in its airstrike
void stepCountdown(uint16_t id);           // type 63, per turn in ST_COUNTDOWN
void autoVolley(uint16_t id);              // type 28, every step

// Fields of the abilities in the kind-specific area (16.16 charges).
enum : uint16_t {
    OFS_ARMOUR_CHARGE = 160,     // int32: types 6 and 35
    OFS_VOLLEY_TARGET = 161,     // uint16: type 28, its last automatic target
    OFS_SILO_CHARGE2 = 211,      // int32: type 36, second charge
};

// The object operations of the ability orders (starting an order calls them).
void teleportTo(uint16_t unit, int x, int y);
void novaBlast(uint16_t unit);
void raiseShield(uint16_t unit);
void removeUnitShield(uint16_t unit);
void setCamouflage(uint16_t unit, bool on);
// Drops the flag the gatherer carries (put back on the map).
void releaseCarriedFlag(uint16_t unit);

// The unit leaves its order for guard where its order cell is.
void sendToGuard(uint16_t id);

// The whole-points answer of the threshold rule of the automatic abilities:
// more targets than the threshold, or any target while badly hurt.
bool thresholdRule(int32_t targets, int threshold, int32_t hp, int32_t maxHp);

// Interface calls of the behaviours (messages, pings, selections). None
// changes the synchronised state: an empty entry does nothing.
// The sound entry of a message that plays none.
constexpr int32_t kNoSound = -1;
struct tBehaviourHooks {
    // A text of the string table in the message lines with the sound of
    // constants entry `sound` (kNoSound: none); `history` also files it in the
    // message history.
    void (*showText)(int32_t text, int32_t sound, bool history) = nullptr;
    void (*ping)(int x, int y) = nullptr;  // forced minimap ping
    void (*blinkObject)(uint16_t id) = nullptr;
    void (*attackAlert)(int x, int y, uint16_t id, int kind) = nullptr;
    void (*toggleSelection)(uint16_t id) = nullptr;
    void (*removePartnerSelection)(uint16_t id) = nullptr;
    void (*addPartnerSelection)(uint16_t id) = nullptr;
    void (*markObjectCells)(uint16_t id) = nullptr;
};
extern tBehaviourHooks behaviourHooks;

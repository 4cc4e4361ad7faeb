// Ability energy (sp): the per-turn refill and its research gating, the upkeep
// of a held effect, the automatic shield, the self-repair of robot buildings,
// and the per-turn dispatch to each type's ability handlers.
#pragma once
#include <cstdint>

struct tObject;
struct tTypeInfo;

// Per turn, every unit and building: energy, upkeep, self-repair, the type's
// per-turn ability.
void abilityTurn(uint16_t id);
// abilityTurn for a live unit or building whose type record the turn pass
// already holds (the type of `o`).
void abilityTurn(uint16_t id, tObject& o, const tTypeInfo& t);
// Per turn, every object (acts on units with automatic abilities on).
void autoAbilities(uint16_t id);
// The types with an automatic ability or a shield, a bit per type: for the
// others autoAbilities does nothing, and the turn pass leaves out the call.
inline constexpr uint64_t kAutoAbilityTypeMask = uint64_t(1) << 2 | uint64_t(1) << 4 | uint64_t(1) << 5 |
                                                 uint64_t(1) << 7 | uint64_t(1) << 10 | uint64_t(1) << 27 |
                                                 uint64_t(1) << 28 | uint64_t(1) << 32 | uint64_t(1) << 33 |
                                                 uint64_t(1) << 34 | uint64_t(1) << 35;
inline bool mayRunAutoAbilities(uint16_t type) { return type < 64 && (kAutoAbilityTypeMask >> type & 1) != 0; }
// Whether the research of any of the unit type's automatic abilities is done
// for its tech owner (false for a type without one).
bool anyAutoAbilityResearched(const tObject& o);
// False where autoAbilities would end at its first tests: a type with neither
// a shield nor a researched automatic ability. The turn pass asks it inline.
bool autoAbilitiesMayAct(const tObject& o);
// Per turn, types 33..35 after their research: the automatic shield.
void autoShield(uint16_t id);
// The energy cap in whole points: the type's ability cost when its gating
// research is completed by the tech owner, 0xFFFF otherwise (no ability).
uint16_t abilityCapacity(const tObject& obj);
// Whether the research that opens the unit type's ability is done for its tech owner.
bool abilityResearched(const tObject& o);
// Per turn, robot-side buildings repairing themselves (paid hit points).
void selfRepair(uint16_t id);
// Per turn, types 33..35 after their research: pays for the held effect.
void holdUpkeep(uint16_t id);

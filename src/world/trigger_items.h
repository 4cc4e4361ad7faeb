// The fields of a trigger item and the two routines every condition and action
// uses: the player-mask expansion and the unit-selector match.
#pragma once
#include <cstdint>

#include "world/trigger_data.h"

// Player mask bits beyond players 0..7.
constexpr uint16_t TRIGPL_EVENT_PLAYER = 0x100;
constexpr uint16_t TRIGPL_ALL = 0x1000;
// firstPlayer's answer when the mask names nobody.
constexpr int32_t kNoTriggerPlayer = 8;

// Unit selectors beyond the type ids 0..51.
enum : uint16_t {
    SEL_GROUND = 52,
    SEL_AIR = 53,
    SEL_BUILDING = 54,
    SEL_ANY = 55,
    SEL_GROUP = 56,   // + group 0..7
    SEL_HERO = 64,    // + hero record 0..7
    SEL_BOX = 72,     // + box kind 0..7
    SEL_FLAG = 80,
    SEL_CRITTER = 81,
};

// An item's fields decoded from its stored bytes (4..28 of the map record).
struct tItemFields {
    uint8_t kind = 0;  // code in bits 0..6, bit 7 on actions
    uint16_t playersA = 0, playersB = 0, selector = 0;
    uint8_t location = 0, location2 = 0, research = 0, valueByte = 0, op = 0;
    uint8_t minutes = 0, seconds = 0, comparison = 0, index = 0, perPlayer = 0;
    int32_t value = 0;
    int code() const { return kind & 0x7F; }
};
tItemFields decodeItem(const tTriggerItem& item);
// Writes the fields back into the item's bytes (the built-in rule sets, tests).
void encodeItem(const tItemFields& fields, tTriggerItem& item);
// The item's text inside the blob (always terminated: the blob ends in a NUL),
// or "" when it has none.
const char* itemText(const cTriggers& triggers, const tTriggerItem& item);

// Players named by `mask` for evaluated player `p`: only players with a row
// who are still playing.
void playerSet(uint16_t mask, int32_t p, bool out[8]);
// The first player the mask names (bit 8: p, whatever his status), or
// kNoTriggerPlayer.
int32_t firstPlayer(uint16_t mask, int32_t p);
// 0 when the object does not match the selector for player p, else 1, or the
// carried marker's id for the box and flag selectors.
uint16_t matchesSelector(uint16_t id, uint16_t selector, int32_t p);

// The map's hero records: the block a scenario map carries after its terrain,
// one record a hero, and the record that a hero unit plays.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kHeroRecords = 8;
constexpr size_t kHeroBlockBytes = 544;

#pragma pack(push, 1)
struct tHeroInfo {
    char name[32];
    uint16_t unitId;
    uint16_t maxHp;
    uint8_t colour, armour, range, sight, picture;
    uint8_t selectVoices[8], orderVoices[8], attackVoices[8];
    uint8_t selectCount, orderCount, attackCount;
};
#pragma pack(pop)
static_assert(sizeof(tHeroInfo) == 68);
static_assert(sizeof(tHeroInfo) * kHeroRecords == kHeroBlockBytes);

// The record that a unit of hero variant `variant` plays; nullptr for a unit
// that plays none (the no-hero variant, or a record without hit points) and
// while no scenario data holds the records. The records are kept with the scenario's trigger data, which saves
// them with its block.
const tHeroInfo* heroRecord(int variant);

// A hero record's weapon range, sight radius and maximum hit points; 0 for a
// variant that plays no record and while no scenario data holds the records
// (a maximum of 0 lets the type's stand).
uint8_t heroRange(int variant);
uint8_t heroSight(int variant);
uint16_t heroMaxHp(int variant);

// A hero's values, read from its record.
#include "world/map/hero_records.h"

// Each getter looks the record up afresh through heroRecord and turns a null record into 0, so
// callers need no check.
uint8_t heroRange(int variant) {
    const tHeroInfo* hero = heroRecord(variant);
    return hero ? hero->range : 0;
}

uint8_t heroSight(int variant) {
    const tHeroInfo* hero = heroRecord(variant);
    return hero ? hero->sight : 0;
}

uint16_t heroMaxHp(int variant) {
    const tHeroInfo* hero = heroRecord(variant);
    return hero ? hero->maxHp : 0;
}

// An object's maximum hit points: its hero record's when it plays one, else
// its type's.
#include "world/map/max_hit_points.h"

#include "objects/object.h"
#include "objects/type_info.h"
#include "world/map/hero_records.h"

uint16_t maxHpOf(const tObject& o) {
    const tHeroInfo* hero = heroRecord(o.variant);
    if (hero && hero->maxHp != 0) return hero->maxHp;
    return typeInfoOrEmpty(o.tipo).maxHp;
}

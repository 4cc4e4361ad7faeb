// The battle map the battle plays, and the decoding of its file's object and
// marker records.
#include "world/map/battle_map.h"

#include "base/byte_codec.h"

cBattleMap* battleMap = nullptr;

tMapObject decodeMapObject(const uint8_t* at) {
    tMapObject r;
    r.player = at[0];
    r.type = loadLe<uint16_t>(at + 1);
    r.x = at[3];
    r.y = at[4];
    r.hp = loadLe<uint16_t>(at + 5);
    r.energy = loadLe<uint16_t>(at + 7);
    r.value = loadLe<int32_t>(at + 9);
    r.index = loadLe<int32_t>(at + 13);
    r.groups = at[17];
    return r;
}

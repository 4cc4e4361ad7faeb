// Trigger item fields, player masks and unit selectors.
#include "world/trigger_items.h"

#include "base/byte_codec.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/type_info.h"
#include "world/player_table.h"

// The offsets are the stored layout and must match encodeItem exactly. The wider fields start at
// odd offsets (1, 3, 5, 17), hence the little-endian loads instead of a struct laid over the
// bytes.
tItemFields decodeItem(const tTriggerItem& item) {
    const uint8_t* b = item.body;  // byte k of the body is byte k + 4 of the record
    tItemFields f;
    f.kind = b[0];
    f.playersA = loadLe<uint16_t>(b + 1);
    f.playersB = loadLe<uint16_t>(b + 3);
    f.selector = loadLe<uint16_t>(b + 5);
    f.location = b[7];
    f.location2 = b[8];
    f.research = b[9];
    f.valueByte = b[10];
    f.op = b[11];
    f.minutes = b[12];
    f.seconds = b[13];
    f.comparison = b[14];
    f.index = b[15];
    f.perPlayer = b[16];
    f.value = loadLe<int32_t>(b + 17);
    return f;
}

// Writes body bytes 0 to 20 only; whatever else the item holds, its text offset included, keeps
// its value.
void encodeItem(const tItemFields& f, tTriggerItem& item) {
    uint8_t* b = item.body;
    b[0] = f.kind;
    storeLe<uint16_t>(b + 1, f.playersA);
    storeLe<uint16_t>(b + 3, f.playersB);
    storeLe<uint16_t>(b + 5, f.selector);
    b[7] = f.location;
    b[8] = f.location2;
    b[9] = f.research;
    b[10] = f.valueByte;
    b[11] = f.op;
    b[12] = f.minutes;
    b[13] = f.seconds;
    b[14] = f.comparison;
    b[15] = f.index;
    b[16] = f.perPlayer;
    storeLe<int32_t>(b + 17, f.value);
}

const char* itemText(const cTriggers& triggers, const tTriggerItem& item) {
    // The sign is tested first, because a negative offset cast to size_t would turn into a huge
    // number.
    if (item.textOffset < 0 || size_t(item.textOffset) >= triggers.textBlob.size()) return "";
    return triggers.textBlob.data() + item.textOffset;
}

namespace {

// Has no test for a negative number: the callers pass 0 to 7 only. Without a player table nobody
// is playing.
bool stillPlaying(int32_t p) {
    return players && p < players->count() && players->battleStatus(p) == PLSTATUS_PLAYING;
}

}  // namespace

// Bits 9 to 11 are ignored, and so is bit 8 when p is not 0 to 7. Mask 0x105 with p = 3 sets
// players 0, 2 and 3, each only if still playing.
void playerSet(uint16_t mask, int32_t p, bool out[8]) {
    for (int i = 0; i < 8; ++i) out[i] = false;
    for (int b = 0; b <= 12; ++b) {
        if (!(mask >> b & 1)) continue;
        if (b < 8) out[b] = stillPlaying(b);
        else if (b == 8 && p >= 0 && p < 8) out[p] = stillPlaying(p);
        else if (b == 12)
            for (int i = 0; i < 8; ++i) out[i] = out[i] || stillPlaying(i);
    }
}

int32_t firstPlayer(uint16_t mask, int32_t p) {
    // Bit 8 wins over the player bits: mask 0x106 with p = 5 gives 5, not 1.
    if (mask & TRIGPL_EVENT_PLAYER) return p >= 0 && p < 8 ? p : kNoTriggerPlayer;
    for (int b = 0; b < 8; ++b)
        if ((mask >> b & 1) && stillPlaying(b)) return b;
    return kNoTriggerPlayer;
}

namespace {

// The carried marker of a box or flag carrier (types 1 and 31), or 0.
uint16_t carriedMarker(const tObject& o) {
    if (o.tipo != 1 && o.tipo != 31) return 0;
    const uint16_t fx = o.get<uint16_t>(OFS_CARRIED_COUNT);
    // The field is read as an object id here. It must be a live effect before matchCarried uses it
    // as a pool index.
    return objectLists && objectLists->isFx(fx) ? fx : 0;
}

uint16_t matchCarried(const tObject& o, uint16_t selector, int32_t p) {
    const uint16_t fx = carriedMarker(o);
    if (!fx) return 0;
    const tObject& m = objectPool[fx];
    // A flag must belong to p, while a box matches for any player. Box selectors map onto marker
    // types in order: 75 is box kind 3, so type 181.
    if (selector == SEL_FLAG) return m.tipo == 186 && m.player == p ? fx : 0;
    return m.tipo == 178 + (selector - SEL_BOX) ? fx : 0;
}

}  // namespace

uint16_t matchesSelector(uint16_t id, uint16_t selector, int32_t p) {
    const tObject* o = findObject(id);
    if (!o || o->state == ST_DYING) return 0;
    const tTypeInfo* t = o->info();
    if (!t) return 0;
    const uint16_t type = o->tipo;
    // The type, ground, air, building and any selectors all rest on this: neutral objects and
    // types from 52 up never match them.
    const bool own = o->player == p && p != PLAYER_NEUTRAL && type < 52;
    const bool unit = t->kind == TYPEKIND_UNIT;
    if (selector < 52) return own && type == selector;
    switch (selector) {
    case SEL_GROUND: return own && unit && t->ground == 1;
    case SEL_AIR: return own && unit && t->ground != 1;
    case SEL_BUILDING: return own && t->kind == TYPEKIND_BUILDING;
    case SEL_ANY: return own;
    default: break;
    }
    // These range tests work only in rising order, with everything below 56 already answered.
    // Selector 58 is group 2 and 66 is hero record 2; neither looks at the owner.
    if (selector < SEL_HERO) return unit && o->trigGroup == selector - SEL_GROUP;
    if (selector < SEL_BOX) return unit && o->variant == selector - SEL_HERO;
    if (selector <= SEL_FLAG) return matchCarried(*o, selector, p);
    return 0;
}

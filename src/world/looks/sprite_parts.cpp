// Turning, animation and pose setting of sprite parts, the first sprite of a
// part, the placement test and the critters' hostility test: the part of the
// object's look that the simulation decides, identical on every machine.
#include "world/looks/sprite_parts.h"

#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/map/map_size.h"
#include "world/player_table.h"
#include "world/map/hero_records.h"

namespace {

constexpr int kStepShift = 4;
constexpr uint16_t kStepMask = 0x7F;
constexpr int kTurnCounterShift = 8;
constexpr int kTurnCounterMask = 31;
constexpr int kHeadings = 16;

bool isPart(int n) { return n >= 0 && n < kTypeParts; }

// A part that neither turns nor animates: hidden, or its object is inside a
// transport or building.
bool isIdle(const tObject& o, const tSpritePart& part) {
    return (part.pose & POSE_VISIBLE) == 0 || (o.flags & OBJF_OFF_MAP) != 0;
}

// The part changed since it was last drawn; the main part stands for the
// whole object.
void markChanged(tObject& o, int n) {
    o.parts[n].pose |= POSE_CHANGED;
    if (n == o.mainPart) o.drawFlags |= DRAWF_MAIN_CHANGED;
}

// Byte `offset` of the type's sequences. A sequence that runs past the end of
// the sequence bytes (type data from outside) reads as ended there.
uint8_t sequenceByte(const tTypeInfo& t, int offset) {
    return offset < kTypeAnimBytes ? t.animSteps[offset] : ANIM_END;
}

uint16_t channelWord(const tSpritePart& part, int channel) {
    return channel == PART_FRAME_CHANNEL ? part.anim : part.anim2;
}

// One step of one channel's animation word (the record is packed, so the
// word travels by value). Sets `changed` when the part must be marked changed.
uint16_t stepChannel(const tTypeInfo& t, uint16_t word, bool& changed) {
    const int anim = word & ANIM_INDEX;
    if (anim == ANIM_NONE) return word;
    const int step = (word >> kStepShift) & kStepMask;
    const int start = t.animStart[anim & 7];
    const uint8_t frame = sequenceByte(t, start + step);
    const uint8_t next = sequenceByte(t, start + step + 1);
    if (next == ANIM_END) {
        changed = true;
        return uint16_t((word & ~(ANIM_INDEX | ANIM_STEP)) | ANIM_NONE);
    }
    if (next == ANIM_HOLD) {
        // Animation 7 with the held bit would read as 15, "none", and stop
        // being drawn: it stays on its hold step without the bit instead, and
        // partAnimHeld reads the sequence, so it still answers "held".
        return (anim & 7) != 7 ? uint16_t(word | ANIM_HELD) : word;
    }
    const int newStep = next == ANIM_LOOP ? 0 : (step + 1) & kStepMask;
    if (sequenceByte(t, start + newStep) != frame) changed = true;
    return uint16_t((word & ~ANIM_STEP) | (newStep << kStepShift));
}

int damageLevel(const tObject& o, const tTypeInfo& t) {
    int maxHp = t.maxHp;
    if (const tHeroInfo* hero = heroRecord(o.variant)) maxHp = hero->maxHp;
    // Hit points above the maximum count as undamaged; so does a maximum of 0,
    // which would otherwise divide by zero.
    if (maxHp <= 0) return 4;
    const int level = o.hp * 4 / maxHp;
    return level > 4 ? 4 : level;
}

bool guardPose(const tObject& o) {
    return o.stMoveGuard == ST_GUARD_ATACANDO || o.stMoveGuard == ST_GUARD_ATACANDO_INDEFESO ||
           o.state == ST_ATTACK || o.state == ST_HARASS_ATTACKING;
}

int spriteOffset(const tObject& o, const tTypeInfo& t, int n) {
    static constexpr int kTurretDamage[5] = {90, 45, 45, 0, 0};
    static constexpr int kBigTurretDamage[5] = {72, 36, 36, 0, 0};
    switch (o.tipo) {
    case 18: case 42: return kTurretDamage[damageLevel(o, t)];
    case 43: return kBigTurretDamage[damageLevel(o, t)];
    case 26: case 49:
        return n == 0 && (o.parts[0].anim & ANIM_INDEX) == ANIM_NONE && guardPose(o) ? 9 : 0;
    case 28: return n == 1 && o.get<uint16_t>(161) != 0 ? 54 : 0;
    case 168: {
        const int b = o.get<uint8_t>(OFS_FX_STEP);
        return b <= 16 ? b : 32 - b;
    }
    case 169: case 170: return o.get<uint8_t>(OFS_FX_STEP) / 2;
    case 256: return 4 * o.get<uint8_t>(OFS_SITE_RICHNESS);
    default: return 0;
    }
}

}  // namespace

namespace {

int turnDelayOf(const tObject& object, const tTypeInfo& t, int n) {
    const uint16_t flags = t.parts[n].flags;
    if (object.tipo == 2 && object.get<uint8_t>(OFS_ABILITY_ON) != 0) return (flags >> 6) & 0xF;
    return (flags >> PARTF_TURN_DELAY_SHIFT) & 0x1F;
}

// turnPart for a part that exists, with the type record already read.
void turnPartOf(tObject& object, const tTypeInfo* t, int n) {
    tSpritePart& part = object.parts[n];
    const int heading = part.pose & POSE_HEADING;
    const int wanted = (part.pose & POSE_WANTED) >> 4;
    if (isIdle(object, part) || heading == wanted) return;
    const int counter = (((part.pose & POSE_TURN_DELAY) >> kTurnCounterShift) + 1) & kTurnCounterMask;
    part.pose = uint16_t((part.pose & ~POSE_TURN_DELAY) | (counter << kTurnCounterShift));
    if (counter < (t ? turnDelayOf(object, *t, n) : 0)) return;
    markChanged(object, n);
    part.pose &= uint16_t(~POSE_TURN_DELAY);
    // The shorter way round; at exactly half a circle the larger heading
    // steps up and the smaller steps down.
    int step;
    if (heading > wanted) step = heading - wanted >= 8 ? 1 : -1;
    else step = wanted - heading >= 8 ? -1 : 1;
    const int next = (heading + step + kHeadings) % kHeadings;
    part.pose = uint16_t((part.pose & ~POSE_HEADING) | next);
}

// animatePart for a part that exists, with the type record already read.
void animatePartOf(tObject& object, const tTypeInfo& t, int n) {
    tSpritePart& part = object.parts[n];
    if (isIdle(object, part) || (part.pose & POSE_FROZEN)) return;
    // Neither channel runs an animation: nothing steps (the common case).
    if ((part.anim & ANIM_INDEX) == ANIM_NONE && (part.anim2 & ANIM_INDEX) == ANIM_NONE) return;
    bool changed = false;
    part.anim = stepChannel(t, part.anim, changed);
    if (changed) markChanged(object, n);
    changed = false;
    part.anim2 = stepChannel(t, part.anim2, changed);
    if (changed) markChanged(object, n);
}

}  // namespace

int turnDelay(const tObject& object, int n) {
    const tTypeInfo* t = object.info();
    if (!t || !isPart(n)) return 0;
    return turnDelayOf(object, *t, n);
}

void turnPart(tObject& object, int n) {
    if (isPart(n)) turnPartOf(object, object.info(), n);
}

void animatePart(tObject& object, int n) {
    const tTypeInfo* t = object.info();
    if (t && isPart(n)) animatePartOf(object, *t, n);
}

void animateParts(tObject& object) {
    const tTypeInfo* t = object.info();
    if (!t) return;
    for (int n = 0; n < t->partCount && n < kTypeParts; ++n) animatePartOf(object, *t, n);
}

namespace {

void stepChannels(tObject& object, const tTypeInfo& t, int n) {
    tSpritePart& part = object.parts[n];
    bool changed = false;
    if (!channelRests(t, part.anim)) part.anim = stepChannel(t, part.anim, changed);
    if (changed) markChanged(object, n);
    changed = false;
    if (!channelRests(t, part.anim2)) part.anim2 = stepChannel(t, part.anim2, changed);
    if (changed) markChanged(object, n);
}

}  // namespace

void stepParts(tObject& object) {
    const tTypeInfo* t = object.info();
    // Nothing of an object inside a transport or building turns or animates.
    if (!t || (object.flags & OBJF_OFF_MAP)) return;
    const int parts = t->partCount < kTypeParts ? t->partCount : kTypeParts;
    // Each part turns, then animates: a part's step reads nothing of the
    // other parts, so this order gives what all turns before all animations
    // would. The opening tests of turnPartOf and animatePartOf are asked here.
    for (int n = 0; n < parts; ++n) {
        tSpritePart& part = object.parts[n];
        const uint32_t pose = part.pose;
        if (!(pose & POSE_VISIBLE)) continue;
        if ((pose ^ (pose >> 4)) & POSE_HEADING) turnPartOf(object, t, n);
        // Both channels without an animation: the usual standing part.
        if ((pose & POSE_FROZEN) || (part.anim & part.anim2 & ANIM_INDEX) == ANIM_NONE) continue;
        stepChannels(object, *t, n);
    }
}

uint16_t partBaseSprite(const tObject& object, int n) {
    const tTypeInfo* t = object.info();
    if (!t || !isPart(n)) return 0;
    return uint16_t(t->parts[n].firstSprite + spriteOffset(object, *t, n));
}

void setPartAnim(tObject& object, int n, int anim) {
    if (!isPart(n)) return;
    tSpritePart& part = object.parts[n];
    part.anim = uint16_t((part.anim & ANIM_LEVEL) | (anim & ANIM_INDEX));
    part.pose = uint16_t((part.pose & ~POSE_FROZEN) | POSE_CHANGED);
}

void resetPart(tObject& object, int n, int anim2) {
    const tTypeInfo* t = object.info();
    if (!t || !isPart(n)) return;
    tSpritePart& part = object.parts[n];
    const int level = (t->parts[n].flags >> PARTF_LEVEL_SHIFT) & 0xF;
    part.anim = uint16_t((part.anim & ~ANIM_LEVEL) | (level << 11));
    part.anim2 = uint16_t(anim2 & ANIM_INDEX);
    part.pose = uint16_t((part.pose & ~POSE_FROZEN) | POSE_CHANGED);
}

void setPartHeading(tObject& object, int n, int heading) {
    if (!isPart(n)) return;
    tSpritePart& part = object.parts[n];
    const int h = heading & 0xF;
    part.pose = uint16_t((part.pose & ~(POSE_HEADING | POSE_WANTED | POSE_FROZEN)) | h | (h << 4) | POSE_CHANGED);
}

void setPartWantedHeading(tObject& object, int n, int heading) {
    if (!isPart(n)) return;
    tSpritePart& part = object.parts[n];
    part.pose = uint16_t((part.pose & ~POSE_WANTED) | ((heading & 0xF) << 4));
}

int partHeading(const tObject& object, int n) {
    return isPart(n) ? object.parts[n].pose & POSE_HEADING : 0;
}

int partAnim(const tObject& object, int n, int channel) {
    if (!isPart(n)) return ANIM_NONE;
    const int anim = channelWord(object.parts[n], channel) & ANIM_INDEX;
    return anim == ANIM_NONE ? ANIM_NONE : anim & 7;
}

bool partAnimHeld(const tObject& object, int n, int channel) {
    const tTypeInfo* t = object.info();
    if (!t || !isPart(n)) return false;
    const uint16_t word = channelWord(object.parts[n], channel);
    const int anim = word & ANIM_INDEX;
    if (anim == ANIM_NONE) return false;
    const int step = (word >> kStepShift) & kStepMask;
    return sequenceByte(*t, t->animStart[anim & 7] + step + 1) == ANIM_HOLD;
}

void startTypePoses(tObject& object, bool idle) {
    const tTypeInfo* t = object.info();
    if (!t) return;
    for (int n = 0; n < t->partCount && n < kTypeParts; ++n) {
        resetPart(object, n, ANIM_NONE);
        setPartAnim(object, n, idle ? int(t->idleAnim[n]) : int(kNoAnim));
        if (!idle || (t->parts[n].flags & PARTF_VISIBLE)) object.parts[n].pose |= POSE_VISIBLE;
    }
}

namespace {

bool isResourceBuilding(int32_t type) { return type == 16 || type == 17 || type == 40 || type == 41; }
constexpr uint16_t kResourceSiteType = 255;

// One footprint cell of a building to place for `placer` (null: no unit).
bool cellAccepts(const tObject* placer, uint16_t placerId, int32_t type, int x, int y, bool tolerateOwnUnits) {
    if (!battleMapSize.onMap(x, y)) return false;
    const uint32_t word = cellGrid->word(x, y);
    const uint16_t ground = uint16_t(word & CELL_OBJ_TER_MASK);
    if (isResourceBuilding(type)) return ground != 0 && objectPool[ground].tipo == kResourceSiteType;
    if (ground != 0 && placer && tolerateOwnUnits) {
        const tObject& o = objectPool[ground];
        const tTypeInfo* t = o.info();
        if (t && t->kind == TYPEKIND_UNIT && o.player == placer->player) return true;
    }
    if ((word & CELL_RESERV_TER) && !(placer && placer->xNext == x && placer->yNext == y)) return false;
    if (ground != 0 && ground != placerId) return false;
    return (word & CELL_KEEP_CLEAR) == 0;
}

}  // namespace

bool canPlaceAt(uint16_t unit, int32_t type, int x, int y, bool tolerateOwnUnits) {
    const tTypeInfo* t = typeInfo(type);
    if (!t || !cellGrid) return false;
    const tObject* placer = isObjectIdInRange(unit) ? &objectPool[unit] : nullptr;
    const uint16_t placerId = placer ? unit : 0;
    for (int k = 0; k < kFootprintColumns; ++k)
        for (int i = 0; i < kFootprintRows; ++i)
            if (t->footprint[k][i] && !cellAccepts(placer, placerId, type, x + k - 3, y + i - 4, tolerateOwnUnits))
                return false;
    return true;
}

bool isCritterHostileTo(const tObject& object, const tObject& other) {
    if (object.tipo != 50 && object.tipo != 51) return false;
    return !players || players->relation(other.player, object.player) != STATUS_ALLY;
}

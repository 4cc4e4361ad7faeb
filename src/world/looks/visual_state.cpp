// The per-object visual state: parts shown and animations played by state.
#include "world/looks/visual_state.h"

#include <algorithm>
#include <cstdlib>

#include "base/empty_hook.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order.h"
#include "objects/type_info.h"
#include "world/economy/resource_units.h"
#include "world/map/cell_grid.h"
#include "world/player_table.h"
#include "world/looks/sprite_parts.h"
#include "world/map/max_hit_points.h"

// Chooses for one object at a time which sprite parts are visible and which animation each plays,
// from its type, hit points, construction percent, freeze and work bytes. updateVisualState wraps
// the object in a tLook, sets the frame of a building, then hands over to the special, unit or
// building rules, which switch on the type number. Those rules write through small part operations
// that leave an animation already playing alone, so the update can be repeated without restarting
// it. The keep-animating bit is cleared first and set again by the rules that need it. Wind,
// friendliness and trigger switches arrive through hooks.
tVisualStateHooks visualStateHooks;
bool visualStateEnabled = true;

namespace {

// Type 2 may also be moving with this animation; nothing records which
// animation it is, so it stays a fixed number.
constexpr int kSecondMoveAnim = 5;

// The per-object view of what the rules below ask.
struct tLook {
    tObject& o;
    // True below three quarters of the maximum: with a maximum of 400, 299 hp gives class 1196 /
    // 400 = 2 and counts as damaged, while 300 hp gives class 3 and does not.
    bool damaged;
    bool frozen;
    void keepAnimating() { o.statusFlags |= STATUSF_LOOK_CHANGED; }
    void shown(int n, bool on) { on ? showPart(o, n) : hidePart(o, n); }
    void parts(int count, bool on) {
        for (int n = 0; n < count; ++n) shown(n, on);
    }
    // Off means ANIM_NONE, so a rule states its condition and animation in one call and the part
    // stops by itself once the condition fails.
    void play(int n, bool on, int a) { playPart(o, n, on ? a : ANIM_NONE); }
    uint8_t u8(uint16_t ofs) const { return o.get<uint8_t>(ofs); }
    bool activity(int bit) const { return (u8(OFS_ACTIVITY_BITS) >> bit) & 1; }
    bool producing() const { return u8(OFS_PROD_COUNT) != 0; }
    bool underCap(int side) const { return !atUnitLimit(o.player, side); }
    bool researching() const {
        // Without a player table or state the building counts as idle.
        const tPlayerState* s = players ? players->state(o.player) : nullptr;
        return u8(OFS_LAB_RESEARCHING) != 0 && s && s->res != 0;
    }
    // 0 full, 1 half, 2 low by the amount left of the initial amount.
    int stock() const {
        const int32_t initial = o.get<int32_t>(OFS_SITE_INITIAL);
        // Multiplies in 64 bits because a large amount times 100 can overflow 32. With 1000 at
        // first, 505 left gives 50 and so half, 510 gives 51 and so full; an initial amount of 0
        // reads as low.
        const int64_t level = initial > 0 ? int64_t(o.get<int32_t>(OFS_SITE_AMOUNT)) * 100 / initial : 0;
        return level >= 51 ? 0 : level >= 26 ? 1 : 2;
    }
};

int32_t hookValue(int32_t (*hook)()) { return hook ? hook() : 0; }

void faceWind(tObject& o) {
    const uint16_t h = uint16_t(hookValue(visualStateHooks.windDirection) & 15);
    // Writes the same direction as current and wanted heading, so the two never disagree after
    // this call. Direction 5 gives 5 | 80 = 85.
    o.parts[0].pose = uint16_t((o.parts[0].pose & ~(POSE_HEADING | POSE_WANTED)) | h | (h << 4));
}

// Step 2: the construction or damage frame of a building.
void buildingFrame(tLook& l, int maxHp) {
    tObject& o = l.o;
    const int percent = l.u8(OFS_PERCENT_SHOWN);
    int frame = 0;
    if (percent > 99) {
        frame = damageFrame(maxHp > 0 ? o.hp * 4 / maxHp : 0);
    } else {
        bool wasShown = false;
        // Visibility has to be read before the parts are hidden on the next line; the redraw is
        // then requested only when something really disappeared.
        for (int n = 0; n < 4; ++n) wasShown |= partShown(o, n);
        l.parts(4, false);
        if (wasShown) o.flags |= OBJF_REDRAW;
        frame = constructionFrame(percent);
    }
    // The redraw flag is raised on a change of frame only, so a building whose frame stays the
    // same costs no redraw here.
    if (l.u8(OFS_DAMAGE_FRAME) != frame) {
        o.set<uint8_t>(OFS_DAMAGE_FRAME, uint8_t(frame));
        o.flags |= OBJF_REDRAW;
    }
}

// Critters and type 11: a part that reached its hold mark gives way to part 0.
bool endHeldPart(tLook& l, int n) {
    if (!partAtHoldMark(l.o, n)) return false;
    playPart(l.o, n, ANIM_NONE);
    hidePart(l.o, n);
    showPart(l.o, 0);
    return true;
}

void unitLook(tLook& l) {
    tObject& o = l.o;
    const bool toggleOn = l.u8(OFS_ABILITY_ON) != 0;
    switch (o.tipo) {
    case 2:
        if (o.stMoveGuard == ST_MOVE) {
            const int a = partAnimation(o, 0);
            const int want = toggleOn ? 2 : typeInfoOrEmpty(o.tipo).moveAnim(0);
            // With the toggle off, animation 5 is left running as another valid moving animation;
            // with the toggle on, even that one is replaced by 2.
            if (a != want && (toggleOn || a != kSecondMoveAnim)) playPart(o, 0, want);
        }
        if (toggleOn) l.keepAnimating();
        return;
    case 7:
        l.shown(1, toggleOn);
        if (toggleOn) {
            // The copy takes the whole pose word, visible bit included, so part 1 ends up visible
            // exactly when part 0 is. It is repeated on each update to keep the two in step.
            copyPart(o, 0, 1);
            l.keepAnimating();
        }
        return;
    case 10: {
        const bool friendly = !visualStateHooks.friendlyToLocal || visualStateHooks.friendlyToLocal(o.player);
        // Gives 3 for a friendly owner and 4 otherwise, or 1 and 2 while the toggle is on. This
        // goes to the second animation channel, which playPart does not touch, hence the direct
        // writes and the comparison that avoids restarting it.
        const int a = (friendly ? 3 : 4) - (toggleOn ? 2 : 0);
        if ((o.parts[0].anim2 & ANIM_INDEX) != a) {
            o.parts[0].anim2 = uint16_t((o.parts[0].anim2 & ~(ANIM_INDEX | ANIM_STEP)) | a);
            const uint16_t level = uint16_t((typeInfoOrEmpty(10).u8At(12) >> 1) & 15);
            o.parts[0].anim = uint16_t((o.parts[0].anim & ~ANIM_LEVEL) | (level << 11));
            o.parts[0].pose |= POSE_CHANGED;
        }
        if (toggleOn) l.keepAnimating();
        return;
    }
    case 11:
        // Once the held part has given way to part 0, the keep-animating bit stays clear.
        if (partShown(o, 1) && !endHeldPart(l, 1)) l.keepAnimating();
        return;
    case 50: case 51:
        // Part 1 takes precedence: part 2 is examined only while part 1 is hidden. When either one
        // ends, the return skips keepAnimating.
        if (!partShown(o, 1) && partShown(o, 2) && endHeldPart(l, 2)) return;
        if (partShown(o, 1) && endHeldPart(l, 1)) return;
        l.keepAnimating();
        return;
    default: return;
    }
}

// Rows of buildings whose look depends on damage, freeze and work.
void productionLook(tLook& l) {
    tObject& o = l.o;
    const bool go = !l.frozen;
    switch (o.tipo) {
    case 12:
        l.shown(0, !l.damaged);
        l.shown(1, !l.damaged);
        l.shown(2, true);
        l.shown(3, true);
        l.play(1, go, 1);
        l.play(2, go && l.activity(2), 2);
        l.play(3, go && l.producing() && l.underCap(0), 3);
        playPart(o, 0, 0);
        faceWind(o);
        l.keepAnimating();
        return;
    case 13: case 14: showPart(o, 0); l.play(0, go && l.producing() && l.underCap(0), 0); return;
    case 15: case 39:
        l.parts(2, true);
        l.play(0, go && l.activity(2), 0);
        l.play(1, go && l.activity(0), 0);
        return;
    case 16:
        l.shown(0, !l.damaged);
        l.shown(1, true);
        l.shown(2, true);
        // Animations 0 to 2 show the stock level here, and 3 is the working animation of the other
        // two parts.
        l.play(0, go && (l.u8(OFS_ACTIVITY_BITS) & 15) != 0, l.stock());
        l.play(1, go && l.activity(2), 3);
        l.play(2, go && l.activity(0), 3);
        return;
    case 17: showPart(o, 0); l.play(0, go, l.stock()); return;
    case 36:
        l.parts(2, true);
        l.play(1, go && l.activity(2), 1);
        l.play(0, go && l.producing() && l.underCap(1), 0);
        return;
    case 37:
        showPart(o, 0);
        l.shown(1, !l.damaged);
        l.play(0, go && l.producing() && l.underCap(1), 0);
        l.play(1, go && l.producing() && l.underCap(1), 1);
        return;
    case 38: showPart(o, 0); l.play(0, go && l.producing() && l.underCap(1), 0); return;
    default: return;
    }
}

void otherBuildingLook(tLook& l, bool phaseAdvanced, int32_t phase, uint16_t id) {
    tObject& o = l.o;
    const bool go = !l.frozen;
    switch (o.tipo) {
    case 18: case 42: case 43: showPart(o, 0); return;
    case 19: showPart(o, 0); l.play(0, go && l.researching(), 0); return;
    case 21:
        l.shown(0, !l.damaged);
        l.play(0, go && (l.u8(OFS_SPY_PHASE) != 0 || l.u8(OFS_SPY_WORK) != 0), 0);
        return;
    case 22:
        showPart(o, 0);
        // Stronger wind picks a lower number: strength 0 gives 4, 45 gives 4 - 2 = 2, and 80 or
        // more gives 0. The min keeps 100 / 20 = 5 from going negative.
        l.play(0, go, 4 - std::min(4, hookValue(visualStateHooks.windStrength) / 20));
        l.keepAnimating();
        return;
    case 23: l.shown(0, !l.damaged); l.play(0, go, 0); return;
    case 24:
        l.shown(0, !l.damaged);
        // A start waits for the clock phase equal to the low four bits of the id, so neighbours do
        // not run in unison: id 37 starts at phase 5. Callers passing phaseAdvanced as false never
        // start it, but a freeze stops it at once.
        if (!go) playPart(o, 0, ANIM_NONE);
        else if (phaseAdvanced && phase == (id & 15) && partAnimation(o, 0) != 0) playPart(o, 0, 0);
        l.keepAnimating();
        return;
    case 40: {
        l.shown(0, true);
        l.shown(1, true);
        l.shown(2, !l.damaged);
        l.shown(3, !l.damaged);
        // Index is the part, value is its activity bit: part 2, for instance, follows bit 3.
        constexpr int kBitOfPart[4] = {2, 0, 3, 1};
        for (int n = 0; n < 4; ++n) l.play(n, go && l.activity(kBitOfPart[n]), l.stock());
        return;
    }
    case 41: case 44: case 45:
        l.shown(0, !l.damaged);
        l.shown(1, true);
        if (o.tipo == 41) {
            l.play(0, go, l.stock());
            l.play(1, go, l.stock());
        } else if (o.tipo == 44) {
            l.play(0, go, 0);
            l.play(1, go && l.researching(), 1);
        } else {
            const bool work = go && (l.producing() || o.get<int32_t>(OFS_RECYCLE_STOCK) >= kMaterialUnitsPerCredit);
            l.play(0, work, 0);
            l.play(1, work, 1);
        }
        return;
    case 46: case 47: showPart(o, 0); l.play(0, go, 0); return;
    case 48:
        showPart(o, 0);
        l.shown(1, !l.damaged);
        l.shown(2, !l.damaged);
        for (int n = 0; n < 3; ++n) l.play(n, go, n);
        return;
    default: productionLook(l); return;
    }
}

// Types that are not buildings of the usual kind (flag, countdown, sites,
// decorations); they look the same before and after construction.
bool specialLook(tLook& l, int maxHp) {
    tObject& o = l.o;
    switch (o.tipo) {
    case 62:
        if (partAnimation(o, 0) != 0) playPart(o, 0, 0);
        faceWind(o);
        l.keepAnimating();
        return true;
    case 63: {
        const uint16_t left = o.get<uint16_t>(OFS_COUNTDOWN_A);
        // 11 or more plays 0, 6 to 10 plays 1, and 5 or less plays 2.
        playPart(o, 0, left >= 11 ? 0 : left >= 6 ? 1 : 2);
        return true;
    }
    case 255: {
        // The two tests add up to a part number from 0 to 3, so exactly one of the four parts is
        // shown: richness 30 with a nonzero kind gives 1 + 2 = 3.
        const int shown = (l.u8(OFS_SITE_RICHNESS) > 25 ? 1 : 0) + (l.u8(OFS_SITE_KIND) != 0 ? 2 : 0);
        for (int n = 0; n < 4; ++n) l.shown(n, n == shown);
        return true;
    }
    case 256: {
        const int hp4 = o.hp * 4;
        // Strict comparisons put an exact quarter in the worse step, unlike the damage class: of
        // 100 hp, 76 shows part 0 but 75 shows part 1.
        const int shown = hp4 > 3 * maxHp ? 0 : hp4 > 2 * maxHp ? 1 : hp4 > maxHp ? 2 : 3;
        for (int n = 0; n < 4; ++n) l.shown(n, n == shown);
        playPart(o, shown, ANIM_NONE);
        return true;
    }
    case 333: case 334: case 335:
        l.shown(0, !l.damaged);
        if (partAnimation(o, 0) != 0) playPart(o, 0, 0);
        return true;
    case 340: {
        const bool still = l.u8(OFS_DD_TRIGGERED) != 0 && triggerSwitch(l.u8(OFS_DD_SWITCH)) != 0;
        playPart(o, 0, still ? ANIM_NONE : 0);
        l.keepAnimating();
        return true;
    }
    default: return false;
    }
}

}  // namespace

void showPart(tObject& o, int n) { o.parts[n].pose |= POSE_VISIBLE; }
void hidePart(tObject& o, int n) { o.parts[n].pose &= uint16_t(~POSE_VISIBLE); }
bool partShown(const tObject& o, int n) { return (o.parts[n].pose & POSE_VISIBLE) != 0; }
int partAnimation(const tObject& o, int n) { return o.parts[n].anim & ANIM_INDEX; }
bool partAtHoldMark(const tObject& o, int n) {
    const int a = partAnimation(o, n);
    // ANIM_NONE is 15 and so has the hold bit set too; without the first test a stopped part would
    // pass as held.
    return (a != ANIM_NONE && (a & ANIM_HELD)) || partAnimHeld(o, n, PART_FRAME_CHANNEL);
}
void copyPart(tObject& o, int from, int to) { o.parts[to] = o.parts[from]; }

void playPart(tObject& o, int n, int a) {
    if (partAnimation(o, n) == a) return;
    // Clearing the step makes the new animation start from its beginning, while the other bits of
    // the word, such as the level, survive.
    o.parts[n].anim = uint16_t((o.parts[n].anim & ~(ANIM_INDEX | ANIM_STEP)) | (a & ANIM_INDEX));
    o.parts[n].pose = uint16_t((o.parts[n].pose | POSE_CHANGED) & ~POSE_FROZEN);
}

int triggerSwitch(int n) {
    return hookInstalled(visualStateHooks.triggerSwitch, "visualState.triggerSwitch") ? visualStateHooks.triggerSwitch(n) : 0;
}

bool touchesNextCell(uint16_t unit, uint16_t object) {
    const tObject* u = findObject(unit);
    // Id 0 is refused up front, otherwise a neighbouring cell that reads 0 would count as a match.
    if (!u || !cellGrid || object == 0) return false;
    constexpr int kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const auto& d : kSides)
        if (cellGrid->objTer(u->xNext + d[0], u->yNext + d[1]) == object) return true;
    return false;
}

int constructionFrame(int percent) {
    constexpr int kFrom[7] = {25, 38, 50, 63, 75, 88, 100};
    // Counts the thresholds reached: 60 percent passes 25, 38 and 50 and gives frame 3. At 100 the
    // result is 7, the same frame damageFrame gives an intact building.
    int frame = 0;
    while (frame < 7 && percent >= kFrom[frame]) ++frame;
    return frame;
}

int damageFrame(int damageClass) {
    constexpr int kFrames[5] = {9, 8, 8, 7, 7};
    return kFrames[std::clamp(damageClass, 0, 4)];
}

void updateVisualState(uint16_t id, bool phaseAdvanced, int32_t phase) {
    tObject* o = findObject(id);
    if (!o || !visualStateEnabled) return;
    // Must come before the rules run, since they set this bit again through keepAnimating.
    o->statusFlags &= uint8_t(~STATUSF_LOOK_CHANGED);
    // A maximum of 0 counts as fully damaged rather than dividing by it; hp
    // above the maximum (a type or variant change) stays in class 4.
    const int maxHp = maxHpOf(*o);
    const int damageClass = maxHp > 0 ? std::clamp(o->hp * 4 / maxHp, 0, 4) : 0;
    tLook l{*o, damageClass < 3, o->freeze != 0};
    const tTypeInfo& t = typeInfoOrEmpty(o->tipo);
    if (t.kind == TYPEKIND_BUILDING) buildingFrame(l, maxHp);
    // Runs after buildingFrame, which may have hidden the first four parts, so the special types
    // can show theirs again even during construction.
    if (specialLook(l, maxHp)) return;
    if (t.kind == TYPEKIND_UNIT) return unitLook(l);
    // Below 100 percent the part rules are skipped, which leaves the parts hidden as buildingFrame
    // set them.
    if (t.kind == TYPEKIND_BUILDING && l.u8(OFS_PERCENT_SHOWN) > 99) otherBuildingLook(l, phaseAdvanced, phase, id);
}

// The name the object pass calls.
void updateLook(uint16_t id, bool wrapped4, int32_t animPhase) { updateVisualState(id, wrapped4, animPhase); }

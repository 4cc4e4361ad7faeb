// The operations on an object's sprite parts that the simulation runs every
// step (turning toward a wanted heading, stepping the two animation channels,
// the pose setters), the first sprite of a part, the placement test for
// buildings and the critters' hostility test. Everything here is
// deterministic: none of it reads the local player's view.
#pragma once
#include <cstdint>

#include "objects/object.h"
#include "objects/order.h"
#include "objects/type_info.h"

struct tTypeInfo;

// Channels of a part's animation: the frame channel (`anim`) and the level
// channel (`anim2`).
constexpr int PART_FRAME_CHANNEL = 0;
constexpr int PART_LEVEL_CHANNEL = 1;
// Bit 3 of a channel's animation number: the animation reached a hold entry.
// Animation 7 never gets it (7 | 8 is 15, "none"): it stays on its hold step
// without the bit. partAnimHeld answers for every animation.
constexpr uint16_t ANIM_HELD = 0x0008;

// One step of part n toward its wanted heading, the shorter way round the
// 16 headings: one heading change every turnDelay(n) steps (every step for a
// delay of 0 or 1).
void turnPart(tObject& object, int n);
// Steps between two heading changes of part n (from the type's part word).
int turnDelay(const tObject& object, int n);
// Advances the frame channel and then the level channel of part n one step.
void animatePart(tObject& object, int n);
// animatePart for every part of the object's type.
void animateParts(tObject& object);
// An object's step of its look: turnPart for every part of its type, then
// animateParts; the type record is read once.
void stepParts(tObject& object);
// A channel whose step hands its word back as it is: no animation, or one
// held on its step that already carries the held bit (animation 7 holds
// without it). Most standing parts of a battle rest in a held pose.
// channelRests of a channel that runs an animation (not ANIM_NONE).
inline bool runningChannelRests(const tTypeInfo& t, uint16_t word) {
    const int anim = word & ANIM_INDEX;
    if (!(word & ANIM_HELD) && (anim & 7) != 7) return false;
    const int next = t.animStart[anim & 7] + ((word & ANIM_STEP) >> 4) + 1;
    return next < kTypeAnimBytes && t.animSteps[next] == ANIM_HOLD;
}
inline bool channelRests(const tTypeInfo& t, uint16_t word) {
    return (word & ANIM_INDEX) == ANIM_NONE || runningChannelRests(t, word);
}
// False when stepParts would change nothing: each of the type's parts is
// hidden, or neither turns nor runs an unfrozen animation that moves, or the
// object is off the map. Most of a standing crowd answers false every step,
// so the pass asks this inline before it steps the parts.
inline bool partsMayStep(const tObject& object, const tTypeInfo& t) {
    if (object.flags & OBJF_OFF_MAP) return false;
    const int parts = t.partCount < kTypeParts ? t.partCount : kTypeParts;
    for (int n = 0; n < parts; ++n) {
        const tSpritePart& part = object.parts[n];
        const uint32_t pose = part.pose;
        if (!(pose & POSE_VISIBLE)) continue;
        if ((pose ^ (pose >> 4)) & POSE_HEADING) return true;
        if (pose & POSE_FROZEN) continue;
        // Most standing parts hold their frame animation and run no level
        // animation: each channel is asked once whether it runs at all.
        const uint16_t frame = part.anim, level = part.anim2;
        if ((frame & ANIM_INDEX) != ANIM_NONE && !runningChannelRests(t, frame)) return true;
        if ((level & ANIM_INDEX) != ANIM_NONE && !runningChannelRests(t, level)) return true;
    }
    return false;
}
// The first sprite of part n with the per-type offsets (damage level, guard
// pose, kind-specific values).
uint16_t partBaseSprite(const tObject& object, int n);

// Pose setters; each also unfreezes the part and marks it changed.
// Frame channel = anim (0..7, 15 none), step 0.
void setPartAnim(tObject& object, int n, int anim);
// Default draw level from the type, level channel = anim2, step 0.
void resetPart(tObject& object, int n, int anim2);
// Current and wanted heading = heading (low 4 bits).
void setPartHeading(tObject& object, int n, int heading);
// Wanted heading only (low 4 bits); turnPart moves toward it.
void setPartWantedHeading(tObject& object, int n, int heading);
// Current heading of part n, 0..15.
int partHeading(const tObject& object, int n);
// The animation number a channel runs, 0..7, or 15 when it runs none. A held
// animation answers its own number.
int partAnim(const tObject& object, int n, int channel);
// True while a channel stands on a hold entry of its sequence.
bool partAnimHeld(const tObject& object, int n, int channel);

// Turns the parts of a new object to its type's poses: every part of the type
// gets its default level, visible at creation parts become visible, and with
// `idle` the frame channels start the type's idle animations.
void startTypePoses(tObject& object, bool idle);

// True when a building of `type` may stand with its anchor at (x, y): every
// footprint cell is on the map, free of other objects and of the placement
// block, a resource site lies under every cell of a resource building, and a
// ground reservation is accepted only on `unit`'s own next cell. With
// `tolerateOwnUnits`, cells holding units of `unit`'s owner are accepted too.
bool canPlaceAt(uint16_t unit, int32_t type, int x, int y, bool tolerateOwnUnits);

// True when `object` is a critter (type 50 or 51) and `other`'s owner is not
// its owner's ally.
bool isCritterHostileTo(const tObject& object, const tObject& other);

// --- the local view ---------------------------------------------------------
// What follows answers for the local player only and may differ between
// machines. It never feeds the simulation: its caches live in the object's
// flag bits 4..9, which the synchronisation checksum leaves out.

// The interface's view switches the battle screen copies here every frame.
struct tLocalView {
    bool revealMap = false;  // debug: everything in view is seen
    bool fogOfWar = true;    // cells seen before but not now hide enemies
};
extern tLocalView localView;

// 1 when the local player does not see the object now, else 0 (cached in
// flag bits 6..7 until resetVisibility).
int isHidden(tObject& object);
// 1 when the local player has never explored where the object stands
// (cached in flag bits 4..5).
int isUnexplored(tObject& object);
// isHidden by id; 1 for an id that names no object.
int isObjectHidden(int32_t id);

// One thing the screen draws over the terrain. Palettes are counted in
// blocks of 256 colours from the first palette of the sprite's own
// sub-palette block; the screen checks the index against the block.
constexpr uint8_t DRAW_SPRITE = 0;     // the sprite through its palette, at `level`
constexpr uint8_t DRAW_SHADOW = 1;     // the sprite as a shadow in `colourArg`
constexpr uint8_t DRAW_DISTORTED = 2;  // the sprite shifting what lies under it
constexpr uint8_t DRAW_LINE = 3;       // from (x, y) to (x2, y2) in `colourArg`
constexpr uint8_t DRAW_BAR = 4;        // a health bar: `x2` of `y2` steps filled
constexpr uint8_t kDrawLevelNone = 8;  // a part at this level is not drawn
constexpr int kBasePart = 5;
constexpr int kOverlayPart = 6;  // the selection ring and group number

struct tDrawItem {
    int32_t sprite = 0;
    int32_t palette = 0;      // palette block index (see above)
    uint16_t colourArg = 0;
    int16_t x = 0, y = 0;     // map pixels until the screen subtracts its scroll origin
    int16_t x2 = 0, y2 = 0;
    uint8_t level = 0;
    uint8_t mirrored = 0;
    uint8_t layer = 0;        // fog shading class: 0 none, 2 one step darker, else four
    uint8_t colourMode = DRAW_SPRITE;
    uint8_t part = 0;         // 0..4, kBasePart, kOverlayPart, 9 lines
    // Where a sprite is missing from the loaded banks the screen draws the
    // picture box in the owner's colour instead.
    uint8_t width = 0, height = 0;
    uint8_t colour = 0;       // the owner's colour index 0..8
};

// The palette block index of part n at `level` by the type's colour mode, or
// -1 when the mode moves the palette not at all (shadows, distortion).
int32_t partPaletteIndex(const tObject& object, int n, int level);
// The items of part n, the base (shadow) sprite and the overlay; false when
// there is nothing to draw. Positions are map pixels.
bool partDrawItem(const tObject& object, int n, tDrawItem& item);
bool baseDrawItem(const tObject& object, tDrawItem& item);
bool overlayDrawItem(const tObject& object, tDrawItem& item);
// The picture (or with `shadow` the shadow) of footprint cell (column, row)
// of a building's visual piece 0..9: the piece's first sprite plus the frame
// its frame-table row gives the cell; false when the piece, the row or the
// frame is none. Position 0, palette block 0: the caller places and colours it.
bool cellDrawItem(const tTypeInfo& type, int column, int row, int piece, bool shadow, tDrawItem& item);

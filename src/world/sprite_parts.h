// The operations on an object's sprite parts that the simulation runs every
// step (turning toward a wanted heading, stepping the two animation channels,
// the pose setters), the first sprite of a part, the placement test for
// buildings and the critters' hostility test. Everything here is
// deterministic: none of it reads the local player's view.
#pragma once
#include <cstdint>

struct tObject;

// Channels of a part's animation: the frame channel (`anim`) and the level
// channel (`anim2`).
constexpr int PART_FRAME_CHANNEL = 0;
constexpr int PART_LEVEL_CHANNEL = 1;
// Bit 3 of a channel's animation number: the animation reached a hold entry.
constexpr uint16_t ANIM_HELD = 0x0008;

// One step of part n toward its wanted heading, the shorter way round the
// 16 headings, one heading change every turnDelay(n) + 1 steps.
void turnPart(tObject& object, int n);
// Steps between two heading changes of part n (from the type's part word).
int turnDelay(const tObject& object, int n);
// Advances the frame channel and then the level channel of part n one step.
void animatePart(tObject& object, int n);
// animatePart for every part of the object's type.
void animateParts(tObject& object);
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

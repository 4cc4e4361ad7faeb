// The visual state of an object: which of its five sprite parts are shown and
// which animation each plays, kept in line with its game state (construction,
// damage, work, frozen, per type). It changes display fields only: the sprite
// parts, the redraw flag and the keep-animating bit of statusFlags; nothing
// it does feeds back into the simulation.
#pragma once
#include <cstdint>

#include "objects/object.h"

// phaseAdvanced: the battle's 16-phase animation clock advanced this step;
// phase: that clock (0..15). Callers outside the step pass give false, 0.
void updateVisualState(uint16_t id, bool phaseAdvanced, int32_t phase);
// The visual state update of an object whose look changed (the step pass).
void updateLook(uint16_t id, bool wrapped4, int32_t animPhase);

// Part operations.
void showPart(tObject& o, int n);
void hidePart(tObject& o, int n);
bool partShown(const tObject& o, int n);
// The animation number of part n's frame channel (bits 0..3, 15 none).
int partAnimation(const tObject& o, int n);
// Part n's frame animation stands at its hold mark (bit 3 of the number, or
// a hold entry of its frame table).
bool partAtHoldMark(const tObject& o, int n);
// Part m's three words copied to part n.
void copyPart(tObject& o, int from, int to);
// Part n starts animation a (15 stops it) unless it already plays a.
void playPart(tObject& o, int n, int a);

// The value of trigger switch n (0 for a switch outside the table).
int triggerSwitch(int n);
// Whether `object` stands on one of the four orthogonal neighbours of the
// unit's next cell (ground layer).
bool touchesNextCell(uint16_t unit, uint16_t object);

// Construction frame by progress percent, damage frame by damage class.
int constructionFrame(int percent);
int damageFrame(int damageClass);

// Calls above the world. Empty hooks give the neutral look (no wind, the
// owner friendly, switches off).
struct tVisualStateHooks {
    int32_t (*windDirection)() = nullptr;     // heading 0..15
    int32_t (*windStrength)() = nullptr;      // 0..100
    bool (*friendlyToLocal)(int32_t player) = nullptr;
    int (*triggerSwitch)(int n) = nullptr;
};
extern tVisualStateHooks visualStateHooks;
// Switches the update off (the checksum test that it feeds nothing back).
extern bool visualStateEnabled;

// Kind bytes the visual state reads. Units 2, 7 and 10 look by the on byte
// of their toggled ability (nitro, invulnerability, stealth: OFS_ABILITY_ON);
// the recycler works while its material holds a credit's worth
// (OFS_RECYCLE_STOCK).
enum : uint16_t {
    OFS_ACTIVITY_BITS = 206,     // drop-offs and resource buildings: their dock bits
    OFS_SPY_WORK = 204,          // intelligence centre: viruses queued (second work byte)
};
static_assert(int(OFS_ACTIVITY_BITS) == int(OFS_DOCK_BITS) && int(OFS_ACTIVITY_BITS) == int(OFS_SITE_DOCK_BITS));

// Where an effect strikes: the heading between two points, the cells and
// objects each effect type hits, and setting objects on fire.
#pragma once
#include <cstdint>

// Effect fields this module reads (record offsets, see tObject::get/set).
constexpr uint16_t FXOFS_SOURCE = 81;   // uint16 fxSource, holds one reference
constexpr uint16_t FXOFS_TARGET = 83;   // uint16 fxTarget, holds one reference
constexpr uint16_t FXOFS_DAMAGE = 85;   // uint16 fxDamage
constexpr uint16_t FXOFS_CELL_X = 87;   // uint8 fxCellX
constexpr uint16_t FXOFS_CELL_Y = 88;   // uint8 fxCellY
constexpr uint16_t FXOFS_LAYER = 89;    // uint8 fxLayer: 9 aims at the cell's air object
constexpr uint16_t FXOFS_HEADING = 98;  // uint8 fxHeading
constexpr uint16_t FXOFS_RADIUS = 107;  // uint16 fxRadius: radius index of its circle
constexpr uint16_t FXOFS_SPREAD = 110;  // uint16 fxSpread of an expanding ring
constexpr uint16_t FXOFS_STRENGTH = 85; // uint16 strength counter of an attached effect
constexpr uint8_t kFxLayerAir = 9;

// Heading 0..15 (0 north, 4 east, clockwise) from pixel (x0, y0) toward
// (x1, y1); 0 when the points are the same.
int directionOf(int x0, int y0, int x1, int y1);
// Hands the cell's object (air or ground by the effect's layer) to
// damageObject; an empty cell sets off its mine.
void damageCell(int x, int y, int damage, uint16_t fx);
// The effect takes effect at its cell: every object its type hits is damaged.
// One-shot effects are freed here; lingering ones stay for their timer.
void impactEffect(uint16_t fx);
// Sets the object on fire, or raises the damage of the fires it carries to
// `strength`.
void ignite(uint16_t id, int damage, int strength);

// The size an object counts with in area damage and transport room: a
// building 3000, a type-49 unit that of type 0, else its type's size.
int32_t objectSize(uint16_t id);

// Calls into the reconnaissance, which lies above combat (installed at start-up).
struct tImpactHooks {
    // The owner of a large blast sees its cell.
    void (*seeCell)(int x, int y, int32_t player) = nullptr;
};
extern tImpactHooks impactHooks;

// Turning, animation and pose setting of sprite parts, the placement test and
// the critters' hostility test.
#include "world/sprite_parts.h"

#include "objects/object.h"

// filled below
void turnPart(tObject&, int) {}
int turnDelay(const tObject&, int) { return 0; }
void animatePart(tObject&, int) {}
void animateParts(tObject&) {}
uint16_t partBaseSprite(const tObject&, int) { return 0; }
void setPartAnim(tObject&, int, int) {}
void resetPart(tObject&, int, int) {}
void setPartHeading(tObject&, int, int) {}
void setPartWantedHeading(tObject&, int, int) {}
int partHeading(const tObject&, int) { return 0; }
int partAnim(const tObject&, int, int) { return ANIM_NONE; }
bool partAnimHeld(const tObject&, int, int) { return false; }
void startTypePoses(tObject&, bool) {}
bool canPlaceAt(uint16_t, int32_t, int, int, bool) { return false; }
bool isCritterHostileTo(const tObject&, const tObject&) { return false; }

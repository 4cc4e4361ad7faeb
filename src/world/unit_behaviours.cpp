// Neutral stand-ins for the per-object behaviours that later work fills in.
#include "world/unit_behaviours.h"

#include "world/object_creation.h"

// The dead-tree look is a change of type in place (object creation).
void deadTreeLook(uint16_t id) { becomeDeadTree(id); }

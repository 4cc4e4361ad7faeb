// The one per-object behaviour built here: the dead-tree look, a change of type.
#include "world/life/unit_behaviours.h"

#include "world/life/object_creation.h"

// The dead-tree look is a change of type in place (object creation).
void deadTreeLook(uint16_t id) { becomeDeadTree(id); }

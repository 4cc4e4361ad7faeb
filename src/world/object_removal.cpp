// The death of an object: removal from the battlefield and what it leaves behind.
#include "world/object_removal.h"

tRemovalHooks removalHooks;

void removeObject(uint16_t) {}  // filled below

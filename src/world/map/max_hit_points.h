// An object's maximum hit points: its hero record's when it plays one, else
// its type's.
#pragma once
#include <cstdint>

struct tObject;
uint16_t maxHpOf(const tObject& o);

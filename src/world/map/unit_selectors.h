// The unit selectors that the triggers count by and the locations keep counts
// of: a type id 0..51, or one of the groups below.
#pragma once
#include <cstdint>

// Unit selectors beyond the type ids 0..51.
constexpr uint16_t SEL_GROUND = 52, SEL_AIR = 53, SEL_BUILDING = 54, SEL_ANY = 55;
constexpr uint16_t SEL_GROUP = 56, SEL_HERO = 64, SEL_BOX = 72, SEL_FLAG = 80, SEL_CRITTER = 81;

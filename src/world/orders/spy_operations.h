// The operations of the espionage orders, numbered by order code - 42.
#pragma once

// Operations: order code - 42. 0..5 are paid with credits and take time; 6..11
// are the robot side's versions, paid with viruses and resolved at once.
enum {
    SPYOP_INFO = 0,
    SPYOP_FOG = 1,
    SPYOP_RESEARCH = 2,
    SPYOP_SIGHT = 3,
    SPYOP_LOCK = 4,
    SPYOP_ICBM = 5,
    SPYOP_INFO_RB = 6,
    SPYOP_FOG_RB = 7,
    SPYOP_RESEARCH_RB = 8,
    SPYOP_SIGHT_RB = 9,
    SPYOP_LOCK_RB = 10,
    SPYOP_ICBM_RB = 11,
};
constexpr int kSpyOps = 12;

// How the step operations reach the steps of a work: the index that
// bindStep and executeStep take names a work (0..15) or, from 16 on, a
// secondary work, whose two steps are worked on the same way.
#pragma once
#include <cstdint>

#include "ai/ia.h"

namespace iawork {

constexpr int32_t kSecondaryWorkBase = IA_WORKS;

struct tStepStack {
    tIaStep* step = nullptr;  // null for an index that names no work
    int32_t count = 0;
};

inline tStepStack stepsOf(cIA& owner, int32_t work) {
    if (work >= 0 && work < IA_WORKS) return {owner.cur().reqWork[work].step, IA_STEPS};
    if (work >= kSecondaryWorkBase && work < kSecondaryWorkBase + IA_WORKS)
        return {owner.cur().reqOrf[work - kSecondaryWorkBase].step, IA_SECONDARY_STEPS};
    return {};
}

}  // namespace iawork

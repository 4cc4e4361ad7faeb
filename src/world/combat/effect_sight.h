// Where each sight-giving effect keeps the sight it adds, read for the sight
// grid when its owner's vision starts or stops being shared.
#pragma once
#include <cstdint>

#include "world/sight/lista.h"

// Fills `out` from the effect's own fields and answers 1; 0 when `fx` is not
// a live effect of a sight-giving type. The answer is exactly what the
// effect itself holds on the grid while its owner counts, so a share and the
// effect's own later removal stay paired.
int effectSightOf(uint16_t fx, tEffectSight& out);

// The units of the money economy: resource kinds, the resource units that
// make a credit, the recycler's bays, and the economy's fields in the object
// record (a gatherer's loads, a processor's and a recycler's stock).
#pragma once
#include <cstdint>

#include "objects/object.h"

// Resource kinds 0..2 and the resource units that make one credit of each.
constexpr int kResourceKinds = 3;
constexpr int32_t kUnitsPerCredit[kResourceKinds] = {60, 90, 40};
// Units per credit of the recycler's material (kind 2's value).
constexpr int32_t kMaterialUnitsPerCredit = 40;
// A recycler holds at most this many units in its bays.
constexpr int kBaySlots = 6;
// Richness never falls below this.
constexpr uint8_t kMinRichness = 25;

// Fields of the economy that the object record does not name elsewhere.
enum : uint16_t {
    OFS_LOADS = OFS_UNIT_KIND,   // int32 x 3: a gatherer's carried units, one per kind
    OFS_PROCESS_ACC = 208,       // int32: a processor's units worked but not yet paid
    OFS_RECYCLE_STOCK = OFS_STORED,  // int32: the recycler's material
};

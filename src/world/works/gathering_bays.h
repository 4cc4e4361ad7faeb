// The money economy of a battle: gatherers taking resources from raw sites and
// extractors and handing them to drop-off buildings, which refine them into
// credits; processors earning from their own site; and the recycler, which
// takes units in for their material or repairs them in its bays.
//
// The per-step and per-turn entry points the object passes call keep their
// names in unit_behaviours.h (arriveGather, gatherStep, arriveDropOff,
// dropOffStep, refiningStep, processingStep, gotoRecycleStep, gotoRepairStep,
// recycleStep, releaseHeldUnit); this header adds the operations the order
// handlers and the tests call directly.
#pragma once
#include <cstdint>

#include "objects/object.h"
#include "world/economy/resource_units.h"

// The sum of a gatherer's three loads.
int64_t gatherLoad(const tObject& unit);
// A building's power factor in 1/256: received power x 256 / demand (256
// without demand or without a power grid), clamped by its damage.
int32_t powerFactor(uint16_t building);
// The type's work rate with the research bonus of the site types (16: 48,
// else 47; 17: 49; 40: 126, else 125; 41: 127), each x effect value / 16.
int64_t rateOf(uint16_t site);
// Takes up to `room` units from a raw site (256) or an extractor and returns
// how many were taken. A raw site that runs empty dies.
int64_t extract(uint16_t site, int64_t room);
// The nearest raw site inside the gatherer's sight disc around (x, y), else
// the nearest usable extractor of its own; 0 when there is neither.
uint16_t findGatherSite(uint16_t unit, int x, int y);
// A unit arriving at a recycler: taken in for its material (1) or left
// waiting because the store is full (0).
int recycleArrive(uint16_t recycler, uint16_t unit);
// A unit arriving at a recycler's repair bay: taken off the map into the bay
// (1), or refused at full hit points or with the bay full (0).
int repairArrive(uint16_t recycler, uint16_t unit);
// The unit in bay slot `index` leaves at the exit cell with the recycler's
// rally order; false (it stays in the bay) when the slot is empty or no cell
// takes it.
bool releaseFromBay(uint16_t recycler, int index);
// A unit that dies inside a bay leaves its slot and the bay's reference on it:
// true when `recycler` held it.
bool dropFromBay(uint16_t recycler, uint16_t unit);

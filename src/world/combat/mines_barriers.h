// Map hazards: the mine layer and the freeze installer at work, mines and
// freeze fields waiting on their cells, and the trigger barriers of scenery.
#pragma once
#include <cstdint>

// Fields of the installers (the order start zeroes both).
enum : uint16_t {
    OFS_INSTALL_PROGRESS = 164,  // uint16: turns worked on the current item
    OFS_MINES_LAID = 166,        // uint16: mines laid by this order
};
// A player has at most this many mines and freeze fields on the map.
constexpr int32_t kMaxFreezeFields = 100;

// Per turn, ST_INSTALL_MINE.
void stepInstallMine(uint16_t id);
// Per turn, ST_INSTALL_FREEZE .. ST_INSTALL_FREEZE_END.
void stepInstallFreezeTimed(uint16_t id);
// Per step, the same states: the animations and the fields laid at the end.
void stepInstallFreezeAnim(uint16_t id);
// Per step, a mine effect (state 135) and a freeze field (state 159).
void stepMine(uint16_t fx);
void stepFreezeField(uint16_t fx);
// Per step, ST_DD_INFRA: the barrier opens or closes with its switch.
void stepBarrier(uint16_t id);
// The per-step entry of both hazard effects by their state.
void stepHazard(uint16_t fx);

// The turns a mine or freeze field takes for this installer (at least 1).
int32_t installTime(uint16_t id);

// Small helpers the espionage files share: the centre, its owner and the
// local player's notices.
#pragma once
#include <cstdint>

namespace spy {
bool liveCentre(uint16_t id);
int32_t ownerOf(uint16_t id);
bool isLocal(int32_t player);
int32_t sideOf(uint16_t id);
void tellLocal(int32_t player, int32_t text, int32_t sound);
void redraw(uint16_t id);
}  // namespace spy

// Connects the player table and the research tree to the guard map.
#include "app/spatial_hooks.h"

#include "world/lista.h"
#include "world/player_table.h"
#include "world/research_tree.h"

namespace {

void setVisionShared(int32_t player, int32_t shared) {
    if (lista) lista->setVisionShareCount(player, shared ? 1 : 0);
}

void reregisterGuards(int32_t player, int32_t typeA, int32_t typeB) {
    if (lista) lista->rescanGuardsOfTypes(player, typeA, typeB);
}

}  // namespace

void installSpatialHooks() {
    playerTableHooks.setVisionShared = setVisionShared;
    researchTreeHooks.reregisterGuards = reregisterGuards;
}

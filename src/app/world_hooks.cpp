// Installs the hooks through which the records reach the battle world's
// services: the economy, the power grid, the guard map and shared sight.
#include "app/world_hooks.h"

#include "world/economy.h"
#include "world/lista.h"
#include "world/world_services.h"
#include "world/player_table.h"
#include "world/power_grid.h"
#include "world/research_tree.h"
#include "world/targeting.h"

namespace {

// Outside a battle there is no economy: nobody can pay for research.
int32_t availableCredits(int32_t player) { return economy ? economy->available(player) : 0; }

void debitResearch(int32_t player, int32_t credits) {
    if (economy) economy->debit(player, credits, CRED_RESEARCH);
}

void bookResearchShortfall(int32_t player, int32_t credits) {
    if (economy) economy->bookShortfall(player, credits, CRED_RESEARCH);
}

// received x 256 / demand (256 without a demand), limited by the lab's damage.
int32_t labPowerRate(uint16_t lab) {
    int32_t rate = powerGrid ? powerGrid->workRate(lab) : 256;
    clampRateByDamage(lab, rate);
    return rate;
}

void setVisionShared(int32_t player, int32_t shared) {
    if (lista) lista->setVisionShareCount(player, shared ? 1 : 0);
}

void reregisterGuards(int32_t player, int32_t typeA, int32_t typeB) {
    if (lista) lista->rescanGuardsOfTypes(player, typeA, typeB);
}

}  // namespace

void installWorldHooks() {
    playerTableHooks.setVisionShared = setVisionShared;
    researchTreeHooks.reregisterGuards = reregisterGuards;
    installBattleWorldServices();
    researchTreeHooks.availableCredits = availableCredits;
    researchTreeHooks.debitResearch = debitResearch;
    researchTreeHooks.bookResearchShortfall = bookResearchShortfall;
    researchTreeHooks.labPowerRate = labPowerRate;
}

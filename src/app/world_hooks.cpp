// Installs the research tree's hooks that the economy and the power grid answer.
#include "app/world_hooks.h"

#include "world/economy.h"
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

}  // namespace

void installWorldHooks() {
    researchTreeHooks.availableCredits = availableCredits;
    researchTreeHooks.debitResearch = debitResearch;
    researchTreeHooks.bookResearchShortfall = bookResearchShortfall;
    researchTreeHooks.labPowerRate = labPowerRate;
}

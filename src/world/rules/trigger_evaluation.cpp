// Trigger evaluation in its seven steps, the per-turn timer step, and the
// battle loop's entry points.
#include "world/rules/trigger_evaluation.h"

#include <algorithm>
#include <cstring>

#include "world/map/locations.h"
#include "world/player_table.h"
#include "world/rules/trigger_actions.h"

tTriggerResultHooks triggerResultHooks;

namespace {

int32_t playerCount() { return players ? std::min<int32_t>(players->count(), kTriggerPlayers) : 0; }

}  // namespace

// Step 4: every condition of every trigger before any action runs. Trigger
// indexes the fired table cannot hold (a set beyond 255) never fire.
void cTriggers::conditionPass() {
    for (uint16_t t = firstTrigger, seen = 0; t != 0 && t < triggerPool.size() && seen < triggerPool.size();
         t = triggerPool[t].next, ++seen) {
        if (t >= kFiredTriggers) continue;
        const tTrigger trig = triggerPool[t];
        bool set[kTriggerPlayers];
        playerSet(trig.players, 0, set);  // the event bit of a trigger's own mask stands for player 0
        for (int32_t p = 0; p < playerCount(); ++p) {
            if (!set[p] || (trig.isExec & (1u << p))) continue;
            bool holds = true;
            uint16_t c = trig.firstCondition;
            for (int n = 0; c != 0 && n < trig.conditionCount && holds; ++n, c = itemPool[c].next)
                holds = testCondition(c, p) != 0;
            fired[t][p] = holds ? 1 : 0;
        }
    }
}

// Step 5: the actions of the triggers that fired, for players still playing
// whose result this evaluation has not decided yet.
void cTriggers::actionPass() {
    for (uint16_t t = firstTrigger, seen = 0; t != 0 && t < triggerPool.size() && seen < triggerPool.size();
         t = triggerPool[t].next, ++seen) {
        if (t >= kFiredTriggers) continue;
        for (int32_t p = 0; p < playerCount(); ++p) {
            if (!fired[t][p] || players->battleStatus(p) != PLSTATUS_PLAYING || result[p] != BAT_CONTINUE) continue;
            int keep = 0;
            const int count = triggerPool[t].actionCount;
            uint16_t a = triggerPool[t].firstAction;
            for (int n = 0; a != 0 && n < count; ++n) {
                const uint16_t next = itemPool[a].next;
                keep |= runAction(a, p);
                a = next;
            }
            if (keep == 0) triggerPool[t].isExec = uint8_t(triggerPool[t].isExec | (1u << p));
        }
    }
}

void cTriggers::evaluate() {
    if (!players) return;
    std::memset(fired, 0, sizeof fired);
    if (locations) locations->clearCounts(-1);
    for (auto& r : result) r = BAT_CONTINUE;
    checkFlagAreas();
    // Only the timers that had run down before this evaluation end with it: a
    // timer an action sets to 0 now is seen by the next evaluation.
    uint32_t expired = 0;
    for (int i = 0; i < kTriggerTimers; ++i)
        if (cdTimer[i] == 0) expired |= 1u << i;
    conditionPass();
    actionPass();
    resolveResults();
    winForThoseWhoStay();
    for (int i = 0; i < kTriggerTimers; ++i)
        if ((expired & (1u << i)) && cdTimer[i] == 0) cdTimer[i] = -1;
}

void cTriggers::tickTimers() {
    for (auto& t : cdTimer)
        if (t > 0) --t;
}

void evaluateBattleTriggers() {
    if (triggers) triggers->evaluate();
}

void tickBattleTriggerTimers() {
    if (triggers) triggers->tickTimers();
}

int cTriggers::runAction(uint16_t item, int32_t player) { return ::runAction(*this, item, player); }

// Crowds on the move: 1,000 ground and 200 air units crossing a 256 x 256 map
// with 20% blocked terrain for 3,000 steps, and 500 idle units given far goals
// in one turn. Both report the search work per step against the budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "base/random.h"
#include "move_sandbox.h"
#include "objects/object.h"
#include "objects/order.h"
#include "world/movement/move_grid.h"
#include "world/movement/move_unit.h"

namespace {

// Drives units as the per-unit order step and the movement step do: a
// halted unit settles, a blocked one retries once in 32 steps and gives up
// after seven failures, an arrived one takes a new far goal.
class Crowd {
public:
    // `reorder`: a unit that halts or gives up takes a new far goal; else it stays.
    Crowd(int groundUnits, int airUnits, int blockedPercent, bool reorder) : box_(256, 256), reorder_(reorder) {
        box_.record = false;
        // Walls, start cells and goals all draw from this one generator, so the fixed seed repeats
        // the same crowd on each run as long as the order of the draws stays the same.
        random_.setSeed(99);
        for (int x = 1; x < 255; ++x)
            for (int y = 1; y < 255; ++y)
                if (random_.nextInt(100) < blockedPercent) box_.wall(x, y);
        for (int i = 0; i < groundUnits + airUnits; ++i) {
            const uint16_t id = uint16_t(1 + i);
            const uint16_t type = i < groundUnits ? SANDBOX_GROUND : SANDBOX_AIR;
            int x = 0, y = 0;
            // Redraws until the cell suits the unit's layer. The walls are already down, so the
            // ground test sees the finished terrain.
            do {
                x = 1 + random_.nextInt(254);
                y = 1 + random_.nextInt(254);
            } while (type == SANDBOX_GROUND ? !box_.cells().freeForGroundUnit(x, y)
                                            : box_.cells().reserved(LAYER_AIR, x, y));
            box_.place(id, type, x, y);
            units_.push_back({id, false, 0, false, false});
        }
    }

    void orderAll() {
        for (Unit& u : units_) newGoal(u);
    }

    // One game step; returns the expansions it spent and notes the largest
    // single call.
    int step(int phase) {
        cMoveGrid& g = box_.grid();
        // Comes before the counter is read, so a change it makes to the counter stays out of the
        // returned difference.
        g.payExpansionDebt();
        const int start = g.expansions;
        for (Unit& u : units_) stepUnit(u, phase);
        return g.expansions - start;
    }

    int largestSearch = 0;
    // Units that have had at least one step answered with something other than STEP_POSTPONED,
    // each counted once.
    int searchedOnce = 0;

private:
    struct Unit {
        uint16_t id;
        bool blocked;
        int fails;
        bool searched;
        bool done;
    };

    void newGoal(Unit& u) {
        tObject& o = objectPool[u.id];
        int x = 0, y = 0;
        // Redraws until the goal is at least 100 cells away in Manhattan distance. The cell itself
        // is not tested, so a goal may lie on a wall.
        do {
            x = 1 + random_.nextInt(254);
            y = 1 + random_.nextInt(254);
        } while (std::abs(x - o.xCel) + std::abs(y - o.yCel) < 100);
        // A unit still under way just has its order cell rewritten below; a blocked or idle one is
        // ordered afresh. The test must precede the clearing of u.blocked.
        if (u.blocked || moveunit::state(o) == MOVE_IDLE) box_.order(u.id, x, y);
        o.order.x = uint8_t(x);
        o.order.y = uint8_t(y);
        u.blocked = false;
        u.fails = 0;
    }

    void stepUnit(Unit& u, int phase) {
        tObject& o = objectPool[u.id];
        // Spreads the retries of blocked units over the even phases by id: unit 5 tries at steps
        // 10, 42, 74 and so on.
        if (u.done || (u.blocked && phase % 32 != 2 * (u.id % 16))) return;
        const int f = moveunit::facing(o), w = moveunit::wantedFacing(o);
        // Turns one of 16 headings per step, the shorter way round. From 14 to 2 the difference is
        // 4, so it goes up to 15; from 2 to 14 it is 12, so it goes down to 1. A difference of
        // exactly 8 turns down.
        if (f != w) o.parts[0].pose = uint16_t((o.parts[0].pose & ~POSE_HEADING) | ((f + (((w - f + 16) & 15) < 8 ? 1 : -1)) & 15));
        const bool arrived = o.xCel == o.order.x && o.yCel == o.order.y;
        box_.stepOrderAnswer = arrived ? 0 : 2;
        cMoveGrid& g = box_.grid();
        const int before = g.expansions;
        const int r = g.step(u.id);
        largestSearch = std::max(largestSearch, g.expansions - before);
        // Runs before settle(), so a unit is already counted when it is marked done and no longer
        // stepped.
        if (r != STEP_POSTPONED && !u.searched) {
            u.searched = true;
            ++searchedOnce;
        }
        settle(u, r, arrived);
    }

    void stopOrReorder(Unit& u) {
        if (reorder_) newGoal(u);
        else u.done = true;
    }

    void settle(Unit& u, int r, bool arrived) {
        cMoveGrid& g = box_.grid();
        // blocked is set before stopOrReorder() because newGoal() reads it to decide whether to
        // issue a new order.
        if (r == STEP_HALTED || r == STEP_ORDER_WAITS || (arrived && r == STEP_NO_HEADING)) {
            g.blockFootprint(u.id);
            u.blocked = true;
            stopOrReorder(u);
        } else if (r == STEP_NO_HEADING || r == STEP_POSTPONED) {
            // The first failure just blocks the unit with a count of zero. Later STEP_NO_HEADING
            // retries count up and the seventh gives up; a postponed retry leaves the count alone.
            if (!u.blocked) {
                g.blockFootprint(u.id);
                u.blocked = true;
                u.fails = 0;
            } else if (r == STEP_NO_HEADING && ++u.fails > 6) {
                stopOrReorder(u);
            }
        } else if (u.blocked) {
            g.unblockFootprint(u.id);
            u.blocked = false;
        }
    }

    MoveSandbox box_;
    bool reorder_;
    cRandom random_;
    std::vector<Unit> units_;
};

void BM_MoveCrowd(benchmark::State& state) {
    double meanUs = 0, maxUs = 0;
    int peak = 0, largest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Crowd crowd(1000, 200, 20, true);
        // The first goals are handed out untimed here, whereas BM_FarOrders times them.
        crowd.orderAll();
        state.ResumeTiming();
        double total = 0;
        for (int s = 0; s < 3000; ++s) {
            const auto t0 = std::chrono::steady_clock::now();
            peak = std::max(peak, crowd.step(s));
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            total += us;
            maxUs = std::max(maxUs, us);
        }
        meanUs = total / 3000;
        largest = crowd.largestSearch;
    }
    state.counters["mean_step_us"] = meanUs;
    state.counters["max_step_us"] = maxUs;
    state.counters["peak_expansions_per_step"] = peak;
    state.counters["largest_single_search"] = largest;
    state.counters["budget_plus_largest"] = kExpansionBudget + largest;
}
BENCHMARK(BM_MoveCrowd)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FarOrders(benchmark::State& state) {
    int steps = 0, peak = 0, largest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without reordering, a unit that halts or gives up stays put, so no new goals add to the
        // searching.
        Crowd crowd(500, 0, 20, false);
        state.ResumeTiming();
        crowd.orderAll();
        steps = 0;
        peak = 0;
        // Ends once each of the 500 units has had an answer; the step cap stops the loop if some
        // stay postponed, and steps then reads 100000.
        while (crowd.searchedOnce < 500 && steps < 100000) {
            peak = std::max(peak, crowd.step(steps));
            ++steps;
        }
        largest = crowd.largestSearch;
    }
    state.counters["steps_until_all_searched"] = steps;
    state.counters["peak_expansions_per_step"] = peak;
    state.counters["largest_single_search"] = largest;
    state.counters["budget_plus_largest"] = kExpansionBudget + largest;
}
BENCHMARK(BM_FarOrders)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

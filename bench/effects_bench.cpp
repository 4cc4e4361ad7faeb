// Effects in flight: 3,000 shells on integer lines at speeds 8..32, and 200
// guided missiles whose targets keep dying so that they search again.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_world.h"
#include "world/combat/effects.h"
#include "world/life/object_creation.h"

namespace {

// Gives an existing effect a new line in pixels. initFxLine receives only the id, so both ends
// must be in the record before it is called.
void restartLine(uint16_t id, int sx, int sy, int ex, int ey) {
    tObject& o = objectPool[id];
    o.set<int16_t>(OFS_FX_START_X, int16_t(sx));
    o.set<int16_t>(OFS_FX_START_Y, int16_t(sy));
    o.set<int16_t>(OFS_FX_END_X, int16_t(ex));
    o.set<int16_t>(OFS_FX_END_Y, int16_t(ey));
    initFxLine(id);
}

// The effect's line and speed, kept outside the pool so that the same flight can be started again
// on arrival.
struct tLine {
    uint16_t id;
    int sx, sy, ex, ey, speed;
};

// Microseconds per step, averaged over the iterations.
void reportStep(benchmark::State& state, double totalUs) {
    // kAvgIterations divides the total by the iterations: 9,000 us over 3 steps are reported as
    // 3,000.
    state.counters["us_per_step"] = benchmark::Counter(totalUs, benchmark::Counter::kAvgIterations);
}

void BM_EffectFlight(benchmark::State& state) {
    BenchWorld bench(256);
    cRandom& r = bench.world.random;
    std::vector<tLine> lines;
    for (int k = 0; k < 3000; ++k) {
        tFxSpawn s;
        s.type = kBenchShell;
        s.player = uint8_t(k % 2);
        // The braces are evaluated from left to right, so the random x is always drawn before the
        // y. Speeds cycle through 8 to 32, the remainder being 0 to 24.
        tLine l{createFx(s), 200 + r.nextInt(11000), 100 + r.nextInt(5800), 0, 0, 8 + k % 25};
        l.ex = l.sx + r.nextInt(800) - 400;
        l.ey = l.sy + r.nextInt(400) - 200;
        restartLine(l.id, l.sx, l.sy, l.ex, l.ey);
        lines.push_back(l);
    }
    double totalUs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A true result from flyStep sends the shell back to its start, so all 3,000 stay in
        // flight and every step has the same amount of work.
        for (const tLine& l : lines)
            if (flyStep(l.id, l.speed)) restartLine(l.id, l.sx, l.sy, l.ex, l.ey);
        totalUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    }
    reportStep(state, totalUs);
}
BENCHMARK(BM_EffectFlight)->Unit(benchmark::kMicrosecond);

void BM_GuidedMissiles(benchmark::State& state) {
    BenchWorld bench;
    std::vector<uint16_t> launchers, targets, missiles;
    for (int k = 0; k < 50; ++k) {
        tUnitSpawn s{kBenchUnit, 0, 10 + (k % 10) * 10, 20 + (k / 10) * 12, kNoHero};
        launchers.push_back(createUnit(s));
    }
    for (int k = 0; k < 400; ++k) {
        tUnitSpawn s{kBenchUnit, 1, 8 + (k % 40) * 3, 26 + (k / 40) * 10, kNoHero};
        targets.push_back(createUnit(s));
    }
    // Launches missile k from one of the 50 launchers. As 13 shares no factor with 400, any 400
    // consecutive k reach different targets: k = 30 gives target 390 and k = 31 gives 403 % 400 =
    // 3.
    auto fire = [&](int k) {
        const uint16_t src = launchers[size_t(k) % launchers.size()], target = targets[size_t(k * 13) % targets.size()];
        tFxSpawn s;
        s.type = kBenchGuided;
        s.src = src;
        s.target = target;
        s.player = 0;
        s.paramB = uint8_t(k % 32);
        s.xPix = objectPool[target].xPix;
        s.yPix = objectPool[target].yPix;
        return createFx(s);
    };
    for (int k = 0; k < 200; ++k) missiles.push_back(fire(k));
    double totalUs = 0;
    int step = 0;
    for (auto _ : state) {
        // A batch of targets dies each step and the batch before comes back.
        const size_t batch = size_t(step % 20) * 20;
        // Step 0 kills targets 0 to 19 and revives 380 to 399; step 1 kills 20 to 39 and revives 0
        // to 19. So 20 targets are dying in each step. The 400 here must match the number of
        // targets created above.
        for (size_t k = 0; k < 20; ++k) {
            objectPool[targets[batch + k]].state = ST_DYING;
            objectPool[targets[(batch + 380 + k) % 400]].state = ST_GUARD;
        }
        // Started after the targets change state; the measure covers steering, freeing and firing
        // again.
        const auto start = std::chrono::steady_clock::now();
        for (size_t k = 0; k < missiles.size(); ++k) {
            if (!steerGuided(missiles[k], 8)) continue;
            tObject& m = objectPool[missiles[k]];
            const uint16_t target = m.get<uint16_t>(OFS_FX_TARGET);
            // The references to target and source are released before the record is freed, while
            // their ids can still be read from it. The target may be 0, which has nothing to
            // release.
            if (target) objectPool[target].releaseRef();
            objectPool[m.get<uint16_t>(OFS_FX_SOURCE)].releaseRef();
            bench.world.lists.freeFx(missiles[k]);
            // The new missile takes the old one's slot, so 200 stay in flight; adding the step
            // varies the launcher and target.
            missiles[k] = fire(int(k) + step);
        }
        totalUs += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        ++step;
    }
    reportStep(state, totalUs);
}
BENCHMARK(BM_GuidedMissiles)->Unit(benchmark::kMicrosecond);

}  // namespace

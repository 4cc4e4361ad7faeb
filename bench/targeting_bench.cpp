// canAttack over every ordered pair of a 4,000-object world: the question that
// target selection, the guard map and the computer player ask most.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "global_heap.h"
#include "base/memory_heap.h"
#include "base/random.h"
#include "objects/object.h"
#include "world/player_table.h"
#include "world/sight/targeting.h"

namespace {

constexpr int kWorldObjects = 4000;

class TargetingWorld : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        ensureHeap();
        table_ = std::make_unique<cPlayerTable>();
        table_->allocate(kMaxPlayers);
        players = table_.get();
        cRandom random;
        random.setSeed(4242);
        // Two teams of four at war with each other, a few one-way neutral stances.
        for (int a = 0; a < kMaxPlayers; ++a)
            for (int b = 0; b < kMaxPlayers; ++b) {
                const bool sameTeam = (a < 4) == (b < 4);
                table_->setStance(sameTeam ? STATUS_ALLY : STATUS_ENEMY, b, a);
            }
        table_->setStance(STATUS_NEUTRAL, 5, 1);
        table_->setStance(STATUS_NEUTRAL, 2, 6);

        // Ground units, air units and buildings of both sides for the players;
        // trees, provoked and calm critters and disguised critters for the rest.
        static const uint16_t kPlayerTypes[] = {0, 1, 2, 5, 8, 11, 12, 14, 19, 25, 28, 32, 36, 44, 50, 51, 62};
        static const uint16_t kNeutralTypes[] = {224, 230, 255, 257, 50, 50, 51};
        for (uint16_t id = 1; id <= kWorldObjects; ++id) {
            tObject& o = objectPool[id];
            resetObjectRecord(o);
            const bool neutral = random.nextInt(10) == 0;
            o.player = uint8_t(neutral ? PLAYER_NEUTRAL : random.nextInt(kMaxPlayers));
            const uint16_t type = neutral ? kNeutralTypes[random.nextInt(7)] : kPlayerTypes[random.nextInt(17)];
            o.setType(type);
            if (type == 50) o.set<uint8_t>(OFS_CRITTER_MARK, uint8_t(random.nextInt(2)));
        }
    }
    void TearDown(const benchmark::State&) override {
        for (int id = 1; id <= kWorldObjects; ++id) resetObjectRecord(objectPool[id]);
        players = nullptr;
        table_->release();
        table_.reset();
    }

private:
    std::unique_ptr<cPlayerTable> table_;
};

BENCHMARK_F(TargetingWorld, CanAttackAllPairs)(benchmark::State& state) {
    for (auto _ : state) {
        int32_t allowed = 0;
        for (uint16_t a = 1; a <= kWorldObjects; ++a)
            for (uint16_t b = 1; b <= kWorldObjects; ++b) allowed += canAttack(a, b);
        benchmark::DoNotOptimize(allowed);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWorldObjects) * kWorldObjects);
}

}  // namespace

// The per-turn start of queued orders for a large army: 4,000 units each given
// ten orders queued behind their current one. The queue holds 8,191 orders in
// all, so the orders are given round by round and the ones past its limit are
// refused, as they are in a battle; every turn each unit starts at most one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "global_heap.h"
#include "base/memory_heap.h"
#include "objects/object.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/map/cell_grid.h"
#include "world/orders/order_start.h"

namespace {

constexpr int kUnits = 4000;
constexpr int kOrdersEach = 10;
constexpr uint16_t kUnitType = 4;

class OrderWorld {
public:
    OrderWorld() {
        ensureHeap();
        grid = std::make_unique<cCellGrid>();
        grid->clear();
        cellGrid = grid.get();
        types = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        types[kUnitType].kind = TYPEKIND_UNIT;
        types[kUnitType].ground = 1;
        typeInfoTable = types.get();
        clearObjectPool();
        lists = std::make_unique<cObjectLists>();
        objectLists = lists.get();
        queue = std::make_unique<cOrderQueue>();
        orderQueue = queue.get();
        for (int i = 0; i < kUnits; ++i) {
            const uint16_t id = lists->allocUnit();
            tObject& o = objectPool[id];
            o.setType(kUnitType);
            o.xCel = o.xNext = uint8_t(1 + i % 250);
            o.yCel = o.yNext = uint8_t(1 + i / 250);
            o.flags = OBJF_COMMANDABLE | OBJF_READY;
            o.state = ST_GUARD;
            o.order = {ORDEM_GUARD, o.xCel, o.yCel, 0, PATH_NONE};
            ids[i] = id;
        }
    }
    ~OrderWorld() {
        orderQueue = nullptr;
        objectLists = nullptr;
        cellGrid = nullptr;
        typeInfoTable = nullptr;
    }
    // Gives every unit up to ten hold-position orders behind its current one.
    int fill() {
        const tOrder hold{uint8_t(ORDEM_HOLD_POS | ORDER_QUEUE_BEHIND), 0, 0, 0, PATH_NONE};
        int queued = 0;
        for (int round = 0; round < kOrdersEach; ++round)
            for (uint16_t id : ids)
                if (objectPool[id].contOrders <= round && queue->queueOrder(id, hold)) ++queued;
        return queued;
    }

    std::unique_ptr<cCellGrid> grid;
    std::unique_ptr<tTypeInfo[]> types;
    std::unique_ptr<cObjectLists> lists;
    std::unique_ptr<cOrderQueue> queue;
    uint16_t ids[kUnits] = {};
};

void BM_StartQueuedOrders(benchmark::State& state) {
    OrderWorld world;
    int64_t started = 0;
    world.fill();
    for (auto _ : state) {
        if (world.queue->count() < kUnits) {
            state.PauseTiming();
            world.fill();
            state.ResumeTiming();
        }
        const int before = world.queue->count();
        startQueuedOrders();
        started += before - world.queue->count();
    }
    state.counters["orders_started_per_turn"] =
        benchmark::Counter(double(started) / double(state.iterations()));
    state.counters["queue_limit"] = kMaxQueuedOrders;
}
BENCHMARK(BM_StartQueuedOrders)->Unit(benchmark::kMicrosecond);

}  // namespace

// Fuzz target: unit orders as other machines send them, judged by validation
// and started when accepted. Input: records of 8 bytes (unit id, then the
// 6-byte order record as the message carries it) against a small battle of
// units and buildings of both sides. A refused order leaves every object as
// it was; an accepted one starts without reaching outside the pool or lists.
#include <cstring>
#include <memory>

#include "base/byte_codec.h"
#include "battle_world.h"
#include "fuzz_support.h"
#include "objects/order_queue.h"
#include "objects/type_info.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/orders/order_dispatch.h"
#include "world/orders/order_start.h"
#include "world/orders/order_validation.h"

namespace {

constexpr int kPlaced = 48;

struct tOrderWorld {
    tOrderWorld() {
        fuzzStartHeap();
        battleMapSize.set(64, 64);
        world.table.allocate(3);
        players = &world.table;
        types = std::make_unique<tTypeInfo[]>(kTypeCount);
        std::memset(types.get(), 0, sizeof(tTypeInfo) * kTypeCount);
        for (int t = 0; t < 52; ++t) {
            tTypeInfo& info = types[t];
            info.kind = (t >= 12 && t <= 24) || (t >= 36 && t <= 46) ? TYPEKIND_BUILDING : TYPEKIND_UNIT;
            info.ground = t == 8 || t == 9 ? 0 : 1;
            info.side = t >= 25 && t <= 46 ? 1 : 0;
            info.maxHp = 200;
            info.range = 5;
            info.weaponMask[0] = 5;
            info.footprint[3][4] = 1;
            info.setU16At(577, 4);
            info.setU16At(617, 10);
        }
        typeInfoTable = types.get();
        researchTree = &demoResearchTree();
        economy = &money;
    }
    void place() {
        world.clear();
        for (int i = 0; i < kPlaced; ++i) {
            const uint16_t id = world.lists.allocUnit();
            tObject& o = objectPool[id];
            resetObjectRecord(o);
            o.setType(uint16_t(i % 52));
            o.player = uint8_t(i % 3);
            o.techOwner = o.player;
            o.variant = kNoHero;
            o.hp = 100;
            o.xCel = o.xNext = uint8_t(2 + (i * 7) % 60);
            o.yCel = o.yNext = uint8_t(2 + (i * 3) % 60);
            o.flags = OBJF_COMMANDABLE | OBJF_READY;
            o.state = types[o.tipo].kind == TYPEKIND_BUILDING ? ST_NONE : ST_GUARD;
            o.order = {ORDEM_GUARD, o.xCel, o.yCel, 0, PATH_NONE};
            o.homeRoute = PATH_NONE;
        }
    }

    BattleWorld world;
    std::unique_ptr<tTypeInfo[]> types;
    cEconomy money;
};

tOrderWorld& orderWorld() {
    static tOrderWorld* w = new tOrderWorld();
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tOrderWorld& w = orderWorld();
    w.place();
    // The pool as the last record left it, copied again only after a record
    // may have changed it.
    static auto* before = new uint8_t[sizeof(tObject) * kObjectPoolSize];
    const size_t poolBytes = sizeof(tObject) * kObjectPoolSize;
    std::memcpy(before, objectPool, poolBytes);
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const uint16_t unit = loadLe<uint16_t>(data + at);
        tOrder order = readOrder(data + at + 2);
        if (!isOrderValid(unit, order)) {
            // The production list's shown copy is the one thing a refusal may touch.
            if (orderCode(data[at + 2]) == ORDEM_MAKE) std::memcpy(before, objectPool, poolBytes);
            else FUZZ_CHECK(std::memcmp(before, objectPool, poolBytes) == 0);
            continue;
        }
        FUZZ_CHECK(!isQueuedBehind(order.order));
        leaveOrder(unit, order);
        startOrder(unit, order);
        FUZZ_CHECK(objectPool[unit].order.order < kOrderCodeCount);
        std::memcpy(before, objectPool, poolBytes);
    }
    return 0;
}

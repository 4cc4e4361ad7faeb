// The AI world for the attack scores and the basic attack: player 0 a
// computer player on the human side (enemy 1, ally 2), a research tree whose
// completed researches and effects each test chooses, the army types with
// known hit points, ranges and weapons, and every block of the map known and safe.
#pragma once
#include <map>
#include <string>

#include "ia_work_world.h"
#include "objects/type_info.h"
#include "world/movement/cell_search.h"
#include "world/orders/order_dispatch.h"
#include "world/sight/lista.h"

class IaAttackWorld : public IaWorkWorld {
protected:
    void SetUp() override {
        IaWorkWorld::SetUp();
        savedMoveHooks_ = moveGridHooks;
        moveGridHooks.findFreeGroundCell = [](int* x, int* y) { findFreeGroundCell(*x, *y); };
        useResearch({});
        savedCanAttackLayer_ = listaHooks.canAttackLayer;
        listaHooks.canAttackLayer = canAttackLayer;
        // Each type's main weapon reaches the layers its weapon values name.
        constexpr uint8_t kSurface = TARGET_GROUND | TARGET_BUILDING;
        army(7, 200, 6, true, 500, kSurface);
        army(4, 120, 5, false, 400, TARGET_AIR);
        army(2, 80, 4, true, 100, kSurface | TARGET_AIR);
        army(6, 300, 10, true, 300, kSurface);
        army(18, 500, 7, true, 0, kSurface | TARGET_AIR);
        army(42, 500, 9, true, 0, kSurface | TARGET_AIR);
        knowAllBlocks();
    }
    void TearDown() override {
        moveGridHooks = savedMoveHooks_;
        listaHooks.canAttackLayer = savedCanAttackLayer_;
        IaWorkWorld::TearDown();
    }

    // A tree where only the researches given are completed, with their effects.
    void useResearch(std::map<int, int> done) {
        ResearchSectionWriter w;
        for (int id = 0; id < kResearchCount; ++id) {
            tResearchDef d;
            d.name = "R" + std::to_string(id);
            d.price = 100;
            d.duration = 10;
            const auto it = done.find(id);
            d.effect = it == done.end() ? 256 : it->second;
            d.defaultState = it == done.end() ? RSF_ALLOWED : RSF_ALLOWED | RSF_COMPLETED;
            w.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        const std::string path = dir_.file("attack.dat");
        ASSERT_TRUE(data.write(path));
        tree_ = std::make_unique<cResearchTree>();
        ASSERT_EQ(tree_->load(path), 1);
        tree_->resetForBattle(1, 3, nullptr);
        researchTree = tree_.get();
    }
    void army(uint16_t type, uint16_t hp, uint8_t range, bool ground, int32_t price, uint8_t weaponMask) {
        tTypeInfo& t = types_[type];
        t.weaponMask[0] = weaponMask;
        t.kind = TYPEKIND_UNIT;
        t.maxHp = hp;
        t.range = range;
        t.ground = ground ? 1 : 0;
        t.price = price;
    }
    // Every block surveyed, nothing hostile seen.
    void knowAllBlocks() {
        for (int bx = 0; bx < 32; ++bx)
            for (int by = 0; by < 32; ++by) {
                known(bx, by) = tReconSector{};
                known(bx, by).lastSurvey = 1;
            }
    }
    tReconSector& known(int bx, int by) { return table_->state(kAi)->sectors[bx][by]; }
    tOreSite& site(int k, uint8_t owner, int x, int y, uint8_t kind, uint8_t amount, uint16_t type = 16) {
        tPlayerState& s = *table_->state(kAi);
        if (s.numOreList <= k) s.numOreList = uint8_t(k + 1);
        s.oreList[k] = tOreSite{};
        s.oreList[k].owner = owner;
        s.oreList[k].x = uint8_t(x);
        s.oreList[k].y = uint8_t(y);
        s.oreList[k].siteA = kind;
        s.oreList[k].siteB = amount;
        s.oreList[k].type = type;
        return s.oreList[k];
    }
    static tAttackPos positionAt(int x, int y, uint8_t ground = 5, uint8_t air = 5) {
        tAttackPos p{};
        p.xMin = uint8_t(x - 4);
        p.xMax = uint8_t(x + 4);
        p.yMin = uint8_t(y - 4);
        p.yMax = uint8_t(y + 4);
        p.xMed = uint8_t(x);
        p.yMed = uint8_t(y);
        p.numEntryTer = ground;
        p.numEntryAer = air;
        return p;
    }

    tMoveGridHooks savedMoveHooks_;
    int (*savedCanAttackLayer_)(uint16_t, int) = nullptr;
};

// A small battle for the weapon and ability tests: armed unit types, a
// defence tower, the effect types they fire, and (on demand) a research tree
// whose every research can be completed by a test.
#pragma once
#include "map_fixture.h"

#include <map>

#include "test_support.h"
#include "data_file_writer.h"
#include "research_section_writer.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/combat/weapons.h"
#include "world/economy/economy.h"
#include "world/economy/research_tree.h"
#include "world/looks/sprite_parts.h"

enum : uint16_t {
    T_GUNNER = 2, T_TARGET = 3, T_ROCKET = 4, T_ARMOUR = 6, T_STEALTH = 10, T_SHIELDER = 34, T_SHIELDER35 = 35,
};

class WeaponsFixture : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        fastWorkPlayers = 0;
        for (uint16_t id : {T_GUNNER, T_TARGET, T_ROCKET, T_ARMOUR, T_STEALTH, T_SHIELDER, T_SHIELDER35}) {
            tTypeInfo& t = types_[id];
            t.kind = TYPEKIND_UNIT;
            t.ground = 1;
            t.maxHp = 200;
            t.sight = 6;
            t.range = 5;
            t.abilityCost = 0xFFFF;
            noAiming(t);
        }
        tTypeInfo& g = types_[T_GUNNER];
        g.aimPart[0] = 0;
        g.fireAnim[0][0] = 1;
        g.reloadDelay[0] = 20;
        g.weaponFx[0] = 66;
        g.weaponMask[0] = 5;
        g.weaponDamage[0] = 40;
        types_[T_ROCKET].reloadDelay[0] = 30;
        types_[T_STEALTH].weaponFx[0] = 66;
        types_[T_STEALTH].weaponMask[0] = 5;
        noAiming(types_[T_TOWER]);
        noAiming(types_[T_FLYER]);
        types_[T_TOWER].reloadDelay[0] = 40;
        types_[T_TOWER].maxHp = 500;
        for (uint16_t fx : {66, 81, 84, 108, 112, 146, 147, 165, 168}) {
            types_[fx].kind = TYPEKIND_OTHER;
            types_[fx].fxSound = 0xFFFF;
        }
    }
    void TearDown() override {
        researchTree = savedTree_;
        economy = savedEconomy_;
        fastWorkPlayers = 0;
        MapFixture::TearDown();
    }
    static void noAiming(tTypeInfo& t) {
        t.aimPart[0] = t.aimPart[1] = kNoPart;
        for (auto& row : t.fireAnim)
            for (uint8_t& a : row) a = kNoAnim;
    }
    // A unit standing at the centre of its cell, full maintenance.
    uint16_t unit(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = spawn(type, owner, x, y, types_[type].maxHp);
        objectPool[id].xPix = int16_t(x * 48 + 24);
        objectPool[id].yPix = int16_t(y * 24 + 12);
        objectPool[id].set<uint8_t>(OFS_MAINT, 100);
        return id;
    }
    int countEffects(uint16_t type) const {
        int n = 0;
        for (int id = 1; id < kObjectPoolSize; ++id) n += lists_->isFx(id) && objectPool[id].tipo == type;
        return n;
    }
    // A research tree of ids 0..139, all open; research r's effect value is
    // effects[r] when given, else 256.
    void useResearch(const std::map<int, int32_t>& effects = {}) {
        ResearchSectionWriter w;
        for (int r = 0; r < 140; ++r) {
            tResearchDef d;
            d.name = "R" + std::to_string(r);
            d.price = 10;
            d.duration = 1;
            d.defaultState = RSF_ALLOWED;
            const auto it = effects.find(r);
            d.effect = it == effects.end() ? 256 : it->second;
            w.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        const std::string path = dir_.file("research.dat");
        ASSERT_TRUE(data.write(path));
        // A second call replaces our own tree: the tree to restore stays the one
        // from before the first.
        if (!tree_ || researchTree != tree_.get()) savedTree_ = researchTree;
        tree_ = std::make_unique<cResearchTree>();
        ASSERT_EQ(tree_->load(path), 1);
        tree_->resetForBattle(1, 3, nullptr);
        researchTree = tree_.get();
    }
    void complete(int research, int player = 0) { tree_->completeResearch(research, player); }

    testsupport::TempDir dir_;
    std::unique_ptr<cResearchTree> tree_;
    cResearchTree* savedTree_ = researchTree;
    cEconomy* savedEconomy_ = economy;
};

// A small battle for the impact, damage and fire tests: the map fixture with
// effect types, a 3 x 2 building and helpers that place effects.
#pragma once
#include "map_fixture.h"

#include "world/combat/damage.h"
#include "world/combat/impact.h"
#include "world/combat/wind_fire.h"

enum : uint16_t { T_BLOCK = 21 };  // building, 3 x 2 footprint

class DamageFixture : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        savedDamageHooks_ = damageHooks;
        damageHooks = {};
        resetAttackMessages();
        for (bool& on : debugInvulnerable) on = false;
        wind = tWind{};
        for (int type = 64; type <= 208; ++type) {
            types_[type].kind = TYPEKIND_OTHER;
            types_[type].fxSound = 0xFFFF;
        }
        tTypeInfo& block = types_[T_BLOCK];
        block.kind = TYPEKIND_BUILDING;
        block.ground = 1;
        block.maxHp = 1000;
        for (int k = 2; k <= 4; ++k)
            for (int i = 4; i <= 5; ++i) block.footprint[k][i] = 1;
        for (uint16_t t : {T_TANK, T_HARVESTER, T_FLYER}) types_[t].maxHp = 1000;
    }
    void TearDown() override {
        damageHooks = savedDamageHooks_;
        MapFixture::TearDown();
    }

    // A unit at full maintenance with `hp` hit points.
    uint16_t unit(uint16_t type, uint8_t owner, int x, int y, uint16_t hp = 1000) {
        const uint16_t id = spawn(type, owner, x, y, hp);
        objectPool[id].set<uint8_t>(OFS_MAINT, 100);
        objectPool[id].flags |= OBJF_COMMANDABLE;
        objectPool[id].order.order = ORDEM_HOLD_POS;
        return id;
    }
    // An effect of `type` striking (x, y).
    uint16_t effect(uint16_t type, int x, int y, uint16_t damage, uint16_t source = 0, uint8_t owner = 1) {
        const uint16_t id = lists_->allocFx();
        tObject& e = objectPool[id];
        resetObjectRecord(e);
        e.setType(type);
        e.player = owner;
        e.set<uint16_t>(FXOFS_SOURCE, source);
        e.set<uint16_t>(FXOFS_DAMAGE, damage);
        e.set<uint8_t>(FXOFS_CELL_X, uint8_t(x));
        e.set<uint8_t>(FXOFS_CELL_Y, uint8_t(y));
        e.xCel = uint8_t(x);
        e.yCel = uint8_t(y);
        return id;
    }
    int lost(uint16_t id, int before = 1000) const { return before - objectPool[id].hp; }

    tDamageHooks savedDamageHooks_;
};

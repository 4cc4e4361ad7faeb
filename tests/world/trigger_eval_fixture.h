// A scenario world for the trigger evaluation tests: the map fixture with an
// economy, a map size, one location and helpers that build trigger items.
#pragma once
#include "map_fixture.h"

#include "base/app_state.h"
#include "world/economy/economy.h"
#include "world/rules/trigger_evaluation.h"

class TriggerEvalFixture : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        savedEconomy_ = economy;
        economy = &economy_;
        savedHooks_ = triggerResultHooks;
        triggerResultHooks = {};
        clockSeconds_ = 0;
        triggerResultHooks.clockSeconds = [] { return clockSeconds_; };
        map_.width = map_.height = kMapSide;
        triggers_.allocate(200, 400);
        locations_.reset();
        area_ = locations_.add(10, 10, 10, 10);
        savedApp_ = appState;
        savedTableHooks_ = playerTableHooks;
        playerTableHooks.disableComputerPlayer = [](int32_t) {};
    }
    void TearDown() override {
        economy = savedEconomy_;
        triggerResultHooks = savedHooks_;
        appState = savedApp_;
        playerTableHooks = savedTableHooks_;
        MapFixture::TearDown();
    }

    static tItemFields item(uint8_t code, int32_t value = 0, uint8_t comparison = 0) {
        tItemFields f;
        f.kind = code;
        f.value = value;
        f.comparison = comparison;
        return f;
    }
    // A new trigger for `mask` with these conditions (no action).
    uint16_t trigger(uint16_t mask, std::initializer_list<tItemFields> conditions = {}) {
        const uint16_t t = triggers_.addTrigger(mask);
        for (const tItemFields& f : conditions) f.encode(triggers_.itemPool[triggers_.addCondition(t)].body);
        return t;
    }
    // The first condition of a one-condition trigger, tested for `player`.
    int test(const tItemFields& f, int32_t player) {
        const uint16_t t = trigger(1, {f});
        return triggers_.testCondition(triggers_.triggerPool[t].firstCondition, player);
    }
    // A unit standing on its own cell (the anchor bit set, as placement does).
    uint16_t place(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = spawn(type, owner, x, y);
        grid_->set(x, y, types_[type].ground ? CELL_GROUND_ANCHOR : CELL_AIR_ANCHOR);
        return id;
    }
    void setStat(int32_t p, int32_t word, int32_t row, uint16_t value) {
        players->state(p)->stats[row].words[word] = value;
    }

    cEconomy economy_;
    cEconomy* savedEconomy_ = nullptr;
    tTriggerResultHooks savedHooks_;
    tAppState savedApp_;
    tPlayerTableHooks savedTableHooks_;
    int32_t area_ = 0;
    // The battle clock the conditions read, in seconds of game time.
    static inline int64_t clockSeconds_ = 0;
};

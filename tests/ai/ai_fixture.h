// A small world for the computer player's tests: the order fixture's map,
// types, research, economy and order queue, a command road (cMulti) with its
// object turn, a seeded rnd, and a cIA whose computer players are chosen by
// the test. With it: a recorder of the orders the computer player queued and
// a counter of rnd draws.
#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "../world/order_fixture.h"
#include "ai/ia.h"
#include "base/app_state.h"
#include "base/random.h"
#include "battle/commands/multi.h"

// The orders waiting in the order queue, unit by unit (ids ascending), each
// unit's front to back: what the computer player queued through
// cMulti::queueOrder since the last clear().
struct tQueuedOrder {
    uint16_t unit;
    tOrder order;
};
class OrderRecorder {
public:
    std::vector<tQueuedOrder> orders() const {
        std::vector<tQueuedOrder> out;
        if (!orderQueue) return out;
        for (uint16_t id = 1; id < kObjectPoolSize; ++id)
            orderQueue->forEach(id, [&](const tOrder& o, bool) { out.push_back({id, o}); });
        return out;
    }
    // The orders of one unit, front to back.
    std::vector<tOrder> of(uint16_t unit) const {
        std::vector<tOrder> out;
        if (orderQueue) orderQueue->forEach(unit, [&](const tOrder& o, bool) { out.push_back(o); });
        return out;
    }
    void clear() {
        if (orderQueue) orderQueue->reset();
    }
};

// Draws taken from rnd since the counter was made (or reset).
class RndDrawCounter {
public:
    RndDrawCounter() { reset(); }
    void reset() { start_ = rnd ? rnd->draws() : 0; }
    int32_t count() const { return rnd ? rnd->draws() - start_ : 0; }

private:
    int32_t start_ = 0;
};

class AiFixture : public OrderFixture {
protected:
    void SetUp() override {
        OrderFixture::SetUp();
        savedMulti_ = multi;
        savedRnd_ = rnd;
        savedIa_ = ia;
        savedDifficulty_ = appState.gameSetup.aiDifficulty;
        multi_ = std::make_unique<cMulti>();
        multi = multi_.get();
        rnd = &random_;
        ai_ = std::make_unique<cIA>();
        ia = ai_.get();
    }
    void TearDown() override {
        ia = savedIa_;
        multi = savedMulti_;
        rnd = savedRnd_;
        appState.gameSetup.aiDifficulty = savedDifficulty_;
        ai_.reset();
        multi_.reset();
        OrderFixture::TearDown();
    }

    // Player kinds and sides (the fixture has players 0..2), then cIA::init at
    // the difficulty; the players' units already placed enter their lists.
    void startAi(std::vector<int32_t> computers, int32_t difficulty = 2) {
        appState.gameSetup.aiDifficulty = uint8_t(difficulty);
        for (int32_t p = 0; p < table_->count(); ++p) table_->info(p)->kind = PLKIND_HUMAN;
        for (int32_t p : computers) table_->info(p)->kind = PLKIND_COMPUTER;
        ASSERT_EQ(ai_->init(), 1);
        for (int32_t p : computers) ai_->initUnitLists(p);
    }
    void setSide(int32_t p, int32_t side) { table_->info(p)->side = side; }
    void setTurn(int32_t tick) { multi_->tickObjAtual = tick; }

    // A unit or building placed as the order fixture does; when its owner is
    // a computer player it also enters that player's list, as a unit given
    // in the battle would.
    uint16_t unit(uint16_t type, uint8_t owner, int x, int y) {
        const uint16_t id = place(type, owner, x, y);
        if (ai_->level(owner) != IALEVEL_DISABLED && type < IA_UNIT_TYPES) ai_->enterUnit(id, owner, 0);
        return id;
    }
    // A request template as the modules file them (other fields 0).
    static tIaStep requestOf(uint8_t kind, uint16_t num, uint16_t tipo, int x = 0, int y = 0) {
        tIaStep r{};
        r.request = kind;
        r.num = num;
        r.tipo = tipo;
        r.x = uint8_t(x);
        r.y = uint8_t(y);
        return r;
    }

    cIA& ai() { return *ai_; }
    std::unique_ptr<cIA> ai_;
    std::unique_ptr<cMulti> multi_;
    cRandom random_;
    OrderRecorder recorder;

private:
    cMulti* savedMulti_ = nullptr;
    cRandom* savedRnd_ = nullptr;
    cIA* savedIa_ = nullptr;
    uint8_t savedDifficulty_ = 0;
};

// Player 0 as a computer player and its saved block, which a test changes one
// field at a time to see the load check refuse it.
class AiSavedBlockFixture : public AiFixture {
protected:
    void SetUp() override {
        AiFixture::SetUp();
        startAi({0});
        ai().save(block_);
    }
    // The saved block with one field of player 0's block changed.
    template <class T>
    std::vector<uint8_t> with(size_t offsetInPlayer, T value) {
        std::vector<uint8_t> b = block_;
        std::memcpy(b.data() + cIA::kSavedTailBytes + 4 + offsetInPlayer, &value, sizeof value);
        return b;
    }
    std::vector<uint8_t> block_;
};

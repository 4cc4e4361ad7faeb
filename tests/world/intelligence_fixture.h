// A small battle for the espionage tests: the order fixture's map, players
// (0 and 1 enemies, 0 and 2 allies) and credits, a research tree where nothing
// is done yet (so every spy factor is 100), a seeded generator, a tuning of
// round numbers and the interface hooks recorded.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "intelligence_section_writer.h"
#include "order_fixture.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/economy/power_grid.h"
#include "world/intel/intelligence.h"
#include "world/life/object_creation.h"
#include "world/sight/sight_spy.h"

// Sets up a repeatable battle for espionage tests and records what the espionage code tells the
// outside world. SetUp keeps the global pointers, lists and hooks, then points them at a seeded
// generator, a fresh research tree and a cIntelligence with test tuning. Its hook functions append
// to the one shared spyEvents record, which tests read and may clear between steps. The helpers
// then place centres and missiles, choose the next outcome card and run turns. TearDown puts the
// kept globals back before the fixture's own objects are destroyed.
struct tSpyEvents {
    std::vector<int32_t> messages;        // refusal and notice texts
    std::vector<int32_t> sounds;          // sound constants, with a text or alone
    std::vector<int32_t> boxes;           // box kinds posted
    std::vector<std::string> reports;     // victim reports
    std::vector<std::vector<int>> orders; // code, x, y, obj
    std::vector<int32_t> aiEvents;        // computer player events raised
    std::vector<int32_t> forgotten;       // players whose remembered buildings were dropped
};
// Lives outside the fixture because the hook lambdas capture nothing and so can't reach a member.
// Being inline, it is one object for all the sources that include this header.
inline tSpyEvents spyEvents;

class IntelligenceFixture : public OrderFixture {
protected:
    void SetUp() override {
        OrderFixture::SetUp();
        // Saved after the base set-up, so TearDown hands the base class the same globals that it
        // left here.
        savedRnd_ = rnd;
        savedIntel_ = intelligence;
        savedHooks_ = intelligenceHooks;
        savedPower_ = powerGrid;
        savedSight_ = sightSpy;
        savedMissiles_ = battleMissiles();
        savedTableHooks_ = playerTableHooks;
        savedSpyHooks_ = sightSpyHooks;
        sightSpyHooks.forgetGhostBuildings = [](int32_t p) { spyEvents.forgotten.push_back(p); };
        playerTableHooks.disableComputerPlayer = [](int32_t) {};
        powerGrid = nullptr;
        sightSpy = nullptr;
        battleMissiles() = {};
        // This one isn't saved; it is set to zero here and again in TearDown.
        fastWorkPlayers = 0;
        loadOpenTree();
        // Seeded before cIntelligence is built, so draws made from there on repeat from run to
        // run.
        random_.setSeed(12345);
        rnd = &random_;
        spies_ = std::make_unique<cIntelligence>();
        spies_->setTuning(testTuning());
        // The global only borrows the object; spies_ owns it.
        intelligence = spies_.get();
        spyEvents = {};
        // Empties every hook first, so one that isn't set below, such as text, stays empty until a
        // test fills it.
        intelligenceHooks = {};
        intelligenceHooks.showMessage = [](int32_t text, int32_t sound) {
            spyEvents.messages.push_back(text);
            // Sound 0 stands for a message without a sound and isn't recorded.
            if (sound != 0) spyEvents.sounds.push_back(sound);
        };
        intelligenceHooks.playSound = [](int32_t sound) { spyEvents.sounds.push_back(sound); };
        intelligenceHooks.postBox = [](int32_t kind, uint16_t, int32_t, int32_t) { spyEvents.boxes.push_back(kind); };
        intelligenceHooks.victimReport = [](const std::string& t, int32_t) { spyEvents.reports.push_back(t); };
        // Drops the first argument and stores the code first, then x, y and the object value, the
        // order that tests compare against.
        intelligenceHooks.sendOrder = [](uint16_t, int code, int x, int y, uint16_t obj) {
            spyEvents.orders.push_back({code, x, y, obj});
        };
        intelligenceHooks.aiEvent = [](int32_t, int32_t event, int32_t, int32_t, int32_t) {
            spyEvents.aiEvents.push_back(event);
        };
        // Nothing is remembered by default; a test that needs a remembered building replaces this
        // hook.
        intelligenceHooks.rememberedAt = [](int, int, uint16_t*, int32_t*) { return false; };
        // The two centre types get the same 100 hit points that centre() gives the placed object.
        types_[21].maxHp = types_[46].maxHp = 100;
        types_[12].missileArea = 3;
    }
    void TearDown() override {
        // random_ and spies_ are destroyed after TearDown, so the globals must stop pointing at
        // them here.
        intelligence = savedIntel_;
        intelligenceHooks = savedHooks_;
        rnd = savedRnd_;
        powerGrid = savedPower_;
        sightSpy = savedSight_;
        battleMissiles() = savedMissiles_;
        playerTableHooks = savedTableHooks_;
        sightSpyHooks = savedSpyHooks_;
        fastWorkPlayers = 0;
        OrderFixture::TearDown();
    }

    static tIntelligenceTuning testTuning() {
        tIntelligenceTuning t;
        t.virusTicks = 10;
        t.virusPrice = 50;
        t.followUpTicks = 10;
        t.lockTicks = 30;
        t.sightTicks = 40;
        t.areaRadius = 3;
        t.fogRadius = 4;
        t.identifyChance = 0;
        for (int op = 0; op < kSpyOps; ++op) {
            t.opTicks[op] = 10;
            // Operations 0 to 5 cost 100 to 600, so a price tells which operation was charged:
            // index 2 costs 300. The later ones cost 1 each.
            t.opCost[op] = op < 6 ? 100 * (op + 1) : 1;
            t.opOdds[op] = 50;
        }
        return t;
    }

    // Twenty researches of the human labs, all allowed, none done.
    void loadOpenTree() {
        ResearchSectionWriter w;
        // Writes ids 0 to 159 with equal price, duration and effect, so that no result depends on
        // which research a test picks.
        for (int id = 0; id < 160; ++id) {
            tResearchDef d;
            d.name = "R" + std::to_string(id);
            d.price = 100;
            d.duration = 10;
            d.effect = 10;
            d.defaultState = RSF_ALLOWED;
            w.add(d);
        }
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        const std::string path = dir_.file("spies.dat");
        // The ASSERT macros leave the function with a plain return, so this helper has to return
        // void.
        ASSERT_TRUE(data.write(path));
        tree_ = std::make_unique<cResearchTree>();
        ASSERT_EQ(tree_->load(path), 1);
        tree_->resetForBattle(1, 3, nullptr);
        researchTree = tree_.get();
    }

    // Sets the state and hit points by hand, so the centre is ready for orders at once. Pass 46 as
    // the type for the other kind of centre.
    uint16_t centre(uint8_t owner, int x, int y, uint16_t type = 21) {
        const uint16_t id = place(type, owner, x, y);
        objectPool[id].state = ST_INTELLIGENCE;
        objectPool[id].hp = 100;
        return id;
    }
    uint8_t phase(uint16_t c) const { return objectPool[c].get<uint8_t>(OFS_SPY_PHASE); }
    // Makes the next outcome draw of the player give this card.
    void nextCard(int32_t player, int card) { spies_->setDeckPos(player, deckIndexOf(card)); }
    // Gives the first position that holds the card. nextCard moves the player's deck position
    // there and leaves the deck's order as it is. A card that isn't in the deck gives 0.
    int deckIndexOf(int card) const {
        for (int i = 0; i < kDeckSize; ++i)
            if (spies_->deckCard(i) == card) return i;
        return 0;
    }
    // Turns of the centre until its phase leaves `from` (at most `limit`).
    int runUntilPhaseLeaves(uint16_t c, int from, int limit = 200) {
        int turns = 0;
        // Gives 0 when the phase differs from the start. A result equal to the limit doesn't show
        // that the phase was left, so check the outcome as well.
        while (phase(c) == from && turns < limit) {
            spies_->espionageTurn(c);
            ++turns;
        }
        return turns;
    }
    uint16_t missileOf(uint8_t owner, int x, int y) {
        tFxSpawn s;
        s.type = s.kind = 110;
        s.x = uint8_t(x);
        s.y = uint8_t(y);
        s.player = owner;
        s.timer = 50;
        const uint16_t id = createFx(s);
        // Both arrays use the same slot, so the count may go up only in the second statement.
        battleMissiles().ids[battleMissiles().count] = id;
        battleMissiles().values[battleMissiles().count++] = 0;
        return id;
    }

    // rnd points at this generator while a test runs.
    cRandom random_;
    std::unique_ptr<cIntelligence> spies_;

private:
    cRandom* savedRnd_ = nullptr;
    cIntelligence* savedIntel_ = nullptr;
    tIntelligenceHooks savedHooks_;
    cPowerGrid* savedPower_ = nullptr;
    cSightSpy* savedSight_ = nullptr;
    // A full copy of the list, because SetUp empties the global one in place.
    tMissileList savedMissiles_;
    tPlayerTableHooks savedTableHooks_;
    tSightSpyHooks savedSpyHooks_;
};

// The local player's own unit orders on the panels: shown at once when the
// send road passes them on, the in-flight counters taken back when the turn
// runs them or when the protocol refuses them, and none of it in the world
// checksum.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/timer_lib.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/multi.h"
#include "battle/commands/order_prediction.h"
#include "base/random.h"
#include "command_fixture.h"
#include "market_section_writer.h"
#include "net/loop_transport.h"
#include "net/protocol.h"
#include "world/works/market.h"
#include "world/orders/order_handlers.h"
#include "world/sync/world_checksum.h"

namespace {

// The command fixture's battle as a single-player session over a loop
// transport: the send road and the turns are the real ones.
struct PredictionFixture : CommandFixture {
    // One counter shared by the loop network and the timer. It is static because both take clock()
    // as a plain function, which has no fixture object to read from. Being static, it also
    // outlives each test, so SetUp sets it back to zero.
    static inline uint32_t clockMs = 0;
    static uint32_t clock() { return clockMs; }
    cLoopNetwork net{clock};
    cTimerLib timer{clock};
    cProtocol session;
    tGameSetup setup = {};
    tBatInfo info = {};
    // Declared after the session, setup and info it is bound to, so it is destroyed before them.
    cMulti m;

    // The base set-up comes first, then the slots, the running timer and the session, because bind
    // and startSession work on what those steps prepared. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override {
        CommandFixture::SetUp();
        clockMs = 0;
        resetBatInfo(info);
        setup.singlePlayer = 1;
        setup.slotCount = 3;
        // Net ids count from 1 and map players from 0: slot 0 is net id 1 playing player 0, which
        // the tests use as the local player. Player 1 serves as the other one.
        for (int s = 0; s < 3; ++s) {
            setup.slots[s].netId = s + 1;
            setup.slots[s].mapPlayer = uint8_t(s);
        }
        timer.init(120);
        timer.start();
        ASSERT_EQ(session.init(net.join(1), &timer, kBattleProtocolSizes), 1);
        m.bind(&setup, &session, &info, v->view.get());
        ASSERT_NE(m.startSession(0, 0, 1, &timer), 0);
    }

    // The interface leaves the order pending for the selection; the road sends it.
    void send(const tOrder& order, const std::vector<uint16_t>& ids) {
        // The order names no objects. Its addressees are the selection, so the selection has to
        // stand before the road picks up the pending order.
        select(ids);
        v->view->pendingOrder = order;
        m.sendLocalCommands();
    }
    // Runs the next four turns: every block sent before has run.
    void runTurns() {
        // ASSERT_TRUE leaves only this helper when no turn comes up. The calling test goes on to
        // its own checks.
        for (int turns = 0; turns < 4; ++turns) {
            bool ran = false;
            // Gives up after 100000 simulated milliseconds per turn, so a session that never
            // offers a turn fails the test instead of hanging it.
            for (int i = 0; i < 100000 && !ran; ++i) {
                session.pump();
                int32_t turn = 0;
                // Only a result of 2 hands over a turn to execute. On other results the loop pumps
                // again one millisecond later.
                if (session.nextTick(turn) == 2) {
                    m.executeTurn(turn);
                    ran = true;
                }
                // Nothing else in these tests moves the clock on, so without this step the timer
                // would stand still while the loop waits for its turn.
                clockMs += 1;
            }
            ASSERT_TRUE(ran);
        }
    }

    // Counts orders in flight, not entries in the list: a cancel raises it just as a make does.
    // Research and spy orders raise the same byte on labs and centres.
    static uint8_t pending(uint16_t id) { return objectPool[id].get<uint8_t>(OFS_PROD_PENDING); }
    // Virus orders have a counter of their own, so a centre can have a mission and a virus in
    // flight without mixing them up.
    static uint8_t virusPending(uint16_t id) { return objectPool[id].get<uint8_t>(OFS_VIRUS_PENDING); }
    // Byte 0 counts the ability switches in flight. The state the panel shows sits in byte 1 or,
    // for the shield and self-repair, in byte 2.
    static uint8_t toggles(uint16_t id) { return objectPool[id].abilityBytes[0]; }
    // Reads as many 16-bit entries as the count byte says, two bytes apart: entry 2 lies at
    // OFS_PROD_SHOWN + 4.
    static std::vector<uint16_t> shownList(uint16_t id) {
        std::vector<uint16_t> out;
        for (int i = 0; i < objectPool[id].get<uint8_t>(OFS_PROD_SHOWN_COUNT); ++i)
            out.push_back(objectPool[id].get<uint16_t>(uint16_t(OFS_PROD_SHOWN + 2 * i)));
        return out;
    }
    // Writes the entries first and the count after them. Entries beyond the new count keep their
    // old bytes, which shownList never reads.
    static void setShownList(uint16_t id, std::vector<uint16_t> types) {
        for (size_t i = 0; i < types.size(); ++i) objectPool[id].set<uint16_t>(uint16_t(OFS_PROD_SHOWN + 2 * i), types[i]);
        objectPool[id].set<uint8_t>(OFS_PROD_SHOWN_COUNT, uint8_t(types.size()));
    }
    // sp is fixed point with 16 fraction bits, so 5 whole points are stored as 5 << 16 = 327680.
    static void energy(uint16_t id, int32_t whole) { objectPool[id].sp = whole << 16; }
};

// What one predicted order kind does to the object it names.
struct tPredictionCase {
    const char* name;
    // Creates the objects; returns the selection, the object the panel shows first.
    std::function<std::vector<uint16_t>(PredictionFixture&)> build;
    tOrder order;
    // What the panel shows right after the road passed the order on.
    std::function<void(const std::vector<uint16_t>&, PredictionFixture&)> shown;
};

// Type numbers, used both to create an object and as the index into the fixture's type table where
// a case sets an ability's cost.
constexpr uint16_t T_NITRO = 2, T_NAPALM = 5, T_SHIELD = 33, T_INVULNERABLE = 32, T_AMPLIFIER = 34, T_ROBOT_FACTORY = 36;

// The functions capture nothing and get the fixture passed in, so one table serves both the
// accepted and the refused run. A new case is therefore checked in both.
std::vector<tPredictionCase> predictionCases() {
    using F = PredictionFixture;
    using Ids = std::vector<uint16_t>;
    return {
        {"make appends the type to the shown list",
         [](F& f) {
             const uint16_t b = f.object(0, F::T_FACTORY);
             F::setShownList(b, {3});
             return Ids{b};
         },
         tOrder{ORDEM_MAKE, 0, 0, 9, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(F::shownList(ids[0]), (std::vector<uint16_t>{3, 9}));
             EXPECT_EQ(F::pending(ids[0]), 1);
         }},
        {"cancel moves the later entries up",
         [](F& f) {
             const uint16_t b = f.object(0, F::T_FACTORY);
             F::setShownList(b, {3, 9, 1});
             return Ids{b};
         },
         tOrder{ORDEM_CANCEL_MAKE, 0, 0, 0, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(F::shownList(ids[0]), (std::vector<uint16_t>{9, 1}));
             EXPECT_EQ(F::pending(ids[0]), 1);
         }},
        {"a cancelled bay leaves the recycler's shown bays",
         [](F& f) {
             const uint16_t b = f.object(0, F::T_BAY);
             F::setShownList(b, {40, 41});
             return Ids{b};
         },
         tOrder{ORDEM_CANCEL_REPAIR_RB, 0, 0, 1, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(F::shownList(ids[0]), (std::vector<uint16_t>{40}));
             EXPECT_EQ(F::pending(ids[0]), 1);
         }},
        {"make reaches the first factory only",
         [](F& f) { return Ids{f.object(0, F::T_FACTORY), f.object(0, F::T_FACTORY)}; },
         tOrder{ORDEM_MAKE, 0, 0, 3, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(F::shownList(ids[0]), (std::vector<uint16_t>{3}));
             EXPECT_TRUE(F::shownList(ids[1]).empty());
             // The second factory is selected too, but its counter must stay at zero: a raised one
             // would stand for an order it never got.
             EXPECT_EQ(F::pending(ids[1]), 0);
         }},
        {"nitro on with energy for it",
         [](F& f) {
             const uint16_t u = f.object(0, T_NITRO), poor = f.object(0, T_NITRO);
             // The cost counts hundredths of a point: 500 means 5 whole points, so the unit with 5
             // can pay and the one with 4 cannot.
             f.types[T_NITRO].abilityCost = 500;
             f.tree->completeResearch(30, 0);
             F::energy(u, 5);
             F::energy(poor, 4);
             return Ids{u, poor};
         },
         tOrder{ORDEM_NITRO, 1, 0, 0, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(objectPool[ids[0]].abilityBytes[1], 1);
             EXPECT_EQ(objectPool[ids[1]].abilityBytes[1], 0) << "4 whole points buy no 500 / 100";
             EXPECT_EQ(F::toggles(ids[0]), 1);
             // The counter rises even for the unit that cannot pay, since the order went out for
             // it as well. Only the shown state depends on the energy.
             EXPECT_EQ(F::toggles(ids[1]), 1);
         }},
        {"napalm without its research is never affordable",
         [](F& f) {
             const uint16_t u = f.object(0, T_NAPALM);
             f.types[T_NAPALM].abilityCost = 500;
             // 500 whole points are a hundred times the price, so a lack of energy cannot be why
             // the switch stays off.
             F::energy(u, 500);
             return Ids{u};
         },
         tOrder{ORDEM_NAPALM, 1, 0, 0, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(objectPool[ids[0]].abilityBytes[1], 0);
             EXPECT_EQ(F::toggles(ids[0]), 1);
         }},
        {"nitro off",
         [](F& f) {
             const uint16_t u = f.object(0, T_NITRO);
             // Starts from shown on, with no energy or research prepared, as switching off has to
             // show without either.
             objectPool[u].abilityBytes[1] = 1;
             return Ids{u};
         },
         tOrder{ORDEM_NITRO, 0, 0, 0, PATH_NONE},
         [](const Ids& ids, F&) { EXPECT_EQ(objectPool[ids[0]].abilityBytes[1], 0); }},
        {"invulnerability shows on with exactly full energy",
         [](F& f) {
             f.types[T_INVULNERABLE].abilityCost = 40;
             f.tree->completeResearch(111, 0);
             const uint16_t full = f.object(0, T_INVULNERABLE), over = f.object(0, T_INVULNERABLE);
             F::energy(full, 40);
             // One point short of the cost of 40, which is enough to keep the switch from showing.
             F::energy(over, 39);
             return Ids{full, over};
         },
         tOrder{ORDEM_INVULNERABILITY, 1, 0, 0, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(objectPool[ids[0]].abilityBytes[1], 1);
             EXPECT_EQ(objectPool[ids[1]].abilityBytes[1], 0);
         }},
        {"the shield shows on its second toggle",
         [](F& f) {
             f.types[T_SHIELD].abilityCost = 100;
             f.tree->completeResearch(136, 0);
             const uint16_t u = f.object(0, T_SHIELD);
             // One whole point exactly meets a cost of 100 hundredths.
             F::energy(u, 1);
             return Ids{u};
         },
         tOrder{ORDEM_SHIELD, 1, 0, 0, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(objectPool[ids[0]].abilityBytes[2], 1);
             // The shield must leave byte 1 alone, as that is a separate switch.
             EXPECT_EQ(objectPool[ids[0]].abilityBytes[1], 0);
         }},
        {"amplify shows on above one whole charge",
         [](F& f) {
             const uint16_t u = f.object(0, T_AMPLIFIER), flat = f.object(0, T_AMPLIFIER);
             // The charge has 16 fraction bits and the limit is strict: 65537 shows on, while
             // exactly one charge, 65536, does not.
             objectPool[u].set<int32_t>(OFS_AMPLIFY_CHARGE, (1 << 16) + 1);
             objectPool[flat].set<int32_t>(OFS_AMPLIFY_CHARGE, 1 << 16);
             return Ids{u, flat};
         },
         tOrder{ORDEM_AMPLIFY, 0, 0, 0, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(objectPool[ids[0]].abilityBytes[1], 1);
             EXPECT_EQ(objectPool[ids[1]].abilityBytes[1], 0);
         }},
        {"self-repair marks the first building alone",
         [](F& f) {
             const uint16_t a = f.object(0, T_ROBOT_FACTORY), b = f.object(0, T_ROBOT_FACTORY);
             // Both buildings get the same hit points, so the place in the selection is all that
             // tells them apart.
             objectPool[a].hp = 10;
             objectPool[b].hp = 10;
             return Ids{a, b};
         },
         tOrder{ORDEM_REPAIR_RB, 1, 0, 0, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(objectPool[ids[0]].abilityBytes[2], 1);
             EXPECT_EQ(F::toggles(ids[0]), 1);
             EXPECT_EQ(F::toggles(ids[1]), 0);
             EXPECT_EQ(objectPool[ids[1]].abilityBytes[2], 0);
         }},
        {"research shows the goal and its next step",
         [](F& f) { return Ids{f.object(0, F::T_LAB)}; },
         tOrder{ORDEM_RESEARCH, 0, 0, 12, PATH_NONE},
         [](const Ids& ids, F& f) {
             EXPECT_EQ(objectPool[ids[0]].get<int32_t>(OFS_LAB_GOAL_SHOWN), 12);
             // Asks the tree for the expected step, so the check holds whatever path the tree
             // takes toward 12.
             EXPECT_EQ(objectPool[ids[0]].get<int32_t>(OFS_LAB_STEP_SHOWN), f.tree->nextStepToward(12, 0));
             EXPECT_EQ(F::pending(ids[0]), 1);
             // A plain research order counts as pending work only. The automatic switch is not
             // touched, so its counter stays at zero.
             EXPECT_EQ(F::toggles(ids[0]), 0);
             EXPECT_EQ(f.page(), SIDEPAGE_LAB_BUSY);
         }},
        {"stop research clears what the lab shows",
         [](F& f) {
             const uint16_t l = f.object(0, F::T_LAB);
             objectPool[l].set<int32_t>(OFS_LAB_GOAL_SHOWN, 12);
             objectPool[l].set<int32_t>(OFS_LAB_STEP_SHOWN, 12);
             objectPool[l].abilityBytes[1] = 1;
             return Ids{l};
         },
         tOrder{ORDEM_STOP_RESEARCH, 0, 0, 0, PATH_NONE},
         [](const Ids& ids, F& f) {
             EXPECT_EQ(objectPool[ids[0]].get<int32_t>(OFS_LAB_GOAL_SHOWN), 0);
             EXPECT_EQ(objectPool[ids[0]].get<int32_t>(OFS_LAB_STEP_SHOWN), 0);
             EXPECT_EQ(objectPool[ids[0]].abilityBytes[1], 0);
             EXPECT_EQ(F::pending(ids[0]), 1);
             // Stopping also switches automatic research off, so this order raises both counters
             // and both have to be taken back.
             EXPECT_EQ(F::toggles(ids[0]), 1);
             EXPECT_EQ(f.page(), SIDEPAGE_LAB_FIRST);
         }},
        {"automatic research on an idle lab shows the goal",
         [](F& f) { return Ids{f.object(0, F::T_LAB)}; },
         tOrder{ORDEM_AUTO_RESEARCH, 1, 0, 7, PATH_NONE},
         [](const Ids& ids, F& f) {
             EXPECT_EQ(objectPool[ids[0]].abilityBytes[1], 1);
             // The lab had no goal, so the 7 carried by the order becomes the shown one.
             EXPECT_EQ(objectPool[ids[0]].get<int32_t>(OFS_LAB_GOAL_SHOWN), 7);
             EXPECT_EQ(F::toggles(ids[0]), 1);
             EXPECT_EQ(f.page(), SIDEPAGE_LAB_BUSY);
         }},
        {"automatic research keeps a running goal",
         [](F& f) {
             const uint16_t l = f.object(0, F::T_LAB);
             objectPool[l].set<int32_t>(OFS_LAB_GOAL_SHOWN, 12);
             objectPool[l].set<int32_t>(OFS_LAB_STEP_SHOWN, 5);
             return Ids{l};
         },
         tOrder{ORDEM_AUTO_RESEARCH, 1, 0, 7, PATH_NONE},
         [](const Ids& ids, F&) { EXPECT_EQ(objectPool[ids[0]].get<int32_t>(OFS_LAB_GOAL_SHOWN), 12); }},
        {"a mission shows as running with its kind and target",
         [](F& f) { return Ids{f.object(0, F::T_CENTRE)}; },
         tOrder{ORDEM_SPY_SIGHT, 0, 0, 0x0102, PATH_NONE},
         [](const Ids& ids, F& f) {
             const tObject& c = objectPool[ids[0]];
             EXPECT_EQ(c.get<uint8_t>(OFS_SPY_SHOWN), 1);
             // The kind is stored as its distance from ORDEM_SPY_INFO, not as the order code
             // itself.
             EXPECT_EQ(c.get<uint8_t>(OFS_SPY_SHOWN + 1), ORDEM_SPY_SIGHT - ORDEM_SPY_INFO);
             // The target is the low byte of the order's value: 0x0102 gives 2.
             EXPECT_EQ(c.get<uint8_t>(OFS_SPY_SHOWN + 2), 2);
             EXPECT_EQ(F::pending(ids[0]), 1);
             EXPECT_EQ(f.page(), SIDEPAGE_SPY_BUSY);
         }},
        {"a cancelled mission shows none",
         [](F& f) {
             const uint16_t c = f.object(0, F::T_CENTRE);
             objectPool[c].set<uint8_t>(OFS_SPY_SHOWN, 1);
             return Ids{c};
         },
         tOrder{ORDEM_CANCEL_ESPIONAGE, 0, 0, 0, PATH_NONE},
         [](const Ids& ids, F& f) {
             EXPECT_EQ(objectPool[ids[0]].get<uint8_t>(OFS_SPY_SHOWN), 0);
             EXPECT_EQ(f.page(), SIDEPAGE_DEFAULT);
         }},
        {"a virus joins the shown queue",
         [](F& f) {
             const uint16_t c = f.object(0, F::T_CENTRE);
             objectPool[c].set<uint8_t>(OFS_VIRUS_QUEUED_SHOWN, 2);
             return Ids{c};
         },
         tOrder{ORDEM_MAKE_VIRUS, 0, 0, 0, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(objectPool[ids[0]].get<uint8_t>(OFS_VIRUS_QUEUED_SHOWN), 3);
             // One virus order raises the virus counter alone, and the production counter next to
             // it must not move.
             EXPECT_EQ(F::virusPending(ids[0]), 1);
             EXPECT_EQ(F::pending(ids[0]), 0);
         }},
        {"a cancelled virus leaves the shown queue",
         [](F& f) {
             const uint16_t c = f.object(0, F::T_CENTRE);
             objectPool[c].set<uint8_t>(OFS_VIRUS_QUEUED_SHOWN, 2);
             return Ids{c};
         },
         tOrder{ORDEM_CANCEL_VIRUS, 0, 0, 0, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(objectPool[ids[0]].get<uint8_t>(OFS_VIRUS_QUEUED_SHOWN), 1);
             // The queue falls from 2 to 1 while the counter rises to 1, because a cancel is also
             // an order on its way.
             EXPECT_EQ(F::virusPending(ids[0]), 1);
         }},
        {"another player's factory shows nothing",
         [](F& f) { return Ids{f.object(1, F::T_FACTORY)}; },
         tOrder{ORDEM_MAKE, 0, 0, 3, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_TRUE(F::shownList(ids[0]).empty());
             EXPECT_EQ(F::pending(ids[0]), 0);
         }},
        {"make for a unit writes none of its movement bytes",
         [](F& f) {
             const uint16_t u = f.object(0, T_NITRO);
             // A unit keeps movement data at this offset. The non-zero marker would reveal a
             // prediction that took the unit for a factory.
             objectPool[u].set<uint8_t>(OFS_PROD_SHOWN, 0x5A);
             return Ids{u};
         },
         tOrder{ORDEM_MAKE, 0, 0, 3, PATH_NONE},
         [](const Ids& ids, F&) {
             EXPECT_EQ(objectPool[ids[0]].get<uint8_t>(OFS_PROD_SHOWN), 0x5A);
             EXPECT_EQ(objectPool[ids[0]].get<uint8_t>(OFS_PROD_PENDING), 0);
         }},
    };
}

// After every predicted order no counter of the selection stays raised.
void expectNothingInFlight(const std::vector<uint16_t>& ids, const char* when) {
    for (uint16_t id : ids) {
        EXPECT_EQ(PredictionFixture::pending(id), 0) << when;
        EXPECT_EQ(PredictionFixture::virusPending(id), 0) << when;
        EXPECT_EQ(PredictionFixture::toggles(id), 0) << when;
    }
}

TEST_F(PredictionFixture, EachOrderKindShowsAtOnceLeavesTheChecksumAloneAndIsTakenBackWhenItsTurnRuns) {
    for (const tPredictionCase& c : predictionCases()) {
        SCOPED_TRACE(c.name);
        world.clear();
        // Puts the panel on a neutral page, so the page a case checks was requested by its own
        // order and not left by the case before.
        panel.request(kUntouchedPage);
        const std::vector<uint16_t> ids = c.build(*this);
        // Taken after the objects exist and compared before any turn runs. Later the order itself
        // may change the world, and the comparison would say nothing about the prediction.
        const uint64_t before = worldChecksum();
        send(c.order, ids);
        c.shown(ids, *this);
        EXPECT_EQ(worldChecksum(), before) << "the prediction is this machine's view only";
        runTurns();
        expectNothingInFlight(ids, "after the turn");
    }
}

TEST_F(PredictionFixture, AnOrderTheProtocolRefusesTakesItsPredictionBackAtOnce) {
    // With the session closed the protocol refuses every send below.
    session.close();
    for (const tPredictionCase& c : predictionCases()) {
        SCOPED_TRACE(c.name);
        world.clear();
        const std::vector<uint16_t> ids = c.build(*this);
        send(c.order, ids);
        // No turn runs in this test, so the counters must already be down when send returns.
        expectNothingInFlight(ids, "after the refused send");
    }
}

TEST_F(PredictionFixture, TwoClicksInOneTurnBothShowAndBothAreTakenBack) {
    const uint16_t factory = object(0, T_FACTORY);
    const uint16_t nitro = object(0, T_NITRO);
    // The queue flag is part of the order code, so the prediction has to recognise a make with the
    // flag set as well.
    send(tOrder{ORDEM_MAKE | ORDER_QUEUE_BEHIND, 0, 0, 3, PATH_NONE}, {factory});
    send(tOrder{ORDEM_MAKE | ORDER_QUEUE_BEHIND, 0, 0, 9, PATH_NONE}, {factory});
    send(tOrder{ORDEM_NITRO, 1, 0, 0, PATH_NONE}, {nitro});
    send(tOrder{ORDEM_NITRO, 0, 0, 0, PATH_NONE}, {nitro});
    EXPECT_EQ(shownList(factory), (std::vector<uint16_t>{3, 9}));
    // No turn has run between the clicks, so the counter holds both. It has to count rather than
    // flag, or the first order to run would clear the second one's mark too.
    EXPECT_EQ(pending(factory), 2);
    EXPECT_EQ(toggles(nitro), 2);
    EXPECT_EQ(objectPool[nitro].abilityBytes[1], 0) << "the later click shows";
    runTurns();
    EXPECT_EQ(pending(factory), 0);
    EXPECT_EQ(toggles(nitro), 0);
    EXPECT_EQ(objectPool[factory].contOrders, 2) << "both orders reached the queue";
}

// Only this machine's own message takes its counters back: the same order
// from another player, or from the partner sharing our player, leaves them.
TEST_F(PredictionFixture, OnlyTheSendersOwnMessageTakesTheCountersBack) {
    const uint16_t factory = object(0, T_FACTORY);
    const tOrder make{ORDEM_MAKE, 0, 0, 3, PATH_NONE};
    // Raises the counter directly without sending anything, so the messages built by hand below
    // are the only ones that can lower it.
    predictUnitOrder(make, &factory, 1, 0);
    ASSERT_EQ(pending(factory), 1);
    struct Case { int32_t player, controller, sender; uint8_t pendingAfter; };
    // The cases share one counter, so their order matters. Another player and then another
    // controller of player 0 leave it at 1, and the own message brings it to 0. The repeated own
    // message must keep it at 0, as an unsigned byte would otherwise wrap to 255.
    for (const Case c : {Case{1, 0, 1, 1}, Case{0, 1, 0, 1}, Case{0, 0, 0, 0}, Case{0, 0, 0, 0}}) {
        uint8_t msg[kCommandBufferBytes];
        const int32_t length = encodeOrderMsg(make, senderByteOf(c.player, c.controller), &factory, 1, false, msg);
        m.executeUnitOrder(msg, length, c.sender);
        EXPECT_EQ(pending(factory), c.pendingAfter) << c.player << "/" << c.controller;
    }
}

// A purchase click takes its offer off the market page at once.
TEST_F(PredictionFixture, ABuyClickDropsItsOfferFromTheMarketPage) {
    MarketSectionDef def;
    def.header.maxOffers = 4;
    // Clears all weights first, so goods 0, 2 and 3 set below are the only ones with any weight.
    for (int32_t& w : def.header.goodWeights) w = 0;
    def.header.goodWeights[0] = 3;
    def.header.goodWeights[2] = 2;
    def.header.goodWeights[3] = 1;
    def.curve = {150, 125, 100, 75, 20};
    def.baseOffset = 20;
    def.deviation = 0;
    def.rerollPeriod = {10};
    def.addPeriod = {1};
    def.offersAdded = {2};
    def.normalisePeriod = {1};
    const std::vector<uint8_t> bytes = buildMarketSection(def);
    tMarketSection section;
    ASSERT_STREQ(parseMarketSection(bytes.data(), bytes.size(), section), "");
    cMarket page;
    cRandom random;
    // The globals point at this test's local market and random source until the end, so the old
    // pointers are kept to be put back before those locals go.
    cMarket* savedMarket = market;
    cRandom* savedRnd = rnd;
    market = &page;
    rnd = &random;
    ASSERT_EQ(page.take(section), 1);
    page.resetForBattle(nullptr);
    // Every good on offer: no research stands in the way.
    researchTree = nullptr;
    page.setTickSubst(0);
    page.tick();
    researchTree = tree.get();
    // Copies the page's command list, so the lists before and after the click can be compared
    // although the page itself changes.
    auto commands = [&] {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < page.commandCount(); ++i) out.push_back(page.command(i));
        return out;
    };
    const std::vector<int32_t> before = commands();
    // The offer at index 1 must be on the page first, or its absence later would prove nothing.
    ASSERT_NE(std::find(before.begin(), before.end(), MARKETCMD_OFFER + 1), before.end());
    const uint16_t building = object(0, 20);
    // The offer's value is read while building the order, before send takes it off the page. No
    // turn runs afterwards, so the change comes from the click alone.
    send(tOrder{ORDEM_SELL_UNIT, uint8_t(page.offer(1)), 1, 100, PATH_NONE}, {building});
    const std::vector<int32_t> after = commands();
    // Exactly one command may go. Together with the two checks below this shows that the bought
    // offer left and offer 0 stayed.
    EXPECT_EQ(after.size(), before.size() - 1);
    EXPECT_EQ(std::find(after.begin(), after.end(), MARKETCMD_OFFER + 1), after.end());
    EXPECT_NE(std::find(after.begin(), after.end(), MARKETCMD_OFFER), after.end()) << "the other offers stay";
    market = savedMarket;
    rnd = savedRnd;
}

}  // namespace

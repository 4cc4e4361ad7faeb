// The espionage module: its centre request, the wishes it serves and how it
// pays for them, the spy orders, the virus stock, the missile wish and its
// target sector, the espionage research it asks for, and the events 14 and
// 16 that answer its missions.
#include <gtest/gtest.h>

#include "ia_modules_world.h"
#include "world/intel/intelligence.h"
#include "world/life/object_creation.h"

namespace {

// Drives the espionage module step by step with run() and checks its state number, its requests
// and its orders. The module starts in state 1, waits in 4 for a centre, idles in 5, waits in 6
// for credits or in 7 for viruses, and stays in 8 until the mission is over, when it returns to 5.
// It serves the wishes that modules leave in their intelMod, and the one being served is kept in
// block().intel with the number of the module that asked. Events sent through handleEvent() then
// answer that module or cancel the mission.
constexpr int32_t kCostInfo = 300;
constexpr int32_t kVirusPrice = 150;

// Fixture that gives the module an espionage service with known prices and an empty missile list.
// Both are globals, so SetUp saves them before it replaces them.
class IntelModule : public IaModulesWorld {
protected:
    void SetUp() override {
        IaModulesWorld::SetUp();
        savedIntel = intelligence;
        savedMissiles = battleMissiles();
        battleMissiles() = {};
        spies = std::make_unique<cIntelligence>();
        tIntelligenceTuning t;
        for (int32_t op = 0; op < kSpyOps; ++op) {
            // Operations 0 to 5 cost credits, 300 + 100 x op, so operation 2 costs 500. The later
            // ones cost 2, counted in viruses, so a centre with one ready virus can't start them.
            t.opCost[size_t(op)] = op < 6 ? kCostInfo + 100 * op : 2;
            t.opTicks[size_t(op)] = 50;
            t.opOdds[size_t(op)] = 100;
        }
        t.virusPrice = kVirusPrice;
        spies->setTuning(t);
        intelligence = spies.get();
        openTree({{151, 1}});
    }
    void TearDown() override {
        // The global must stop pointing at spies before the fixture's unique_ptr destroys it.
        intelligence = savedIntel;
        battleMissiles() = savedMissiles;
        IaModulesWorld::TearDown();
    }
    // The module started, holding a centre of its side, idle.
    uint16_t startWithCentre(int32_t side = 0) {
        // Each call begins in a fresh world, which lets the tests below call it once per case
        // without carrying over requests or wishes.
        freshWorld(side);
        battleMissiles() = {};
        mod(IAMOD_INTEL).st = 1;
        // The first run takes the module from state 1 to 4 and files the centre request; the
        // second, after the grant, finds the centre and goes to 5.
        run(IAMOD_INTEL);
        centre = unit(side == 1 ? 46 : 21, kAi, 20, 20);
        objectPool[centre].state = ST_INTELLIGENCE;
        grant(IAMOD_INTEL, centre);
        run(IAMOD_INTEL);
        // EXPECT and not ASSERT, because ASSERT_EQ needs a function that returns void and this one
        // returns the centre.
        EXPECT_EQ(mod(IAMOD_INTEL).st, 5);
        return centre;
    }
    // Writes the wish straight into module k's record. The reset clears the cell and the answer in
    // st, so the wish counts as still waiting.
    void wish(int32_t k, uint8_t op, uint16_t prior, uint8_t target = kRival) {
        tIaIntelWish& w = mod(k).intelMod;
        w = {};
        w.tipo = op;
        w.prior = prior;
        w.plAlvo = target;
    }
    // Creates the missile effect and enters it in the battle's list, since the module finds
    // missiles there. The count goes up only with the second write, so the id and its value share
    // one index.
    uint16_t missileOf(uint8_t owner) {
        tFxSpawn s;
        s.type = s.kind = 110;
        s.x = 30;
        s.y = 30;
        s.player = owner;
        s.timer = 50;
        const uint16_t id = createFx(s);
        battleMissiles().ids[battleMissiles().count] = id;
        battleMissiles().values[battleMissiles().count++] = 0;
        return id;
    }
    uint8_t phase() const { return objectPool[centre].get<uint8_t>(OFS_SPY_PHASE); }

    // Set by startWithCentre(); until then it is 0 and phase() has no centre to read.
    uint16_t centre = 0;
    std::unique_ptr<cIntelligence> spies;
    cIntelligence* savedIntel = nullptr;
    tMissileList savedMissiles;
};

TEST_F(IntelModule, StartsWithACentreRequestOfItsSide) {
    for (int32_t side : {0, 1}) {
        freshWorld(side);
        mod(IAMOD_INTEL).st = 1;
        run(IAMOD_INTEL);
        EXPECT_EQ(mod(IAMOD_INTEL).st, 4);
        EXPECT_EQ(mod(IAMOD_INTEL).period, 3);
        const std::vector<uint16_t> r = requests(IAMOD_INTEL);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(req(r[0]).tipo, side == 1 ? 46 : 21);
    }
    freshWorld(0);
    // At the passive level the module switches itself off: state 1 goes to 0 instead of 4, and no
    // centre is asked for.
    block().agLev = IALEVEL_PASSIVE;
    mod(IAMOD_INTEL).st = 1;
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).st, 0);
    EXPECT_TRUE(requests(IAMOD_INTEL).empty());
}

// The highest priority wins, and a tie goes to the lower module number whatever order the wishes
// were placed in: modules 9 and 4 at 40 each give 4.
TEST_F(IntelModule, ServesTheStrongestWaitingWishLowerModuleOnTies) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, uint16_t>> wishes;  // module, priority (information operation)
        int32_t served;                                     // -1 none
    };
    const Case cases[] = {
        {"the higher priority", {{3, 10}, {9, 40}}, 9},
        {"equal: the lower module", {{9, 40}, {4, 40}}, 4},
        {"priority 0 is never served", {{4, 0}}, -1},
        {"none", {}, -1},
    };
    for (const Case& c : cases) {
        startWithCentre(0);
        for (const auto& [k, prior] : c.wishes) wish(k, SPYOP_INFO, prior);
        run(IAMOD_INTEL);
        const std::vector<uint16_t> r = requests(IAMOD_INTEL);
        if (c.served < 0) {
            EXPECT_EQ(mod(IAMOD_INTEL).st, 5) << c.what;
            // The one request left is the one for the centre, so no payment was filed.
            EXPECT_EQ(r.size(), 1u) << c.what;
            continue;
        }
        // regMod remembers who asked, so that the mission's result can be handed back to that
        // module.
        EXPECT_EQ(block().intel.regMod, c.served) << c.what;
        EXPECT_EQ(mod(IAMOD_INTEL).st, 6) << c.what;
        ASSERT_EQ(r.size(), 2u) << c.what;
        // Request 0 is the centre's and request 1 the payment, here 300 credits for the
        // information operation.
        EXPECT_EQ(req(r[1]).request, IAREQ_CREDITS);
        EXPECT_EQ(req(r[1]).credits, kCostInfo);
    }
    // A wish already answered (st 1) is not served again.
    startWithCentre(0);
    wish(4, SPYOP_INFO, 90);
    mod(4).intelMod.st = 1;
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).st, 5);
    // A wish naming no operation (12, "none", or past the last) is passed
    // over, however strong.
    for (const uint8_t none : {uint8_t(12), uint8_t(13), uint8_t(255)}) {
        startWithCentre(0);
        // Module 3 would win both on priority, 900 against 10, and on its lower number, so serving
        // 9 shows that the operation is checked first.
        wish(3, none, 900);
        wish(9, SPYOP_INFO, 10);
        run(IAMOD_INTEL);
        EXPECT_EQ(block().intel.regMod, 9) << int(none);
        EXPECT_EQ(mod(IAMOD_INTEL).st, 6) << int(none);
    }
}

// The module leaves state 6 only when the payment is granted, the credits are there, the centre's
// phase is idle and no order is pending on it. The test removes these obstacles one after another.
TEST_F(IntelModule, PaidOperationStartsAtTheReadyCentreOnly) {
    startWithCentre(0);
    wish(4, SPYOP_INFO, 40);
    run(IAMOD_INTEL);
    const uint16_t pay = requests(IAMOD_INTEL).at(1);
    // A failed payment waits 10 ticks.
    req(pay).status = IAREQST_FAILED;
    run(IAMOD_INTEL);
    EXPECT_EQ(req(pay).status, IAREQST_DEFERRED);
    EXPECT_EQ(req(pay).timeOut, 10);
    // Granted, but the player lacks the credits, then the centre is busy.
    req(pay).status = IAREQST_GRANTED;
    // One credit short, 299 of 300: a granted request alone doesn't start the mission, as the
    // balance is looked at again in the step.
    setCredits(kCostInfo - 1);
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).st, 6);
    setCredits(5000);
    objectPool[centre].set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_RUNNING);
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).st, 6);
    objectPool[centre].set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_IDLE);
    // A pending order makes the centre busy even though its phase is idle.
    objectPool[centre].contOrders = 1;
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).st, 6);
    objectPool[centre].contOrders = 0;
    // Ready: the mission starts at once, inside the step, nothing is queued.
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).st, 8);
    EXPECT_EQ(phase(), SPYPHASE_RUNNING);
    EXPECT_EQ(objectPool[centre].get<uint8_t>(OFS_SPY_OP), SPYOP_INFO);
    EXPECT_EQ(objectPool[centre].get<uint8_t>(OFS_SPY_TARGET), kRival);
    EXPECT_EQ(economy_->available(kAi), 5000 - kCostInfo);
    EXPECT_TRUE(recorder.orders().empty());
    // The payment request is removed once it is spent; the centre's request stays, because the
    // module still holds the centre.
    EXPECT_EQ(requests(IAMOD_INTEL).size(), 1u);
    // The mission over: idle again.
    run(IAMOD_INTEL);
    // The module stays in 8 for as long as the centre's phase is running.
    EXPECT_EQ(mod(IAMOD_INTEL).st, 8);
    objectPool[centre].set<uint8_t>(OFS_SPY_PHASE, SPYPHASE_IDLE);
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).st, 5);
}

// Operations 6 to 11 are the robot side's counterparts of 0 to 5. The cell is filled only for
// operations aimed at a place, and the fog orders carry no player. The pairs match except the
// last: 5 names only the player, while 11 sends the cell too.
TEST_F(IntelModule, SpyOrderOfEveryOperation) {
    struct Case {
        uint8_t op;
        uint8_t code;
        uint8_t x, y;
        uint16_t target;
    };
    // The wish: cell (11, 12), player 3.
    const Case cases[] = {
        {0, ORDEM_SPY_INFO, 0, 0, 3},          {1, ORDEM_SPYFOG, 11, 12, 0},
        {2, ORDEM_SPY_RESEARCH, 0, 0, 3},      {3, ORDEM_SPY_SIGHT, 0, 0, 3},
        {4, ORDEM_SPY_LOCK, 11, 12, 3},        {5, ORDEM_SPY_ICBM, 0, 0, 3},
        {6, ORDEM_SPY_INFO_RB, 0, 0, 3},       {7, ORDEM_SPY_FOG_RB, 11, 12, 0},
        {8, ORDEM_SPY_RESEARCH_RB, 0, 0, 3},   {9, ORDEM_SPY_SIGHT_RB, 0, 0, 3},
        {10, ORDEM_SPY_LOCK_RB, 11, 12, 3},    {11, ORDEM_SPY_ICBM_RB, 11, 12, 3},
    };
    for (const Case& c : cases) {
        block().intel.wish = tIaIntelWish{0, 0, c.op, 11, 12, 3};
        // Zeroed first, so that a field the builder leaves alone reads as the 0 the table expects.
        tOrder o{};
        ASSERT_EQ(ai().buildSpyOrder(o), 1) << int(c.op);
        EXPECT_EQ(o.order, c.code) << int(c.op);
        EXPECT_EQ(o.x, c.x) << int(c.op);
        EXPECT_EQ(o.y, c.y) << int(c.op);
        EXPECT_EQ(o.obj, c.target) << int(c.op);
        EXPECT_EQ(o.path, PATH_NONE);
    }
    // 12 is the first number past the operations; the builder returns 0 and there is no order to
    // send.
    block().intel.wish.tipo = 12;
    tOrder o{};
    EXPECT_EQ(ai().buildSpyOrder(o), 0);
}

TEST_F(IntelModule, RobotSidePaysWithVirusesAndKeepsItsStockOnePurchaseAtATime) {
    startWithCentre(1);
    // The stock is refilled: one payment of one virus at a time.
    const std::vector<uint16_t> r = requests(IAMOD_INTEL);
    // The centre's request and one purchase of a single virus, already filed by the step that
    // found the centre.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(req(r[1]).credits, kVirusPrice);
    run(IAMOD_INTEL);
    // While that purchase waits, another step files no second one.
    EXPECT_EQ(requests(IAMOD_INTEL).size(), 2u);
    req(r[1]).status = IAREQST_GRANTED;
    setCredits(1000);
    run(IAMOD_INTEL);
    // The granted purchase puts one virus in the queue and takes its price at once: 1000 - 150
    // leaves 850.
    EXPECT_EQ(objectPool[centre].get<uint8_t>(OFS_VIRUS_QUEUED), 1);
    EXPECT_EQ(economy_->available(kAi), 1000 - kVirusPrice);
    // Ready 1 + queued 1 of at most 3 (the type's limit): one more is asked for.
    objectPool[centre].set<uint8_t>(OFS_VIRUS_READY, 1);
    objectPool[centre].contOrders = 0;
    run(IAMOD_INTEL);
    ASSERT_EQ(requests(IAMOD_INTEL).size(), 2u);
    // Full: nothing more.
    ai().removeRequest(kAi, IAMOD_INTEL, requests(IAMOD_INTEL).at(1));
    objectPool[centre].set<uint8_t>(OFS_VIRUS_READY, 2);
    run(IAMOD_INTEL);
    EXPECT_EQ(requests(IAMOD_INTEL).size(), 1u);
    // An operation on side 1 files no payment; it waits for enough viruses.
    objectPool[centre].set<uint8_t>(OFS_VIRUS_READY, 1);
    objectPool[centre].set<uint8_t>(OFS_VIRUS_QUEUED, 0);
    // With purchases ruled out, the request count below can only change if the operation itself
    // files a payment.
    types_[46].setU8At(589, 0);  // a limit of 0: no purchase either
    wish(4, SPYOP_INFO_RB, 40);
    run(IAMOD_INTEL);
    // The operation costs 2 viruses and 1 is ready, so the module waits in 7 and leaves the
    // centre's phase idle.
    EXPECT_EQ(mod(IAMOD_INTEL).st, 7);
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).st, 7);
    EXPECT_EQ(requests(IAMOD_INTEL).size(), 1u);
    EXPECT_EQ(phase(), SPYPHASE_IDLE);
}

// The centre's request is reused rather than filed anew: it goes back to waiting with its fields
// cleared. The payment is dropped, since no centre is left to run the operation.
TEST_F(IntelModule, LosingTheCentreReArmsItsRequestAndDropsThePayment) {
    startWithCentre(0);
    wish(4, SPYOP_INFO, 40);
    run(IAMOD_INTEL);
    ASSERT_EQ(requests(IAMOD_INTEL).size(), 2u);
    const uint16_t first = requests(IAMOD_INTEL).at(0);
    // A finished centre request is how the module learns that the centre is gone.
    req(first).status = IAREQST_FINISHED;
    // Any value other than 0 will do; it makes the clearing of the request visible.
    req(first).x = 7;
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).st, 4);
    EXPECT_EQ(requests(IAMOD_INTEL).size(), 1u);
    EXPECT_EQ(req(first).status, IAREQST_WAITING);
    EXPECT_EQ(req(first).x, 0);
    // A failed centre request waits 15 ticks.
    req(first).status = IAREQST_FAILED;
    run(IAMOD_INTEL);
    EXPECT_EQ(req(first).status, IAREQST_DEFERRED);
    EXPECT_EQ(req(first).timeOut, 15);
}

TEST_F(IntelModule, HostileMissileRaisesTheMissileWishAimedAtTheWorstSector) {
    startWithCentre(0);
    // Hostile buildings around sector (5, 2), own units in sector (1, 1).
    sector(kAi, 5, 2).hostileBuildings = 3;
    sector(kAi, 5, 3).hostileDefences = 2;
    sector(kAi, 1, 1).friendlyUnits = 9;
    const uint16_t ally = missileOf(kFriend);
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).intelMod.tipo, IA_NO_INTEL_WISH) << "an ally's missile";
    missileOf(kRival);
    (void)ally;
    run(IAMOD_INTEL);
    const tIaIntelWish& w = mod(IAMOD_INTEL).intelMod;
    EXPECT_EQ(w.tipo, SPYOP_ICBM);
    EXPECT_EQ(w.plAlvo, kRival);
    EXPECT_EQ(w.prior, 2000);
    // The cell in the middle of the 8 by 8 sector: sector (5, 2) gives cell (44, 20).
    EXPECT_EQ(w.x, 8 * 5 + 4);
    EXPECT_EQ(w.y, 8 * 2 + 4);
    // Served, then the missile is gone while the payment waits: abandoned.
    EXPECT_EQ(mod(IAMOD_INTEL).st, 6);
    battleMissiles() = {};
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).intelMod.tipo, IA_NO_INTEL_WISH);
    // With the missile gone the module withdraws its own wish, drops the payment and is idle
    // again.
    EXPECT_EQ(mod(IAMOD_INTEL).st, 5);
    EXPECT_EQ(requests(IAMOD_INTEL).size(), 1u);
    // Difficulty 0 never places it.
    ai().difficulty = 0;
    missileOf(kRival);
    run(IAMOD_INTEL);
    EXPECT_EQ(mod(IAMOD_INTEL).intelMod.tipo, IA_NO_INTEL_WISH);
}

// A sector's balance is its hostile buildings and defences less the friendly buildings, defences
// and units. The score adds the sector's own balance times 8, the four edge neighbours times 2 and
// the four corners times 1.
TEST_F(IntelModule, SectorScoreWeighsTheCentreEdgesAndCornersInsideTheGrid) {
    // Balance +1 in every sector around (3, 3): 8 + 4 x 2 + 4 x 1.
    for (int x = 2; x <= 4; ++x)
        for (int y = 2; y <= 4; ++y) sector(kAi, x, y).hostileBuildings = 1;
    EXPECT_EQ(ai().icbmSectorScore(3, 3), 20);
    sector(kAi, 3, 2).friendlyBuildings = 1;  // an edge neighbour now 0
    sector(kAi, 4, 4).friendlyDefences = 2;   // a corner now -1
    // The edge falls from 1 to 0 at weight 2 and the corner from 1 to -1 at weight 1, so each
    // takes off 2 and 16 is left.
    EXPECT_EQ(ai().icbmSectorScore(3, 3), 20 - 2 - 2);
    // The map's corner: only four sectors lie inside the grid.
    sector(kAi, 0, 0).hostileDefences = 1;
    sector(kAi, 1, 0).hostileBuildings = 1;
    sector(kAi, 0, 1).hostileBuildings = 1;
    sector(kAi, 1, 1).friendlyUnits = 1;
    // Own sector 8, two edge neighbours 2 each, and the corner with the friendly unit -1, which
    // makes 11. Neighbours outside the grid add nothing.
    EXPECT_EQ(ai().icbmSectorScore(0, 0), 8 + 2 + 2 - 1);
    // Equal best scores: the first in the walk (x outer) stays.
    clearSectors();
    // Both sectors score 8. The walk reaches x = 2 before x = 6, so (2, 6) is kept and gives cell
    // (20, 52).
    sector(kAi, 2, 6).hostileBuildings = 1;
    sector(kAi, 6, 2).hostileBuildings = 1;
    int32_t x = 0, y = 0;
    ai().findIcbmTargetSector(x, y);
    EXPECT_EQ(x, 2 * 8 + 4);
    EXPECT_EQ(y, 6 * 8 + 4);
}

TEST_F(IntelModule, AsksForTheCentreThenForTheEspionageLevelsItLacks) {
    // The centre's research open: it is wished, 10 more per waiting wish.
    openTree({{3, 40}});
    wish(4, SPYOP_INFO, 5);
    wish(6, SPYOP_FOG, 5);
    ai().intelResearchWish();
    EXPECT_EQ(mod(IAMOD_INTEL).pesqMod.pesq, 3);
    // The base of 40 plus 10 for each of the two waiting wishes; their own priorities of 5 don't
    // count.
    EXPECT_EQ(mod(IAMOD_INTEL).pesqMod.prior, 40 + 20);
    // The centre done: a met rival with spy level 5 and own counter level 0
    // (no active centre) asks for the last counter level.
    openTree({{74, 30}});
    meet(kRival);
    ai().intelResearchWish();
    EXPECT_EQ(mod(IAMOD_INTEL).pesqMod.pesq, 74);
    // The gap between the rival's spy level 5 and the own counter level 0 adds 50 per level: 30 +
    // 250 = 280.
    EXPECT_EQ(mod(IAMOD_INTEL).pesqMod.prior, 30 + 50 * 5);
    // Not met, or difficulty 0: nothing.
    table_->state(kAi)->met[kRival] = 0;
    ai().intelResearchWish();
    // The call before had wished for 74, so the 0 shows that a wish no longer wanted is withdrawn
    // and not left standing.
    EXPECT_EQ(mod(IAMOD_INTEL).pesqMod.pesq, 0);
    meet(kRival);
    ai().difficulty = 0;
    ai().intelResearchWish();
    EXPECT_EQ(mod(IAMOD_INTEL).pesqMod.pesq, 0);
}

// The same fixture under a second name, which groups the event tests in a suite of their own.
class IntelEvents : public IntelModule {};

// The answer is written as st 1 for success or 2 for failure, but only if the asker's wish still
// equals the copy being served. The target's freeze doesn't depend on that: it follows a success
// with a count of 0 or 1, and not one with -1 or 4.
TEST_F(IntelEvents, SpyResultAnswersTheAskingModuleWhenItsWishIsUnchanged) {
    struct Case {
        const char* what;
        int32_t success, count;
        bool changed;
        uint8_t st;
        int32_t freeze;
    };
    const Case cases[] = {
        {"success, one stealable", 1, 1, false, 1, 3000},
        {"success, not a theft", 1, -1, false, 1, 0},
        {"success, several stealable", 1, 4, false, 1, 0},
        {"failure", 0, 0, false, 2, 0},
        {"wish changed meanwhile", 1, 0, true, 0, 3000},
    };
    for (const Case& c : cases) {
        startWithCentre(0);
        setTurn(500);
        wish(4, SPYOP_RESEARCH, 40);
        // Sets up by hand what serving the wish leaves behind: the copy, the asking module and
        // state 8.
        block().intel.wish = mod(4).intelMod;
        block().intel.regMod = 4;
        mod(IAMOD_INTEL).st = 8;
        // Only the asker's live wish changes. The freeze still falls on kRival, because the target
        // is taken from the copy.
        if (c.changed) mod(4).intelMod.plAlvo = kFriend;
        ai().handleEvent(kAi, IAEVENT_SPY_RESULT, c.success, c.count, centre);
        EXPECT_EQ(mod(4).intelMod.st, c.st) << c.what;
        EXPECT_EQ(mod(IAMOD_INTEL).st, 5) << c.what;
        // The freeze is stored as the turn it ends: 500 + 3000 = 3500.
        EXPECT_EQ(block().res.plFreeze[kRival], c.freeze ? 500 + c.freeze : 0) << c.what;
    }
}

// The limit lies at a progress of 23040: one below it the mission is cancelled, at it the mission
// goes on. Missiles of the player itself or of an ally change nothing, and neither does a hostile
// one on side 1.
TEST_F(IntelEvents, HostileMissileLaunchCancelsAnEarlyMissionOnTheHumanSideOnly) {
    struct Case {
        const char* what;
        int32_t side;
        uint8_t owner;
        uint16_t progress;
        bool cancelled;
    };
    const Case cases[] = {
        {"early mission", 0, kRival, 23039, true},
        {"late mission", 0, kRival, 23040, false},
        {"an ally's missile", 0, kFriend, 0, false},
        {"own missile", 0, kAi, 0, false},
        {"robot side", 1, kRival, 0, false},
    };
    for (const Case& c : cases) {
        startWithCentre(c.side);
        // Drops orders recorded while the centre was set up, so that only the event's own are
        // counted.
        recorder.clear();
        objectPool[centre].set<uint16_t>(OFS_SPY_PROGRESS, c.progress);
        const uint16_t m = missileOf(c.owner);
        ai().handleEvent(kAi, IAEVENT_ICBM_LAUNCHED, m, 0, 0);
        const std::vector<tOrder> o = recorder.of(centre);
        // ASSERT, because o[0] below would read past an empty vector.
        ASSERT_EQ(o.size(), c.cancelled ? 1u : 0u) << c.what;
        if (c.cancelled) {
            EXPECT_EQ(o[0].order, ORDEM_CANCEL_ESPIONAGE);
        }
    }
}

}  // namespace

namespace {

// Credits still to pay come first: 120 with 100 left beats 121 with 50 left, though 121 was opened
// with the higher number. At equal credits the score decides, so 122 beats 120 in either order;
// between 123 and 122, both opened with 20, the first in the list is kept.
TEST_F(IntelEvents, TheftTakesTheResearchWithMostCreditsLeftThenTheBetterScore) {
    // Price 100 each; 121 half paid; 122 and 123 score above 120.
    openTree({{120, 10}, {121, 50}, {122, 20}, {123, 20}});
    // Progress is fixed point with 16 fraction bits, so this is 50 of the price of 100.
    researchTree->setProgress(121, 50 << 16, kAi);
    struct Case {
        std::vector<int32_t> list;
        int32_t chosen;
    };
    // A negative entry is skipped, and an empty list gives -1.
    const Case cases[] = {
        {{121, 120}, 120}, {{120, 122}, 122}, {{122, 120}, 122}, {{123, 122}, 123}, {{-1, 121}, 121}, {{}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ai().stolenResearchOf(c.list.data(), int32_t(c.list.size())), c.chosen) << c.list.size();
}

}  // namespace

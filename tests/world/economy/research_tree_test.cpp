/*
 * Checks the research tree from loading to saving: small research and button sections are written
 * to a temporary file, loaded, and turned into a battle's starting states for each player. The
 * tests then complete, forbid or advance research and read back availability, fixed-point
 * progress, payments, lab orders, espionage levels and button states. What the tree asks of the
 * rest of the game goes through researchTreeHooks, which the fixture fills with lambdas that
 * answer from a log and record into it. A load has to come before resetForBattle, and both before
 * a test touches a slot.
 */
#include "world/economy/research_tree.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/log_file.h"
#include "base/memory_heap.h"
#include "base/byte_codec.h"
#include "command_page_writer.h"
#include "data_file_writer.h"
#include "demo_content.h"
#include "objects/type_info.h"
#include "research_section_writer.h"
#include "test_support.h"
#include "world/combat/ability_energy.h"
#include "world/economy/fast_work.h"
#include "world/player_table.h"

using testsupport::TempDir;

namespace {

// Drops every byte from offset n on (a section cut short).
void cutAt(std::vector<uint8_t>& s, size_t n) { s.erase(s.begin() + std::ptrdiff_t(n), s.end()); }

// Both bits are needed: a completed research counts only while it is also allowed.
constexpr uint8_t kDone = RSF_ALLOWED | RSF_COMPLETED;
constexpr uint8_t kOpen = RSF_ALLOWED;

// A small tree:
//  0 none (forbidden)   1 Base (done)   2 Armour <- 1 (prio 10)   3 Guns <- 1 (prio 20)
//  4 Tank <- 2, 3       5 Secret (forbidden)   6 Radar <- 5   7 Optics <- 1 (prio 20)
//  8 Sniper <- 7, 3     9 Heavy Tank <- 4      10 Free (price 0)
std::vector<tResearchDef> smallTree() {
    // Builds one record. The two longer texts are derived from the name, so a loader that mixed up
    // the three texts would be caught.
    auto def = [](const char* name, uint16_t price, int32_t turns, std::vector<uint8_t> prereqs, uint16_t prio,
                  uint8_t state, std::vector<uint16_t> types = {}) {
        tResearchDef d;
        d.name = name;
        d.listText = std::string(name) + " (list)";
        d.thirdText = std::string(name) + " (more)";
        d.price = price;
        d.duration = turns;
        d.prerequisites = std::move(prereqs);
        d.priority = prio;
        d.defaultState = state;
        d.unitTypes = std::move(types);
        return d;
    };
    // The position in this list is the research id that prerequisites and buttons refer to, so a
    // new entry belongs at the end. Prices add up to 4300 and durations to 430, which the
    // average-rate check relies on.
    return {def("None", 0, 0, {}, 0, 0),          def("Base", 100, 10, {}, 50, kDone),
            def("Armour", 1000, 100, {1}, 10, kOpen, {6}), def("Guns", 500, 50, {1}, 20, kOpen),
            def("Tank", 800, 80, {2, 3}, 5, kOpen),   def("Secret", 100, 10, {}, 0, 0),
            def("Radar", 100, 10, {5}, 0, kOpen),     def("Optics", 500, 50, {1}, 20, kOpen),
            def("Sniper", 300, 30, {7, 3}, 0, kOpen), def("Heavy Tank", 900, 90, {4}, 0, kOpen),
            def("Free", 0, 0, {}, 0, kOpen)};
}

std::vector<uint8_t> researchSection(const std::vector<tResearchDef>& defs) {
    ResearchSectionWriter w;
    for (const tResearchDef& d : defs) w.add(d);
    return w.build();
}

// Everything the hooks were asked, and the answers they give.
struct tHookLog {
    // High enough that payments never run short unless a test lowers it.
    int32_t credits = INT32_MAX;
    int32_t debited = 0;
    int32_t shortfall = 0;
    int32_t power = 256;
    // One entry for each call: a code first (1 lab begins, 2 lab turns automatic, 3 guards
    // registered again, 4 refinery research done), then the call's arguments.
    std::vector<std::vector<int32_t>> calls;
};
// The hook lambdas capture nothing, so they find the log of the running test through this pointer.
tHookLog* hookLog = nullptr;

void installHooks(tHookLog& log) {
    hookLog = &log;
    // Emptying the table first drops what an earlier case installed. labIsResearching and
    // intelligenceCentreActive stay empty after this, and tests that need them set them.
    researchTreeHooks = {};
    researchTreeHooks.availableCredits = [](int32_t) { return hookLog->credits; };
    researchTreeHooks.debitResearch = [](int32_t, int32_t c) {
        // The debit lowers the credits that availableCredits reports, so a test can let a player
        // run out over several turns.
        hookLog->debited += c;
        hookLog->credits -= c;
    };
    researchTreeHooks.bookResearchShortfall = [](int32_t, int32_t c) { hookLog->shortfall += c; };
    // Object 77 is the only lab, owned by player 0; for another id the answer is -1, no player.
    researchTreeHooks.objectPlayer = [](uint16_t id) { return id == 77 ? 0 : -1; };
    researchTreeHooks.labPlayer = [](uint16_t id) { return id == 77 ? 0 : -1; };
    researchTreeHooks.labPowerRate = [](uint16_t) { return hookLog->power; };
    researchTreeHooks.beginLabResearch = [](uint16_t lab, int32_t target, int32_t step) {
        hookLog->calls.push_back({1, lab, target, step});
    };
    researchTreeHooks.setLabAutomatic = [](uint16_t lab) { hookLog->calls.push_back({2, lab}); };
    researchTreeHooks.reregisterGuards = [](int32_t p, int32_t a, int32_t b) {
        hookLog->calls.push_back({3, p, a, b});
    };
    researchTreeHooks.refineryResearchDone = [](int32_t p, uint16_t building) {
        hookLog->calls.push_back({4, p, building});
    };
}

// Each test owns a heap, a tree and a hook log, and puts the globals back afterwards. It starts
// with players null, in which case research runs at level 100; the tests that need real levels,
// key buildings or a local player call usePlayerTable.
class ResearchTreeTest : public testing::Test {
protected:
    void SetUp() override {
        const int32_t sizesKb[1] = {8 * 1024};
        memoryHeap.init(1, sizesKb);
        savedPlayers_ = players;
        players = nullptr;
        installHooks(log_);
        tree_ = std::make_unique<cResearchTree>();
    }
    void TearDown() override {
        tree_.reset();
        if (table_) table_->release();
        table_.reset();
        players = savedPlayers_;
        researchTreeHooks = {};
        hookLog = nullptr;
        releaseTypeInfo();
        // Last, after the tree, the player table and the type table, so that nothing still
        // standing can hold memory of the heap.
        memoryHeap.releaseAll();
    }

    // Sections carry no lengths: a cut one reads on into whatever follows, so
    // the one under test can be put last in the file.
    std::string writeData(const std::vector<uint8_t>& research, const std::vector<uint8_t>& buttons,
                          bool researchLast = false) {
        DataFileWriter data;
        if (researchLast) data.addSection("[RESEARCH_BUTTON]", buttons);
        data.addSection("[RESEARCH]", research);
        if (!researchLast) data.addSection("[RESEARCH_BUTTON]", buttons);
        const std::string path = dir_.file("research.dat");
        EXPECT_TRUE(data.write(path));
        return path;
    }
    // Loads the small tree and starts a battle with its default states.
    void loadSmallTree() {
        // Button 0 needs nothing, 1 needs Guns, 2 needs Guns and Optics, 3 needs the forbidden
        // Secret. The 99 is no research of this tree; it stands after the -1 that ends the list,
        // so it must be ignored.
        const auto buttons = buildResearchButtonSection({{}, {3}, {3, 7, -1, 99}, {5}});
        ASSERT_EQ(tree_->load(writeData(researchSection(smallTree()), buttons)), 1);
        // The first argument 1 takes the default states of the records, 2 is the number of
        // players, and there are no map bytes to apply.
        tree_->resetForBattle(1, 2, nullptr);
    }
    // Loads the data kit's demo tree and starts a battle with its default states.
    void loadDemoTree() {
        DataFileWriter data;
        addDemoResearch(data);
        const std::string path = dir_.file("demo.dat");
        ASSERT_TRUE(data.write(path));
        ASSERT_EQ(tree_->load(path), 1);
        tree_->resetForBattle(1);
    }
    // A player table of two players, player 1 local, for the rules that read it.
    void usePlayerTable() {
        table_ = std::make_unique<cPlayerTable>();
        ASSERT_EQ(table_->allocate(2), 1);
        // Player 1 is local, not 0, so code that confuses the local player with player 0 gives a
        // different result.
        ASSERT_EQ(table_->setLocal(1, 0), 1);
        players = table_.get();
    }

    TempDir dir_;
    tHookLog log_;
    std::unique_ptr<cResearchTree> tree_;
    std::unique_ptr<cPlayerTable> table_;
    cPlayerTable* savedPlayers_ = nullptr;
};

}  // namespace

TEST_F(ResearchTreeTest, LoadsRecordsTextsAndButtonsWithoutStepLinesOfItsOwn) {
    cLogFile log;
    log.open(dir_.file("Veskarn.log"));
    cLogFile* savedLog = logFile;
    // The log is swapped only around the load; the pointer goes back before log leaves scope.
    logFile = &log;
    loadSmallTree();
    logFile = savedLog;

    EXPECT_EQ(tree_->researchCount(), 11);
    EXPECT_STREQ(tree_->name(4), "Tank");
    EXPECT_STREQ(tree_->listText(4), "Tank (list)");
    EXPECT_STREQ(tree_->thirdText(9), "Heavy Tank (more)");
    EXPECT_STREQ(tree_->name(11), "") << "no record, no text";
    const tResearchInfo* tank = tree_->record(4);
    ASSERT_NE(tank, nullptr);
    // The unary plus hands EXPECT_EQ a copy: it takes its arguments by reference, and the record's
    // fields are packed, which a reference cannot bind to.
    EXPECT_EQ(+tank->price, 800);
    EXPECT_EQ(+tank->duration, 80);
    EXPECT_EQ(+tank->prereqCount, 2);
    EXPECT_EQ(tank->prereqs[1], 3);
    EXPECT_EQ(+tree_->record(2)->unitTypes[0], 6);
    // (sum of prices) x 300 / (sum of durations) = 4300 x 300 / 430.
    EXPECT_EQ(tree_->averageRate(), 3000);

    EXPECT_EQ(tree_->buttonCount(), 4);
    EXPECT_EQ(+tree_->button(2)->research[1], 7);
    EXPECT_EQ(+tree_->button(2)->research[2], -1);
    EXPECT_EQ(+tree_->button(100)->research[0], -1) << "commands past the section need nothing";

    // Start-up writes "Initializing research tree..."; a second step line
    // from the loader would break the log's one line per step.
    const std::string text = testsupport::readFile(dir_.file("Veskarn.log"));
    EXPECT_EQ(text.find("Reading"), std::string::npos) << text;
}

TEST_F(ResearchTreeTest, MalformedResearchSectionsAreRefused) {
    const std::vector<uint8_t> good = researchSection(smallTree());
    const std::vector<uint8_t> buttons = buildResearchButtonSection({});
    const int32_t n = 11;
    // Byte offset of a field in the section: a 4-byte count comes first, then the records one
    // after the other.
    auto at = [](int32_t record, size_t field) { return 4 + size_t(record) * kResearchRecordSize + field; };
    // One record past the last is where the size of the text blob is stored.
    const size_t blobSizeAt = at(n, 0);
    struct tCase {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each row breaks one thing. Ids run from 0 to 10, so prerequisite 11 is the first one out of
    // range; overwriting the last byte removes the zero that ends the final text; and 40000 << 16
    // is above INT32_MAX, so that price could not be held as progress in 16.16 fixed point.
    const tCase cases[] = {
        {"count above 256", [](std::vector<uint8_t>& s) { ByteWriter(s).u32(0, 257); }},
        {"negative count", [](std::vector<uint8_t>& s) { ByteWriter(s).u32(0, uint32_t(-1)); }},
        {"more records than present", [](std::vector<uint8_t>& s) { ByteWriter(s).u32(0, 200); }},
        {"cut inside the records", [&](std::vector<uint8_t>& s) { cutAt(s, at(5, 10)); }},
        {"cut inside the blob", [&](std::vector<uint8_t>& s) { cutAt(s, s.size() - 3); }},
        {"blob larger than the file", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(blobSizeAt, 1 << 30); }},
        {"negative blob size", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(blobSizeAt, uint32_t(-2)); }},
        {"name past the blob", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(at(3, 0), 100000); }},
        {"text without its end", [&](std::vector<uint8_t>& s) { s.back() = 'x'; }},
        {"21 prerequisites", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(at(4, 18), 21); }},
        {"negative prerequisite count", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(at(4, 18), uint32_t(-1)); }},
        {"prerequisite id out of range", [&](std::vector<uint8_t>& s) { s[at(4, 22)] = 11; }},
        {"11 unit types", [&](std::vector<uint8_t>& s) { ByteWriter(s).u32(at(2, 50), 11); }},
        {"unit type 384", [&](std::vector<uint8_t>& s) { ByteWriter(s).u16(at(2, 54), 384); }},
        {"lab kind 2", [&](std::vector<uint8_t>& s) { s[at(2, 49)] = 2; }},
        {"price whose progress overflows", [&](std::vector<uint8_t>& s) { ByteWriter(s).u16(at(2, 12), 40000); }},
    };
    for (const tCase& c : cases) {
        // A new copy for each case, so that the damage does not add up.
        std::vector<uint8_t> section = good;
        c.damage(section);
        EXPECT_EQ(tree_->load(writeData(section, buttons, true)), 0) << c.what;
        // A refused load has to leave an empty tree, not the records read before the damage was
        // found.
        EXPECT_EQ(tree_->researchCount(), 0) << c.what;
        EXPECT_EQ(tree_->record(1), nullptr) << c.what;
    }
    EXPECT_EQ(tree_->load(dir_.file("missing.dat")), 0);
    // A section with no records is a valid, empty tree.
    EXPECT_EQ(tree_->load(writeData(researchSection({}), buttons)), 1);
}

TEST_F(ResearchTreeTest, MalformedButtonSectionsAreRefused) {
    const std::vector<uint8_t> research = researchSection(smallTree());
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"research id out of range", buildResearchButtonSection({{1, 11}})},
        {"research id below -1", buildResearchButtonSection({{-2}})},
        {"count above 512", [] {
             // The 513 records of 16 bytes really follow, so the load can fail only on the count
             // and not on missing data.
             ByteBuffer w;
             w.i32(513);
             w.zeros(513 * 16);
             return w.data();
         }()},
        {"negative count", [] {
             ByteBuffer w;
             w.i32(-1);
             return w.data();
         }()},
        {"short", [] {
             auto s = buildResearchButtonSection({{1}, {1}});
             // Takes off the last of the second record's four ids.
             cutAt(s, s.size() - 4);
             return s;
         }()},
    };
    for (const auto& [what, buttons] : cases) {
        EXPECT_EQ(tree_->load(writeData(research, buttons)), 0) << what;
        EXPECT_EQ(tree_->buttonCount(), 0) << what;
        // Without buttons the question is answered with yes: a command that has no record needs no
        // research.
        EXPECT_EQ(tree_->buttonRequirementsMet(0, 0), 1) << what;
    }
    // Ids after the -1 that ends a list are not read.
    std::vector<uint8_t> ended = buildResearchButtonSection({{1, -1, 0, 0}});
    // Offset 4 + 8 skips the count and two ids, so it overwrites the third, behind the -1. As -2
    // is refused above, -77 would be too if it were read.
    ByteWriter(ended).u32(4 + 8, uint32_t(-77));
    EXPECT_EQ(tree_->load(writeData(research, ended)), 1);
}

TEST_F(ResearchTreeTest, CompletionNeedsAllowedAndNeverHoldsForResearchZero) {
    loadSmallTree();
    EXPECT_EQ(tree_->isCompleted(1, 0), 1);
    EXPECT_EQ(tree_->isCompleted(2, 0), 0);

    // Research 0 is never completed, whatever its slot says.
    tree_->setResearchState(0, RSTATE_ALLOW, 0);
    // Both bits are set on purpose, which leaves the id itself as the only reason for the answer
    // 0.
    tree_->setResearchState(0, RSTATE_COMPLETE, 0);
    EXPECT_EQ(tree_->slot(0, 0)->flags & kDone, kDone);
    EXPECT_EQ(tree_->isCompleted(0, 0), 0);

    // Completed but forbidden does not count until it is allowed.
    tree_->setResearchState(5, RSTATE_COMPLETE, 0);
    EXPECT_EQ(tree_->isCompleted(5, 0), 0);
    tree_->setResearchState(5, RSTATE_ALLOW, 0);
    EXPECT_EQ(tree_->isCompleted(5, 0), 1);
    tree_->setResearchState(5, RSTATE_FORBID, 0);
    EXPECT_EQ(tree_->isCompleted(5, 0), 0);
    EXPECT_EQ(tree_->slot(5, 1)->flags, 0) << "other players are untouched";

    // Ids and players from outside never index past the tables.
    for (int32_t research : {-1, 11, 255, 256, INT32_MAX}) {
        // 11 is one past the last record and 256 one past the last slot; among the players 0 is
        // valid, so each bad research id is also tried alone.
        for (int32_t player : {0, -1, 8, INT32_MIN}) {
            EXPECT_EQ(tree_->isCompleted(research, player), 0);
            tree_->setResearchState(research, RSTATE_COMPLETE, player);
            tree_->completeResearch(research, player);
            tree_->setProgress(research, 1 << 20, player);
            EXPECT_EQ(tree_->advanceResearch(research, player, 256), 0);
            EXPECT_EQ(tree_->nextStepToward(research, player), 0);
            EXPECT_EQ(tree_->slot(research, player), nullptr);
        }
        // The other way round: a valid research with the bad value as its player.
        EXPECT_EQ(tree_->isCompleted(1, research), 0) << "as a player";
    }
}

TEST_F(ResearchTreeTest, AvailabilityWaitsForAllowedPrerequisitesOnly) {
    loadSmallTree();
    EXPECT_EQ(tree_->isAvailable(2, 0), 1);
    EXPECT_EQ(tree_->isAvailable(4, 0), 0) << "Armour and Guns are still open";
    EXPECT_EQ(tree_->isAvailable(6, 0), 1) << "a forbidden prerequisite does not block";

    tree_->completeResearch(2, 0);
    EXPECT_EQ(tree_->isAvailable(4, 0), 0);
    tree_->completeResearch(3, 0);
    EXPECT_EQ(tree_->isAvailable(4, 0), 1);
    EXPECT_EQ(tree_->isAvailable(4, 1), 0) << "per player";

    // For player 1 only Armour and Guns block Tank: one is now forbidden, the other completed, and
    // neither holds it back any more.
    tree_->setResearchState(2, RSTATE_FORBID, 1);
    tree_->completeResearch(3, 1);
    EXPECT_EQ(tree_->isAvailable(4, 1), 1) << "forbidding the open prerequisite frees it";
}

TEST_F(ResearchTreeTest, MapResearchBytesSetTheStartOfAScenario) {
    loadSmallTree();
    tree_->setResearchState(9, RSTATE_COMPLETE, 0);  // kept by a byte of "other"
    uint8_t bytes0[kMaxResearch] = {};
    uint8_t bytes1[kMaxResearch] = {};
    bytes0[2] = 1;     // completed at the start
    bytes0[3] = 255;   // forbidden
    bytes0[9] = 7;     // leaves the bits as they were
    bytes1[1] = 255;
    const uint8_t* map[2] = {bytes0, bytes1};
    // Five credits of old progress, there to show that the reset clears it.
    tree_->setProgress(2, 5 << 16, 0);
    // With 0 as the first argument the map bytes decide: 1 completes, 255 forbids, 0 allows and
    // clears completed, and another value such as 7 leaves the bits alone.
    tree_->resetForBattle(0, 2, map);

    EXPECT_EQ(tree_->isCompleted(2, 0), 1);
    EXPECT_EQ(tree_->isAllowed(3, 0), 0);
    EXPECT_EQ(tree_->isCompleted(9, 0), 1);
    EXPECT_EQ(tree_->isAllowed(5, 0), 1) << "0 allows";
    EXPECT_EQ(tree_->isCompleted(1, 0), 0) << "0 also clears completed";
    EXPECT_EQ(tree_->isAllowed(1, 1), 0);
    EXPECT_EQ(+tree_->slot(2, 0)->progress, 0);
    EXPECT_EQ(tree_->isAvailable(4, 0), 1) << "one prerequisite completed, the other forbidden";
    EXPECT_EQ(tree_->isAvailable(7, 0), 0) << "its prerequisite is open again";
    EXPECT_EQ(tree_->slot(1, 5)->flags, 0) << "players past the count are cleared";
}

TEST_F(ResearchTreeTest, ProgressRunsInFixedPointAndPaysWholeCredits) {
    loadSmallTree();
    // Armour: 1000 credits over 100 turns at full power and level 100 %:
    // 1000 x 256 x 256 / 100 = 10 credits (655360) a turn.
    EXPECT_EQ(tree_->researchRate(2, 0, 256), 10 << 16);
    // 99 turns of 10 credits reach 990; the return value 1 means work went on, 2 below means the
    // research is completed.
    for (int turn = 1; turn < 100; ++turn) ASSERT_EQ(tree_->advanceResearch(2, 0, 256), 1) << turn;
    EXPECT_EQ(+tree_->slot(2, 0)->progress, 990 << 16);
    EXPECT_EQ(tree_->slot(2, 0)->percent, 99);
    EXPECT_EQ(tree_->remainingCredits(2, 0), 10);
    EXPECT_EQ(tree_->isCompleted(2, 0), 0);
    EXPECT_EQ(tree_->advanceResearch(2, 0, 256), 2);
    EXPECT_EQ(tree_->isCompleted(2, 0), 1);
    EXPECT_EQ(log_.debited, 1000);
    EXPECT_EQ(tree_->advanceResearch(2, 0, 256), 2) << "completed research is not paid again";
    EXPECT_EQ(log_.debited, 1000);

    // Guns at a third of the power: 500 x 256 x 85 / 50 = 217600 a turn
    // (3.32 credits); the fraction carries, every credit is paid once, and the
    // price is reached on turn 151.
    log_.debited = 0;
    int turns = 0;
    while (tree_->advanceResearch(3, 0, 85) == 1) ++turns;
    // The loop counts the calls that returned 1; the call that completed the research returned 2
    // and is the one added here. 500 x 65536 / 217600 is 150.6, hence 151 turns.
    EXPECT_EQ(turns + 1, 151);
    // What has been paid follows the whole credits the progress has passed: after 3.32, 6.64, 9.96
    // and 13.28 that is 3, 6, 9 and 13, and the last turn stops at the price.
    EXPECT_EQ(log_.debited, 500);
    EXPECT_EQ(tree_->slot(3, 0)->percent, 100);
}

TEST_F(ResearchTreeTest, ShortOfCreditsTheLabMakesNoProgress) {
    loadSmallTree();
    log_.credits = 25;
    EXPECT_EQ(tree_->advanceResearch(2, 0, 256), 1);
    EXPECT_EQ(tree_->advanceResearch(2, 0, 256), 1);
    EXPECT_EQ(tree_->advanceResearch(2, 0, 256), 0) << "10 credits due, 5 left";
    // The whole cost of the turn is booked, not just the 5 credits that are missing.
    EXPECT_EQ(log_.shortfall, 10);
    // Nothing is paid in part: the progress stays at the 20 credits of the two paid turns.
    EXPECT_EQ(+tree_->slot(2, 0)->progress, 20 << 16);
    EXPECT_EQ(log_.credits, 5);

    // Exactly the turn's cost is enough: it is paid and nothing is booked short.
    log_.credits = 10;
    log_.shortfall = 0;
    EXPECT_EQ(tree_->advanceResearch(2, 0, 256), 1);
    EXPECT_EQ(log_.credits, 0);
    EXPECT_EQ(log_.shortfall, 0);
    EXPECT_EQ(+tree_->slot(2, 0)->progress, 30 << 16);
}

TEST_F(ResearchTreeTest, PercentAndRemainingTimeEdgeCases) {
    loadSmallTree();
    // 99.9 % is shown as 99, so that 100 appears only when the price is reached.
    tree_->setProgress(2, 999 << 16, 0);
    EXPECT_EQ(tree_->progressPercent(2, 0), 99);
    tree_->setProgress(2, 100, 0);  // less than one credit
    // The slot's percent is at least 1 once there is progress, while progressPercent rounds down:
    // 100 / 65536 of a credit gives 1 in the one and 0 in the other.
    EXPECT_EQ(tree_->slot(2, 0)->percent, 1);
    EXPECT_EQ(tree_->progressPercent(2, 0), 0);
    tree_->setProgress(2, INT32_MAX, 0);
    EXPECT_EQ(+tree_->slot(2, 0)->progress, 1000 << 16) << "never past the price";
    EXPECT_EQ(tree_->slot(2, 0)->percent, 100);

    // A free research is done at once; nothing divides by its zero price or duration.
    tree_->setProgress(10, 0, 0);
    EXPECT_EQ(tree_->progressPercent(10, 0), 100);
    EXPECT_EQ(tree_->researchRate(10, 0, 256), 0);
    EXPECT_EQ(tree_->advanceResearch(10, 0, 256), 2);
    EXPECT_EQ(tree_->isCompleted(10, 0), 1);

    // Lab 77 belongs to player 0: Guns (500 credits, 10 a turn at full power).
    EXPECT_EQ(tree_->remainingTicks(3, 77), 50);
    // With a rate of 0 no time can be given; -1 says so and avoids the division by it.
    log_.power = 0;
    EXPECT_EQ(tree_->remainingTicks(3, 77), -1) << "a lab without power";
    log_.power = 256;
    EXPECT_EQ(tree_->remainingTicks(3, 5), -1) << "not a lab of any player";
    EXPECT_EQ(tree_->remainingCreditsForObject(3, 77), 500);
}

TEST_F(ResearchTreeTest, ResearchLevelAndFastResearchComeFromThePlayers) {
    loadSmallTree();
    usePlayerTable();
    players->state(0)->res = 0;
    players->state(1)->res = 50;
    EXPECT_EQ(tree_->researchRate(3, 0, 256), 0);
    researchTreeHooks.objectPlayer = [](uint16_t) { return 0; };
    EXPECT_EQ(tree_->remainingTicks(3, 77), -1) << "a player whose research level is 0";
    // Level 50 of 100 becomes 128 of 256, so price x level x power / duration is half the full
    // rate.
    EXPECT_EQ(tree_->researchRate(3, 1, 256), 500 * 128 * 256 / 50);
    players->state(1)->res = 100;
    const int32_t full = tree_->researchRate(3, 1, 256);
    players->state(1)->res = 255;   // from an old save or a bad message
    EXPECT_EQ(tree_->researchRate(3, 1, 256), full) << "the level stops at 100";
    players->state(1)->res = 50;

    // The fast switch divides durations by 16 for the player who set it (1)
    // only, whichever player is local; a duration it shifts to 0 is taken as
    // one turn.
    players->setLocal(0, 0);
    fastWorkPlayers = 1u << 1;  // the one fast switch of player 1
    EXPECT_EQ(tree_->researchDuration(2, 1), 100 >> 4);
    EXPECT_EQ(tree_->researchDuration(2, 0), 100);
    EXPECT_EQ(tree_->researchDuration(3, 1), 3);
    EXPECT_EQ(tree_->researchDuration(1, 1), 0);
    // Base lasts 10 turns, and 10 >> 4 is 0; taken as one turn, the division is by 1 and the rate
    // is the whole price at level 50.
    EXPECT_EQ(tree_->researchRate(1, 1, 256), 100 * 128 * 256);
    // A global, put back so the fast switch does not reach later tests.
    fastWorkPlayers = 0;
}

TEST_F(ResearchTreeTest, NextStepFollowsPriorityOverDirectPrerequisites) {
    loadSmallTree();
    EXPECT_EQ(tree_->nextStepToward(4, 0), 3) << "Guns (20) before Armour (10)";
    tree_->completeResearch(3, 0);
    EXPECT_EQ(tree_->nextStepToward(4, 0), 2);
    tree_->completeResearch(2, 0);
    EXPECT_EQ(tree_->nextStepToward(4, 0), 4) << "the target itself once available";
    tree_->completeResearch(4, 0);
    EXPECT_EQ(tree_->nextStepToward(4, 0), 0) << "nothing left";

    // Sniper lists Optics before Guns, both of priority 20, and the first one listed wins.
    EXPECT_EQ(tree_->nextStepToward(8, 1), 7) << "equal priorities keep their order";
    // Heavy Tank waits for Tank, which itself waits for Armour and Guns. Tank is not available and
    // its own prerequisites are not searched, so there is no step.
    EXPECT_EQ(tree_->nextStepToward(9, 1), 0) << "only direct prerequisites count";
    EXPECT_EQ(tree_->nextStepToward(0, 1), 0);
}

TEST_F(ResearchTreeTest, NextStepWeighsResearchZeroLikeAnyPrerequisite) {
    // 0 Zero (priority 30)   1 Low (priority 10)   2 Goal <- 1, 0
    std::vector<tResearchDef> defs(3);
    defs[0].name = "Zero";
    defs[0].priority = 30;
    defs[1].name = "Low";
    defs[1].priority = 10;
    defs[2].name = "Goal";
    // The order matters: Low is listed before Zero, so Zero can come first only through its
    // priority.
    defs[2].prerequisites = {1, 0};
    for (tResearchDef& d : defs) {
        d.price = 100;
        d.duration = 10;
        d.defaultState = kOpen;
    }
    ASSERT_EQ(tree_->load(writeData(researchSection(defs), buildResearchButtonSection({}))), 1);
    tree_->resetForBattle(1, 1, nullptr);
    // Research 0 is never completed, so while it is allowed it is a candidate;
    // ranked first it makes the answer 0, the same as "nothing to do".
    EXPECT_EQ(tree_->nextStepToward(2, 0), 0);
    tree_->setResearchState(0, RSTATE_FORBID, 0);
    EXPECT_EQ(tree_->nextStepToward(2, 0), 1) << "a forbidden research 0 is no candidate";
}

TEST_F(ResearchTreeTest, EmptyHooksAreReportedAndGiveTheirNeutralAnswer) {
    loadSmallTree();
    using Names = std::vector<std::string>;
    // One empty hook: empty() clears it, action runs into it, and reported lists the names that
    // the empty-hook handler must receive.
    struct Case {
        const char* what;
        void (*empty)();
        std::function<void()> action;
        Names reported;
    };
    cResearchTree& tree = *tree_;
    tHookLog& log = log_;
    // The tree is not reloaded between rows, so those that advance work each take a research of
    // their own: 2, 3 and 7. Without a power rate Sniper runs at full power, 300 credits at 10 a
    // turn, hence 30 ticks.
    const Case cases[] = {
        {"no economy: the turn is free",
         [] { researchTreeHooks.availableCredits = nullptr; },
         [&] {
             EXPECT_EQ(tree.advanceResearch(2, 0, 256), 1);
             EXPECT_EQ(log.debited, 0);
         },
         {"researchTree.availableCredits"}},
        {"no debit: progress without paying",
         [] { researchTreeHooks.debitResearch = nullptr; },
         [&] { EXPECT_EQ(tree.advanceResearch(3, 0, 256), 1); },
         {"researchTree.debitResearch"}},
        {"no shortfall book: still no progress",
         [] {
             researchTreeHooks.bookResearchShortfall = nullptr;
             hookLog->credits = 0;
         },
         [&] { EXPECT_EQ(tree.advanceResearch(7, 0, 256), 0); },
         {"researchTree.bookResearchShortfall"}},
        {"no power rate: full power",
         [] { researchTreeHooks.labPowerRate = nullptr; },
         [&] { EXPECT_EQ(tree.remainingTicks(8, 77), 30); },
         {"researchTree.labPowerRate"}},
        {"no owner answer: no player",
         [] { researchTreeHooks.objectPlayer = nullptr; },
         [&] { EXPECT_EQ(tree.remainingCreditsForObject(8, 77), 0); },
         {"researchTree.objectPlayer"}},
        {"no lab owner: nothing starts",
         [] { researchTreeHooks.labPlayer = nullptr; },
         [&] {
             tree.startLabResearch(77, 4);
             EXPECT_TRUE(log.calls.empty());
         },
         {"researchTree.labPlayer"}},
        {"no lab to put on the research",
         [] { researchTreeHooks.beginLabResearch = nullptr; },
         [&] { tree.startLabResearch(77, 4); },
         {"researchTree.beginLabResearch"}},
        {"unknown whether busy: the lab starts, and cannot turn automatic",
         [] { researchTreeHooks.setLabAutomatic = nullptr; },
         [&] {
             tree.setAutoResearch(77, 2);
             EXPECT_EQ(log.calls, (std::vector<std::vector<int32_t>>{{1, 77, 2, 2}}));
         },
         {"researchTree.labIsResearching", "researchTree.setLabAutomatic"}},
        {"the interface and the debug switch stay quiet",
         [] {},
         [&] {
             EXPECT_EQ(tree.researchDuration(2, 0), 100);
             tree.setResearchState(6, RSTATE_ALLOW, 0);
         },
         {}},
    };
    for (const Case& c : cases) {
        installHooks(log_);
        // Assigned in place, so hookLog still points at it. It has to come before empty(), because
        // one row sets the credits to 0 there.
        log_ = tHookLog{};
        c.empty();
        // An exact comparison: a hook reported without being listed fails the row as well as one
        // that is missing.
        EXPECT_EQ(testsupport::emptyHooksReachedBy(c.action), c.reported) << c.what;
    }
}

TEST_F(ResearchTreeTest, LabsStartThroughTheirHooks) {
    loadSmallTree();
    tree_->startLabResearch(77, 4);
    tree_->startLabResearch(77, 0);   // research 0 starts nothing
    tree_->startLabResearch(12, 4);   // not a lab
    tree_->startLabResearch(77, 300); // no such research
    ASSERT_EQ(log_.calls.size(), 1u);
    // The lab keeps Tank as its target and begins with the best open prerequisite, the answer of
    // nextStepToward.
    EXPECT_EQ(log_.calls[0], (std::vector<int32_t>{1, 77, 4, 3})) << "target 4, first step Guns";

    log_.calls.clear();
    researchTreeHooks.labIsResearching = [](uint16_t) { return 1; };
    tree_->setAutoResearch(77, 2);
    EXPECT_EQ(log_.calls, (std::vector<std::vector<int32_t>>{{2, 77}})) << "a busy lab only turns automatic";
    researchTreeHooks.labIsResearching = [](uint16_t) { return 0; };
    log_.calls.clear();
    // An idle lab begins the research first and then turns automatic; Armour is available, so
    // target and first step are both 2.
    tree_->setAutoResearch(77, 2);
    EXPECT_EQ(log_.calls, (std::vector<std::vector<int32_t>>{{1, 77, 2, 2}, {2, 77}}));
}

TEST_F(ResearchTreeTest, CompletionSideEffectsGoThroughHooks) {
    usePlayerTable();
    loadDemoTree();

    tree_->completeResearch(60, 0);
    tree_->completeResearch(141, 1);
    EXPECT_EQ(log_.calls, (std::vector<std::vector<int32_t>>{{3, 0, 4, 10}, {3, 1, 33, 30}}));

    researchTreeHooks.reregisterGuards = nullptr;
    EXPECT_EQ(testsupport::emptyHooksReachedBy([&] { tree_->completeResearch(61, 0); }),
              std::vector<std::string>{"researchTree.reregisterGuards"})
        << "the guard map would keep the old ranges";
    installHooks(log_);

    log_.calls.clear();
    tree_->completeResearch(26, 0);
    EXPECT_TRUE(log_.calls.empty()) << "no type-12 building: only the flags change";
    // Player 1 has no key building yet, so this too calls nothing; the log below holds just the
    // call made by the grant.
    tree_->completeResearch(26, 1);
    players->state(1)->keyBuildings[0] = 321;
    tree_->setResearchState(26, RSTATE_ALLOW, 1);
    tree_->grantResearch(26, 1);
    EXPECT_EQ(log_.calls, (std::vector<std::vector<int32_t>>{{4, 1, 321}}));
    researchTreeHooks.refineryResearchDone = nullptr;
    // The research is already completed here, and granting it again still runs its side effect.
    EXPECT_EQ(testsupport::emptyHooksReachedBy([&] { tree_->grantResearch(26, 1); }),
              std::vector<std::string>{"researchTree.refineryResearchDone"});
    EXPECT_EQ(tree_->slot(26, 1)->percent, 100) << "a granted research is paid in full";
}

TEST_F(ResearchTreeTest, EspionageLevelsAndFactors) {
    usePlayerTable();
    loadDemoTree();

    EXPECT_EQ(tree_->spyFactor(0, 0), 100);
    tree_->completeResearch(65, 0);
    tree_->completeResearch(66, 0);
    // The level counts the spying steps reached, and the factor is the effect value of the highest
    // one.
    EXPECT_EQ(tree_->spyLevel(0, 0), 2);
    EXPECT_EQ(tree_->spyFactor(0, 0), tree_->effectValue(66));
    EXPECT_EQ(tree_->spyLevel(0, 1), 0);

    tree_->completeResearch(70, 0);
    // The research alone does not protect: the player must also have the centre, and the hook must
    // report it as active. An empty hook counts as not active.
    EXPECT_EQ(tree_->counterSpyLevel(0, 0), 0) << "no intelligence centre";
    players->state(0)->keyBuildings[2] = 55;
    EXPECT_EQ(testsupport::emptyHooksReachedBy([&] { EXPECT_EQ(tree_->counterSpyLevel(0, 0), 0); }),
              std::vector<std::string>{"researchTree.intelligenceCentreActive"});
    researchTreeHooks.intelligenceCentreActive = [](uint16_t id) { return id == 55 ? 1 : 0; };
    EXPECT_EQ(tree_->counterSpyLevel(0, 0), 1);
    EXPECT_EQ(tree_->counterSpyFactor(0), tree_->effectValue(70));
    EXPECT_EQ(tree_->counterSpyFactor(1), 100);

    // Player 1 has completed what player 0 may steal.
    tree_->completeResearch(20, 1);
    tree_->completeResearch(6, 1);
    uint8_t out[kMaxResearch];
    // The list comes back in ascending id order, not in the order of completion: 20 was completed
    // first.
    ASSERT_EQ(tree_->listStealableResearch(0, 1, 0, out, kMaxResearch), 2);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[1], 20);
    EXPECT_EQ(tree_->listStealableResearch(0, 1, 0, out, 1), 1) << "never past the caller's room";
    // Player 9 is outside the range of players and has nothing to steal.
    EXPECT_EQ(tree_->listStealableResearch(0, 9, 0, out, kMaxResearch), 0);
}

TEST_F(ResearchTreeTest, ButtonsAndUnitTypesAskTheirResearch) {
    loadSmallTree();
    EXPECT_EQ(tree_->buttonRequirementsMet(0, 0), 1) << "an empty record";
    EXPECT_EQ(tree_->buttonRequirementsMet(1, 0), 0);
    tree_->completeResearch(3, 0);
    EXPECT_EQ(tree_->buttonRequirementsMet(1, 0), 1);
    EXPECT_EQ(tree_->buttonRequirementsMet(2, 0), 0) << "all ids up to the -1 count";
    tree_->completeResearch(7, 0);
    EXPECT_EQ(tree_->buttonRequirementsMet(2, 0), 1);
    EXPECT_EQ(tree_->buttonForbidden(3, 0), 1) << "research 5 is forbidden";
    EXPECT_EQ(tree_->buttonForbidden(1, 0), 0);
    EXPECT_EQ(tree_->buttonRequirementsMet(-1, 0), 1);
    // Commands outside 0 to 511 count as having no record: their requirements are met and they are
    // not forbidden.
    EXPECT_EQ(tree_->buttonForbidden(512, 0), 0);

    EXPECT_EQ(tree_->requiredResearch(12), 1);
    // 0 means that the type needs no research, and stray type numbers get the same answer.
    EXPECT_EQ(tree_->requiredResearch(11), 0);
    EXPECT_EQ(tree_->requiredResearch(52), 0);
    EXPECT_EQ(tree_->requiredResearch(-3), 0);
    EXPECT_EQ(tree_->unitTypeUnlocked(12, 0), 1) << "type 12 is tied to research 1";
    EXPECT_EQ(tree_->unitTypeUnlocked(49, 0), 0);
    EXPECT_EQ(tree_->hasOpenResearch(0, 0), 1);
    EXPECT_EQ(tree_->hasOpenResearch(0, 1), 0);
}

TEST_F(ResearchTreeTest, UpgradeFlagsFollowTheLocalPlayersOpenResearch) {
    usePlayerTable();
    loadSmallTree();
    // Armour (open) applies to type 6, whose tied research 22 does not exist
    // here: nothing is flagged open.
    EXPECT_EQ(tree_->upgradeDone(434), 1);
    EXPECT_EQ(tree_->upgradeDone(440), 0);

    loadDemoTree();
    // Player 1 (local) has Heavy Shells open for the tank (6) and the tower (18).
    EXPECT_EQ(tree_->upgradeDone(434), 0);
    EXPECT_EQ(tree_->upgradeDone(432), 0);
    EXPECT_EQ(tree_->upgradeDone(460), 0) << "the tank's own command";
    EXPECT_EQ(tree_->upgradeDone(431), 0) << "not an upgrade command";
    tree_->completeResearch(57, 1);
    EXPECT_EQ(tree_->upgradeDone(460), 0) << "the tank's own research is still open";
    tree_->completeResearch(22, 1);
    // Command 460 is done only when no open research of the local player is left for it: here 57
    // and then 22 had to be completed.
    EXPECT_EQ(tree_->upgradeDone(460), 1);
}

TEST_F(ResearchTreeTest, SavedSlotsAreCheckedBeforeUse) {
    loadSmallTree();
    tree_->completeResearch(3, 1);
    tree_->setProgress(2, 7 << 16, 0);
    // A byte copy of the whole slot table, as the saved form is the table itself.
    std::vector<uint8_t> saved(reinterpret_cast<const uint8_t*>(tree_->slotTable()),
                               reinterpret_cast<const uint8_t*>(tree_->slotTable()) + kResearchSlotTableSize);

    auto other = std::make_unique<cResearchTree>();
    DataFileWriter data;
    data.addSection("[RESEARCH]", researchSection(smallTree()));
    data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
    ASSERT_TRUE(data.write(dir_.file("b.dat")));
    ASSERT_EQ(other->load(dir_.file("b.dat")), 1);
    EXPECT_EQ(other->restoreSlots(saved.data(), int32_t(saved.size()) - 1), 0);
    std::vector<uint8_t> bad = saved;
    // A slot takes 6 bytes with its progress first, and player 0's slots lead the table, so this
    // is the progress of research 2. 1001 credits exceed its price of 1000.
    ByteWriter(bad).u32(size_t(2) * 6, uint32_t(1001 << 16));  // player 0, research 2: past its price
    EXPECT_EQ(other->restoreSlots(bad.data(), int32_t(bad.size())), 0);
    // Guns of player 1 is completed in the refused tables, so a partial copy would show here.
    EXPECT_EQ(other->isCompleted(3, 1), 0) << "a refused table changes nothing";

    ASSERT_EQ(other->restoreSlots(saved.data(), int32_t(saved.size())), 1);
    EXPECT_EQ(other->isCompleted(3, 1), 1);
    // 7 of 1000 credits is 0.7 %, kept as 1 because some progress exists.
    EXPECT_EQ(other->slot(2, 0)->percent, 1);
    EXPECT_EQ(+other->slot(2, 0)->progress, 7 << 16);
}

// The demo installation's tree loads at start-up and makes the demo types
// reachable: what a side starts with is completed, the rest can be researched.
TEST_F(ResearchTreeTest, DemoTreeCoversTheDemoTypes) {
    DataFileWriter data;
    addDemoTypes(data);
    addDemoResearch(data);
    const std::string path = dir_.file("demo.dat");
    ASSERT_TRUE(data.write(path));
    ASSERT_EQ(tree_->load(path), 1);
    ASSERT_EQ(readTypeInfo(path, "[INFOTIPO]"), 1);
    tree_->resetForBattle(1, 1, nullptr);

    for (int32_t type : {0, 1, 12, 13, 15, 16, 22, 25, 31, 36, 37, 39, 40, 47})
        EXPECT_EQ(tree_->isCompleted(tree_->requiredResearch(type), 0), 1) << "standard start type " << type;
    for (int32_t type = 0; type < 52; ++type) {
        const tTypeInfo* t = typeInfo(type);
        const int32_t research = tree_->requiredResearch(type);
        // Types without a name are not in the demo, and research 0 means nothing has to be
        // researched; neither can be checked further.
        if (!t->name[0] || research == 0) continue;
        EXPECT_EQ(tree_->isAllowed(research, 0), 1) << t->name << " can never be made";
        // A type's research belongs to the labs of the type's own side.
        EXPECT_EQ(tree_->record(research)->labKind, t->side) << t->name;
    }
    // The tree's own rule ids carry their effect values.
    EXPECT_GT(tree_->effectValue(46), 0);
    EXPECT_GT(tree_->effectValue(146), 100);
    EXPECT_GT(tree_->averageRate(), 0);
    // Every factory and build button asks for the research of the type it
    // makes or places; those of types the demo lacks are hidden.
    EXPECT_EQ(+tree_->button(72)->research[0], tree_->requiredResearch(6));
    EXPECT_EQ(+tree_->button(39)->research[0], tree_->requiredResearch(14));
    EXPECT_EQ(+tree_->button(89)->research[0], tree_->requiredResearch(47));
    for (int32_t command : {45, 90, 73})
        EXPECT_EQ(tree_->buttonForbidden(command, 0), 1) << command;
    // The firebomber's factory button and the flak spire's build button show.
    for (int32_t command : {75, 96}) EXPECT_EQ(tree_->buttonForbidden(command, 0), 0) << command;
    // The market and the intelligence centres of both sides can be built.
    EXPECT_EQ(+tree_->button(41)->research[0], tree_->requiredResearch(20));
    EXPECT_EQ(+tree_->button(43)->research[0], tree_->requiredResearch(21));
    EXPECT_EQ(+tree_->button(88)->research[0], tree_->requiredResearch(46));
    EXPECT_EQ(tree_->buttonCount(), kMaxResearchButtons);
    // A greyed build or production button names the research it waits for:
    // none of either side's pages waits for a placeholder's name.
    for (const tCommandPagesDef& pages : demoCommandPages())
        for (const std::vector<uint16_t>& page : pages.pages)
            for (uint16_t command : page) {
                const tResearchButton* needs = tree_->button(command);
                ASSERT_NE(needs, nullptr) << command;
                for (int32_t id : needs->research) {
                    // -1 ends the list; what follows it is not a requirement.
                    if (id == -1) break;
                    const std::string name = tree_->name(id);
                    // rfind with position 0 looks only at the start of the name, so this tests for
                    // the prefix.
                    EXPECT_TRUE(!name.empty() && name.rfind("Reserved", 0) != 0)
                        << "type " << pages.type << "'s button " << command << " waits for research " << id << " \""
                        << name << "\"";
                }
            }
}

// The local player's notices: which line, history entry, sound and last event
// each of the world's reports gives, and whose names a flag or a missile
// names.
#include "battle/panels/event_notices.h"

#include "alert_fixture.h"
#include "battle/panels/battle_alerts.h"
#include "battle/panels/message_boxes.h"
#include "research_section_writer.h"
#include "world/economy/research_tree.h"

namespace {

// Both sound players of the notices push into one vector, so a test also checks the order between
// plain sounds and sounds at a cell. The defaulted equality is what lets whole vectors go through
// EXPECT_EQ.
struct tSoundHeard {
    uint16_t sound;
    int volume;  // NOTICEVOL_*, or -1 for a sound at a cell
    int x, y;
    bool operator==(const tSoundHeard&) const = default;
};
// The sound and minimap lambdas capture nothing and reach the running test's members through these
// two pointers. They are valid only between SetUp and TearDown.
std::vector<tSoundHeard>* heard = nullptr;
cMinimap* noticeMinimap = nullptr;

class EventNotices : public AlertWorld {
protected:
    void SetUp() override {
        AlertWorld::SetUp();
        heard = &sounds_;
        noticeMinimap = &minimap_;
        // The source reads the pointer when it is called, so it follows whatever noticeMinimap
        // holds at that moment.
        battleAlerts().setMinimapSource([] { return noticeMinimap; });
        // The first player records cell 0, 0 because it gets none; the second marks its entries
        // with volume -1 and drops its fourth argument.
        notices_.setSoundPlayers([](uint16_t sound, int volume) { heard->push_back({sound, volume, 0, 0}); },
                                 [](uint16_t sound, int x, int y, uint16_t) { heard->push_back({sound, -1, x, y}); });
    }
    void TearDown() override {
        battleAlerts().setMinimapSource(nullptr);
        noticeMinimap = nullptr;
        heard = nullptr;
        // Only a tree this fixture put in place is taken out again; a test that never called
        // loadResearch leaves the global as it found it.
        if (researchTree == &tree_) researchTree = nullptr;
        AlertWorld::TearDown();
    }
    // Writes a data file with two researches and loads it into the global tree. The ASSERT macros
    // return from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test
    // as well.
    void loadResearch() {
        ResearchSectionWriter w;
        tResearchDef armour;
        armour.name = "Armour";
        // The blank entry takes number 0, which makes Armour research 1, the number the tests
        // report.
        w.add(tResearchDef{});
        w.add(armour);
        DataFileWriter data;
        data.addSection("[RESEARCH]", w.build());
        data.addSection("[RESEARCH_BUTTON]", buildResearchButtonSection({}));
        ASSERT_TRUE(data.write(dir_.file("research.dat")));
        ASSERT_EQ(tree_.load(dir_.file("research.dat")), 1);
        researchTree = &tree_;
    }
    std::pair<int, int> lastEvent() const {
        int x = 0, y = 0;
        minimap_.lastEvent(x, y);
        return {x, y};
    }

    cEventNotices notices_;
    std::vector<tSoundHeard> sounds_;
    cResearchTree tree_;
};

TEST_F(EventNotices, ProductionAndCompletionTellTheLineTheEventCellAndTheTypesSound) {
    const uint16_t factory = place(T_DEPOT, 0, 10, 11);
    const uint16_t tank = place(T_TANK, 0, 12, 13);
    const uint16_t flag = place(T_FLAG, 0, 14, 15);  // its type has no sound
    notices_.unitProduced(factory, tank);
    EXPECT_EQ(lastEvent(), std::make_pair(10, 11)) << "the factory's cell, not the unit's";
    // The flag still gets its line, but adds no sound: four reports in this test leave three
    // entries in sounds_.
    notices_.unitProduced(factory, flag);
    const uint16_t depot = place(T_DEPOT, 0, 30, 31);
    // The second argument picks the wording: 395 gives "Built: " and 396 gives "Assembled: ".
    // Sound and volume are the same for both.
    notices_.buildingCompleted(depot, 395);
    notices_.buildingCompleted(depot, 396);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"Tank ready", "Flag ready", "Built: Depot", "Assembled: Depot"}));
    EXPECT_EQ(lastEvent(), std::make_pair(30, 31));
    EXPECT_EQ(sounds_, (std::vector<tSoundHeard>{{kTankSound, NOTICEVOL_EFFECTS, 0, 0},
                                                 {kDepotSound, NOTICEVOL_VOICE, 0, 0},
                                                 {kDepotSound, NOTICEVOL_VOICE, 0, 0}}));
    EXPECT_TRUE(lineSoundsPlayed().empty()) << "the lines come without a message sound";
    EXPECT_EQ(history_.lines(), 0);
}

TEST_F(EventNotices, AUnitBoughtIsHeardAtTheMarketWithoutALine) {
    const uint16_t market = place(T_DEPOT, 0, 10, 11), enemyMarket = place(T_DEPOT, 1, 20, 21);
    notices_.unitBought(market, place(T_TANK, 0, 12, 13));
    // The enemy's purchase is reported last, so had it been told, the last event would read 20, 21
    // and a second sound would be in the list.
    notices_.unitBought(enemyMarket, place(T_TANK, 1, 22, 23));
    EXPECT_EQ(lastEvent(), std::make_pair(10, 11));
    EXPECT_EQ(sounds_, (std::vector<tSoundHeard>{{kTankSound, NOTICEVOL_VOICE, 0, 0}}));
    EXPECT_TRUE(shownLines().empty());
}

TEST_F(EventNotices, WorkIsToldOnlyForTheLocalPlayersOwnObjects) {
    ASSERT_NO_FATAL_FAILURE(loadResearch());
    struct Case {
        int owner;
        bool told;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}};  // local, ally, enemy
    for (const Case& c : cases) {
        // A fresh set of lines lets the count start at 0 for each owner. Its sound player does
        // nothing, since only the notices' own sounds are counted here.
        cMessageLines lines;
        lines.setSoundPlayer([](uint16_t) {});
        messageLines = &lines;
        sounds_.clear();
        // Cell 0, 0 marks "no event", so an owner who is told nothing can be recognised after the
        // four reports.
        minimap_.setLastEvent(0, 0);
        const int32_t historyBefore = history_.lines();
        // The column follows the owner, so only the local player's building stands at 20, 20, the
        // cell expected below.
        const uint16_t building = place(T_DEPOT, c.owner, 20 + c.owner, 20);
        notices_.unitProduced(building, place(T_TANK, c.owner, 3, 3));
        notices_.buildingCompleted(building, 395);
        notices_.researchCompleted(building, 1, true);
        notices_.labStopped(building, 1);
        // Four reports give three lines: production, completion and the research. The stopped lab
        // adds no line, but it does add a history entry, and together with the finished research
        // that makes the two entries below.
        EXPECT_EQ(lines.count(), c.told ? 3 : 0) << "owner " << c.owner;
        EXPECT_EQ(history_.lines() - historyBefore, c.told ? 2 : 0) << "owner " << c.owner;
        EXPECT_EQ(sounds_.size(), c.told ? 3u : 0u) << "owner " << c.owner;
        EXPECT_EQ(lastEvent(), c.told ? std::make_pair(20, 20) : std::make_pair(0, 0)) << "owner " << c.owner;
        // The global must leave the local lines before they go out of scope at the end of the
        // pass.
        messageLines = &lines_;
    }
}

TEST_F(EventNotices, ALabThatGoesOnSaysSoAndOneThatStopsOnlyFilesIt) {
    ASSERT_NO_FATAL_FAILURE(loadResearch());
    const uint16_t lab = place(T_DEPOT, 0, 20, 21);
    notices_.researchCompleted(lab, 1, true);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"Research: Armour"}));
    EXPECT_EQ(lastHistoryLine(), "Research: Armour");
    EXPECT_EQ(lineSoundsPlayed(), (std::vector<uint16_t>{kLabSound}));
    EXPECT_EQ(lastEvent(), std::make_pair(20, 21));

    // Clearing the cell proves that the second report sets it again, rather than leaving it from
    // the first.
    minimap_.setLastEvent(0, 0);
    // The last argument tells whether the lab goes on to more research. With false the line count
    // stays at 1.
    notices_.researchCompleted(lab, 1, false);
    EXPECT_EQ(lastEvent(), std::make_pair(20, 21)) << "the event cell whether or not it goes on";
    EXPECT_EQ(lines_.count(), 1) << "a lab that stopped says nothing more on the line";
    notices_.labStopped(lab, 1);
    EXPECT_EQ(lines_.count(), 1);
    // Three reports leave two history entries: one from the first completion and one from the pair
    // that tells of the stop, so the same finish is not filed twice.
    EXPECT_EQ(history_.lines(), 2);
    EXPECT_EQ(lastHistoryLine(), "Research: Armour");
    EXPECT_EQ(sounds_, (std::vector<tSoundHeard>{{kLabSound, NOTICEVOL_EFFECTS, 0, 0}}));
}

TEST_F(EventNotices, ATakenFlagNamesItsOwnerAndSoundsOwnOrOther) {
    struct Case {
        int owner;
        const char* line;
        uint16_t sound;
    };
    const Case cases[] = {
        {0, "The flag of Ann was taken", kOwnFlagSound},
        {1, "The flag of Bob & Cid was taken", kOtherFlagSound},  // an ally's is another's
        {2, "The flag of Dee was taken", kOtherFlagSound},
    };
    for (const Case& c : cases) {
        cMessageLines lines;
        // The flag's sound travels with its line, so it is caught in the message lines' player and
        // not in sounds_.
        lines.setSoundPlayer([](uint16_t sound) { lineSounds().push_back(sound); });
        messageLines = &lines;
        // The list is shared by the passes; without clearing it the second pass would also hold
        // the first one's sound.
        lineSounds().clear();
        notices_.flagTaken(place(T_FLAG, c.owner, 5, 5));
        EXPECT_STREQ(lines.slotText(0), c.line);
        EXPECT_EQ(lastHistoryLine(), c.line);
        // The sound is looked for only after the lines have run one update.
        lines.update(1);
        EXPECT_EQ(lineSounds(), (std::vector<uint16_t>{c.sound})) << c.owner;
        messageLines = &lines_;
    }
}

TEST_F(EventNotices, AMissileIsAnnouncedWithItsLaunchersNamesAndTheLaunchSound) {
    // PLAYER_LOCAL is resolved to the local player, whose name is Ann. Player 1 below has two
    // names, and both appear, joined by "&".
    notices_.missileLaunched(PLAYER_LOCAL);
    notices_.missileLaunched(1);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"Missile launched by Ann", "Missile launched by Bob & Cid"}));
    EXPECT_EQ(lastHistoryLine(), "Missile launched by Bob & Cid");
    EXPECT_EQ(sounds_, (std::vector<tSoundHeard>{{kMissileSound, NOTICEVOL_VOICE, 0, 0},
                                                 {kMissileSound, NOTICEVOL_VOICE, 0, 0}}));
    EXPECT_TRUE(lineSoundsPlayed().empty());
}

TEST_F(EventNotices, AFullNameFieldEndsAtItsSizeAndAShortConstantsTablePlaysNothing) {
    name(2, "Abcdefghijklmnopqrstuvwxyz012345");  // 32 characters, no end
    // The four bytes are "Zed" with its end. A read running on past the 32 characters of the first
    // name would pull it into the line, and the exact comparison would fail.
    std::memcpy(table_.info(2)->secondName, "Zed", 4);  // what follows it, unshared
    constants = &shortTable_;                      // no entry 294
    notices_.missileLaunched(2);
    EXPECT_STREQ(lines_.slotText(0), "Missile launched by Abcdefghijklmnopqrstuvwxyz012345");
    EXPECT_TRUE(sounds_.empty()) << "a missing entry is no sound, not sound 0";
}

TEST_F(EventNotices, ACritterSoundsAtItsCellWhenItsTypeHasASound) {
    const uint16_t critter = place(T_CRITTER, kNeutralPlayer, 7, 9);
    notices_.critterAppeared(critter);
    // Taking the type's sound away between two equal reports shows that the type decides: the
    // second report adds nothing, so one entry remains.
    types_[T_CRITTER].makeSound = kNoneWord;
    notices_.critterAppeared(critter);
    EXPECT_EQ(sounds_, (std::vector<tSoundHeard>{{kCritterSound, -1, 7, 9}}));
    EXPECT_EQ(lines_.count(), 0);
}

// The research boxes come from the notices: a lab that stopped reports what
// it finished, a new research centre of either side asks what to start.
// Other buildings and other players' labs post nothing.
TEST_F(EventNotices, AStoppedLabAndANewResearchCentrePostTheirBoxes) {
    ASSERT_NO_FATAL_FAILURE(loadResearch());
    // Types 19 and 44 are the two that count as research centres here; the depot is the building
    // that does not. Neither has a sound, which keeps the test to the boxes.
    defineType(19, TYPEKIND_BUILDING, "Lab", kNoneWord);
    defineType(44, TYPEKIND_BUILDING, "Core", kNoneWord);
    cMessageBoxQueue boxes;
    boxes.reset();
    // The queue is a local, so the global points at it only while the notices are called and is
    // cleared before the checks.
    messageBoxes = &boxes;
    const uint16_t lab = place(19, 0, 3, 3), core = place(44, 0, 5, 5), depot = place(T_DEPOT, 0, 7, 7);
    const uint16_t theirs = place(19, 2, 9, 9);
    notices_.labStopped(lab, 1);
    notices_.labStopped(theirs, 1);
    notices_.buildingCompleted(depot, 395);
    notices_.buildingCompleted(lab, 395);
    notices_.buildingCompleted(core, 396);
    notices_.buildingCompleted(theirs, 395);
    messageBoxes = nullptr;
    struct Expected {
        int32_t kind;
        uint16_t object;
        int32_t value;
    } expected[] = {{BOX_RESEARCH_DONE, lab, 1}, {BOX_BUILT, lab, 0}, {BOX_BUILT, core, 0}};
    // Six reports give three boxes: the depot's and the two about player 2's lab are dropped. The
    // assertion also keeps the loop from reading boxes that do not exist.
    ASSERT_EQ(boxes.count(), 3);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(boxes.box(n).kind, expected[n].kind);
        EXPECT_EQ(boxes.box(n).object, expected[n].object);
        EXPECT_EQ(boxes.box(n).value, expected[n].value);
        EXPECT_EQ(boxes.box(n).serial, n) << "in the order they came";
    }
    // A muted player gets neither kind.
    table_.state(0)->boxesMuted = 1;
    messageBoxes = &boxes;
    notices_.labStopped(lab, 1);
    notices_.buildingCompleted(lab, 395);
    messageBoxes = nullptr;
    // The queue was not reset, so the count of 3 means that both muted reports added nothing.
    EXPECT_EQ(boxes.count(), 3);
}

}  // namespace

// Starting a campaign track, the maps of a campaign and the next map after a
// mission, and the campaign entry the menu remembers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/const_table.h"
#include "data_file_writer.h"
#include "demo_menu.h"
#include "engine/font_lib.h"
#include "frontend/campaign_start.h"
#include "frontend/menu.h"
#include "frontend/screens.h"
#include "frontend/text_widgets.h"
#include "global_heap.h"
#include "map_writer.h"
#include "test_support.h"
#include "world/map/map_info_reader.h"

namespace {

// Follows a campaign from the choice of a track to the step after a battle. campaignStartEntry is
// run on hand-made tracks and progress tables, with a scripted answer to its question. The
// CampaignMaps fixture replaces the menu's and the map reader's hooks, so that the map functions
// find two playable packed maps and one map file, and the results are read from the global game
// setup in appState. The last test checks the order in which the ways out of a battle are tried.
tCampaignTrack trackOf(std::vector<std::pair<const char*, int32_t>> entries) {
    tCampaignTrack t{};
    for (const auto& [name, kind] : entries) {
        // snprintf cuts a name that is too long and still terminates it. The count goes up only
        // after both fields are written; nothing checks it against the size of the array, so keep
        // the lists short.
        std::snprintf(t.entries[t.count].name, kCampaignNameSize, "%s", name);
        t.entries[t.count++].kind = kind;
    }
    return t;
}

// Writes the first n flags as one digit each, so a whole track compares as a string: "2210" means
// two entries passed, the third reached and the fourth untouched. It works for flags 0 to 9 only.
std::string flags(const tCampaignProgress* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + p[i].flag);
    return s;
}

// The question callback is a plain function without state of its own, so its record and its answer
// live here. They carry over between tests, so a test has to clear the list and set the answer
// before its first call.
std::vector<int> questions;
bool answer = false;
bool ask(int q) {
    questions.push_back(q);
    return answer;
}

TEST(CampaignStart, TheFirstTrackMarksItsOpeningAndPlaysTheFirstMission) {
    tCampaignTrack tracks[3] = {trackOf({{"TRAIN.MAP", 0}, {"INTRO", 2}, {"M1.MAP", 0}, {"M2.MAP", 0}}),
                                trackOf({{"INTRO2", 2}, {"M3.MAP", 0}}), trackOf({})};
    struct Case {
        // Entry 0 is a mission that can be declined. Yes starts it; no passes over it and over
        // INTRO, which is no mission, and lands on M1.MAP at entry 2.
        bool yes;
        int32_t entry;
    } cases[] = {{true, 0}, {false, 2}};
    for (const Case& c : cases) {
        // Declared inside the loop so that both answers start from untouched progress.
        tCampaignProgress progress[3][32] = {};
        questions.clear(), answer = c.yes;
        EXPECT_EQ(campaignStartEntry(tracks, progress, 1, ask), c.entry);
        EXPECT_EQ(questions, std::vector<int>{131});
        EXPECT_EQ(flags(progress[0], 4), "2210") << "entry 0 is passed even when declined";
        // Started once, the track goes to the mission list untouched.
        EXPECT_EQ(campaignStartEntry(tracks, progress, 1, ask), CAMPAIGN_TO_LIST);
        EXPECT_EQ(flags(progress[0], 4), "2210");
    }
    // An opening entry that is no mission is never offered as one.
    tracks[0] = trackOf({{"INTRO", 2}, {"VIDEO", 4}, {"M1.MAP", 0}});
    tCampaignProgress progress[3][32] = {};
    questions.clear(), answer = true;
    // Entry 0 is not of kind 0 here, so there is nothing to ask about: both openings are marked 2
    // and the mission at entry 2 is marked 1.
    EXPECT_EQ(campaignStartEntry(tracks, progress, 1, ask), 2);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(flags(progress[0], 3), "221");
}

TEST(CampaignStart, LaterTracksAskUnlessTheEarlierOnesAreFinished) {
    const tCampaignTrack tracks[3] = {trackOf({{"M1.MAP", 0}}), trackOf({{"INTRO2", 2}, {"M3.MAP", 0}}),
                                      trackOf({{"INTRO3", 3}})};
    tCampaignProgress progress[3][32] = {};
    questions.clear(), answer = false;
    // Track 1 has no progress yet, so question 132 is asked, and the answer no stops the start.
    EXPECT_EQ(campaignStartEntry(tracks, progress, 2, ask), CAMPAIGN_STOP);
    EXPECT_EQ(flags(progress[1], 2), "00") << "declined: nothing marked";
    // Track 1 has a single entry, so marking it done finishes the whole track.
    progress[0][0].flag = CAMPAIGN_DONE;
    EXPECT_EQ(campaignStartEntry(tracks, progress, 2, ask), 1) << "the first track finished: no question";
    // Still just the question of the first call, since the second one asked nothing. The number is
    // 130 plus the track.
    EXPECT_EQ(questions, std::vector<int>{132});
    EXPECT_EQ(flags(progress[1], 2), "21");
    answer = true;
    // Track 2 was started but its mission is only at 1, so it is not finished and question 133 is
    // asked. The answer yes marks INTRO3 as passed, but no mission follows it.
    EXPECT_EQ(campaignStartEntry(tracks, progress, 3, ask), CAMPAIGN_NO_MISSION) << "a track without a mission";
    EXPECT_EQ(questions, (std::vector<int>{132, 133}));
    EXPECT_EQ(flags(progress[2], 1), "2");
}

// A campaign of two packed maps and a map file on disc, reached through the
// menu's hooks.
class CampaignMaps : public testing::Test {
protected:
    // Fills the human seats and the full seat list separately, with their counts, because a map
    // may have records that no human can take.
    static tMapInfo mapInfo(std::vector<tMapSlot> humans, std::vector<tMapSlot> all) {
        tMapInfo m{};
        m.humanCount = uint8_t(humans.size()), m.allCount = uint8_t(all.size());
        for (size_t i = 0; i < humans.size(); ++i) m.humanSlots[i] = humans[i];
        for (size_t i = 0; i < all.size(); ++i) m.allSlots[i] = all[i];
        return m;
    }
    void SetUp() override {
        resetAppState();
        std::snprintf(appState.playerName, sizeof appState.playerName, "Ana");
        lists = {};
        // M1.MAP appears twice with different kinds, so looking it up by name alone would not be
        // enough to tell the two apart.
        lists.tracks[0] = trackOf({{"M1.MAP", 0}, {"OUTRO", 3}, {"M2.MAP", 1}, {"M1.MAP", 2}});
        menuHooks = tMenuHooks{};
        menuHooks.campaignLists = [] { return static_cast<const tCampaignLists*>(&lists); };
        menuHooks.settingsDifficulty = [] { return int32_t(2); };
        menuHooks.openPackedMap = [](const char* name, tMapInfo* info) {
            // M1.MAP has two records, but only record 1 on side 1 is human. Taking the first of
            // the full list would seat the player on record 0, which the checks would notice.
            if (std::strcmp(name, "M1.MAP") == 0) *info = mapInfo({{1, 1}}, {{0, 0}, {1, 1}});
            else if (std::strcmp(name, "M2.MAP") == 0) *info = mapInfo({{0, 0}}, {{0, 0}});
            else if (std::strcmp(name, "EMPTY.MAP") == 0) *info = mapInfo({}, {{0, 0}});
            else return 0;
            return 1;
        };
        // The name is passed by reference and replaced with the full path. The folder is read when
        // the hook is called, so it may be filled in after the hook is installed, as it is here.
        menuHooks.findMapFile = [](std::string& name) {
            if (name != "NEXT.MAP") return 0;
            name = folder + "/NEXT.MAP";
            return 1;
        };
        // Reports success without loading anything, so reading a map needs no sound.
        mapReaderHooks.loadVoiceClips = [](const char*, int32_t, int64_t) { return 1; };
        useMenuFonts();
        folder = dir.path();
        // NEXT.MAP: humans on records 0 and 2 (side 1), a computer on 1.
        MapFileParts map{makeMapHeader(32, 32), {}, {}, {}};
        map.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 4, 4));
        map.players.push_back(makeMapPlayer(1, PLKIND_COMPUTER, 1, 20, 20));
        map.players.push_back(makeMapPlayer(2, PLKIND_HUMAN, 1, 28, 4));
        ASSERT_TRUE(writeMapFile(dir.file("NEXT.MAP"), map));
    }
    // The font and constant pointers refer to members of the fixture and would dangle once it is
    // destroyed; the hooks use its static lists and folder.
    void TearDown() override {
        menuHooks = tMenuHooks{};
        mapReaderHooks.loadVoiceClips = nullptr;
        mapReaderHooks.titleFits = nullptr;
        fontLib = nullptr;
        constants = nullptr;
    }
    // Titles are measured in the three menu fonts against the demo menu's
    // title widths (200 pixels each): characters 10, 12 and 8 pixels wide.
    void useMenuFonts() {
        ensureHeap();
        DataFileWriter data;
        addDemoMenu(data);
        ASSERT_TRUE(data.write(dir.file("menu.dat")));
        ASSERT_EQ(table.load(dir.file("menu.dat"), "[CONST_MENU]"), 1);
        constants = &table;
        std::vector<tFontRecord> records(3);
        const uint8_t widths[3] = {10, 12, 8};
        for (int f = 0; f < 3; ++f) {
            records[size_t(f)].lastChar = 95;
            std::memset(records[size_t(f)].charWidth, widths[f], sizeof records[size_t(f)].charWidth);
        }
        ASSERT_EQ(fonts.loadRecords(records, nullptr), 1);
        fontLib = &fonts;
        // Installed last, because measuring a title needs the constants and fonts set above.
        mapReaderHooks.titleFits = mapTitleFits;
    }
    // Static because the hooks are lambdas without captures and cannot reach a fixture object.
    // SetUp refills both for the next test.
    static tCampaignLists lists;
    static std::string folder;
    testsupport::TempDir dir;
    cConstTable table;
    cFontLib fonts;
};
tCampaignLists CampaignMaps::lists;
std::string CampaignMaps::folder;

TEST_F(CampaignMaps, APackedMapSeatsThePlayerOnItsFirstHumanRecord) {
    tGameSetup& s = appState.gameSetup;
    // These fields start with values a new packed map must not keep, so the checks below show that
    // they were overwritten.
    s.singlePlayer = 1, s.fromSave = 1, s.gameType = 3, s.slotCount = 4;
    ASSERT_EQ(setupPackedMap("M1.MAP"), 1);
    EXPECT_STREQ(s.mapFile, "M1.MAP");
    EXPECT_EQ(s.packedMapFlag, 1);
    EXPECT_EQ(s.fromSave, 0);
    EXPECT_EQ(s.gameType, 0);
    EXPECT_EQ(s.pauseRule, 4);
    EXPECT_EQ(s.aiDifficulty, 2);
    // The seed must fit into 28 bits. The cast makes a copy, so the check does not bind to the
    // field itself.
    EXPECT_LE(int32_t(s.randomSeed), 0x0FFFFFFF);
    ASSERT_EQ(s.slotCount, 1);
    EXPECT_STREQ(s.slots[0].name, "Ana");
    EXPECT_EQ(s.slots[0].mapPlayer, 1);
    EXPECT_EQ(s.slots[0].side, 1);
    EXPECT_EQ(setupPackedMap("GONE.MAP"), 0);
    EXPECT_EQ(setupPackedMap("EMPTY.MAP"), 0) << "a map without a human seat cannot be played";
    // A co-op game keeps its seed and ids and moves both seats.
    s.singlePlayer = 0, s.randomSeed = 5, s.localId = 9, s.hostId = 9;
    ASSERT_EQ(setupPackedMap("M1.MAP"), 1);
    // With a track set the next map is looked for among the packed ones: M2.MAP is known to that
    // hook only, as findMapFile answers to NEXT.MAP alone.
    s.campaignTrack = 1;
    ASSERT_EQ(continueWithNextMap("M2.MAP"), NEXT_MAP_OK);
    EXPECT_EQ(int32_t(s.randomSeed), 5);
    ASSERT_EQ(s.slotCount, 2);
    // The only human seat of M2.MAP is record 0, so both players move there from record 1.
    for (int k = 0; k < 2; ++k) EXPECT_EQ(s.slots[k].mapPlayer, 0) << k;
    EXPECT_EQ(int32_t(s.slots[0].netId), 9);
    EXPECT_EQ(continueWithNextMap("GONE.MAP"), NEXT_MAP_UNREADABLE);
}

TEST_F(CampaignMaps, AMapTitleTakenFromItsFileNameIsCutToTheWidestMenuFont) {
    MapFileParts map{makeMapHeader(32, 32), {}, {}, {}};
    map.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 4, 4));
    struct Case {
        const char* file;
        const char* title;
    };
    // The 12-pixel font decides: 16 characters are 192 pixels, 17 are 204.
    const Case cases[] = {
        {"THE_LONG_CROSSING_OF_THE_RIVER.MAP", "THE_LONG_CROSSIN"},
        {"SIXTEEN_LETTERS_.MAP", "SIXTEEN_LETTERS_"},
        {"SHORT.MAP", "SHORT"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeMapFile(dir.file(c.file), map));
        tMapInfo info{};
        ASSERT_EQ(readMapInfo(dir.file(c.file).c_str(), &info, 0), 1) << c.file;
        EXPECT_STREQ(info.title, c.title) << c.file;
    }
    // At 31 characters this title is 372 pixels wide in the 12-pixel font, far over the 200
    // allowed. It stays whole, so only titles made from file names are cut.
    std::strcpy(map.header.title, "A title from the header is kept");
    ASSERT_TRUE(writeMapFile(dir.file("TITLED.MAP"), map));
    tMapInfo info{};
    ASSERT_EQ(readMapInfo(dir.file("TITLED.MAP").c_str(), &info, 0), 1);
    EXPECT_STREQ(info.title, "A title from the header is kept");
}

TEST_F(CampaignMaps, TheNextMapFileKeepsTheSlotsItSeats) {
    tGameSetup& s = appState.gameSetup;
    auto seat = [&](int k, int32_t netId, const char* name, uint8_t player, uint8_t kind) {
        tPlayerSlot& slot = s.slots[k];
        // Clearing the slot leaves its side at 0, so a side of 1 found later must have come from
        // the map.
        std::memset(&slot, 0, sizeof slot);
        slot.netId = netId, slot.mapPlayer = player, slot.kind = kind;
        std::snprintf(slot.name, sizeof slot.name, "%s", name);
    };
    // Multiplayer: host 7 on record 2, this machine 8 on record 0, a
    // computer on record 2 and a human on record 1, which the map gives no human.
    s.singlePlayer = 0, s.hostId = 7, s.localId = 8, s.slotCount = 4;
    seat(0, 7, "Host", 2, PLKIND_HUMAN), seat(1, 8, "Ana", 0, PLKIND_HUMAN);
    seat(2, 0, "Computer", 2, PLKIND_COMPUTER), seat(3, 9, "Cy", 1, PLKIND_HUMAN);
    // The hook knows the bare name only, so the folders have to be removed before the search. The
    // full path it returns must not end up in mapFile either.
    ASSERT_EQ(continueWithNextMap("Maps/sub/NEXT.MAP"), NEXT_MAP_OK);
    EXPECT_EQ(std::string(s.mapFile), "NEXT.MAP");
    EXPECT_EQ(s.packedMapFlag, 0);
    // The fourth slot is dropped because record 1 belongs to a computer on this map; the other
    // three keep their order.
    ASSERT_EQ(s.slotCount, 3);
    EXPECT_EQ(s.slots[0].side, 1);
    EXPECT_EQ(s.slots[1].side, 0);
    EXPECT_EQ(s.slots[2].kind, PLKIND_COMPUTER) << "a computer stays a computer on the next map";
    // This machine's record is not a human one: no seat.
    s.slotCount = 2;
    seat(1, 8, "Ana", 1, PLKIND_HUMAN);
    EXPECT_EQ(continueWithNextMap("NEXT.MAP"), NEXT_MAP_NO_SEAT);
    // Single player: the player keeps its record, alone.
    s.singlePlayer = 1, s.slotCount = 2;
    seat(0, 0, "Ana", 2, PLKIND_HUMAN), seat(1, 0, "Computer", 1, PLKIND_COMPUTER);
    ASSERT_EQ(continueWithNextMap("NEXT.MAP"), NEXT_MAP_OK);
    // The computer in the second slot is not carried over in single player, although its record
    // exists on the map.
    EXPECT_EQ(s.slotCount, 1);
    EXPECT_EQ(s.slots[0].side, 1);
    seat(0, 0, "Ana", 1, PLKIND_HUMAN);
    EXPECT_EQ(continueWithNextMap("NEXT.MAP"), NEXT_MAP_NO_SEAT);
    EXPECT_EQ(continueWithNextMap("OTHER.MAP"), NEXT_MAP_UNREADABLE);
}

TEST_F(CampaignMaps, TheRememberedEntryMatchesNameAndKind) {
    uint8_t entry[132];
    // The filler makes a cleared entry visible: without a write the first byte would still be
    // 0xEE.
    std::memset(entry, 0xEE, sizeof entry);
    appState.gameSetup.campaignTrack = 0;
    findCampaignEntry("M1.MAP", 0, entry);
    EXPECT_EQ(entry[0], 0) << "outside a track the entry is cleared";
    appState.gameSetup.campaignTrack = 1;
    struct Case {
        const char* name;
        // Names match without regard to case, and kinds match in pairs, 0 with 1 and 2 with 3. The
        // entry receives the kind of the track: M1.MAP asked for with 3 finds the one stored as 2,
        // and asked for with 1 the one stored as 0.
        int32_t kind, wantKind;
    } cases[] = {{"m2.map", 0, 1}, {"M1.MAP", 3, 2}, {"M1.MAP", 1, 0}, {"OUTRO", 2, 3}};
    for (const Case& c : cases) {
        findCampaignEntry(c.name, c.kind, entry);
        tCampaignEntry got;
        std::memcpy(&got, entry, sizeof got);
        EXPECT_STRCASEEQ(got.name, c.name);
        EXPECT_EQ(int32_t(got.kind), c.wantKind) << c.name << " " << c.kind;
    }
    // Kind 4 belongs to neither pair, so nothing matches and the OUTRO entry of the last case
    // remains.
    findCampaignEntry("OUTRO", 4, entry);
    tCampaignEntry kept;
    std::memcpy(&kept, entry, sizeof kept);
    EXPECT_STREQ(kept.name, "OUTRO") << "no match leaves the entry as it was";
}

}  // namespace

namespace {

// Where the chain goes after a battle, in the order the rules are tried.
TEST(AfterBattle, TheRulesAreTriedInOrder) {
    // Rows leave later choices open as well, so a wrong order gives a wrong result. A loss is
    // looked at first: with a track the mission is retried, without one the player goes home.
    // Steps up to the screen the player comes from are not repeated: from SCREEN_OUTRO_VIDEO the
    // crawl and video are both still set, yet the next mission follows.
    struct Case {
        const char* what;
        int32_t from;
        uint8_t track, gameType;
        int32_t lost;
        bool crawl, video, next, credits;
        AfterBattle want;
    } cases[] = {
        {"a lost mission is retried", SCREEN_RESULTS, 1, 0, 1, true, true, true, true, AFTER_RETRY},
        {"a lost skirmish goes home", SCREEN_RESULTS, 0, 0, 1, true, true, true, false, AFTER_HOME},
        {"a rule-set game goes home", SCREEN_RESULTS, 0, 2, 0, true, true, true, true, AFTER_HOME},
        {"the crawl comes before the video", SCREEN_RESULTS, 1, 0, 0, true, true, true, false, AFTER_OUTRO_CRAWL},
        {"then the video", SCREEN_OUTRO_CRAWL, 1, 0, 0, true, true, true, false, AFTER_OUTRO_VIDEO},
        {"then the next mission", SCREEN_OUTRO_VIDEO, 1, 0, 0, true, true, true, true, AFTER_NEXT_MISSION},
        {"no next map: the credits", SCREEN_RESULTS, 1, 0, 0, false, false, false, true, AFTER_CREDITS},
        {"no next map, no credits: home", SCREEN_OUTRO_CRAWL, 1, 0, 0, true, false, false, false, AFTER_HOME},
        {"a won mission goes on", SCREEN_RESULTS, 0, 0, 0, false, false, true, true, AFTER_NEXT_MISSION},
    };
    for (const Case& c : cases) {
        resetAppState();
        appState.gameSetup.campaignTrack = c.track, appState.gameSetup.gameType = c.gameType;
        appState.battleResult[0] = c.lost;
        // Background and text are set or emptied together, so the cases do not show what happens
        // when only one of them is present.
        appState.mapInfo.outroBackground = c.crawl ? 1 : -1;
        std::snprintf(appState.mapInfo.outroText, sizeof appState.mapInfo.outroText, "%s", c.crawl ? "The end." : "");
        appState.mapInfo.hasOutroVideo = c.video;
        // An empty name stands for no next map, which leaves the credits or home.
        std::snprintf(appState.nextMapName, sizeof appState.nextMapName, "%s", c.next ? "M2.MAP" : "");
        appState.mapInfo.creditsAfter = c.credits;
        EXPECT_EQ(afterBattleStep(c.from), c.want) << c.what;
    }
}

}  // namespace

// Filling the game set-up, the name checks, player folders, the wrap rule,
// the results bars and the menu's two sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/random.h"
#include "frontend/credits.h"
#include "frontend/game_setup_fill.h"
#include "frontend/menu.h"
#include "frontend/menu_info.h"
#include "frontend/profiles.h"
#include "frontend/results_table.h"
#include "demo_maps.h"
#include "platform/files.h"
#include "test_support.h"
#include "world/map/map_info_reader.h"

namespace {

// Feeds the front end's set-up code small hand-made records and compares what comes back. The
// skirmish tests pass a tMapInfo to setSkirmishGameType, which lays out the rows, and then to
// fillSkirmishSlots, which turns those rows into the slots of a tGameSetup, so the calls must keep
// that order. The menu and credits tests build bytes, parse them, build them again, and then spoil
// one field at a time to see the parser refuse. appState, menuHooks, pathApp and rnd are globals
// shared with the tested code, so the values a test needs in them are set before its calls.
tMapInfo mapWith(std::vector<tMapSlot> humans, std::vector<tMapSlot> ruleSet, int computers) {
    tMapInfo m{};
    m.humanCount = uint8_t(humans.size());
    for (size_t i = 0; i < humans.size(); ++i) m.humanSlots[i] = humans[i];
    m.playableCount = uint8_t(ruleSet.size());
    for (size_t i = 0; i < ruleSet.size(); ++i) m.playableSlots[i] = ruleSet[i];
    m.otherCount = uint8_t(computers);
    return m;
}

TEST(SkirmishSetup, ScenarioRowsFollowTheMapsHumanRecordsInOrder) {
    // Each pair is a map player number and a side. The two lists differ in length so that the
    // result shows which one was used: game type 0 gives three rows, from the human records, not
    // two.
    const tMapInfo map = mapWith({{2, 1}, {0, 0}, {5, 1}}, {{2, 1}, {0, 0}}, 0);
    tSkirmishRows rows;
    int32_t maxPlayers = 0;
    setSkirmishGameType(map, 0, rows, maxPlayers);
    EXPECT_EQ(maxPlayers, 3);
    EXPECT_EQ(rows.kind[0], ROW_LOCAL);
    EXPECT_EQ(rows.kind[1], ROW_COMPUTER) << "a new row is a computer";
    EXPECT_EQ(rows.side[0], 1);
    rows.kind[2] = ROW_NOBODY;
    // With row 2 already set to nobody, moving the local player to row 1 empties row 0 as well.
    // Only row 1 is left, and its record {0, 0} gives slot 0 the map player 0.
    moveLocalSkirmishRow(rows, 1);
    EXPECT_EQ(rows.kind[0], ROW_NOBODY) << "the old local row falls back to nobody";
    tGameSetup setup{};
    fillSkirmishSlots(map, rows, "Ana", "Computer", setup);
    ASSERT_EQ(setup.slotCount, 1);
    EXPECT_STREQ(setup.slots[0].name, "Ana");
    EXPECT_EQ(setup.slots[0].mapPlayer, 0);
    EXPECT_EQ(setup.slots[0].kind, PLKIND_HUMAN);
    EXPECT_FALSE(skirmishCanStart(map, rows)) << "nobody to fight on a map without computer records";
    // Slots are packed while rows are not: rows 1 and 2 are in use, so row 2 becomes slot 1 and
    // brings map player 5 from the third human record.
    rows.kind[2] = ROW_COMPUTER;
    EXPECT_TRUE(skirmishCanStart(map, rows));
    fillSkirmishSlots(map, rows, "Ana", "Computer", setup);
    ASSERT_EQ(setup.slotCount, 2);
    EXPECT_EQ(setup.slots[1].mapPlayer, 5);
    EXPECT_EQ(setup.slots[1].kind, PLKIND_COMPUTER);
    EXPECT_STREQ(setup.slots[1].name, "Computer");
}

// A one-seat map with computer records: its scenario fights them, a built-in
// rule set seats only the rows, so the player alone has nobody to fight.
TEST(SkirmishSetup, TheMapsComputerRecordsLetOnlyItsScenarioStart) {
    // The same single seat stands in both lists, so one row comes out for each game type and only
    // the computer count of 1 can make the answers differ.
    const tMapInfo map = mapWith({{0, 0}}, {{0, 0}}, 1);
    tSkirmishRows rows;
    int32_t maxPlayers = 0;
    for (int32_t type = 0; type < 4; ++type) {
        setSkirmishGameType(map, type, rows, maxPlayers);
        ASSERT_EQ(rows.used, 1);
        EXPECT_EQ(skirmishCanStart(map, rows), type == 0) << "game type " << type;
    }
}

TEST(SkirmishSetup, RuleSetStartsAreShuffledByTheSeedInForce) {
    const tMapInfo map = mapWith({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, {{0, 0}, {1, 1}, {2, 0}, {3, 1}}, 0);
    cRandom random;
    // The shuffle draws from the global generator, which here points at a local object. It has to
    // be set before the first fill and cleared before the test returns.
    rnd = &random;
    // Seeds afresh on each call, so a result depends on the seed alone and not on how many numbers
    // earlier calls drew.
    auto slotsFor = [&](int64_t seed) {
        random.setSeed(seed);
        tSkirmishRows rows;
        int32_t maxPlayers = 0;
        setSkirmishGameType(map, 2, rows, maxPlayers);
        tGameSetup setup{};
        // The game type goes in twice: as an argument when the rows are laid out, and as a field
        // of the set-up that the fill receives.
        setup.gameType = 2;
        fillSkirmishSlots(map, rows, "Ana", "Computer", setup);
        std::vector<int> order;
        for (int i = 0; i < setup.slotCount; ++i) order.push_back(setup.slots[i].mapPlayer);
        return order;
    };
    const std::vector<int> first = slotsFor(1234);
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(slotsFor(1234), first) << "the same seed gives the same start positions";
    bool anyOther = false;
    // Four records have 24 orders, so one other seed could give the same order by chance. Up to
    // nineteen seeds are tried, and the loop stops at the first that differs.
    for (int64_t seed = 1; seed < 20 && !anyOther; ++seed) anyOther = slotsFor(seed) != first;
    EXPECT_TRUE(anyOther) << "other seeds permute the records";
    rnd = nullptr;
}

// The demo maps as the map list reads them: every army a person or the
// computer may take is a seat, the list shows their count, and the skirmish
// set-up offers the local player a row and a computer opponent on the others.
TEST(SkirmishSetup, TheDemoMapsOfferASeatForEveryArmyAndAnOpponentRow) {
    testsupport::TempDir dir;
    testsupport::AllowEmptyHook titles("mapReader.titleFits");
    const struct {
        const char* map;
        int seats;
    } cases[] = {{"Melee.MAP", 8}, {"Crossroads.MAP", 8}, {"Duel.MAP", 2}, {"Skirmish.MAP", 2}};
    const auto maps = demoMaps();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        const auto it = std::find_if(maps.begin(), maps.end(), [&](const auto& m) { return m.first == c.map; });
        // This must be an ASSERT: the iterator is dereferenced just below, which is undefined at
        // the end of the list.
        ASSERT_NE(it, maps.end());
        ASSERT_TRUE(writeMapFile(dir.file(c.map), it->second));
        tMapInfo info{};
        ASSERT_EQ(readMapInfo(dir.file(c.map).c_str(), &info, 0), 1);
        EXPECT_EQ(info.humanCount, c.seats) << "the map list's player count";
        tSkirmishRows rows;
        int32_t maxPlayers = 0;
        setSkirmishGameType(info, 0, rows, maxPlayers);
        EXPECT_EQ(maxPlayers, c.seats);
        tGameSetup setup{};
        fillSkirmishSlots(info, rows, "Ana", "Computer", setup);
        ASSERT_EQ(setup.slotCount, c.seats) << "a row for every army";
        EXPECT_EQ(setup.slots[0].kind, PLKIND_HUMAN);
        // Row 0 is the local player, so the opponents start at 1. Their map player numbers must
        // equal their row numbers, which shows that no army was skipped or taken twice.
        for (int i = 1; i < setup.slotCount; ++i) {
            EXPECT_EQ(setup.slots[i].kind, PLKIND_COMPUTER) << "row " << i;
            EXPECT_EQ(setup.slots[i].mapPlayer, i) << "row " << i;
        }
    }
}

TEST(SkirmishSetup, DefaultsKeepTheSeedWithinTwentyEightBits) {
    // All 32 bits are set on purpose: only the low 28 survive, so 0xFFFFFFFF becomes 0x0FFFFFFF,
    // which is still positive in a signed 32-bit field.
    setupSkirmishDefaults("/maps/Two.map", 2, 0xFFFFFFFFu);
    const int32_t seed = appState.gameSetup.randomSeed;
    EXPECT_EQ(seed, 0x0FFFFFFF);
    EXPECT_EQ(appState.gameSetup.singlePlayer, 1);
    EXPECT_EQ(appState.gameSetup.pauseRule, 4);
    EXPECT_EQ(appState.gameSetup.aiDifficulty, 2);
    EXPECT_STREQ(appState.gameSetup.mapFile, "Two.map") << "the battle opens a plain name of the maps folder";
}

// Pins the structure's memory image, so a field that is moved, widened or padded shows up as a
// wrong offset. The seed sits at 358, which is no multiple of four, so the structure has to stay
// packed.
TEST(GameSetup, HasItsFileLayoutByteForByte) {
    tGameSetup s{};
    std::strcpy(s.saveName, "Save");
    std::strcpy(s.mapFile, "Maps/A.map");
    s.fromSave = 1, s.singlePlayer = 1, s.campaignTrack = 2, s.packedMapFlag = 1, s.gameType = 3, s.pauseRule = 4;
    s.randomSeed = 0x01020304, s.savedTick = 0x11, s.hostId = 0x22, s.localId = 0x33, s.aiDifficulty = 2;
    s.peerCount = 1, s.peerIds[0] = 0x44, s.slotCount = 1;
    s.slots[0].netId = 0x55, std::strcpy(s.slots[0].name, "Ana"), s.slots[0].mapPlayer = 6, s.slots[0].side = 1;
    s.slots[0].kind = 1;
    const auto* b = reinterpret_cast<const uint8_t*>(&s);
    // Pairs of an offset and the bytes expected there, low byte first: the seed 0x01020304 reads
    // 4, 3, 2, 1. A slot starts at 444 with a four-byte id and a 32-byte name, so its last three
    // single bytes stand at 444 + 36.
    const std::pair<size_t, std::vector<uint8_t>> golden[] = {
        {0, {'S', 'a', 'v', 'e', 0}}, {96, {'M', 'a', 'p', 's'}}, {352, {1, 1, 2, 1, 3, 4}},
        {358, {4, 3, 2, 1}}, {362, {0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x33, 0, 0, 0, 2}}, {375, {1, 0, 0, 0, 0x44}},
        {443, {1, 0x55, 0, 0, 0, 'A', 'n', 'a', 0}}, {444 + 36, {6, 1, 1}},
    };
    for (const auto& [at, bytes] : golden)
        EXPECT_EQ(std::vector<uint8_t>(b + at, b + at + bytes.size()), bytes) << "offset " << at;
    // 1068 is 444 bytes before the slots plus 16 slots of 39 bytes (4 + 32 + 3).
    EXPECT_EQ(sizeof s, 1068u);
}

TEST(NameChecks, PlayerAndSessionNames) {
    struct Case {
        const char* name;
        // The two rules part on a dot, slash or colon inside the name, which a session may have
        // and a player may not. Both refuse an empty name, a leading blank, dot or backslash, and
        // 32 characters; 31 still pass.
        int player, session;
        const char* cut;
    } cases[] = {
        {"Ana", 1, 1, "Ana"},       {"Ana   ", 1, 1, "Ana"},   {" Ana", 0, 0, " Ana"},  {"", 0, 0, ""},
        {"a.b", 0, 1, "a.b"},       {"a/b", 0, 1, "a/b"},      {"x:y", 0, 1, "x:y"},    {".hidden", 0, 0, ".hidden"},
        {"\\srv", 0, 0, "\\srv"},
        {"0123456789012345678901234567890", 1, 1, "0123456789012345678901234567890"},
        {"01234567890123456789012345678901", 0, 0, "01234567890123456789012345678901"},
    };
    for (const Case& c : cases) {
        // Each check gets its own writable copy because the name is cut in place: "Ana" with
        // trailing blanks comes back as "Ana". A shared buffer would hand the second check a name
        // already cut.
        char a[64], b[64];
        std::strcpy(a, c.name), std::strcpy(b, c.name);
        EXPECT_EQ(isPlayerNameValid(a), c.player) << '"' << c.name << '"';
        EXPECT_EQ(isSessionNameValid(b), c.session) << '"' << c.name << '"';
        EXPECT_STREQ(a, c.cut);
    }
}

// Builds a Players folder in a temporary place and points pathApp at it. It holds two proper
// players, a folder whose 34-character name is too long, and a plain file, so a listing has
// something to leave out.
class PlayerFolders : public testing::Test {
protected:
    void SetUp() override {
        std::snprintf(pathApp, sizeof pathApp, "%s", dir.path().c_str());
        ASSERT_TRUE(plat::createDirectory(dir.file("Players")));
        for (const char* p : {"Ana", "Bo", "0123456789012345678901234567890123"})
            ASSERT_TRUE(plat::createDirectory(dir.file("Players/") + p));
        testsupport::writeFile(dir.file("Players/stray.txt"), "not a player");
        // Starts from empty hooks so that nothing set by another test carries over. The settings
        // hook returns null for "nothing damaged" and a text otherwise.
        menuHooks = tMenuHooks{};
        menuHooks.playerDifficulty = [](const char* name) { return int32_t(std::strcmp(name, "Bo") == 0 ? 2 : 0); };
        menuHooks.writeLastPlayer = [](const char*) {};
        menuHooks.loadPlayerSettings = [](const char*) -> const char* { return nullptr; };
    }
    void TearDown() override { menuHooks = tMenuHooks{}; }
    testsupport::TempDir dir;
    // One fixed-size entry per profile: the name starts at byte 0 and the difficulty is the byte
    // at 32.
    uint8_t list[kMaxProfiles * kProfileEntrySize] = {};
};

TEST_F(PlayerFolders, ListsPlayerFoldersWithTheirDifficulty) {
    ASSERT_EQ(listProfiles(list), 2) << "no plain files and no names of 32 characters or more";
    std::vector<std::pair<std::string, int>> found;
    for (int i = 0; i < 2; ++i)
        found.emplace_back(reinterpret_cast<const char*>(list + i * kProfileEntrySize), list[i * kProfileEntrySize + 32]);
    // The order in which a platform lists a folder is not fixed, so the entries are sorted before
    // they are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::pair<std::string, int>>{{"Ana", 0}, {"Bo", 2}}));
}

TEST_F(PlayerFolders, SelectingANameInOtherCaseTakesTheExistingPlayer) {
    // The name differs in case and has trailing blanks, yet the folder's own spelling "Ana" wins.
    // The list is still all zeros here, so the match comes from the folders on disk.
    char name[32] = "ana  ";
    ASSERT_EQ(selectProfile(list, name, 0), 1);
    EXPECT_STREQ(appState.playerName, "Ana");
    char fresh[32] = "Cleo";
    ASSERT_EQ(selectProfile(list, fresh, 0), 1);
    EXPECT_TRUE(plat::directoryExists(dir.file("Players/Cleo")));
    char bad[32] = "../up";
    EXPECT_EQ(selectProfile(list, bad, 0), 0);
    EXPECT_EQ(profileProblem(), "") << "the name is at fault";
    testsupport::writeFile(dir.file("Players/Dee"), "");  // stands where the folder would go
    char blocked[32] = "Dee";
    EXPECT_EQ(selectProfile(list, blocked, 0), 0);
    EXPECT_EQ(profileProblem(), "the folder " + dir.file("Players/Dee") + " cannot be created");
}

// A profile whose settings were damaged is taken with the defaults, and the
// profile screen learns what was damaged to tell the player.
TEST_F(PlayerFolders, ADamagedProfileIsTakenAndSaysWhatWasDamaged) {
    menuHooks.loadPlayerSettings = [](const char* name) -> const char* {
        return std::strcmp(name, "Bo") == 0 ? "the settings file Players/Bo/VESKARN.CFG is damaged" : nullptr;
    };
    // Bo is taken although the hook reports damage. Choosing Ana afterwards must empty the text
    // again, or her profile would show Bo's problem.
    char bo[32] = "Bo";
    ASSERT_EQ(selectProfile(list, bo, 1), 1);
    EXPECT_STREQ(appState.playerName, "Bo");
    EXPECT_EQ(profileProblem(), "the settings file Players/Bo/VESKARN.CFG is damaged");
    char ana[32] = "Ana";
    ASSERT_EQ(selectProfile(list, ana, 1), 1);
    EXPECT_EQ(profileProblem(), "");
}

TEST_F(PlayerFolders, DeletingSavesLeavesEveryOtherFile) {
    const std::vector<std::string> files = {"one.sav", "TWO.SAV", "notes.sav.txt", "VESKARN.CFG", "savings"};
    for (const std::string& f : files) testsupport::writeFile(dir.file("Players/Ana/" + f), "x");
    ASSERT_EQ(deletePlayerSaves("Ana"), 1);
    // This loop shows that the deletion and isSaveFileName agree on each file; the check after it
    // ties one name, with .sav in the middle, to a fixed answer.
    for (const std::string& f : files)
        EXPECT_EQ(plat::fileExists(dir.file("Players/Ana/" + f)), !isSaveFileName(f.c_str())) << f;
    EXPECT_TRUE(plat::fileExists(dir.file("Players/Ana/notes.sav.txt")));
    EXPECT_EQ(deletePlayerSaves("Nobody"), 0);
}

// Without fonts every character is 8 pixels wide.
TEST(WrapText, BreaksAtBlanksAndAlwaysMovesOn) {
    char lines[16][256];
    struct Case {
        // Literals are split after an escape such as \x02 because a hex escape takes in every hex
        // digit that follows, and the letters a to f are such digits.
        const char* text;
        // A line stays narrower than the width: at 40 pixels four characters (32) fit and a fifth
        // would reach 40, hence "abcd". At 80, "one two" takes 56 and adding "three" would need
        // 104.
        int width, maxLines;
        std::vector<std::string> expected;
    } cases[] = {
        {"one two three", 80, 6, {"one two", "three"}},
        {"abcdefghijklmnop", 40, 6, {"abcd", "efgh", "ijkl", "mnop"}},
        {"ab\ncd\x02" "ef", 400, 6, {"ab", "cd", "ef"}},
        {"a\x03" "b\r\x01" "c", 400, 6, {"abc"}},
        {"x", 4, 6, {"x"}},  // a line takes at least one character
        {"one two three four", 40, 2, {"one", "two"}},
    };
    for (const Case& c : cases) {
        const int n = wrapLines(c.text, 0, c.width, c.maxLines, lines);
        std::vector<std::string> got(lines, lines + n);
        EXPECT_EQ(got, c.expected) << c.text;
    }
    std::string huge(5000, 'w');
    // Asks for exactly as many lines as the buffer has. At most nine characters fit in 80 pixels,
    // so 5000 would need hundreds of lines without the limit.
    EXPECT_EQ(wrapLines(huge.c_str(), 0, 80, 16, lines), 16) << "at most sixteen lines";
}

TEST(ResultsBars, EndForSmallTotalsAndNeverDivideByZero) {
    EXPECT_EQ(barLength(30, 0), 0);
    EXPECT_EQ(barLength(30, 30), 50);
    // A bar is the value's share of the total on a scale of 50: 15 of 30 gives 25. A zero total
    // and a negative value both give 0.
    EXPECT_EQ(barLength(15, 30), 25);
    EXPECT_EQ(barLength(-4, 30), 0);
}

// A small record set the parser accepts: seven backgrounds, with one video on the first, and 32
// screens, the fewest allowed. Odd screens use background 0 and even ones 6, so both ends of the
// range are named.
tMenuInfo smallMenuInfo() {
    tMenuInfo info;
    info.backgrounds.resize(7);
    std::strcpy(info.backgrounds[0].videos[0].fileName, "MENU.PAF");
    info.backgrounds[0].videoCount = 1, info.backgrounds[0].firstCell = 4, info.backgrounds[0].videos[0].x = 9;
    for (int n = 0; n < 32; ++n) {
        tMenuScreen s;
        std::snprintf(s.title, sizeof s.title, "Screen %d", n);
        for (int t = 0; t < kTileCount; ++t) s.layer1[t] = t % 5 - 1, s.layer2[t] = -1;
        s.background = n % 2 ? 0 : 6;
        info.screens.push_back(s);
    }
    return info;
}

TEST(MenuInfo, RoundTripsAndRefusesDamage) {
    const std::vector<uint8_t> bytes = buildMenuInfo(smallMenuInfo());
    tMenuInfo back;
    std::string why;
    ASSERT_TRUE(parseMenuInfo(bytes.data(), bytes.size(), back, why)) << why;
    // Comparing the rebuilt bytes covers all that the builder writes, without a check for each
    // field.
    EXPECT_EQ(buildMenuInfo(back), bytes);
    EXPECT_STREQ(back.screens[3].title, "Screen 3");
    struct Damage {
        const char* what;
        // Offsets follow the layout: two four-byte counts, then seven backgrounds of 300 bytes
        // with the video count at 288, then the screens from 8 + 7 * 300 = 2108. The last case
        // names background 7 where 0 to 6 exist.
        size_t at;
        int32_t value;
    } damages[] = {
        {"a negative background count", 0, -1}, {"too few screens", 4, 31},
        {"more screens than bytes", 4, 40},     {"seven videos", 8 + 288, 7},
        {"a video on a picture background", 8 + 6 * 300 + 288, 1},
        {"a screen naming a missing background", 8 + 7 * 300 + 2496, 7},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = bytes;
        storeLe<int32_t>(bad.data() + d.at, d.value);
        // A copy of sound records goes in as the target, so a parser that writes before it has
        // checked everything would be caught by the comparison below.
        tMenuInfo untouched = back;
        EXPECT_FALSE(parseMenuInfo(bad.data(), bad.size(), untouched, why)) << d.what;
        EXPECT_EQ(buildMenuInfo(untouched), bytes) << d.what << ": the refusal leaves the old records";
    }
    std::vector<uint8_t> unterminated = bytes;
    // Fills the 96 title bytes of the first screen, leaving no terminator inside the field.
    std::memset(unterminated.data() + 8 + 7 * 300, 'x', 96);
    EXPECT_FALSE(parseMenuInfo(unterminated.data(), unterminated.size(), back, why));
    EXPECT_FALSE(parseMenuInfo(bytes.data(), 100, back, why));
}

TEST(Credits, RoundTripAndRefusals) {
    tCreditsData c;
    c.colours = {1, 2, 3, 4, 5, 6};
    // Two texts, "a" at offset 0 and "bc" at offset 2, each closed by a zero. The first number of
    // each line record is such an offset.
    c.text = {'a', 0, 'b', 'c', 0};
    c.lines = {{0, 1, 0, 0, 0, 0}, {2, 0, 1, 0, 0, 0}};
    const std::vector<uint8_t> bytes = buildCredits(c);
    tCreditsData back;
    std::string why;
    ASSERT_TRUE(parseCredits(bytes.data(), bytes.size(), back, why)) << why;
    EXPECT_EQ(buildCredits(back), bytes);
    // The line records follow a 12-byte head and the six colour bytes, so they start at 18. The
    // first damage among them sets a text offset of 5, just past the five text bytes.
    const size_t lines = 12 + 6;
    struct Damage {
        size_t at;
        int32_t value;
        int width;
    } damages[] = {{0, -1, 4}, {4, 100000, 4}, {8, 50, 4}, {lines, 5, 4}, {lines + 15, -3, 4}, {lines + 5, 2, 1}};
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = bytes;
        // A one-byte field is spoiled alone, since storing four bytes would change its neighbours
        // too and hide which of them was refused.
        if (d.width == 4) storeLe<int32_t>(bad.data() + d.at, d.value);
        else bad[d.at] = uint8_t(d.value);
        EXPECT_FALSE(parseCredits(bad.data(), bad.size(), back, why)) << "damage at " << d.at;
    }
    std::vector<uint8_t> open = bytes;
    open.back() = 'x';  // the last text loses its end
    EXPECT_FALSE(parseCredits(open.data(), open.size(), back, why));
}

}  // namespace

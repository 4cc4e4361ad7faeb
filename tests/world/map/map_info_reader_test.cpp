// The map header reader: the map summary and its slots, the briefing, the
// search by identity and the file-name checks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "map_writer.h"
#include "platform/files.h"
#include "test_support.h"
#include "world/map/map_info_reader.h"

using testsupport::TempDir;

namespace {

// The menu fonts of these tests take titles of up to 6 characters.
bool sixCharacters(const char* title) { return std::strlen(title) <= 6; }

// Stands in for the voice clip loader. The hook is a plain function pointer, so the record of its
// calls has to be static; SetUp resets the call count, while offset keeps its value until the next
// call.
struct Voices {
    static inline int calls = 0;
    static inline int32_t offset = 0;
    static int load(const char*, int32_t tableOffset, int64_t) {
        ++calls;
        offset = tableOffset;
        return 1;
    }
};

class MapInfoReader : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = mapReaderHooks;
        mapReaderHooks.titleFits = sixCharacters;
        mapReaderHooks.loadVoiceClips = Voices::load;
        Voices::calls = 0;
        // loadBriefingFromMap reads the set-up from the global appState and stores the summary
        // there, so a set-up left by one test would steer the next.
        resetAppState();
    }
    // Also removes the hooks that single tests install for themselves, such as openPackedMap.
    void TearDown() override { mapReaderHooks = saved_; }

    // Human 0 (side 0), hidden human 1 (side 1), computer 2, none 3.
    static MapFileParts fourRecords() {
        MapFileParts map{makeMapHeader(256, 40), {}, {}, {}};
        map.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 5, 5));
        map.players.push_back(makeMapPlayer(1, PLKIND_HUMAN, 1, 20, 5));
        // A hidden human still counts as human but is not offered as playable, which sets the two
        // counts apart.
        map.players.back().hidden = 1;
        map.players.push_back(makeMapPlayer(2, PLKIND_COMPUTER, 1, 30, 30));
        map.players.push_back(makeMapPlayer(3, PLKIND_NONE, 0, 0, 0));
        // Each record gets its own text, so a briefing test can tell which player's record was
        // read.
        for (size_t i = 0; i < map.players.size(); ++i)
            std::snprintf(map.players[i].briefingText, 64, "Orders for player %zu", i);
        std::strcpy(map.header.title, "Delta");
        std::strcpy(map.header.description, "Two rivers meet.");
        std::strcpy(map.header.introVideo, "ANIM03.PAF");
        std::strcpy(map.header.outroVoice, "OUTRO.WAV");
        map.header.introBackground = 4;
        map.header.spare4 = 44;
        map.header.spare8 = 88;
        map.header.creditsAfter = 1;
        map.header.mapId[0] = 7;
        return map;
    }

    // Returns the full path. A folder within the name must already exist.
    std::string write(const MapFileParts& map, const std::string& name = "delta.map") {
        const std::string path = dir_.file(name);
        EXPECT_TRUE(writeMapFile(path, map));
        return path;
    }

    TempDir dir_;
    tMapReaderHooks saved_;
};

}  // namespace

TEST_F(MapInfoReader, TheSummaryTakesTheHeaderAndClassifiesEverySlot) {
    const std::string path = write(fourRecords());
    tMapInfo info;
    // A fill that is neither zero nor a likely value makes fields visible that the reader fails to
    // set, including the unused slots expected to be zero.
    std::memset(&info, 0xEE, sizeof(info));
    ASSERT_EQ(readMapInfo(path.c_str(), &info, 0), 1);
    EXPECT_STREQ(info.fileName, "delta.map");
    EXPECT_STREQ(info.title, "Delta");
    EXPECT_STREQ(info.description, "Two rivers meet.");
    EXPECT_STREQ(info.introVideo, "ANIM03.PAF");
    EXPECT_EQ(info.hasIntroVideo, 1);
    EXPECT_EQ(info.hasOutroVideo, 0);
    EXPECT_STREQ(info.outroVoice, "OUTRO.WAV");
    EXPECT_EQ(int(info.introBackground), 4);
    EXPECT_EQ(int(info.outroBackground), -1);
    EXPECT_EQ(int(info.spare4), 44);
    EXPECT_EQ(int(info.spare8), 88);
    EXPECT_EQ(info.creditsAfter, 1);
    EXPECT_EQ(info.mapId[0], 7);
    EXPECT_EQ(info.briefingText[0], 0) << "the briefing comes later, from loadBriefingFromMap";
    // 256 does not fit in a byte and is stored as 0. mapSide turns that back into 256, which is
    // unambiguous because no accepted map has a side of 0.
    EXPECT_EQ(info.width, 0) << "the stored byte keeps the low eight bits";
    EXPECT_EQ(mapSide(info.width), 256) << "a 256-cell side shows as 256";
    EXPECT_EQ(mapSide(info.height), 40);
    // Records 0 and 1 are human, but 1 is hidden, so record 0 alone is playable. The computer and
    // the absent player make up the other two, and the full list keeps all four in record order.
    EXPECT_EQ(info.humanCount, 2);
    EXPECT_EQ(info.playableCount, 1);
    EXPECT_EQ(info.otherCount, 2) << "computer and absent records";
    EXPECT_EQ(info.allCount, 4);
    EXPECT_EQ(info.humanSlots[1].player, 1);
    EXPECT_EQ(info.humanSlots[1].side, 1);
    EXPECT_EQ(info.playableSlots[0].player, 0);
    EXPECT_EQ(info.otherSlots[1].player, 3);
    EXPECT_EQ(info.allSlots[2].player, 2);
    EXPECT_EQ(info.allSlots[2].side, 1);
    EXPECT_EQ(info.humanSlots[2].player, 0) << "unused slots are zero";
}

TEST_F(MapInfoReader, AnEmptyTitleIsTheFileNameShortenedToFitTheFonts) {
    MapFileParts map = fourRecords();
    // An empty title makes the reader fall back to the file name. The name is cut at its first
    // dot, so "a.b.c" gives "a", and then shortened from the end until titleFits accepts it:
    // "riverland" becomes "riverl" at six characters.
    map.header.title[0] = 0;
    const struct {
        const char* file;
        const char* title;
    } cases[] = {
        {"riverland.map", "riverl"},
        {"pass.map", "pass"},
        {"x.map", "x"},
        {"a.b.c", "a"},
    };
    for (const auto& c : cases) {
        tMapInfo info;
        ASSERT_EQ(readMapInfo(write(map, c.file).c_str(), &info, 0), 1) << c.file;
        EXPECT_STREQ(info.title, c.title) << c.file;
    }
    // With a check that refuses everything, the shortening has to stop by itself at one character.
    mapReaderHooks.titleFits = [](const char*) { return false; };
    tMapInfo info;
    ASSERT_EQ(readMapInfo(write(map, "wide.map").c_str(), &info, 0), 1);
    EXPECT_STREQ(info.title, "w") << "a one-character name is never shortened";
}

TEST_F(MapInfoReader, AnyOtherVersionIsRefusedAndOnlyTheCountsAreCleared) {
    MapFileParts map = fourRecords();
    std::memcpy(map.header.version, "1.01", 5);
    tMapInfo info;
    std::memset(&info, 0xEE, sizeof(info));
    // Voice clips are requested here, yet the call count below stays 0: the version is checked
    // before anything is loaded.
    EXPECT_EQ(readMapInfo(write(map).c_str(), &info, 1), 0);
    EXPECT_EQ(info.allCount + info.humanCount + info.playableCount + info.otherCount, 0);
    EXPECT_EQ(uint8_t(info.title[0]), 0xEE) << "the rest stays as it was";
    EXPECT_EQ(Voices::calls, 0);
    EXPECT_EQ(readMapInfo(dir_.file("missing.map").c_str(), &info, 0), 0);
}

TEST_F(MapInfoReader, BrokenMapsAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Every case is a copy of this valid file with one thing cut or changed, so the refusal has a
    // single cause.
    const std::vector<uint8_t> good = buildMapFile(fourRecords());
    std::vector<Case> cases;
    cases.push_back({"header only half there", {good.begin(), good.begin() + 2000}});
    // Ends 100 bytes into the second player record.
    cases.push_back({"player record cut", {good.begin(), good.begin() + 3776 + 2188 + 100}});
    cases.push_back({"no hero block", {good.begin(), good.end() - 1}});
    Case badKind{"player kind 3", good};
    // Byte 8152 is the start of the third player record, where its kind is stored.
    badKind.bytes[3776 + 2 * 2188] = 3;
    cases.push_back(badKind);
    Case voices{"voice table past the end", good};
    // An offset equal to the file size leaves no room for the table's count word.
    storeLe<int32_t>(voices.bytes.data() + 54, int32_t(good.size()));
    cases.push_back(voices);
    Case wide{"width 300", good};
    storeLe<int32_t>(wide.bytes.data() + 20, 300);
    cases.push_back(wide);
    for (const Case& c : cases) {
        const std::string path = dir_.file("broken.map");
        testsupport::writeBytes(path, c.bytes);
        tMapInfo info;
        std::memset(&info, 0xEE, sizeof(info));
        EXPECT_EQ(readMapInfo(path.c_str(), &info, 1), 0) << c.what;
        // The name still holds the fill: a refused map must not leave a half-written summary.
        EXPECT_EQ(uint8_t(info.fileName[0]), 0xEE) << c.what;
    }
    EXPECT_EQ(Voices::calls, 0);
}

TEST_F(MapInfoReader, VoiceClipsAreLoadedFromTheHeadersOffsetOnRequest) {
    MapFileParts map = fourRecords();
    map.header.voiceTableOffset = 3776;
    const std::string path = write(map);
    // The summary pointer may be null when the caller wants just the check or the clips.
    EXPECT_EQ(readMapInfo(path.c_str(), nullptr, 0), 1);
    EXPECT_EQ(Voices::calls, 0);
    EXPECT_EQ(readMapInfo(path.c_str(), nullptr, 1), 1);
    EXPECT_EQ(Voices::calls, 1);
    EXPECT_EQ(Voices::offset, 3776);
}

TEST_F(MapInfoReader, TheBriefingIsTheLocalHumanSlotsPlayer) {
    ASSERT_TRUE(plat::createDirectories(dir_.file("Maps")));
    const std::string path = write(fourRecords(), "Maps/delta.map");
    char savedApp[sizeof pathApp];
    // pathApp is a global that the fixture does not restore, so this test saves it and puts it
    // back at its end.
    std::memcpy(savedApp, pathApp, sizeof pathApp);
    std::snprintf(pathApp, sizeof pathApp, "%s", dir_.path().c_str());
    tGameSetup& setup = appState.gameSetup;
    // A set-up names a plain file of the maps folder; a path is refused.
    std::strcpy(setup.mapFile, path.c_str());
    EXPECT_EQ(loadBriefingFromMap(2), 0) << "an absolute path";
    std::strcpy(setup.mapFile, "Maps/delta.map");
    EXPECT_EQ(loadBriefingFromMap(2), 0) << "a name with a folder";
    std::strcpy(setup.mapFile, "delta.map");
    ASSERT_EQ(loadBriefingFromMap(2), 1);
    EXPECT_STREQ(appState.mapInfo.briefingText, "Orders for player 2") << "no slots: the default player";

    // The slot is found by the local id and not by its position or kind: 55 matches the third
    // slot, which plays map player 1. The default of 2 passed below is then ignored.
    setup.localId = 55;
    setup.slotCount = 3;
    setup.slots[0] = tPlayerSlot{0, "Computer", 3, 0, PLKIND_COMPUTER};
    setup.slots[1] = tPlayerSlot{12, "Other", 0, 0, PLKIND_HUMAN};
    setup.slots[2] = tPlayerSlot{55, "Me", 1, 1, PLKIND_HUMAN};
    ASSERT_EQ(loadBriefingFromMap(2), 1);
    EXPECT_STREQ(appState.mapInfo.briefingText, "Orders for player 1");

    // The map has records 0 to 3, so 4 is the first number beyond them.
    setup.slots[2].mapPlayer = 4;
    EXPECT_EQ(loadBriefingFromMap(0), 0) << "a slot beyond the map's records";
    std::strcpy(setup.mapFile, "missing.map");
    EXPECT_EQ(loadBriefingFromMap(0), 0);
    std::memcpy(pathApp, savedApp, sizeof pathApp);
}

TEST_F(MapInfoReader, CampaignBriefingsComeFromThePackedMap) {
    // Static because a lambda used as a plain function pointer cannot capture a local.
    static std::string packed;
    packed = write(fourRecords(), "packed.dat");
    mapReaderHooks.openPackedMap = [](const char* name, int64_t* bytes) -> std::FILE* {
        if (std::strcmp(name, "DELTA.MAP") != 0) return nullptr;
        std::FILE* f = plat::openFile(packed, "rb");
        *bytes = 1 << 20;
        return f;
    };
    std::strcpy(appState.gameSetup.mapFile, "DELTA.MAP");
    // With a campaign track set, the map name goes to openPackedMap instead of being looked up in
    // the maps folder.
    appState.gameSetup.campaignTrack = 2;
    ASSERT_EQ(loadBriefingFromMap(0), 1);
    EXPECT_STREQ(appState.mapInfo.briefingText, "Orders for player 0");
}

TEST_F(MapInfoReader, FindMapByIdSearchesFoldersInNameOrderWithoutLinks) {
    MapFileParts map = fourRecords();
    const uint8_t id[16] = {9, 9, 9};
    std::memcpy(map.header.mapId, id, 16);
    const std::string root = dir_.file("maps");
    ASSERT_TRUE(plat::createDirectories(root + "/b/deep"));
    ASSERT_TRUE(plat::createDirectories(root + "/a"));
    // A file that is no map must be passed over without ending the search.
    testsupport::writeFile(root + "/a/notes.txt", "VM");
    // Both maps carry the same id, so the path that comes back shows the search order: files and
    // folders are sorted together, and b is searched to its end before c.map.
    write(map, "maps/b/deep/one.map");
    write(map, "maps/c.map");
    std::string found;
    ASSERT_EQ(findMapById(found, root, id), 1);
    EXPECT_EQ(found, root + "/b/deep/one.map") << "b/ comes before c.map";

    ASSERT_TRUE(plat::createDirectories(root + "/a/inner"));
    // The links sit under a/, which is searched first. If they were followed, a path under a/
    // would be returned instead.
    ASSERT_EQ(symlink((root + "/b").c_str(), (root + "/a/inner/link").c_str()), 0);
    ASSERT_EQ(symlink((root + "/c.map").c_str(), (root + "/a/link.map").c_str()), 0);
    ASSERT_EQ(findMapById(found, root, id), 1);
    EXPECT_EQ(found, root + "/b/deep/one.map") << "the links under a/ are not followed";

    const uint8_t other[16] = {1};
    EXPECT_EQ(findMapById(found, root, other), 0);
}

TEST_F(MapInfoReader, FindMapByIdStopsAtItsDepthAndCreatesAMissingFolder) {
    MapFileParts map = fourRecords();
    std::string deep = "maps";
    // The root counts as the first level, so eight times "/d" below it puts far.map on the ninth,
    // one too deep.
    for (int level = 0; level < kMapSearchDepth; ++level) deep += "/d";
    ASSERT_TRUE(plat::createDirectories(dir_.file(deep)));
    write(map, deep + "/far.map");
    std::string found;
    EXPECT_EQ(findMapById(found, dir_.file("maps"), map.header.mapId), 0) << "nine levels down";
    // Dropping the last "/d" leaves the eighth level, which is still searched.
    write(map, deep.substr(0, deep.size() - 2) + "/near.map");
    EXPECT_EQ(findMapById(found, dir_.file("maps"), map.header.mapId), 1) << "eight levels down";

    const std::string missing = dir_.file("new");
    EXPECT_EQ(findMapById(found, missing, map.header.mapId), 0);
    // The search fails for lack of maps, but the folder exists afterwards.
    EXPECT_TRUE(plat::directoryExists(missing));
}

TEST(MapNames, StripPathAndExtension) {
    const struct {
        const char* in;
        const char* path;
        int length;
        const char* stem;
    } cases[] = {
        {"C:\\Maps\\Delta.MAP", "Delta.MAP", 10, "Delta"},
        {"maps/sub/a.b.map", "a.b.map", 8, "a"},
        {"plain", "plain", 6, "plain"},
        {"folder/", "", 1, ""},
    };
    for (const auto& c : cases) {
        char name[64];
        std::strcpy(name, c.in);
        // The result counts the terminating NUL: "Delta.MAP" has 9 characters and gives 10, and an
        // empty name gives 1. Both kinds of slash end a folder, and the name is changed in place.
        EXPECT_EQ(stripPath(name), c.length) << c.in;
        EXPECT_STREQ(name, c.path) << c.in;
        // Works on what stripPath left in the buffer and cuts at the first dot, so "a.b.map"
        // becomes "a".
        stripExtension(name);
        EXPECT_STREQ(name, c.stem) << c.in;
    }
}

TEST(MapNames, IsValidMapNameTable) {
    const struct {
        const char* name;
        const char* suffix;
        int valid;
    } cases[] = {
        {"Delta.map", ".MAP", 1},
        {"maps\\Delta.map", ".MAP", 1},
        {".MAP", ".MAP", 1},
        {"Delta.sav", ".MAP", 0},
        {"De.lta.map", ".MAP", 0},
        {"De:lta.map", ".MAP", 0},
        {"De|lta.map", ".MAP", 0},
        {"Del?ta.map", ".MAP", 0},
        {"Del\"ta.map", ".MAP", 0},
        {"Del\tta.map", ".MAP", 0},
        {"Del\xE9ta.map", ".MAP", 0},
        {"My map 2.map", ".MAP", 1},
        {"", nullptr, 1},
        {"Delta.anything", nullptr, 1},
        {"De<lta", nullptr, 0},
    };
    // The suffix is compared without regard to case, and a null suffix accepts any extension.
    // Forbidden characters, control characters and bytes beyond ASCII are refused with or without
    // a suffix, while a backslash passes as a folder separator.
    for (const auto& c : cases) EXPECT_EQ(isValidMapName(c.name, c.suffix), c.valid) << c.name;
}

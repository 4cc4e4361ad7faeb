// The map header's decode: what it accepts, what it refuses, and the section
// sizes the readers derive from it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "map_writer.h"
#include "world/map/map_header.h"

namespace {

// Builds map headers and small map files with the test writer, then decodes them and checks
// fields, section offsets and refusals. The map made here has two players and 64 x 48 cells, and
// serves the layout test. The refusal tests start from a valid header and spoil one value at a
// time, while the limit tests use the outermost values that still pass. A refused decode must
// return 0, give a reason and leave the caller's header alone.
std::vector<uint8_t> twoPlayerMap() {
    MapFileParts map{makeMapHeader(64, 48), {}, {}, {}};
    map.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 5, 5));
    map.players.push_back(makeMapPlayer(1, PLKIND_COMPUTER, 1, 50, 40));
    return buildMapFile(map);
}

}  // namespace

TEST(MapHeader, AWrittenHeaderDecodesToTheSameFields) {
    tMapHeader h = makeMapHeader(256, 3);
    h.objectCount = 7;
    h.spawnRate = 6;
    h.voiceTableOffset = 9000;
    std::strcpy(h.title, "Twin Rivers");
    std::strcpy(h.introVideo, "ANIM01.PAF");
    // The last byte of the id lies at 58 + 15 = 73, right before the version at 74, so a shift
    // between the two fields would show.
    h.mapId[15] = 0xAB;
    const std::vector<uint8_t> bytes = buildMapHeader(h);
    ASSERT_EQ(bytes.size(), size_t(kMapHeaderSize));
    tMapHeader back;
    ASSERT_EQ(decodeMapHeader(bytes.data(), bytes.size(), back), 1);
    // back was not initialised, so the comparison covers fields the decode forgot to set as well
    // as wrong ones.
    EXPECT_EQ(std::memcmp(&back, &h, sizeof(h)), 0);
    EXPECT_TRUE(mapHeaderHasVersion(back));
    EXPECT_EQ(std::memcmp(bytes.data() + 74, "1.00", 5), 0) << "the version sits at 74";
    EXPECT_EQ(bytes[58 + 15], 0xAB) << "the map id sits at 58";
}

TEST(MapHeader, TheFileLayoutPutsPlayersTerrainAndHeroesInOrder) {
    const std::vector<uint8_t> file = twoPlayerMap();
    tMapHeader h;
    ASSERT_EQ(decodeMapHeader(file.data(), file.size(), h), 1);
    EXPECT_EQ(h.playerCount, 2) << "the writer counts the player records";
    // Header and two player records end at 3776 + 4376 = 8152, where the terrain begins. At two
    // bytes a cell it takes 64 * 48 * 2 = 6144 bytes, which puts the hero block at 14296.
    EXPECT_EQ(mapTerrainOffset(h), 3776 + 2 * 2188);
    EXPECT_EQ(mapHeroBlockOffset(h), 3776 + 2 * 2188 + 64 * 48 * 2);
    // The map has no optional content, so the smallest size allowed for this header is exactly the
    // file's size, hero block included.
    EXPECT_EQ(mapMinimumSize(h), int64_t(file.size()));
    tPlayerInfo second;
    ASSERT_EQ(decodePlayerInfo(file.data() + 3776 + 2188, second), 1);
    EXPECT_EQ(second.startX, 50);
}

TEST(MapHeader, BadHeadersAreRefusedAndLeaveTheOutputUntouched) {
    struct Case {
        const char* what;
        // Applied to the header before it is written out, so the bad value reaches the decoder as
        // file bytes.
        std::function<void(tMapHeader&)> spoil;
    };
    // Numeric cases lie outside the accepted range, several by just one, such as 2 and 257 for a
    // side of 3 to 256. The "open" cases fill a whole text field and leave no terminating NUL. The
    // file names are refused for a separator or for being "..", so that a map cannot name
    // something outside its folder.
    const Case cases[] = {
        {"magic", [](tMapHeader& h) { h.magic[1] = 'X'; }},
        {"magic without its NUL", [](tMapHeader& h) { h.magic[2] = 'X'; }},
        {"width 2", [](tMapHeader& h) { h.width = 2; }},
        {"width 257", [](tMapHeader& h) { h.width = 257; }},
        {"height 2", [](tMapHeader& h) { h.height = 2; }},
        {"height 257", [](tMapHeader& h) { h.height = 257; }},
        {"negative height", [](tMapHeader& h) { h.height = -256; }},
        {"no players", [](tMapHeader& h) { h.playerCount = 0; }},
        {"nine players", [](tMapHeader& h) { h.playerCount = 9; }},
        {"negative objects", [](tMapHeader& h) { h.objectCount = -1; }},
        {"negative markers", [](tMapHeader& h) { h.markerCount = -1; }},
        {"terrain set 2", [](tMapHeader& h) { h.terrainSet = 2; }},
        {"spawn rate 7", [](tMapHeader& h) { h.spawnRate = 7; }},
        {"revolt rate -1", [](tMapHeader& h) { h.revoltRate = -1; }},
        {"negative voice table", [](tMapHeader& h) { h.voiceTableOffset = -4; }},
        {"open title", [](tMapHeader& h) { std::memset(h.title, 'a', sizeof(h.title)); }},
        {"description past 192", [](tMapHeader& h) { std::memset(h.description, 'a', 192); }},
        {"open intro text", [](tMapHeader& h) { std::memset(h.introText, 'a', sizeof(h.introText)); }},
        {"open outro text", [](tMapHeader& h) { std::memset(h.outroText, 'a', sizeof(h.outroText)); }},
        {"video with a folder", [](tMapHeader& h) { std::strcpy(h.introVideo, "../ANIM.PAF"); }},
        {"video with a backslash", [](tMapHeader& h) { std::strcpy(h.outroVideo, "C:\\ANIM.PAF"); }},
        {"voice ..", [](tMapHeader& h) { std::strcpy(h.introVoice, ".."); }},
        {"open voice name", [](tMapHeader& h) { std::memset(h.outroVoice, 'v', sizeof(h.outroVoice)); }},
    };
    for (const Case& c : cases) {
        // These defaults also decode in the round trip above, so the spoiled value is what causes
        // the refusal.
        tMapHeader h = makeMapHeader(32, 32);
        c.spoil(h);
        const std::vector<uint8_t> bytes = buildMapHeader(h);
        tMapHeader out;
        // Each byte is 0x5A, so an untouched 32-bit width reads 0x5A5A5A5A afterwards.
        std::memset(&out, 0x5A, sizeof(out));
        const char* why = nullptr;
        EXPECT_EQ(decodeMapHeader(bytes.data(), bytes.size(), out, &why), 0) << c.what;
        EXPECT_NE(why, nullptr) << c.what;
        EXPECT_EQ(out.width, 0x5A5A5A5A) << c.what << ": refused, yet written";
    }
}

TEST(MapHeader, TheLimitsThemselvesAreAccepted) {
    for (int32_t side : {3, 256}) {
        tMapHeader h = makeMapHeader(side, side);
        // Pairs the smallest side with one player and the largest with eight, so both ends of the
        // player range are covered too.
        h.playerCount = side == 3 ? 1 : 8;
        // 191 characters and their NUL fill the 192 bytes a description may take; the refusal
        // table has the case with 192 characters.
        std::memset(h.description, 'd', 191);
        const std::vector<uint8_t> bytes = buildMapHeader(h);
        tMapHeader out;
        EXPECT_EQ(decodeMapHeader(bytes.data(), bytes.size(), out), 1) << side;
    }
}

TEST(MapHeader, AHeaderCutShortIsRefused) {
    const std::vector<uint8_t> bytes = buildMapHeader(makeMapHeader(32, 32));
    tMapHeader out;
    const char* why = nullptr;
    EXPECT_EQ(decodeMapHeader(bytes.data(), bytes.size() - 1, out, &why), 0);
    // The exact wording is checked, so changing the message means changing this line.
    EXPECT_STREQ(why, "map file ends inside its header");
}

TEST(MapHeader, TheVoiceTableMustLieInsideTheMap) {
    tMapHeader h = makeMapHeader(32, 32);
    EXPECT_TRUE(mapVoiceTableInside(h, 5000)) << "offset 0: no voice clips";
    // The table starts with a 4-byte count: 4996 + 4 = 5000 just fits, and 4997 + 4 = 5001 does
    // not.
    h.voiceTableOffset = 4996;
    EXPECT_TRUE(mapVoiceTableInside(h, 5000));
    h.voiceTableOffset = 4997;
    EXPECT_FALSE(mapVoiceTableInside(h, 5000)) << "its count word would leave the map";
}

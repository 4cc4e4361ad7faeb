// The unit dump: the whole file against its golden copy, and a folder it
// cannot write to.
#include "damage_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "world/sync/unit_dump.h"

namespace {

const char* const kGoldenDump =
#include "unit_dump_golden.inc"
    ;

using UnitDump = DamageFixture;

TEST_F(UnitDump, TheDumpMatchesItsGoldenFile) {
    std::snprintf(types_[T_TANK].name, 28, "Tank");
    std::snprintf(types_[T_BLOCK].name, 28, "Block");
    std::snprintf(types_[50].name, 28, "Critter");
    // A name that fills its field without a terminator prints bounded.
    std::memset(types_[T_FLYER].name, 'F', 28);
    types_[T_TANK].ground = 1;
    const uint16_t tank = unit(T_TANK, 0, 10, 11);
    objectPool[tank].order = {ORDEM_ATTACK, 12, 13, 7, PATH_NONE};
    objectPool[tank].state = ST_ATTACK;
    objectPool[tank].stMoveGuard = ST_MOVE;
    objectPool[tank].refCont = 2;
    const uint16_t odd = unit(T_FLYER, 1, 20, 21);
    objectPool[odd].order = {120, 0, 0, 0, PATH_NONE};  // no such order
    objectPool[odd].state = 200;
    objectPool[odd].stMoveGuard = 9;
    unit(51, 1, 30, 31);                       // an enemy critter shows as type 50
    spawn(T_BLOCK, 8, 40, 40);
    effect(64, 5, 5, 1);                       // counted, not listed
    const std::string folder = testing::TempDir() + "unit_dump_golden";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeUnitDumpTo(folder));
    std::ifstream in(folder + "/UNITDUMP.TXT");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), kGoldenDump);
}

TEST_F(UnitDump, AFolderThatCannotBeWrittenGivesNoDumpAndNoCrash) {
    unit(T_TANK, 0, 10, 11);
    EXPECT_FALSE(writeUnitDumpTo("/nonexistent/folder/for/the/dump"));
}

}  // namespace

// A hero's values come from the scenario's hero records, read directly.
#include "world/map/hero_records.h"

#include <gtest/gtest.h>

#include "objects/object.h"
#include "world/rules/trigger_data.h"

namespace {

TEST(HeroRecords, TheValuesComeFromTheRecordAndAreZeroWithoutOne) {
    cTriggers data;
    data.heroes[2].range = 7;
    data.heroes[2].sight = 9;
    data.heroes[2].maxHp = 900;
    cTriggers* const saved = triggers;
    triggers = &data;
    EXPECT_EQ(heroRange(2), 7);
    EXPECT_EQ(heroSight(2), 9);
    EXPECT_EQ(heroMaxHp(2), 900);
    EXPECT_EQ(heroMaxHp(3), 0) << "a record without a maximum keeps the type's";
    // A record without hit points is no hero: its unit keeps the type's
    // name, hit points, range and sight.
    data.heroes[3].range = 4;
    EXPECT_EQ(heroRecord(3), nullptr);
    EXPECT_EQ(heroRange(3), 0);
    EXPECT_EQ(heroRecord(2), &data.heroes[2]);
    EXPECT_EQ(heroSight(kHeroRecords), 0) << "past the records";
    EXPECT_EQ(heroSight(-1), 0);
    triggers = nullptr;
    EXPECT_EQ(heroRange(2), 0) << "no scenario data";
    EXPECT_EQ(heroSight(2), 0);
    EXPECT_EQ(heroMaxHp(2), 0);
    triggers = saved;
}

}  // namespace

// The information line catalogue: time texts, who sees which research line
// and value, armour as combat counts it, weapon lines and the guarded sums.
#include <algorithm>

#include "battle/panels/unit_panel_parts.h"
#include "unit_panel_fixture.h"
#include "world/combat/ability_handlers.h"
#include "world/combat/damage.h"
#include "world/orders/order_handlers.h"

namespace {

using LinesTest = UnitPanelFixture;

// One information line as the panel shows it. The strings are copies, so a list taken earlier
// stays valid after the next refresh. State 0 is an available line and 3 an unavailable one.
struct tShownLine {
    std::string hover, value;
    int state;
};

}  // namespace

// Five ticks make a second, and 3 is added before the division: 296 + 3 gives 59 whole seconds,
// 297 + 3 gives 60. The last row is 36332 ticks, or 7267 seconds, which reads 121:07 when minutes
// may run past 59 and 2:01:07 with hours.
TEST(PanelTimeText, RoundsThreeTicksUpAndShowsHoursOnlyWhereAsked) {
    const struct {
        int32_t ticks;
        const char* plain;
        const char* withHours;
    } cases[] = {
        {0, "00:00", "00:00"},
        {296, "00:59", "00:59"},
        {297, "01:00", "01:00"},
        {17996, "59:59", "59:59"},
        {17997, "60:00", "1:00:00"},
        {18000, "60:00", "1:00:00"},
        {18000 + 300 * 61 + 5 * 7 - 3, "121:07", "2:01:07"},
        {-5, "00:00", "00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(panelTimeText(c.ticks, false), c.plain) << c.ticks;
        EXPECT_EQ(panelTimeText(c.ticks, true), c.withHours) << c.ticks;
    }
}

namespace {

// Selects the object alone, refreshes the panel and collects its lines in order: hover text and
// state from each line's hotspot, the value from the panel. The object stays selected, so a test
// can change it and call panel.refresh again.
std::vector<tShownLine> linesOf(UnitPanelFixture& f, uint16_t id) {
    f.select({id});
    f.panel.refresh();
    std::vector<tShownLine> out;
    for (int n = 0; n < f.panel.lineCount; ++n)
        out.push_back({f.hotText(kHotLineFirst + n), f.panel.lineValue[n], f.hot(kHotLineFirst + n).state});
    return out;
}

}  // namespace

TEST_F(LinesTest, AResearchLineShowsByTheResearchStateAndTheViewer) {
    types_[2].abilityCost = 200;
    types_[2].weaponDamage[0] = 12;
    // An unavailable line's hover text is two texts, 138 and 363, joined by the character with
    // code 2.
    const std::string unavailable = std::string("t138") + char(2) + "t363";
    const struct {
        const char* what;
        int owner;
        eResearch state;  // of research 30 for the owner
        bool hologram;
        int lines;
        tShownLine third;
    } cases[] = {
        {"forbidden: no line", kLocal, FORBIDDEN, false, 2, {}},
        {"allowed, missing: disabled", kLocal, OPEN, false, 3, {unavailable, "t206", 3}},
        {"completed, own: the value", kLocal, DONE, false, 3, {"t138", "50%", 0}},
        {"enemy hologram: like a unit", kEnemy, OPEN, true, 3, {unavailable, "t206", 3}},
        {"completed, enemy: no value", kEnemy, DONE, false, 3, {"t138", "", 0}},
        {"allied hologram: no line", kAlly, DONE, true, 2, {}},
    };
    // The sabotage charge line (research 31) stays out of the count here.
    for (int player : {kLocal, kAlly, kEnemy}) setResearch(31, player, FORBIDDEN);
    for (const auto& c : cases) {
        setResearch(30, c.owner, c.state);
        const uint16_t id = object(c.owner, 2);
        // sp keeps its whole part in the upper 16 bits: 100 against an ability cost of 200 is the
        // 50% of the completed row.
        objectPool[id].sp = 100 << 16;
        objectPool[id].set<uint8_t>(OFS_MAINT, 100);
        if (c.hologram) objectPool[id].flags |= OBJF_HOLOGRAM;
        const auto lines = linesOf(*this, id);
        ASSERT_EQ(int(lines.size()), c.lines) << c.what;
        EXPECT_EQ(lines[0].hover, "t159") << c.what;
        EXPECT_EQ(lines[1].hover, "t156") << c.what;
        if (c.lines < 3) continue;
        EXPECT_EQ(lines[2].hover, c.third.hover) << c.what;
        EXPECT_EQ(lines[2].value, c.third.value) << c.what;
        EXPECT_EQ(lines[2].state, c.third.state) << c.what;
    }
}

// Charges, shields and reserves: the full text only at exactly full, the
// shield pair and the type value for every viewer, the rest for allies, a
// hologram's pair from its type, and the headquarters' work while it flies.
TEST_F(LinesTest, ChargesShieldsAndReservesShowTheirValuesToTheirViewers) {
    // The charge's whole number is shown as the percentage, so 100 reads 100% although it is half
    // of the full 200, and it must not get the full text.
    types_[2].setU8At(626, 2);      // the sabotage charge is full at 200
    types_[6].setU16At(613, 30);    // shield maximum
    types_[27].setU16At(613, 3);    // the nova's strength
    types_[35].setU16At(617, 60);   // reserve maximum
    const std::string missing = std::string("t188") + char(2) + "t363";
    const struct {
        const char* what;
        uint16_t type;
        int owner;
        // -1 leaves the research as it is.
        int32_t research;
        eResearch state;
        bool hologram;
        uint16_t field;
        // Fixed point with the whole part in the upper 16 bits. The shown value drops the
        // fraction, so (100 << 16) - 1 reads 99% and not the full text.
        int32_t value;
        const char* hover;  // of the line looked for; null: no line with `absent`
        const char* shown;
    } cases[] = {
        {"trooper charge full", 2, kLocal, 31, DONE, false, OFS_SABOTAGE_CHARGE, 200 << 16, "t139", "t134"},
        {"trooper charge part", 2, kLocal, 31, DONE, false, OFS_SABOTAGE_CHARGE, 100 << 16, "t139", "100%"},
        {"airstrike full", 8, kLocal, 34, DONE, false, OFS_STRIKE_CHARGE, 100 << 16, "t151", "t134"},
        {"airstrike nearly", 8, kLocal, 34, DONE, false, OFS_STRIKE_CHARGE, (100 << 16) - 1, "t151", "99%"},
        {"enemy airstrike", 8, kEnemy, 34, DONE, false, OFS_STRIKE_CHARGE, 100 << 16, "t151", ""},
        {"enemy shield", 6, kEnemy, 42, DONE, false, OFS_ARMOUR_CHARGE, 9 << 16, "t147", "9/30"},
        {"enemy hologram shield", 6, kEnemy, 42, DONE, true, OFS_ARMOUR_CHARGE, 9 << 16, "t147", "0/30"},
        {"enemy type value", 27, kEnemy, 112, DONE, false, 0, 0, "t190", "3"},
        {"amplifier missing", 34, kLocal, 118, OPEN, false, OFS_AMPLIFY_CHARGE, 64 << 16, missing.c_str(), "t206"},
        {"amplifier", 34, kLocal, 118, DONE, false, OFS_AMPLIFY_CHARGE, 64 << 16, "t189", "64%"},
        {"reserve", 35, kLocal, -1, DONE, false, OFS_ARMOUR_CHARGE, 5 << 16, "t199", "5/60"},
        {"enemy reserve", 35, kEnemy, -1, DONE, false, OFS_ARMOUR_CHARGE, 5 << 16, nullptr, nullptr},
        {"work charge", 12, kLocal, 26, DONE, false, OFS_MISSILE_CHARGE, 21 << 16, "t108", "21%"},
        {"enemy work charge", 12, kEnemy, 26, DONE, false, OFS_MISSILE_CHARGE, 21 << 16, "t109", ""},
    };
    for (const auto& c : cases) {
        // Research set by one row stays in force for later rows and for the checks after the loop,
        // such as research 26 for the headquarters.
        if (c.research >= 0) setResearch(c.research, c.owner, c.state);
        const uint16_t id = object(c.owner, c.type);
        objectPool[id].set<uint8_t>(OFS_MAINT, 100);
        if (c.field) objectPool[id].set<int32_t>(c.field, c.value);
        if (c.hologram) objectPool[id].flags |= OBJF_HOLOGRAM;
        const auto lines = linesOf(*this, id);
        // Looked up by hover text, not by position. A row with a null hover searches for the
        // reserve line t199 instead, to prove that it is absent.
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const tShownLine& l) {
            return c.hover ? l.hover == c.hover : l.hover == "t199";
        });
        if (!c.hover) {
            EXPECT_EQ(line, lines.end()) << c.what;
            continue;
        }
        ASSERT_NE(line, lines.end()) << c.what;
        EXPECT_EQ(line->value, c.shown) << c.what;
    }
    // While the headquarters' missile flies, the line counts its time down.
    const uint16_t hq = object(kLocal, 12), missile = world.lists.allocFx();
    // The headquarters names its missile by index. While it is set, the line is t109 and counts
    // the effect's timer, 297 ticks being 60 seconds, in place of the t108 charge.
    objectPool[hq].set<uint16_t>(OFS_LAUNCHED_MISSILE, missile);
    objectPool[missile].set<int32_t>(OFS_FX_TIMER, 297);
    const auto work = linesOf(*this, hq);
    const auto flying = std::find_if(work.begin(), work.end(), [](const tShownLine& l) { return l.hover == "t109"; });
    ASSERT_NE(flying, work.end());
    EXPECT_EQ(flying->value, "01:00");
    // The own hologram's reserve reads its type's maximum.
    const uint16_t own = object(kLocal, 35);
    objectPool[own].flags |= OBJF_HOLOGRAM;
    // The stored 5 has to be ignored: an own hologram shows the full 60 of its type, whereas the
    // enemy hologram's shield above showed 0 of 30.
    objectPool[own].set<int32_t>(OFS_ARMOUR_CHARGE, 5 << 16);
    const auto lines = linesOf(*this, own);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2].value, "60/60");
}

// The freeze replaces the whole list, weapon and armour lines included, so exactly one line is
// left. Its 297 ticks read one minute, as in the time test.
TEST_F(LinesTest, AFrozenUnitShowsOnlyItsFreezeTime) {
    const uint16_t id = object(kLocal, 2);
    objectPool[id].freeze = 297;
    const auto lines = linesOf(*this, id);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].hover, "t106");
    EXPECT_EQ(lines[0].value, "01:00");
}

TEST_F(LinesTest, ArmourIsCombatsFigureWithItsLabelByType) {
    types_[50].armour = 77;
    setResearch(53, kLocal, DONE);
    const struct {
        int owner;
        uint16_t type;
        uint8_t armour, maint;
        const char* label;
    } cases[] = {
        {kLocal, 3, 40, 100, "t156"},  // research 53 adds its bonus
        {kLocal, 3, 40, 50, "t156"},   // scaled by maintenance
        {kLocal, 3, 250, 100, "t156"}, // saturated at 255 as combat does
        {kLocal, 11, 9, 100, "t157"},
        {kLocal, 49, 9, 100, "t158"},
        {kAlly, 51, 9, 100, "t156"},
    };
    for (const auto& c : cases) {
        types_[c.type].armour = c.armour;
        const uint16_t id = object(c.owner, c.type);
        objectPool[id].set<uint8_t>(OFS_MAINT, c.maint);
        const auto lines = linesOf(*this, id);
        ASSERT_GE(lines.size(), 2u) << c.type;
        EXPECT_EQ(lines[1].hover, c.label) << c.type;
        // Compared with armourOf instead of fixed numbers, so the bonus, the scaling by
        // maintenance and the cap at 255 have to agree with combat whatever their figures are.
        EXPECT_EQ(lines[1].value, std::to_string(armourOf(objectPool[id]))) << c.type;
    }
    // The last row above left type 51 with armour 9, so the 77 expected here can only come from
    // type 50. The allied mimic in that row kept its own figure and the label t156.
    const uint16_t mimic = object(kEnemy, 51);
    const auto lines = linesOf(*this, mimic);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].hover, "t169") << "a foreign mimic shows type 50's weapon";
    EXPECT_EQ(lines[1].hover, "t157");
    EXPECT_EQ(lines[1].value, "77");
}

TEST_F(LinesTest, TheSecondWeaponIsUnavailableUntilResearchedOrWhileTheOwnerHasLost) {
    types_[9].weaponDamage[1] = 30;
    const uint16_t own = object(kLocal, 9), foe = object(kEnemy, 9);
    EXPECT_EQ(linesOf(*this, own)[2].hover, std::string("t152") + char(2) + "t363");
    EXPECT_EQ(linesOf(*this, foe).size(), 3u) << "a foe's missing weapon line is not shown (energy line only)";
    setResearch(41, kLocal, DONE);
    auto lines = linesOf(*this, own);
    EXPECT_EQ(lines[2].hover, "t166");
    EXPECT_EQ(lines[2].state, 0);
    // Research 41 is still completed here; the loss alone turns the state back to 3.
    world.table.state(kLocal)->battleStatus = PLSTATUS_LOST;
    lines = linesOf(*this, own);
    EXPECT_EQ(lines[2].state, 3) << "a lost player's second weapon is unavailable";
}

TEST_F(LinesTest, CargoAndSiteSumsAreGuardedAndBounded) {
    const uint16_t gatherer = object(kLocal, 1);  // no cargo capacity in its type
    // The load of 30 meets a capacity of 0. The percentage must skip the division and still show
    // 1, so that the load is not taken for none.
    objectPool[gatherer].set<int32_t>(OFS_UNIT_KIND, 30);
    EXPECT_EQ(linesOf(*this, gatherer)[2].value, "1%") << "no capacity: no division, a load shows";
    const uint16_t site = object(kLocal, 16);
    // Far above what the line can show: the sum is cut to 9999999, which keeps it to seven digits.
    objectPool[site].set<int32_t>(OFS_SITE_AMOUNT, 2000000000);
    objectPool[site].set<uint8_t>(OFS_SITE_KIND, 2);
    const auto lines = linesOf(*this, site);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].hover, "t104");
    EXPECT_EQ(lines[2].value, "9999999");
}

TEST_F(LinesTest, AnOperationTooSlowForTheFormulaShowsNoTime) {
    const uint16_t centre = object(kLocal, 21);
    // The phase and the shown phase differ on purpose. That sends operationSecondsLeft to its own
    // calculation, and with no operation length to work from it returns -1 for no time.
    objectPool[centre].set<uint8_t>(OFS_SPY_PHASE, 1);
    objectPool[centre].set<uint8_t>(OFS_SPY_SHOWN, 2);  // public fields differ: the time is worked out
    EXPECT_EQ(operationSecondsLeft(centre), -1) << "no operation length known: no time";
    objectPool[centre].set<uint8_t>(OFS_SPY_SHOWN, 1);
    objectPool[centre].set<uint16_t>(OFS_SPY_REMAINING, 75);
    EXPECT_EQ(operationSecondsLeft(centre), 75) << "the public word when the fields agree";
}

TEST_F(LinesTest, TypeTensSecondWeaponFiresOnlyOnceResearched) {
    types_[10].weaponFx[0] = 140, types_[10].weaponFx[1] = 169;
    // Both types carry the same pair of effects, so a different answer comes from the type and its
    // research alone. Until research 43 is completed, type 10 answers for its second weapon with
    // the first one's effect.
    types_[9].weaponFx[0] = 140, types_[9].weaponFx[1] = 169;
    const uint16_t ten = object(kLocal, 10), nine = object(kLocal, 9);
    EXPECT_EQ(weaponEffectType(ten, 1), 140);
    EXPECT_EQ(weaponEffectType(nine, 1), 169);
    setResearch(43, kLocal, DONE);
    EXPECT_EQ(weaponEffectType(ten, 1), 169);
    EXPECT_EQ(weaponEffectType(ten, 0), 140);
}

TEST_F(LinesTest, AFactoryListsItsQueueAndShowsTheFirstItemsProgressUntilTheQueueEmpties) {
    const uint16_t factory = object(kLocal, 12);
    tObject& f = objectPool[factory];
    f.set<uint8_t>(OFS_PROD_COUNT, 2);
    // The queue holds 16-bit type numbers, so the second entry lies two bytes on. The progress
    // counts for the first entry while OFS_PROD_SHOWN names the same type.
    f.set<uint16_t>(OFS_PROD_QUEUE, 3);
    f.set<uint16_t>(OFS_PROD_QUEUE + 2, 4);
    f.set<uint16_t>(OFS_PROD_SHOWN, 3);
    // Progress is in hit points with 8 fractional bits: 51 of 103 is 49.5%, cut to 49.
    f.set<int32_t>(OFS_PROD_PROGRESS, 51 << 8);  // of type 3's 103 hit points
    linesOf(*this, factory);
    EXPECT_EQ(panel.progressShown, 1);
    EXPECT_EQ(panel.progressPercent, 49);
    EXPECT_STREQ(panel.progressName, "type3");
    EXPECT_STREQ(panel.progressText, "49% t105");
    EXPECT_EQ(hotText(kHotQueueFirst + 1), "t133 type4");
    EXPECT_FALSE(hot(kHotQueueFirst + 1).disabled);
    EXPECT_TRUE(hot(kHotQueueFirst + 2).disabled);

    f.set<int32_t>(OFS_PROD_PROGRESS, 0);
    panel.refresh();
    EXPECT_EQ(panel.progressPercent, 1) << "a started item shows at least 1%";
    f.set<uint16_t>(OFS_PROD_QUEUE, 4);  // the first queued is not the one in production
    // 90 of 103 would read 87%, but that progress belongs to another item, so the first queued one
    // shows the minimum of 1.
    f.set<int32_t>(OFS_PROD_PROGRESS, 90 << 8);
    panel.refresh();
    EXPECT_EQ(panel.progressPercent, 1);
    // The queue words and the progress keep their old values; a count of 0 alone must hide the
    // bar, disable the slots and reset the text to 0%.
    f.set<uint8_t>(OFS_PROD_COUNT, 0);
    panel.refresh();
    EXPECT_EQ(panel.progressShown, 0);
    EXPECT_TRUE(hot(kHotProgress).disabled);
    EXPECT_TRUE(hot(kHotQueueFirst).disabled);
    EXPECT_STREQ(panel.progressText, "0% t105");
}

// The local player's espionage panel: command lists, refusals, the tooltip
// with its odds, the ICBM button, the LOCK preview from remembered buildings,
// the steal list's scrolling and the victim's reports.
#include <gtest/gtest.h>

#include <cstring>

#include "intelligence_fixture.h"

namespace {

// Plays the local player 0 at the spy panel and checks what comes back: return codes, texts, and
// the messages and orders that the fixture's hooks write into spyEvents. Targets are placed on the
// map first, then a panel method is called on spies_ with a command number and a centre, a player
// or a cell. Most tests stay on the asking side, while the steal list runs a whole mission and the
// last test reads the victim's side. The set-up puts every cell in sight and names the two
// enemies, so a test that needs fog or other odds changes that state itself.
class SpyPanel : public IntelligenceFixture {
protected:
    void SetUp() override {
        IntelligenceFixture::SetUp();
        std::memset(lista_->sightGrid, 1, sizeof lista_->sightGrid);  // all in sight
        std::strcpy(table_->info(0)->name, "Ana");
        std::strcpy(table_->info(1)->name, "Rex");
        // The second name shows up in reports once a test sets shared on player 1, which turns
        // "Rex" into "Rex & Kit".
        std::strcpy(table_->info(1)->secondName, "Kit");
    }
};

// issueSpyCommand returns 1 for refused and accepted commands alike, so the outcome has to be read
// from the recorded messages and orders.
TEST_F(SpyPanel, EachCommandIsRefusedWithItsTextAndNothingElse) {
    const uint16_t c = centre(0, 10, 10);
    const uint16_t own = place(2, 0, 12, 12);
    const uint16_t enemy = place(2, 1, 14, 14);
    const uint16_t ally = place(2, 2, 16, 16);
    const uint16_t robotEnemy = place(25, 1, 18, 18);
    const uint16_t wild = place(2, kNeutralPlayer, 20, 20);
    // A refusal of 0 means the command is accepted; any other value is the text number that must
    // be shown.
    struct Case {
        const char* what;
        int command;
        uint16_t target;
        int x, y;
        int32_t refusal;
    };
    const Case cases[] = {
        {"INFO on nothing", 140, 0, 0, 0, 230},
        {"INFO on an own unit", 140, own, 0, 0, 229},
        // The neutral owner has no seat: no target, rather than a player who left.
        {"INFO on a neutral unit", 140, wild, 0, 0, 230},
        {"INFO on an enemy", 140, enemy, 0, 0, 0},
        {"RESEARCH on the other side", 142, robotEnemy, 0, 0, 233},
        {"SIGHT on an ally", 143, ally, 0, 0, 231},
        {"LOCK on an empty area", 144, 0, 40, 40, 232},
        {"ICBM without a missile", 145, 0, 0, 0, 234},
        {"virus INFO without viruses", 146, enemy, 0, 0, 239},
        {"FOG anywhere", 141, 0, 40, 40, 0},
    };
    for (const Case& k : cases) {
        // Clears the record so that the counts below belong to this case alone.
        spyEvents = {};
        EXPECT_EQ(spies_->issueSpyCommand(k.command, c, k.target, k.x, k.y), 1) << k.what;
        // A refusal gives exactly one message and no order, and an accepted command gives one
        // order and no message. Checking both lists catches a command that complains and is sent
        // all the same.
        if (k.refusal) {
            EXPECT_EQ(spyEvents.messages, std::vector<int32_t>{k.refusal}) << k.what;
            EXPECT_TRUE(spyEvents.orders.empty()) << k.what;
        } else {
            EXPECT_TRUE(spyEvents.messages.empty()) << k.what;
            EXPECT_EQ(spyEvents.orders.size(), 1u) << k.what;
        }
    }
    // From here refusalOf is asked directly. The lost status and the hidden flag are each undone
    // before the next question, so that 235 and 236 come from their own cause.
    table_->setBattleStatus(PLSTATUS_LOST, 1);
    EXPECT_EQ(spies_->refusalOf(140, c, enemy, 0, 0, nullptr), 235);
    table_->setBattleStatus(PLSTATUS_PLAYING, 1);
    table_->info(1)->hidden = 1;
    EXPECT_EQ(spies_->refusalOf(140, c, enemy, 0, 0, nullptr), 236);
    table_->info(1)->hidden = 0;
    // Takes the whole balance, so the price can't be paid. This stands last because nothing gives
    // the credits back.
    economy->debit(0, economy->available(0), CRED_NONE);
    EXPECT_EQ(spies_->refusalOf(140, c, enemy, 0, 0, nullptr), 361);
}

TEST_F(SpyPanel, AnAcceptedCommandCarriesTheTargetPlayerOrTheLockMaskAndTheCell) {
    const uint16_t c = centre(0, 10, 10);
    const uint16_t enemy = place(2, 1, 14, 14);
    // One row above the cell locked below, and so within the tuning's area radius of 3.
    place(13, 1, 40, 40);
    spies_->issueSpyCommand(140, c, enemy, 5, 6);
    spies_->issueSpyCommand(144, c, 0, 40, 41);
    spies_->issueSpyCommand(141, c, 0, 7, 8);
    ASSERT_EQ(spyEvents.orders.size(), 3u);
    // The last number is the target's player, 1, and not the id of the unit. The cell 5, 6 passed
    // in is dropped to 0, 0 because INFO aims at a unit.
    EXPECT_EQ(spyEvents.orders[0], (std::vector<int>{ORDEM_SPY_INFO, 0, 0, 1}));
    // For LOCK the last number is a bit mask of the owners found in the area: the building of
    // player 1 gives 1 << 1, which is 0b10. The cell is kept, as it is for the fog order.
    EXPECT_EQ(spyEvents.orders[1], (std::vector<int>{ORDEM_SPY_LOCK, 40, 41, 0b10}));
    EXPECT_EQ(spyEvents.orders[2], (std::vector<int>{ORDEM_SPYFOG, 7, 8, 0}));
}

TEST_F(SpyPanel, TheTooltipShowsTheReasonOrTheOddsWithinZeroToHundred) {
    const uint16_t c = centre(0, 10, 10);
    const uint16_t own = place(2, 0, 12, 12);
    const uint16_t enemy = place(2, 1, 14, 14);
    // Text numbers other than 240 and 229 give "?", so a wrong reason would show up in the
    // comparison.
    intelligenceHooks.text = [](int32_t i) { return i == 240 ? "Odds" : i == 229 ? "Your own" : "?"; };
    EXPECT_EQ(spies_->tooltipLines(140, c, own, 0, 0), std::vector<std::string>{"Your own"});
    EXPECT_EQ(spies_->tooltipLines(140, c, enemy, 0, 0), std::vector<std::string>{"Odds: 50%"});
    tIntelligenceTuning t = testTuning();
    // Index 0 holds the odds behind command 140 and index 1 those behind 141. The tooltip cuts 180
    // down to 100 and lifts -20 to 0.
    t.opOdds[0] = 180;
    t.opOdds[1] = -20;
    spies_->setTuning(t);
    EXPECT_EQ(spies_->tooltipLines(140, c, enemy, 0, 0), std::vector<std::string>{"Odds: 100%"});
    EXPECT_EQ(spies_->tooltipLines(141, c, 0, 3, 3), std::vector<std::string>{"Odds: 0%"});
}

TEST_F(SpyPanel, TheIcbmButtonShowsCostAndTheOddsOnlyWithAHostileMissileInFlight) {
    intelligenceHooks.text = [](int32_t i) { return i == 240 ? "Odds" : "ICBM"; };
    // The text hook is in place before this call, so a label read while the panel is set up
    // already has its words.
    spies_->initPanel();
    // Character 2 separates the fields of the button. The 600 is the test tuning's cost at index
    // 5, 100 * (5 + 1). A hex escape in C++ swallows every hex digit that follows it, which works
    // here because neither "$" nor "O" is one.
    EXPECT_EQ(spies_->icbmButtonText(), "ICBM\x02$600");
    EXPECT_EQ(spies_->refreshIcbmButton(0, 0), "ICBM\x02$600");
    // A missile of player 1, an enemy of player 0, adds the odds as a third field; the cost stays
    // as it was.
    missileOf(1, 20, 20);
    EXPECT_EQ(spies_->refreshIcbmButton(0, 0), "ICBM\x02$600\x02Odds: 50%");
}

TEST_F(SpyPanel, TheLockPreviewUsesRememberedBuildingsWhereTheCellIsOutOfSight) {
    const uint16_t seen = place(13, 1, 30, 30);
    place(13, 1, 32, 30);  // stands there, but the player no longer sees it
    // The grid index is the column times 256 plus the row, so (32, 30) is entry 8222 and (30, 32)
    // in the next line is entry 7712. Swapping the two would hide the wrong cell.
    lista_->sightGrid[(32 << 8) | 30] = 0;
    lista_->sightGrid[(30 << 8) | 32] = 0;         // explored: a remembered building, gone since
    lista_->sightGrid[(29 << 8) | 29] = kSightNeverExplored;
    // Fills type and owner only for the one remembered cell; elsewhere it returns false and leaves
    // them alone.
    intelligenceHooks.rememberedAt = [](int x, int y, uint16_t* type, int32_t* owner) {
        if (x != 30 || y != 32) return false;
        *type = 13;
        *owner = 1;
        return true;
    };
    const auto& preview = spies_->updateAreaPreview(144, 0, 30, 31);
    // All the prepared cells lie within two columns and rows of (30, 31). Two entries remain: the
    // building in sight and the remembered one. The building that really stands at (32, 30) must
    // not appear, since that would give away what the player can't see.
    ASSERT_EQ(preview.size(), 2u);
    // Either position is accepted, so the order of the entries is left open.
    EXPECT_EQ(preview[0].object == seen || preview[1].object == seen, true);
    int remembered = 0;
    for (const tAreaPreview& p : preview) remembered += p.remembered && p.x == 30 && p.y == 32;
    EXPECT_EQ(remembered, 1);
    EXPECT_NE(objectPool[seen].flags & OBJF_HOVER, 0u);
    uint32_t mask = 0;
    EXPECT_EQ(spies_->checkTargetArea(0, 30, 31, mask), 1);
    EXPECT_EQ(mask, 0b10u);
    EXPECT_TRUE(spies_->updateAreaPreview(140, 0, 30, 31).empty()) << "another command clears it";
    // The hover mark set by the preview has to go with it, or the building would stay highlighted.
    EXPECT_EQ(objectPool[seen].flags & OBJF_HOVER, 0u);
}

TEST_F(SpyPanel, TheStealListScrollsWithinItsEntriesAndOffersScrollingOnlyAboveFive) {
    for (int r = 1; r <= 7; ++r) tree_->grantResearch(r, 1);
    const uint16_t c = centre(0, 10, 10);
    // Fixes the outcome draw, so the mission fills the steal list whatever the order of the deck.
    nextCard(0, 0);
    spies_->startCreditMission(c, ORDEM_SPY_RESEARCH, 1, 0, 0);
    runUntilPhaseLeaves(c, SPYPHASE_RUNNING);
    ASSERT_EQ(spies_->stealCount(0, 0), 7);
    uint16_t commands[16];
    // Seven entries give three scrolling commands followed by five rows, eight in all. The rows
    // start at 367, which is why that number stands at index 3 here and at index 0 once scrolling
    // is gone.
    ASSERT_EQ(spies_->getStealListCommands(c, commands), 8);
    EXPECT_EQ(commands[0], 372);
    EXPECT_EQ(commands[3], 367);
    EXPECT_EQ(spies_->refreshStealListRows(0, 0), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // Four steps down stop at 2, the last offset that still fills five rows: 7 - 5.
    for (int i = 0; i < 4; ++i) spies_->scrollStealListDown(0, 0);
    EXPECT_EQ(spies_->stealScroll(0), 2);
    EXPECT_EQ(spies_->refreshStealListRows(0, 0), (std::vector<int32_t>{3, 4, 5, 6, 7}));
    spies_->scrollStealListUp(0);
    EXPECT_EQ(spies_->stealScroll(0), 1);
    spies_->dragStealListThumb(0, 0, 50);
    EXPECT_EQ(spies_->stealScroll(0), 1);
    spies_->dragStealListThumb(0, 0, 250);
    EXPECT_EQ(spies_->stealScroll(0), 2);
    // Player 0 now has three of the seven researches himself. The next turn drops them from the
    // list, and the four left fit without an offset.
    for (int r = 1; r <= 3; ++r) tree_->grantResearch(r, 0);
    spies_->espionageTurn(c);  // pruned to 4: no scrolling
    EXPECT_EQ(spies_->stealScroll(0), 0);
    EXPECT_EQ(spies_->getStealListCommands(c, commands), 4);
    EXPECT_EQ(commands[0], 367);
}

TEST_F(SpyPanel, TheCentreModeOffersItsCommandOutsideTheFollowUpOnTheHumanSide) {
    const uint16_t c = centre(0, 10, 10);
    const uint16_t r = centre(1, 20, 20, 46);
    uint16_t commands[4];
    EXPECT_EQ(spies_->getCentreModeCommands(c, commands), 1);
    EXPECT_EQ(commands[0], 154);
    EXPECT_EQ(spies_->getCentreModeCommands(r, commands), 0);
    // Writes the shown phase directly, without running a mission; the command depends on this
    // byte.
    objectPool[c].set<uint8_t>(OFS_SPY_SHOWN, SPYPHASE_FOLLOW_UP);
    EXPECT_EQ(spies_->getCentreModeCommands(c, commands), 0);
    EXPECT_EQ(spies_->getTargetingCommands(commands), 1);
    EXPECT_EQ(commands[0], 155);
}

TEST_F(SpyPanel, TheVictimsReportFollowsTheOperationOutcomeAndIdentification) {
    intelligenceHooks.text = [](int32_t i) {
        // The string is static so that the pointer outlives the lambda. It holds until the next
        // call, which overwrites it.
        static std::string s;
        s = "t" + std::to_string(i);
        return s.c_str();
    };
    table_->info(1)->shared = 1;
    // After the operation come its success, whether the spy was identified, whether something was
    // stolen and whether an ally did it, then the expected text and sound. A successful RESEARCH
    // names the player even without identification, while an unidentified INFO doesn't. An ally
    // who stole nothing gives no report at all.
    struct Case {
        int op;
        bool success, identified, stolen, byAlly;
        const char* text;
        int32_t sound;
    };
    const Case cases[] = {
        {SPYOP_INFO, true, true, false, false, "Rex & Kit t257", 260},
        {SPYOP_INFO, true, false, false, false, "t255", 258},
        {SPYOP_FOG_RB, false, true, false, false, "Rex & Kit t265", 235},
        {SPYOP_SIGHT, false, false, false, false, "t256", 259},
        {SPYOP_INFO, true, false, false, true, "Rex & Kit t272", 273},
        {SPYOP_RESEARCH, true, false, false, false, "Rex & Kit t259", 261},
        {SPYOP_RESEARCH_RB, false, false, false, false, "Rex & Kit t266", 267},
        {SPYOP_RESEARCH, true, false, true, true, "Rex & Kit t271", 272},
        {SPYOP_RESEARCH, true, false, false, true, "", 0},
        {SPYOP_LOCK, true, false, false, false, "Rex & Kit t261", 263},
        {SPYOP_LOCK_RB, false, true, false, false, "Rex & Kit t268", 269},
        {SPYOP_LOCK, false, false, false, false, "t256", 259},
        {SPYOP_ICBM, true, false, false, false, "Rex & Kit t262", 264},
        {SPYOP_ICBM_RB, true, false, false, false, "Rex & Kit t263", 265},
        {SPYOP_ICBM_RB, false, false, false, false, "Rex & Kit t270", 271},
    };
    for (const Case& k : cases) {
        int32_t sound = 0;
        // The 1 is the spying player, whose names open the text.
        EXPECT_EQ(spies_->victimReportText(k.op, k.success, k.identified, 1, k.stolen, k.byAlly, &sound), k.text)
            << k.op << " " << k.success;
        EXPECT_EQ(sound, k.sound) << k.op << " " << k.success;
    }
}

}  // namespace

// Espionage (`cIntelligence`): the tuning of "[INTELLIGENCE]", the outcome
// deck and streak limiter, the missions of the intelligence centres, research
// theft, viruses, and the local player's spy panel, checks and reports.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/save_body.h"
#include "base/tooltip_clip.h"
#include "world/orders/spy_operations.h"

constexpr int kSpyPlayers = 8;
constexpr int kDeckSize = 1000;
constexpr int kStealListSize = 256;
constexpr int kSpyComplete = 25600;  // progress of a finished mission or virus

// Mission phases of a centre (its spyPhase byte).
enum { SPYPHASE_IDLE = 0, SPYPHASE_RUNNING = 1, SPYPHASE_FOLLOW_UP = 2, SPYPHASE_STEAL = 3 };

// Centre fields beside the object record's named ones (types 21, 46): the
// outcome drawn at the start and the target cell.
enum : uint8_t {
    OFS_SPY_SUCCESS = 207,     // uint8
    OFS_SPY_IDENTIFIED = 208,  // uint8
    OFS_SPY_X = 209,           // uint8
    OFS_SPY_Y = 210,           // uint8
};

// The "[INTELLIGENCE]" section: eight int32 values, a count that must be 12,
// and three int32 arrays of that count.
struct tIntelligenceTuning {
    int32_t virusTicks = 0;
    int32_t virusPrice = 0;
    int32_t followUpTicks = 0;
    int32_t lockTicks = 0;
    int32_t sightTicks = 0;
    int32_t areaRadius = 0;
    int32_t fogRadius = 0;
    int32_t identifyChance = 0;
    std::array<int32_t, kSpyOps> opTicks = {};
    std::array<int32_t, kSpyOps> opCost = {};
    std::array<int32_t, kSpyOps> opOdds = {};
};
constexpr size_t kIntelligenceSectionBytes = 36 + 3 * 4 * kSpyOps;

// Reads the section's bytes (as many as the section holds). false, with the
// reason in `error`, when the count is not 12 or an array leaves the bytes;
// `out` is then untouched.
bool parseIntelligenceSection(const uint8_t* data, size_t size, tIntelligenceTuning& out, std::string& error);

// Calls into the interface, the computer player and the screen. Those whose
// empty answer would change a result (aiEvent, sendOrder, and rememberedAt in
// the target check) report when empty (reportEmptyHook, "intelligence.<field>");
// the others only show or draw for the local player, and the debugging
// reveal's empty answer is the normal one.
struct tIntelligenceHooks {
    // A refusal or notice on the message line with an interface sound (a
    // constant of the constants table, 0 none).
    void (*showMessage)(int32_t text, int32_t soundConstant) = nullptr;
    void (*playSound)(int32_t soundConstant) = nullptr;
    // Message boxes about a centre: post one of a kind with a value (the
    // stealable count, whether the missile was taken) or a text; withdraw
    // those of a kind about the centre.
    void (*postBox)(int32_t kind, uint16_t centre, int32_t value, int32_t text) = nullptr;
    void (*withdrawBoxes)(int32_t kind, uint16_t centre) = nullptr;
    void (*setLastEvent)(int x, int y) = nullptr;
    void (*minimapPing)(int x, int y) = nullptr;
    // The victim's report: a text and the sound constant behind it.
    void (*victimReport)(const std::string& text, int32_t soundConstant) = nullptr;
    // Remembered buildings of the local view are refreshed after a reveal.
    void (*refreshRemembered)() = nullptr;
    // The computer player's events (IAEVENT_SPY_RESULT 14, 20 a missile lost).
    void (*aiEvent)(int32_t player, int32_t event, int32_t a, int32_t b, int32_t c) = nullptr;
    // The steal list's rows or the centre's panel need a redraw.
    void (*stealListChanged)() = nullptr;
    // An accepted spy command becomes the centre's pending order (code, cell,
    // operand) with an order marker.
    void (*sendOrder)(uint16_t centre, int code, int x, int y, uint16_t obj) = nullptr;
    // The remembered building at an explored cell out of sight: its type and
    // owner; false when none is remembered there.
    bool (*rememberedAt)(int x, int y, uint16_t* type, int32_t* owner) = nullptr;
    // The debugging reveal: every cell counts as seen.
    bool (*revealAll)() = nullptr;
    // Text by index from the string table; null gives "#<index>".
    const char* (*text)(int32_t index) = nullptr;
};
extern tIntelligenceHooks intelligenceHooks;

constexpr int32_t IAEVENT_SPY_RESULT = 14;
constexpr int32_t IAEVENT_MISSILE_LOST = 20;

// One area-preview record: a building the LOCK would hit.
struct tAreaPreview {
    uint16_t object = 0;
    uint16_t type = 0;
    int x = 0, y = 0;
    bool remembered = false;
};

class cIntelligence {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    // Clears the state, fills and shuffles the deck and places every player's
    // deck position: 1008 draws from rnd.
    cIntelligence();

    // Reads "[INTELLIGENCE]" from the data file; 1 on success, 0 (and the
    // reason in lastError()) when it is missing or refused.
    int load(const std::string& dataFile);
    int loadBytes(const uint8_t* data, size_t size);
    void release();
    const std::string& lastError() const { return error_; }
    const tIntelligenceTuning& tuning() const { return tuning_; }
    void setTuning(const tIntelligenceTuning& t) { tuning_ = t; loaded_ = true; }

    // Durations in turns for the player, shortened for a player with fast build.
    int32_t operationTicks(int op, int32_t player) const;
    int32_t followUpTicks(int32_t player) const;
    int32_t virusBuildTicks(int32_t player) const;
    int32_t operationOdds(int op, int32_t spy, int32_t side, int32_t target) const;

    // The outcome draw for the spying player: 1 success, 0 failure.
    int drawOutcome(int32_t spy, int32_t odds);

    void startCreditMission(uint16_t centre, int code, int32_t target, int x, int y);
    void startVirusMission(uint16_t centre, int code, int32_t target, int x, int y);
    void resolveMission(uint16_t centre);
    void stealResearch(uint16_t centre, int32_t research);
    void pruneStealList(uint16_t centre);
    void cancelMission(uint16_t centre);
    void endMission(uint16_t centre);
    void makeVirus(uint16_t centre, bool fromOrder);
    void cancelVirus(uint16_t centre, int n);
    void resetVirusBuild(uint16_t centre);
    // 0 no building to lock, 1 some (their owners in `mask`), 2 only of
    // players out of the game or hidden.
    int findAreaBuilding(int32_t spy, int x, int y, uint32_t& mask) const;
    void lockAreaBuildings(int32_t spy, int x, int y);
    // The centre's turn: viruses, the running mission, follow-up, steal list.
    void espionageTurn(uint16_t centre);
    // The first missile in flight not friendly to the player and not yet
    // taken over: its index in the list, or -1.
    int hostileMissile(int32_t player) const;

    // --- the local player's panel (no synchronised state changes) ---
    void initPanel();
    int getTargetingCommands(uint16_t* out) const;
    int getCentreModeCommands(uint16_t centre, uint16_t* out) const;
    int getStealListCommands(uint16_t centre, uint16_t* out) const;
    // The refusal text of a command against a target, 0 when it may go.
    int32_t refusalOf(int command, uint16_t centre, uint16_t targetObject, int x, int y, uint32_t* mask) const;
    int issueSpyCommand(int command, uint16_t centre, uint16_t targetObject, int x, int y);
    int issueSpyCommandAtCursor(int command, uint16_t centre, uint16_t hovered, int x, int y);
    int checkTargetArea(int32_t spy, int x, int y, uint32_t& mask) const;
    // The tooltip's lines for the hovered target while a command is chosen.
    std::vector<std::string> tooltipLines(int command, uint16_t centre, uint16_t hovered, int x, int y) const;
    const std::string& refreshIcbmButton(int32_t player, int32_t side);
    const std::string& icbmButtonText() const { return icbmText_; }
    // The rectangle the targeting tooltip stays inside, clipped to the screen.
    void setTooltipClip(int32_t x, int32_t y, int32_t width, int32_t height, int32_t screenWidth,
                        int32_t screenHeight) {
        tooltipClip_ = clipToScreen(x, y, width, height, screenWidth, screenHeight);
    }
    const tTooltipClip& tooltipClip() const { return tooltipClip_; }
    // The buildings a LOCK at the cell would hit (at most 32), as the local
    // player knows them.
    const std::vector<tAreaPreview>& updateAreaPreview(int command, int32_t spy, int x, int y);
    const std::vector<tAreaPreview>& areaPreview() const { return preview_; }
    // The steal list of the local player for a side.
    std::vector<int32_t> refreshStealListRows(int32_t player, int32_t side) const;
    void scrollStealListDown(int32_t player, int32_t side);
    void scrollStealListUp(int32_t side);
    void dragStealListThumb(int32_t player, int32_t side, int percent);
    int32_t stealScroll(int32_t side) const { return (side == 0 || side == 1) ? stealScroll_[side] : 0; }
    // The victim's report text and its sound constant, "" when none is due.
    std::string victimReportText(int op, bool success, bool identified, int32_t spy, bool stolen,
                                 bool byAlly, int32_t* soundConstant) const;

    // --- state ---
    int32_t stealCount(int32_t player, int32_t side) const;
    int32_t stealEntry(int32_t player, int32_t side, int32_t index) const;
    int32_t deckPos(int32_t player) const { return deckPos_[player & 7]; }
    int32_t lastOutcome(int32_t player) const { return lastOutcome_[player & 7]; }
    float streakOdds(int32_t player) const { return streakOdds_[player & 7]; }
    uint8_t deckCard(int i) const { return deck_[i]; }
    struct tStats { int32_t success = 0, fail = 0, enemySuccess = 0, enemyFail = 0; };
    const tStats& stats(int32_t player) const { return stats_[player & 7]; }
    // Test seam: a player's streak state.
    void setStreak(int32_t player, int32_t last, float odds) { lastOutcome_[player & 7] = last; streakOdds_[player & 7] = odds; }
    void setDeckPos(int32_t player, int32_t pos) { deckPos_[player & 7] = pos; }

private:
    bool advance(uint16_t centre, int32_t work, int32_t ticks);
    bool prepareMission(uint16_t centre, int op, int32_t& target, int x, int y);
    void beginMission(uint16_t centre, int op, int32_t target, int x, int y);
    void notifySpy(uint16_t centre, int op, bool success, int32_t value);
    void reportVictim(int32_t victim, int op, bool success, bool identified, int32_t spy, bool stolen);
    void countStats(int32_t spy, int32_t target, bool success);
    void followUp(uint16_t centre, int op);
    void finishMission(uint16_t centre, int op, bool success, int32_t stealable);
    void resolveFog(uint16_t centre, int op, bool success);
    void resolveResearch(uint16_t centre, int op, bool success);
    void resolveSight(uint16_t centre, int op, bool success);
    void resolveLock(uint16_t centre, int op, bool success);
    void resolveIcbm(uint16_t centre, int op, bool success);
    void revealArea(int32_t spy, int x, int y, int sightRadius, int discRadius);
    void destroyMissile(int slot);
    void retargetMissile(int slot, int32_t newOwner, int x, int y);
    int classifyBuilding(uint16_t type, int32_t owner, int32_t spy, uint32_t& mask, int result) const;

    tIntelligenceTuning tuning_;
    bool loaded_ = false;
    std::string error_;
    std::array<uint8_t, kDeckSize> deck_ = {};
    std::array<int32_t, kSpyPlayers> deckPos_ = {};
    std::array<int32_t, kSpyPlayers> lastOutcome_ = {};
    std::array<float, kSpyPlayers> streakOdds_ = {};
    std::array<tStats, kSpyPlayers> stats_ = {};
    std::vector<uint8_t> stealList_;  // [player][side][256]
    std::array<int32_t, kSpyPlayers * 2> stealCount_ = {};
    std::array<int32_t, 2> stealScroll_ = {};
    std::string icbmText_;
    int32_t icbmShownOdds_ = -2;
    std::vector<tAreaPreview> preview_;
    tTooltipClip tooltipClip_{};
};

extern cIntelligence* intelligence;

// 1 when the intelligence centre works (ST_INTELLIGENCE, not locked).
int intelligenceCentreActive(uint16_t centre);
// Installs the world's hooks that espionage answers.
void installIntelligenceHooks();

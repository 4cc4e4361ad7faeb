// The research tree of both sides: the research records of "[RESEARCH]", the
// command requirements of "[RESEARCH_BUTTON]" (both read at start-up and kept
// until shutdown), and per player and research the battle state: allowed or
// forbidden, progress, completed, available.
//
// Almost every rule of the game asks isCompleted() whether an upgrade, unit
// type, ability or command is unlocked. Research ids and players from outside
// (maps, messages, triggers, saved games) are checked by every operation here:
// an id without a record or a player outside 0..7 is refused (no-op, 0 or -1).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/save_body.h"

static_assert(std::endian::native == std::endian::little,
              "research records are kept in memory as the data file holds them, little-endian");

constexpr int32_t kMaxResearch = 256;
constexpr int32_t kMaxResearchButtons = 512;
constexpr int32_t kResearchPlayers = 8;
constexpr int32_t kMaxPrerequisites = 20;
constexpr int32_t kMaxResearchUnitTypes = 10;
constexpr int32_t kResearchRecordSize = 75;
constexpr int32_t kResearchButtonIds = 4;
// The largest price whose progress (price << 16) fits the slot's int32.
constexpr int32_t kMaxResearchPrice = 32767;

// Bits of tResearchSlot::flags.
constexpr uint8_t RSF_ALLOWED = 0x01;
constexpr uint8_t RSF_COMPLETED = 0x02;
constexpr uint8_t RSF_AVAILABLE = 0x04;
constexpr uint8_t RSF_SKIP_MASK = 0xF0;   // skipped-advice counter of the research advice

// Values of setResearchState (the trigger action) and of the map's research bytes.
constexpr int32_t RSTATE_ALLOW = 0;
constexpr int32_t RSTATE_COMPLETE = 1;
constexpr int32_t RSTATE_FORBID = 255;

// Research ids with a meaning of their own in the rules of this module.
constexpr int32_t RESEARCH_REFINERY_CHARGE = 26;

#pragma pack(push, 1)

// A research record, as "[RESEARCH]" holds it (75 bytes).
struct tResearchInfo {
    uint32_t nameOffset;          // 0  offsets into the text blob
    uint32_t listTextOffset;      // 4  shown in the lab lists
    uint32_t thirdTextOffset;     // 8
    uint16_t price;               // 12 credits
    int32_t duration;             // 14 turns
    int32_t prereqCount;          // 18 0..20
    uint8_t prereqs[kMaxPrerequisites];   // 22 research ids
    uint16_t priority;            // 42
    int32_t effect;               // 44 effect value read by the rules
    uint8_t reserved;             // 48
    uint8_t labKind;              // 49 0 or 1
    int32_t unitTypeCount;        // 50 0..10
    uint16_t unitTypes[kMaxResearchUnitTypes];  // 54
    uint8_t defaultState;         // 74 bit 0 allowed, bit 1 completed (built-in game types)
};

// Research ids that must all be completed before an interface command is
// enabled; -1 ends the list early (16 bytes).
struct tResearchButton {
    int32_t research[kResearchButtonIds];
};

// Per player and research (6 bytes; saved games store the whole table).
struct tResearchSlot {
    int32_t progress;             // credits spent, 16.16, at most price << 16
    uint8_t percent;              // 1..100 once started, 0 before
    uint8_t flags;                // RSF_*
};

#pragma pack(pop)

static_assert(sizeof(tResearchInfo) == kResearchRecordSize);
static_assert(offsetof(tResearchInfo, price) == 12);
static_assert(offsetof(tResearchInfo, duration) == 14);
static_assert(offsetof(tResearchInfo, prereqCount) == 18);
static_assert(offsetof(tResearchInfo, prereqs) == 22);
static_assert(offsetof(tResearchInfo, priority) == 42);
static_assert(offsetof(tResearchInfo, effect) == 44);
static_assert(offsetof(tResearchInfo, labKind) == 49);
static_assert(offsetof(tResearchInfo, unitTypeCount) == 50);
static_assert(offsetof(tResearchInfo, unitTypes) == 54);
static_assert(offsetof(tResearchInfo, defaultState) == 74);
static_assert(sizeof(tResearchButton) == 16);
static_assert(sizeof(tResearchSlot) == 6);

constexpr int32_t kResearchSlotTableSize = int32_t(sizeof(tResearchSlot)) * kResearchPlayers * kMaxResearch;
static_assert(kResearchSlotTableSize == 12288);

// Calls into work that lies above the research tree (the lab objects, the
// economy's credits, the guard map, the interface). Each may be null;
// the tree then does only its own part, as each line says. An empty hook whose
// neutral answer would change a result is reported (reportEmptyHook, name
// "researchTree.<field>"); only the interface hooks (labListChanged,
// markLabPanelDirty) stay silent.
struct tResearchTreeHooks {
    // The owner of `lab` when it is a lab in ST_RESEARCH, else -1.
    // Null: no lab can start research.
    int32_t (*labPlayer)(uint16_t lab) = nullptr;
    // The owner byte of any object, -1 for none. Null: -1.
    int32_t (*objectPlayer)(uint16_t id) = nullptr;
    // 1 while the lab works on a research (its researching byte).
    int (*labIsResearching)(uint16_t lab) = nullptr;
    // Puts the lab on `target` with `step` as the research paid for now: clears
    // its may-take-waiting-order flag (0x2000), sets its redraw bits and flag
    // bit 30, stores target and step, researching = 1, current order
    // {ORDEM_RESEARCH, 0, 0, target}, and the panel's shown copies when the lab
    // has no queued order and no command of its own in flight.
    void (*beginLabResearch)(uint16_t lab, int32_t target, int32_t step) = nullptr;
    // Automatic research = 1 on the lab, with the shown copies as above.
    void (*setLabAutomatic)(uint16_t lab) = nullptr;
    // The lab's power rate e in 0..256: received x 256 / demand (256 without a
    // demand), clamped by its damage level. Null: 256.
    int32_t (*labPowerRate)(uint16_t lab) = nullptr;
    // The economy: credits the player may spend (cEconomy::available), a
    // CRED_RESEARCH debit, and a research shortfall booked in the history
    // windows (cEconomy::bookShortfall). Null available: research is free.
    int32_t (*availableCredits)(int32_t player) = nullptr;
    void (*debitResearch)(int32_t player, int32_t credits) = nullptr;
    void (*bookResearchShortfall)(int32_t player, int32_t credits) = nullptr;
    // A research that raises weapon ranges was completed: re-register the guard
    // ranges of the player's units of the two types.
    void (*reregisterGuards)(int32_t player, int32_t typeA, int32_t typeB) = nullptr;
    // Research 26 was completed and the player's type-12 building is `building`:
    // when it is in ST_REFINING its charge becomes full (100 << 16), and for the
    // local player strings[454] is shown without sound, added to the message
    // history and the minimap pings the building's cell (forced).
    void (*refineryResearchDone)(int32_t player, uint16_t building) = nullptr;
    // 1 when the intelligence centre `centre` is in ST_INTELLIGENCE and not locked.
    int (*intelligenceCentreActive)(uint16_t centre) = nullptr;
    // The local player's research state changed: when the interface shows one
    // of the two lab modes (13, 14), rebuild the list of `labKind`.
    void (*labListChanged)(int32_t labKind) = nullptr;
    // Mark the lab panel rectangle dirty (16-bit constants 80..83).
    void (*markLabPanelDirty)() = nullptr;
};
extern tResearchTreeHooks researchTreeHooks;

// Research needed before a unit type can be made (types 0..51; 0 none).
int32_t requiredResearchForType(int32_t type);
// The research a unit type is tied to on the lab's upgrade pages: the unit
// kinds' own for 0..48, the production table's for the types past them (0
// for a type without one), so no type reads outside either table.
int32_t researchTiedToUnitType(int32_t type);

class cResearchTree {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    cResearchTree();
    ~cResearchTree() { release(); }
    cResearchTree(const cResearchTree&) = delete;
    cResearchTree& operator=(const cResearchTree&) = delete;

    // --- loading ---
    // Loads "[RESEARCH]" and "[RESEARCH_BUTTON]" of the data file; 1 on
    // success, 0 when either fails (start-up then stops with strings[31]).
    // Start-up writes the step's log line; the loaders log only a refusal.
    int load(const std::string& dataFilePath);
    // Reads the research records (clearing the tree first) and computes
    // averageRate; 0 when the section is missing, short or out of range, or
    // the text blob cannot be allocated (the reason is logged).
    int loadResearch(const std::string& dataFilePath, const char* tag);
    // Reads the button requirements; records not in the file need nothing.
    int loadButtons(const std::string& dataFilePath, const char* tag);
    // Frees the text blob; no records or buttons are left.
    void release();

    // --- battle state ---
    // Resets every player's slots for a new battle: with useDefaults the
    // records' default states, otherwise the map's research bytes of each
    // player (mapResearch[p], kMaxResearch bytes: 0 allow, 1 complete,
    // 255 forbid, other values keep). Players from playerCount on are cleared.
    void resetForBattle(int useDefaults, int32_t playerCount, const uint8_t* const* mapResearch);
    // The same for the players of the player table (`players`).
    void resetForBattle(int useDefaults);
    void updateAvailability(int32_t player);
    void setResearchState(int32_t research, int32_t state, int32_t player);
    void completeResearch(int32_t research, int32_t player);
    void grantResearch(int32_t research, int32_t player);
    void setProgress(int32_t research, int32_t progress, int32_t player);
    // The research advice's skipped-advice counter (flag bits 4..7), 0..15.
    void setSkipCounter(int32_t research, int32_t player, int32_t counter);

    // --- questions ---
    // 1 when the research is allowed and completed for the player; research 0
    // never is. Inline: almost every rule asks it.
    int isCompleted(int32_t research, int32_t player) const {
        if (research == 0 || !validResearch(research) || !validPlayer(player)) return 0;
        return flagsCompleted(slots_[player][research].flags) ? 1 : 0;
    }
    int isAllowed(int32_t research, int32_t player) const;
    int isAvailable(int32_t research, int32_t player) const;
    int32_t progressPercent(int32_t research, int32_t player) const;
    int32_t researchDuration(int32_t research, int32_t player) const;
    int32_t remainingCredits(int32_t research, int32_t player) const;
    int32_t remainingCreditsForObject(int32_t research, uint16_t object) const;
    // The progress a lab of the player adds per turn, 16.16 credits:
    // price x (res x 256 / 100) x powerRate / duration.
    int32_t researchRate(int32_t research, int32_t player, int32_t powerRate) const;
    // Turns until the lab finishes the research at its current rate; -1 when
    // the rate is 0.
    int32_t remainingTicks(int32_t research, uint16_t lab) const;
    int32_t nextStepToward(int32_t target, int32_t player) const;
    int32_t listStealableResearch(int32_t spy, int32_t target, int32_t labKind, uint8_t* out,
                                  int32_t capacity) const;
    int32_t spyLevel(int32_t player, int32_t side) const;
    int32_t counterSpyLevel(int32_t player, int32_t side) const;
    int32_t spyFactor(int32_t player, int32_t side) const;
    int32_t counterSpyFactor(int32_t player) const;
    int32_t requiredResearch(int32_t unitType) const { return requiredResearchForType(unitType); }
    int unitTypeUnlocked(int32_t unitType, int32_t player) const;
    int buttonRequirementsMet(int32_t command, int32_t player) const;
    int buttonForbidden(int32_t command, int32_t player) const;
    // The first research of the command's list that the player has not
    // completed; -1 when none is missing.
    int32_t firstMissingResearch(int32_t command, int32_t player) const;
    int hasOpenResearch(int32_t player, int32_t labKind) const;

    // --- labs ---
    // One turn of a lab's research on `research` for `player` at power rate
    // powerRate: adds the rate (capped at the price), pays the whole credits
    // crossed or, when the player cannot, books a shortfall and makes no
    // progress. Returns 0 no progress (short of credits), 1 progressed,
    // 2 completed (also when it was completed before: nothing is paid again).
    int advanceResearch(int32_t research, int32_t player, int32_t powerRate);
    void startLabResearch(uint16_t lab, int32_t research);
    void setAutoResearch(uint16_t lab, int32_t research);

    // --- the lab panel's upgrade flags ---
    // upgradeDone of commands 432..495: 1 when no open research of the local
    // player applies to the command's unit types.
    void refreshUpgradeFlags();
    uint8_t upgradeDone(int32_t command) const;

    // --- records ---
    int32_t researchCount() const { return researchCount_; }
    int32_t buttonCount() const { return buttonCount_; }
    int32_t averageRate() const { return averageRate_; }
    // Null for an id without a record.
    const tResearchInfo* record(int32_t research) const;
    // The record's texts; "" for an id without a record.
    const char* name(int32_t research) const;
    const char* listText(int32_t research) const;
    const char* thirdText(int32_t research) const;
    int32_t effectValue(int32_t research) const;
    const tResearchButton* button(int32_t command) const;
    // Null for an id without a record or a player outside 0..7.
    const tResearchSlot* slot(int32_t research, int32_t player) const;

    // --- saved games ---
    // The whole slot table, kResearchSlotTableSize bytes.
    const tResearchSlot* slotTable() const { return &slots_[0][0]; }
    // Restores the slot table from a saved game; 0 (nothing changed) when the
    // size is wrong or a progress lies outside 0..price << 16.
    int restoreSlots(const void* bytes, int32_t size);

private:
    // A saved slot table whose progress values fit their research's price.
    bool slotBytesSound(const void* bytes, int32_t size) const;
    // The first slot (player * kMaxResearch + research) whose progress lies
    // outside 0 .. its research's price, -1 when every one is sound.
    int32_t unsoundSlot(const void* bytes, int32_t size) const;
    bool validResearch(int32_t research) const { return research >= 0 && research < researchCount_; }
    static bool validPlayer(int32_t player) { return player >= 0 && player < kResearchPlayers; }
    tResearchSlot& slotRef(int32_t research, int32_t player) { return slots_[player][research]; }
    bool flagsCompleted(uint8_t flags) const {
        return (flags & (RSF_ALLOWED | RSF_COMPLETED)) == (RSF_ALLOWED | RSF_COMPLETED);
    }
    const char* text(uint32_t offset) const;
    void afterStateChange(int32_t research, int32_t player);
    int32_t countCompleted(int32_t first, int32_t last, int32_t player) const;
    int32_t researchLevel(int32_t player) const;
    int32_t localPlayer() const;
    // The owner answers of the hooks; -1 when the hook is empty (reported).
    static int32_t labPlayer(uint16_t lab);
    static int32_t objectPlayer(uint16_t id);

    tResearchInfo records_[kMaxResearch];
    tResearchSlot slots_[kResearchPlayers][kMaxResearch];
    tResearchButton buttons_[kMaxResearchButtons];
    uint8_t upgradeDone_[64];
    char* textBlob_ = nullptr;
    int32_t textBlobSize_ = 0;
    int32_t researchCount_ = 0;
    int32_t buttonCount_ = 0;
    int32_t averageRate_ = 0;
};

extern cResearchTree* researchTree;

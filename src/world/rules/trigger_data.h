// The scenario's trigger data: the store of the hero records, trigger unit
// groups and the trigger and item pools read from a scenario map's trigger block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/save_body.h"
#include "objects/voice_lines.h"
#include "world/map/hero_records.h"
#include "world/map/map_cursor.h"
#include "world/rules/trigger_state.h"

constexpr int kTriggerGroups = 8;
constexpr int kGroupUnits = 128;
constexpr size_t kTriggerRecordBytes = 139;
constexpr size_t kTriggerItemBytes = 29;

struct tUnitGroup {
    uint16_t ids[kGroupUnits] = {};
    int32_t count = 0;
};

// A trigger of the pool (runtime form; the map's 139-byte record is decoded).
struct tTrigger {
    uint16_t next = 0, firstCondition = 0, firstAction = 0, players = 0;
    uint8_t isExec = 0, conditionCount = 0, actionCount = 0;
};
// A condition or action: bytes 4..28 of the map record kept as they stand, the
// text as an offset into the text blob (-1 none).
struct tTriggerItem {
    uint16_t next = 0, trigger = 0;
    uint8_t body[25] = {};
    int32_t textOffset = -1;
};

// The scenario's triggers, their items and texts, and (from tTriggerState) the
// switches, counters, timers, results and flag areas they read and write.
class cTriggers : public tTriggerState {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    // Continues the world checksum over the synchronised part of this state.
    uint64_t syncChecksum(uint64_t h) const;
    // Clears groups and heroes and takes the 544-byte hero block; unit ids 0.
    void loadHeroes(const uint8_t* block);
    // The built-in trigger set of game types 1..4 (victory and defeat rules),
    // built after the standard start.
    void buildStandardRules(int32_t gameType);
    // The string-table text of the objective the built-in rules of game
    // type 1..4 give every player (what the set-up describes them by); -1
    // for another type.
    static int32_t standardObjectiveText(int32_t gameType);
    // The trigger block at the cursor, which moves past it. Refused (false,
    // `error` says why) when a count, a list length or a text leaves the block
    // or the pools it sizes; the pools are then left as they were.
    bool load(tMapCursor& in, std::string& error);
    // Empty pools with room for n triggers and m items (record 0 unused).
    // Also clears switches, counters, flag areas and stops every timer.
    void allocate(int32_t n, int32_t m);
    void addGroupUnit(int group, uint16_t id);
    void setHeroUnit(int hero, uint16_t id);
    uint16_t addTrigger(uint16_t playerMask);
    uint16_t addCondition(uint16_t trigger) { return addItem(trigger, false); }
    uint16_t addAction(uint16_t trigger) { return addItem(trigger, true); }

    // --- evaluation, conditions, timers and results ---
    // One evaluation of every trigger for every player of its mask.
    void evaluate();
    // 0 or 1: condition `item` for the evaluated player.
    int testCondition(uint16_t item, int32_t player);
    // Once per turn: every running timer above 0 counts down by one.
    void tickTimers();
    // "mm:ss" of timer n ("00:00" stopped or out of range) in timerText, copied
    // to `dest` (room for kTimerTextBytes) when given.
    const char* formatTimer(int32_t timer, char* dest = nullptr);
    uint16_t packCampaignSwitches() const;
    void unpackCampaignSwitches(uint16_t word);
    void checkFlagAreas();
    void flagAreaCentre(int32_t player, int32_t& x, int32_t& y) const;
    void resolveResults();
    // After an evaluation of a scenario game that a player has left: when
    // the players still in it are all allies and a human plays among them,
    // they win (see the .cpp).
    void winForThoseWhoStay();
    // Player masks: the playing players a mask names (out[8]), and the first
    // of them (kNoTriggerPlayer when none; the event bit gives `player` as is).
    void playerSet(uint16_t mask, int32_t player, bool out[kTriggerPlayers]) const;
    int32_t firstPlayer(uint16_t mask, int32_t player) const;
    // 0 no match, 1 a match, or the carried box or flag for selectors 72..80.
    uint16_t matchesSelector(uint16_t object, uint16_t selector, int32_t player) const;
    // The fields and the text ("" when none) of an item.
    tItemFields fields(uint16_t item) const { return tItemFields::decode(itemPool[item].body); }
    const char* itemText(uint16_t item) const;

    // --- hero voices ---
    // The next selection, order or attack line of hero record `hero` as a
    // sound id (the line plus battle constant 274), kNoVoice when it has none.
    // An order line also moves the attack cursor past the same line, and the
    // other way round.
    uint16_t nextHeroSelectSound(int hero);
    uint16_t nextHeroOrderSound(int hero);
    uint16_t nextHeroAttackSound(int hero);
    // True when the record has any voice lines (a hero without them speaks
    // with its type's).
    bool heroHasVoices(int hero) const;

    // --- actions (built with the action codes) ---
    // 1 for TRIGACT_PRESERVE, 0 otherwise.
    int runAction(uint16_t item, int32_t player);

    tUnitGroup groups[kTriggerGroups];
    tHeroInfo heroes[kHeroRecords] = {};
    // The local player's place in each hero's three voice lists. Only lines
    // that are heard move them, so they stay out of tTriggerState (and the
    // world checksum).
    uint8_t heroVoiceCursor[kHeroRecords][kVoiceLists] = {};
    std::vector<tTrigger> triggerPool;
    std::vector<tTriggerItem> itemPool;
    std::vector<char> textBlob;
    uint16_t firstTrigger = 0, freeTrigger = 1, freeItem = 1;
    uint16_t lastTrigger = 0;  // the end of the trigger list, where new triggers go
    int32_t triggerCount = 0, itemCount = 0;

private:
    uint16_t addItem(uint16_t trigger, bool action);
    tVoiceList heroVoiceList(int hero, int list);
    uint16_t nextHeroSound(int hero, int list, int other);
    // Evaluation's passes and the result steps.
    void conditionPass();
    void actionPass();
    void flagTaken(int32_t taker, int32_t owner, uint16_t flag, bool carried);
    void destroyCapturedPlayers();
    void loses(int32_t player, bool announced);
    void wins(int32_t player);
};

extern cTriggers* triggers;

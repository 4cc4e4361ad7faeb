// The built-in trigger sets of the skirmish and multiplayer game types 1..4:
// one victory rule for all, defeat rules, a diplomacy lock and a flag capture.
#include <algorithm>
#include <cstring>

#include "base/string_table.h"
#include "world/map/locations.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"

namespace {

constexpr size_t kRuleTextBytes = 1024;
constexpr uint8_t kResultPicture = 52;
constexpr int32_t kTenMinutesTimer = 1;

// Fills one trigger set item by item. Everything it adds is addressed to TRIGPL_EVENT_PLAYER, so
// one shared trigger can be evaluated for each player in its mask and acts on that player.
class RuleBuilder {
public:
    explicit RuleBuilder(cTriggers& t) : t_(t) {}

    uint16_t trigger(uint16_t mask) { return t_.addTrigger(mask); }

    // `f` is a copy, so setting playersA here leaves the caller's fields alone. Index 0 means no
    // item was added, and the condition is dropped.
    void condition(uint16_t trig, tItemFields f) {
        const uint16_t i = t_.addCondition(trig);
        if (i == 0) return;
        f.playersA = TRIGPL_EVENT_PLAYER;
        f.encode(t_.itemPool[i].body);
    }

    // `textIndex` < 0: no text.
    void action(uint16_t trig, tItemFields f, int32_t textIndex = -1) {
        const uint16_t i = t_.addAction(trig);
        if (i == 0) return;
        // The high bit is set on actions only; conditions keep their plain code.
        f.kind = uint8_t(f.kind | 0x80);
        f.playersA = TRIGPL_EVENT_PLAYER;
        f.encode(t_.itemPool[i].body);
        if (textIndex >= 0) t_.itemPool[i].textOffset = copyText(textIndex);
    }

private:
    // Into the 1,024-byte blob, cut to what is left and always terminated.
    int32_t copyText(int32_t index) {
        const char* s = strings ? (*strings)[index] : "";
        const size_t at = t_.textBlob.size();
        if (at >= kRuleTextBytes) return -1;
        // One byte is held back for the terminator: with 1,000 bytes used, at most 23 characters
        // fit. A missing string table still stores an empty text.
        const size_t len = std::min(std::strlen(s), kRuleTextBytes - at - 1);
        t_.textBlob.insert(t_.textBlob.end(), s, s + len);
        t_.textBlob.push_back(0);
        return int32_t(at);
    }
    cTriggers& t_;
};

tItemFields code(uint8_t c) {
    tItemFields f;
    f.kind = c;
    return f;
}

// What `value` and `valueByte` mean depends on the code: a timer index, an objective number or a
// unit count for the first, a state or rate for the second.
tItemFields withValue(uint8_t c, int32_t value, uint8_t valueByte = 0) {
    tItemFields f = code(c);
    f.value = value;
    f.valueByte = valueByte;
    return f;
}

tItemFields result(uint8_t c) {
    tItemFields f = code(c);
    // setResult copies `op` into the player's resultCode.
    f.op = kResultPicture;
    return f;
}

// Nobody of the selector's units left on the whole map.
tItemFields noneLeft(uint16_t selector) {
    // Location and count keep the defaults of tItemFields, and the rule relies on them.
    tItemFields f = code(TRIGCOND_BRING);
    f.selector = selector;
    f.comparison = 1;
    return f;
}

tItemFields tenMinutes() {
    tItemFields f = withValue(TRIGACT_SET_TIMER_CODE, kTenMinutesTimer);
    f.minutes = 10;
    return f;
}

// One bit per player: with players 0 and 2 playing the mask is 5. It is taken once, when the set
// is built.
uint16_t playingMask() {
    uint16_t mask = 0;
    for (int32_t i = 0; i < std::min<int32_t>(players->count(), kTriggerPlayers); ++i)
        if (players->battleStatus(i) == PLSTATUS_PLAYING) mask = uint16_t(mask | (1u << i));
    return mask;
}

// Trigger 1 of every set: all players still in the game allied.
void victoryRule(RuleBuilder& b, uint16_t mask, int32_t text) {
    const uint16_t t = b.trigger(mask);
    b.condition(t, withValue(TRIGCOND_ALL_ALLIED, 0, 0));
    b.action(t, result(TRIGACT_VICTORY_CODE), text);
    // Value 1 is objective slot 0, since setObjective subtracts one. The state byte is 2 here, 3
    // on defeat and 1 when the objective is first posted.
    b.action(t, withValue(TRIGACT_OBJECTIVE_STATE_CODE, 1, 2));
}

void defeatRule(RuleBuilder& b, uint16_t mask, std::initializer_list<tItemFields> conditions, int32_t text) {
    const uint16_t t = b.trigger(mask);
    for (const tItemFields& c : conditions) b.condition(t, c);
    // setResult changes a player's result only while it is BAT_CONTINUE, so an earlier victory
    // stands.
    b.action(t, result(TRIGACT_DEFEAT_CODE), text);
    b.action(t, withValue(TRIGACT_OBJECTIVE_STATE_CODE, 1, 3));
}

void objectiveRule(RuleBuilder& b, uint16_t mask, int32_t text, bool lockDiplomacy) {
    const uint16_t t = b.trigger(mask);
    b.condition(t, code(TRIGCOND_ALWAYS));
    // The zero byte turns the lock on: setPlayerOption stores `valueByte == 0` in diplomacyLocked.
    if (lockDiplomacy) b.action(t, withValue(TRIGACT_PLAYER_OPTION_A_CODE, 0, 0));
    b.action(t, tenMinutes());
    b.action(t, withValue(TRIGACT_OBJECTIVE_TEXT_CODE, 1), text);
    b.action(t, withValue(TRIGACT_OBJECTIVE_STATE_CODE, 1, 1));
}

// Waits on the timer that tenMinutes() starts, so a set using this rule also needs the trigger
// that runs that action. The 3 is an index into kRevoltRates.
void revoltRule(RuleBuilder& b, uint16_t mask, bool clearStatus) {
    const uint16_t t = b.trigger(mask);
    b.condition(t, withValue(TRIGCOND_TIMER_EXPIRED, kTenMinutesTimer));
    if (clearStatus) b.action(t, code(TRIGACT_STATUS_CLEAR_CODE));
    b.action(t, withValue(TRIGACT_ABO_REVOLT_CODE, 0, 3));
}

void flagGameRules(RuleBuilder& b, uint16_t mask) {
    victoryRule(b, mask, 451);
    defeatRule(b, mask, {noneLeft(SEL_ANY)}, 449);
    const uint16_t t = b.trigger(mask);
    b.condition(t, code(TRIGCOND_ALWAYS));
    b.action(t, tenMinutes());
    b.action(t, code(TRIGACT_STATUS_OBJECTIVE_CODE), 452);
    b.action(t, withValue(TRIGACT_STATUS_TIMER_CODE, kTenMinutesTimer));
    b.action(t, withValue(TRIGACT_OBJECTIVE_TEXT_CODE, 1), cTriggers::standardObjectiveText(4));
    b.action(t, withValue(TRIGACT_OBJECTIVE_STATE_CODE, 1, 1));
    revoltRule(b, mask, true);
    // Ten minutes in, every player still playing gets a flag on his start
    // cell and a 3 x 3 area around it.
    for (int32_t i = 0; i < std::min<int32_t>(players->count(), kTriggerPlayers); ++i) {
        if (players->battleStatus(i) != PLSTATUS_PLAYING) continue;
        const tPlayerInfo* info = players->info(i);
        // Start 5 gives an area of 4..6 with the flag on 5. Near the edge the clamp shifts both:
        // start 1 gives 1..3 and the flag on 2.
        const int32_t x = std::max(1, info->startX - 1), y = std::max(1, info->startY - 1);
        const int32_t area = locations ? locations->add(x, y, 3, 3) : 0;
        // createUnits draws a random cell of its location; a single-cell location leaves it no
        // choice.
        const int32_t cell = locations ? locations->add(x + 1, y + 1, 1, 1) : 0;
        // The locations differ per player, so each gets his own trigger with a one-bit mask.
        const uint16_t own = b.trigger(uint16_t(1u << i));
        b.condition(own, withValue(TRIGCOND_TIMER_EXPIRED, kTenMinutesTimer));
        tItemFields flagArea = withValue(TRIGACT_FLAG_AREA_CODE, 0);
        flagArea.location = uint8_t(area);
        b.action(own, flagArea);
        tItemFields flag = withValue(TRIGACT_CREATE_UNITS_CODE, 1);
        flag.location = uint8_t(cell);
        flag.selector = SEL_FLAG;
        b.action(own, flag);
    }
}

}  // namespace

int32_t cTriggers::standardObjectiveText(int32_t gameType) {
    switch (gameType) {
        case 1: case 2: return 475;
        case 3: return 450;
        case 4: return 453;
        // A negative index makes RuleBuilder::action attach no text.
        default: return -1;
    }
}

void cTriggers::buildStandardRules(int32_t gameType) {
    if (!players || gameType < 1 || gameType > 4) return;
    const uint16_t mask = playingMask();
    RuleBuilder b(*this);
    if (gameType == 3) {
        // Conditions plus actions per rule: victory 3, defeat 3, objective 4, revolt 2.
        allocate(4, 12);
        victoryRule(b, mask, 448);
        defeatRule(b, mask, {noneLeft(SEL_ANY)}, 449);
        objectiveRule(b, mask, standardObjectiveText(gameType), false);
        revoltRule(b, mask, false);
        return;
    }
    if (gameType == 4) {
        const int32_t n = players->count();
        // The shared rules take 4 triggers and 15 items, each flag trigger 3 more items. Players
        // not playing are counted too, so this is an upper bound.
        allocate(n + 4, 3 * n + 15);
        // Must come before flagGameRules, which adds the flag locations.
        if (locations) locations->reset();
        flagGameRules(b, mask);
        return;
    }
    // 3 + 4 + 3 + 4 + 2 items; the diplomacy lock of type 2 is the seventeenth.
    allocate(5, gameType == 2 ? 17 : 16);
    tItemFields fiveMinutes = code(TRIGCOND_ELAPSED);
    fiveMinutes.minutes = 5;
    victoryRule(b, mask, 473);
    // Losing all buildings is paired with five minutes elapsed; the next rule, for having nothing
    // left at all, has no such delay.
    defeatRule(b, mask, {noneLeft(SEL_BUILDING), fiveMinutes}, 474);
    defeatRule(b, mask, {noneLeft(SEL_ANY)}, 449);
    objectiveRule(b, mask, standardObjectiveText(gameType), gameType == 2);
    revoltRule(b, mask, false);
}

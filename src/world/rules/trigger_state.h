// The scenario state that triggers read and write (switches, counters,
// countdown timers, per-player results, flag areas, evaluation's fired table)
// and the field view of a condition or action item.
#pragma once
#include <cstdint>
#include <cstring>

#include "base/byte_codec.h"
#include "world/map/unit_selectors.h"

constexpr int kTriggerTimers = 32;
constexpr int kTriggerCounters = 32;
constexpr int kTriggerSwitchCount = 256;
constexpr int kTriggerPlayers = 8;
constexpr int kFiredTriggers = 256;     // trigger indexes the fired table holds
constexpr int kTimerTextBytes = 9;      // "mm:ss" and room to spare, with the end
constexpr int kCarriedSwitchFirst = 240;  // switches 240..255 travel between maps
constexpr int kNoTriggerPlayer = 8;     // firstPlayer's "nobody"
constexpr int32_t kTurnsPerSecond = 5;  // of game time

// Per-player results of one evaluation.
constexpr uint8_t BAT_VITORIA = 0;
constexpr uint8_t BAT_DERROTA = 1;
constexpr uint8_t BAT_CONTINUE = 2;

// Player mask bits beyond players 0..7.
constexpr uint16_t TRIGPL_EVENT_PLAYER = 0x100;
constexpr uint16_t TRIGPL_ALL = 0x1000;

// Condition codes (bits 0..6 of an item's kind).
enum : uint8_t {
    TRIGCOND_CREDITS = 1, TRIGCOND_STANCE, TRIGCOND_BRING, TRIGCOND_MOST_AT, TRIGCOND_FEWEST_AT,
    TRIGCOND_BOUGHT, TRIGCOND_COUNTER, TRIGCOND_TIMER_EXPIRED, TRIGCOND_MOST_CREDITS, TRIGCOND_MOST_KILLS,
    TRIGCOND_KILLS, TRIGCOND_FEWEST_CREDITS, TRIGCOND_FEWEST_KILLS, TRIGCOND_ALWAYS, TRIGCOND_OPPONENTS,
    TRIGCOND_DEATHS, TRIGCOND_RESEARCHED, TRIGCOND_SWITCH, TRIGCOND_ELAPSED, TRIGCOND_TRANSFERRED,
    TRIGCOND_SOLD, TRIGCOND_PLAYER_STATE, TRIGCOND_COUNTERS_COMPARE, TRIGCOND_ALL_ALLIED,
    TRIGCOND_CRITTERS_AT, TRIGCOND_DIFFICULTY,
};

// The action codes the built-in rule sets and the results use (the actions
// module names the rest).
enum : uint8_t {
    TRIGACT_CREATE_UNITS_CODE = 2, TRIGACT_DEFEAT_CODE = 3, TRIGACT_SET_TIMER_CODE = 4,
    TRIGACT_OBJECTIVE_TEXT_CODE = 9, TRIGACT_OBJECTIVE_STATE_CODE = 10, TRIGACT_PRESERVE_CODE = 15,
    TRIGACT_VICTORY_CODE = 19, TRIGACT_STATUS_OBJECTIVE_CODE = 20, TRIGACT_STATUS_TIMER_CODE = 21,
    TRIGACT_STATUS_CLEAR_CODE = 23, TRIGACT_ABO_REVOLT_CODE = 35, TRIGACT_PLAYER_OPTION_A_CODE = 39,
    TRIGACT_FLAG_AREA_CODE = 40,
};

struct tFlagArea {
    uint8_t location = 0;  // 0: no flag area
    uint8_t sw = 0;        // switch set by a capture; 0: the capture defeats the flag's owner
};

// The fields of a condition or action (bytes 4..28 of its map record, kept
// in tTriggerItem::body), decoded by value.
struct tItemFields {
    uint8_t kind = 0;  // bits 0..6 the code, bit 7 set on actions
    uint16_t playersA = 0, playersB = 0, selector = 0;
    uint8_t location = 0, location2 = 0, research = 0, valueByte = 0, op = 0;
    uint8_t minutes = 0, seconds = 0, comparison = 0, index = 0, perPlayer = 0;
    int32_t value = 0;

    uint8_t code() const { return kind & 0x7F; }
    static tItemFields decode(const uint8_t* body) {
        tItemFields f;
        f.kind = body[0];
        f.playersA = loadLe<uint16_t>(body + 1);
        f.playersB = loadLe<uint16_t>(body + 3);
        f.selector = loadLe<uint16_t>(body + 5);
        f.location = body[7];
        f.location2 = body[8];
        f.research = body[9];
        f.valueByte = body[10];
        f.op = body[11];
        f.minutes = body[12];
        f.seconds = body[13];
        f.comparison = body[14];
        f.index = body[15];
        f.perPlayer = body[16];
        f.value = loadLe<int32_t>(body + 17);
        return f;
    }
    // The inverse, for the built-in rule sets and the data kit.
    void encode(uint8_t* body) const {
        body[0] = kind;
        storeLe<uint16_t>(body + 1, playersA);
        storeLe<uint16_t>(body + 3, playersB);
        storeLe<uint16_t>(body + 5, selector);
        body[7] = location;
        body[8] = location2;
        body[9] = research;
        body[10] = valueByte;
        body[11] = op;
        body[12] = minutes;
        body[13] = seconds;
        body[14] = comparison;
        body[15] = index;
        body[16] = perPlayer;
        storeLe<int32_t>(body + 17, value);
    }
};

// State that lasts the battle (saved with it) and what one evaluation keeps.
struct tTriggerState {
    int32_t cdTimer[kTriggerTimers];          // turns; -1 not running
    uint8_t sw[kTriggerSwitchCount];
    int32_t counter[kTriggerCounters];
    uint8_t result[kTriggerPlayers];          // BAT_*
    tFlagArea flagArea[kTriggerPlayers];
    uint8_t capturer[kTriggerPlayers];        // who took a player's flag
    char timerText[kTimerTextBytes];
    uint8_t fired[kFiredTriggers][kTriggerPlayers];

    tTriggerState() { resetState(); }
    // Switches, counters and flag areas cleared, every timer stopped.
    void resetState() {
        for (auto& t : cdTimer) t = -1;
        std::memset(sw, 0, sizeof sw);
        std::memset(counter, 0, sizeof counter);
        for (auto& r : result) r = BAT_CONTINUE;
        for (auto& f : flagArea) f = tFlagArea{};
        std::memset(capturer, 0, sizeof capturer);
        std::memset(timerText, 0, sizeof timerText);
        std::memset(fired, 0, sizeof fired);
    }
    // Index checks for fields that come from map data (any value may arrive).
    static bool timerIndex(int64_t i) { return i >= 0 && i < kTriggerTimers; }
    static bool counterIndex(int64_t i) { return i >= 0 && i < kTriggerCounters; }
    static bool switchIndex(int64_t i) { return i >= 0 && i < kTriggerSwitchCount; }
};

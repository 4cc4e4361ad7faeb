// The actions of scenario triggers: what a fired trigger does to the scenario
// state, the battle world and the local player's view, with the placement,
// order and selection helpers the actions use.
#pragma once
#include <cstdint>

#include "world/rules/trigger_data.h"

// Action codes (bits 0..6 of an action item's kind).
enum : uint8_t {
    TRIGACT_CENTER_VIEW = 1,
    TRIGACT_CREATE_UNITS = 2,
    TRIGACT_DEFEAT = 3,
    TRIGACT_SET_TIMER = 4,
    TRIGACT_KILL_UNITS = 5,
    TRIGACT_PING = 6,
    TRIGACT_COUNTER = 7,
    TRIGACT_CREDITS = 8,
    TRIGACT_OBJECTIVE_TEXT = 9,
    TRIGACT_OBJECTIVE_STATE = 10,
    TRIGACT_NEXT_MAP = 11,
    TRIGACT_SET_SWITCH = 12,
    TRIGACT_MESSAGE = 13,
    TRIGACT_RESEARCH_STATE = 14,
    TRIGACT_PRESERVE = 15,
    TRIGACT_MAP_SWEEP = 16,
    TRIGACT_SET_MENU_TEXT = 17,
    TRIGACT_PLAY_VOICE = 18,
    TRIGACT_VICTORY = 19,
    TRIGACT_STATUS_OBJECTIVE = 20,
    TRIGACT_STATUS_TIMER = 21,
    TRIGACT_STATUS_COUNTER = 22,
    TRIGACT_STATUS_CLEAR = 23,
    TRIGACT_SCRIPT_BOX = 24,
    TRIGACT_SCRIPT_BOX_2 = 25,
    TRIGACT_GIVE_UNITS = 26,
    TRIGACT_REMOVE_FROM_MAP = 27,
    TRIGACT_PUT_ON_MAP = 28,
    TRIGACT_ORDER_UNITS = 29,
    TRIGACT_ORDER_UNITS_TO = 30,
    TRIGACT_STORE_PLAYER_STAT = 31,
    TRIGACT_LAUNCH_ICBM = 32,
    TRIGACT_TELEPORT = 33,
    TRIGACT_ABO_AREA = 34,
    TRIGACT_ABO_REVOLT = 35,
    TRIGACT_ABO_MAX = 36,
    TRIGACT_SET_STANCE = 37,
    TRIGACT_AI_EVENT = 38,
    TRIGACT_PLAYER_OPTION_A = 39,
    TRIGACT_FLAG_AREA = 40,
    TRIGACT_MOVE_LOCATION = 41,
    TRIGACT_REVEAL = 42,
    TRIGACT_PLAYER_OPTION_B = 43,
    TRIGACT_STORE_STAT = 44,
    TRIGACT_STORE_COUNT_AT = 45,
    TRIGACT_SET_HIT_POINTS = 47,
    TRIGACT_SELECT_UNITS = 48,
    TRIGACT_PLAYER_OPTION_C = 49,
    TRIGACT_SCRIPT_TITLE = 50,
    TRIGACT_BLINK_UNITS = 51,
    TRIGACT_PLAYER_OPTION_D = 52,
    TRIGACT_MARKET_A = 53,
    TRIGACT_MARKET_B = 54,
    TRIGACT_MARKET_PRICE = 55,
    TRIGACT_PLAYER_OPTION_E = 56,
};

// Computer-player events raised by actions.
constexpr int32_t IAEVENT_SET_LEVEL = 1;
constexpr int32_t IAEVENT_UNIT_GIVEN = 19;

// The order table of the order actions, by the item's value 0..8.
constexpr int kTriggerOrderCount = 9;
extern const uint8_t TRIGGER_ORDERS[kTriggerOrderCount];

// What triggers show or ask of layers above the world: the mission status box,
// the message-box queue, screen messages, sounds, the view, the selection, the
// computer players and the market. Each may be null: an empty hook records
// nothing and changes no synchronised result (the calls marked local happen on
// one machine only).
struct tTriggerShowHooks {
    // local: view and minimap
    void (*centreView)(int x, int y) = nullptr;
    void (*ping)(int x, int y) = nullptr;
    // local: a screen message with the notice sound, also kept in the history
    void (*message)(const char* text) = nullptr;
    // local: a map voice clip by its name (never a path)
    void (*playVoice)(const char* name) = nullptr;
    // local: the mission status box
    void (*statusObjective)(const char* text) = nullptr;
    void (*statusTimer)(int timer) = nullptr;
    void (*statusCounter)(const char* text, int index, int perPlayer, const bool players[8]) = nullptr;
    void (*statusClear)() = nullptr;
    // local: the message-box queue; a script box offers one or two answer switches
    void (*postScriptBox)(int kind, const char* text, int32_t countdownTurns, int switchA, int switchB) = nullptr;
    void (*setScriptTitle)(const char* text, int keep) = nullptr;
    // local: a box of kind 3 when boxes are unmuted for the local player
    void (*postUnmutedBox)() = nullptr;
    // local: the selection (cleared, filtered as a clicked list, then set)
    void (*selectUnits)(const uint16_t* ids, int count) = nullptr;
    // local: an object teleported keeps its place in the selections
    void (*reselect)(uint16_t id, bool selected, bool partnerSelected) = nullptr;
    // every machine: remembered buildings refreshed after a momentary reveal
    void (*refreshRemembered)() = nullptr;
    // every machine: the computer players
    void (*aiEvent)(int32_t player, int32_t event, int32_t value) = nullptr;
    // every machine: stances changed by a trigger (announced, sight shared or withdrawn)
    void (*applyStance)(int32_t player, int32_t other, int32_t stance) = nullptr;
    // every machine: the market settings words 0..12
    void (*setMarketWord)(int word, int32_t value) = nullptr;
    // every machine: a blinking marker over the object
    void (*blinkObject)(uint16_t id) = nullptr;
};
extern tTriggerShowHooks triggerShowHooks;

// Runs action `item` of a fired trigger for player `player` (the body of
// cTriggers::runAction): 1 only for TRIGACT_PRESERVE, 0 for every other code.
int runAction(cTriggers& triggers, uint16_t item, int32_t player);

// Creates a building (or a resource site) of `type` for `player` at the first
// cell from (x, y) outward where its footprint fits; 0 when none fits.
uint16_t createBuildingAt(int32_t type, int32_t player, int x, int y, uint8_t kind1, uint8_t kind2);
// The footprint of `type` fits at (x, y): every footprint cell is on the map,
// open terrain, without a ground object, reservation or keep-clear mark.
bool canPlaceFootprint(int32_t type, int x, int y);
// Gives the object order TRIGGER_ORDERS[orderIndex] at (x, y): at once when it
// takes it now, else queued in place of its waiting orders. Index 0..8.
void orderUnit(uint16_t id, int orderIndex, int x, int y);
// Makes the list (at most 256 ids) the local selection.
void selectUnits(const uint16_t* ids, int count);

// A message-box answer of `player` may set switch `index` only when a script
// box action of the loaded trigger set offers that switch to that player.
bool boxChoiceOffered(const cTriggers& triggers, int32_t player, int index);

// Records of the attack module: the tactic operations and results every
// tactic shares, the strategies, and the basic attack's record, which lives
// byte for byte in a tactic slot of the player block (and so in saved games).
#pragma once
#include <cstddef>
#include <cstdint>

#include "ai/ia_records.h"

// Operations a strategy applies to its tactics.
constexpr int32_t TACOP_START = 0;
constexpr int32_t TACOP_PLAN = 1;
constexpr int32_t TACOP_ENGAGE = 2;
constexpr int32_t TACOP_STEP = 3;
constexpr int32_t TACOP_STOP = 4;

// What every tactic function returns: its record's status after the operation.
constexpr int32_t TACTIC_ASSEMBLING = 0;
constexpr int32_t TACTIC_READY = 1;
constexpr int32_t TACTIC_MOVING = 2;
constexpr int32_t TACTIC_IN_POSITION = 3;
constexpr int32_t TACTIC_ENGAGED = 4;
constexpr int32_t TACTIC_DONE = 5;
constexpr int32_t TACTIC_FAILED = 6;

// Strategies of the attack cycle (curStrat).
constexpr int32_t ATKSTRAT_BASIC = 0;
constexpr int32_t ATKSTRAT_MISSILE = 1;
constexpr int32_t ATKSTRAT_MISSILE_BASIC = 2;
constexpr int32_t ATKSTRAT_DOUBLE = 3;
constexpr int32_t ATKSTRAT_BASIC_LOCK = 4;
constexpr int32_t ATKSTRAT_FLAG = 5;

// One approach block of a position: block cell, air and ground class (0..2).
struct tIaEntry {
    uint8_t bx;
    uint8_t by;
    uint8_t air;
    uint8_t ground;
};
static_assert(sizeof(tIaEntry) == 4);
constexpr int32_t IA_MAX_ENTRIES = 48;

#pragma pack(push, 1)
// A basic attack: an army of two unit types brought to an approach block and
// advanced block by block towards its position.
struct tTacticBasic {
    tAttackPos position;
    uint8_t entryX;  // approach block (cell / 8)
    uint8_t entryY;
    uint8_t tipoAer;
    uint8_t tipoTer;
    uint16_t veicReq[32];
    uint16_t trReq[32];
    uint8_t reconMask[32 * 32];  // [block x * 32 + block y]: 1 = the advance may enter
    uint16_t tipo1;
    uint16_t tipo2;
    uint8_t xAtual;
    uint8_t yAtual;
    uint8_t xDest;
    uint8_t yDest;
    uint8_t inDest1;
    uint8_t inDest2;
    uint8_t freeReq;
    int32_t ratio;
    int32_t num1;
    int32_t num2;
    int32_t numTr;
    int32_t numEnemy;
    int32_t status;
};
#pragma pack(pop)
static_assert(sizeof(tTacticBasic) == IA_TACTIC_BYTES);
static_assert(offsetof(tTacticBasic, veicReq) == 13);
static_assert(offsetof(tTacticBasic, trReq) == 77);
static_assert(offsetof(tTacticBasic, reconMask) == 141);
static_assert(offsetof(tTacticBasic, tipo1) == 1165);
static_assert(offsetof(tTacticBasic, xAtual) == 1169);
static_assert(offsetof(tTacticBasic, ratio) == 1176);
static_assert(offsetof(tTacticBasic, numEnemy) == 1192);
static_assert(offsetof(tTacticBasic, status) == 1196);

#pragma pack(push, 1)
// The missile tactic: one launch at a cell; the missile's id once it flies.
struct tTacticIcbm {
    uint8_t xTarget;
    uint8_t yTarget;
    uint16_t objIcbm;  // 0 = not seen in flight yet
    int32_t status;
};
// The lock tactic: the espionage module's lock on the defences the army meets first.
struct tTacticLock {
    int32_t startTime;  // tickObjAtual when the lock wish was posted
    int32_t status;
};
// The flag tactic's record: part of the slot layout, never run.
struct tTacticFlag {
    uint8_t pl;
    uint8_t xFlag;
    uint8_t yFlag;
    uint8_t state;
    uint16_t obj;
    uint16_t nReq;
    uint16_t trReq;
    int32_t status;
};
#pragma pack(pop)
static_assert(sizeof(tTacticIcbm) == 8);
static_assert(offsetof(tTacticIcbm, objIcbm) == 2);
static_assert(offsetof(tTacticIcbm, status) == 4);
static_assert(sizeof(tTacticLock) == 8);
static_assert(offsetof(tTacticLock, status) == 4);
static_assert(sizeof(tTacticFlag) == 14);
static_assert(offsetof(tTacticFlag, obj) == 4);
static_assert(offsetof(tTacticFlag, nReq) == 6);
static_assert(offsetof(tTacticFlag, trReq) == 8);
static_assert(offsetof(tTacticFlag, status) == 10);

// Attack cycle states (state) and strike states (mineState).
constexpr int32_t ATK_IDLE = 1;
constexpr int32_t ATK_SCAN = 2;
constexpr int32_t ATK_CHOOSE = 3;
constexpr int32_t ATK_RUN = 4;
constexpr int32_t STRIKE_WAIT_RESEARCH = 5;
constexpr int32_t STRIKE_WAIT_TARGETS = 6;
constexpr int32_t STRIKE_WAIT_UNIT = 7;
constexpr int32_t STRIKE_MOVING = 8;
constexpr int32_t STRIKE_FIRED = 9;
constexpr int32_t STRIKE_RETURNING = 10;

constexpr int32_t IA_MAX_ATTACK_POS = 32;
constexpr int32_t IA_STRATEGIES = 6;
// The scoring buffer: two tactic records and their working copies.
constexpr int32_t IA_SCORE_BUFFER_BYTES = 4 * IA_TACTIC_BYTES;

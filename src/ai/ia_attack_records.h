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

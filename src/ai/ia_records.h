// The computer player's records that the saved game copies byte for byte:
// their layouts and offsets are a file format, checked here at compile time.
#pragma once
#include <cstddef>
#include <cstdint>

// Levels (agLev), in the order of the program's name table.
constexpr uint8_t IALEVEL_DISABLED = 0;
constexpr uint8_t IALEVEL_PASSIVE = 1;
constexpr uint8_t IALEVEL_CONSERVATIVE = 2;
constexpr uint8_t IALEVEL_EXPANSIONIST = 3;
constexpr uint8_t IALEVEL_AGGRESSIVE = 4;
constexpr uint8_t IALEVEL_AGGRESSIVE_EXP = 5;
constexpr uint8_t IALEVEL_MAX = IALEVEL_AGGRESSIVE_EXP;
// The names by level, as the synchronisation dump prints them.
constexpr const char* kIaLevelNames[IALEVEL_MAX + 1] = {
    "IALEVEL_DISABLED",     "IALEVEL_PASSIVE",    "IALEVEL_CONSERVATIVE",
    "IALEVEL_EXPANSIONIST", "IALEVEL_AGGRESSIVE", "IALEVEL_AGGRESSIVE_EXP"};

// Module numbers; 12..15 have no module and are switched off when run.
constexpr int32_t IAMOD_SCRIPT = 0;
constexpr int32_t IAMOD_RES = 1;
constexpr int32_t IAMOD_INTEL = 2;
constexpr int32_t IAMOD_RECON = 3;
constexpr int32_t IAMOD_GATHER = 4;
constexpr int32_t IAMOD_ENERGY = 5;
constexpr int32_t IAMOD_DEF = 6;
constexpr int32_t IAMOD_DEF_AUX = 7;
constexpr int32_t IAMOD_MAINT = 8;
constexpr int32_t IAMOD_ATTACK = 9;
constexpr int32_t IAMOD_GARBAGE = 10;
constexpr int32_t IAMOD_DIPLO = 11;
constexpr int32_t IAMOD_COUNT = 12;   // modules with an entry
constexpr int32_t IA_MODULES = 16;    // module records per player
// The names by module number; the records without a module share one.
constexpr const char* kIaModuleNames[IA_MODULES] = {
    "IAMOD_SCRIPT", "IAMOD_RES",     "IAMOD_INTEL",   "IAMOD_RECON", "IAMOD_GATHER", "IAMOD_ENERGY",
    "IAMOD_DEF",    "IAMOD_DEF_AUX", "IAMOD_MAINT",   "IAMOD_ATTACK", "IAMOD_GARBAGE", "IAMOD_DIPLO",
    "IAMOD_???",    "IAMOD_???",     "IAMOD_???",     "IAMOD_???"};

// Request kinds (the `request` byte of requests and steps).
constexpr uint8_t IAREQ_CREDITS = 0;
constexpr uint8_t IAREQ_BUILD = 1;
constexpr uint8_t IAREQ_UNIT = 2;
constexpr uint8_t IAREQ_FACTORY = 3;
constexpr uint8_t IAREQ_WORKER = 4;
constexpr uint8_t IAREQ_MOVE_UNIT = 5;
constexpr uint8_t IAREQ_GROUP = 6;
constexpr uint8_t IAREQ_TRANSPORT = 7;
constexpr uint8_t IAREQ_DEMOLISH = 8;
constexpr uint8_t IAREQ_REPAIR = 9;

// Request status (`status` of a reqList record).
constexpr uint8_t IAREQST_WAITING = 0;
constexpr uint8_t IAREQST_TAKEN = 1;
constexpr uint8_t IAREQST_GRANTED = 2;
constexpr uint8_t IAREQST_FAILED = 3;
constexpr uint8_t IAREQST_FINISHED = 4;
constexpr uint8_t IAREQST_DEFERRED = 6;

// Step status (`status` of a step of a work).
constexpr uint8_t IASTEP_OPEN = 0;       // to be bound or planned
constexpr uint8_t IASTEP_ORDERED = 1;    // its prerequisite gave orders for it
constexpr uint8_t IASTEP_BOUND = 2;      // bound and executing
constexpr uint8_t IASTEP_TIMED_OUT = 3;  // secondary work only
constexpr uint8_t IASTEP_LOST = 4;       // its unit was lost: bind again
constexpr uint8_t IASTEP_CANCEL = 5;     // step 0 only: cancel the work

// Sizes of the shared structures.
constexpr int32_t IA_PLAYERS = 8;
constexpr int32_t IA_REQUESTS = 4096;        // record 0 is never used
constexpr int32_t IA_OBJECTS = 4096;         // one objList entry per object id
constexpr int32_t IA_WORKS = 16;
constexpr int32_t IA_STEPS = 12;             // steps of a work
constexpr int32_t IA_SECONDARY_STEPS = 2;
constexpr int32_t IA_UNIT_TYPES = 52;        // types with unit lists
constexpr int32_t IA_MAX_TRANSP = 6;
constexpr uint16_t IA_SECONDARY_BASE = 0x8000;  // num/alloc of a secondary work: 0x8000 + slot
constexpr uint8_t IA_NO_INTEL_WISH = 12;
constexpr uint8_t IA_NO_BASE = 255;
constexpr int32_t IA_REQUEST_TIMEOUT = 600;    // player ticks a request may wait
constexpr int32_t IA_SECONDARY_TIMEOUT = 150;  // player ticks of a secondary work
constexpr int32_t IA_BLOCK_PATH_QUEUE = 1024;

#pragma pack(push, 1)

// A request of the pool, or a step of a work: the same 32 bytes.
struct tIaStep {
    uint16_t num;       // request: batch number; step: index of the request served
    uint16_t obj;       // object handed over / bound (0 none)
    uint16_t transp[IA_MAX_TRANSP];
    uint16_t tipo;      // type wanted
    uint16_t credits;
    uint16_t timeOut;
    uint16_t next;      // request: next in list or free chain; step: non-zero while in use
    uint8_t numTransp;
    uint8_t request;    // IAREQ_*
    uint8_t status;
    uint8_t state;
    uint8_t nMod;       // owning module
    uint8_t x;
    uint8_t y;
    uint8_t flag;
};
static_assert(sizeof(tIaStep) == 32);
static_assert(offsetof(tIaStep, obj) == 2);
static_assert(offsetof(tIaStep, transp) == 4);
static_assert(offsetof(tIaStep, tipo) == 16);
static_assert(offsetof(tIaStep, credits) == 18);
static_assert(offsetof(tIaStep, timeOut) == 20);
static_assert(offsetof(tIaStep, next) == 22);
static_assert(offsetof(tIaStep, numTransp) == 24);
static_assert(offsetof(tIaStep, request) == 25);
static_assert(offsetof(tIaStep, status) == 26);
static_assert(offsetof(tIaStep, state) == 27);
static_assert(offsetof(tIaStep, nMod) == 28);
static_assert(offsetof(tIaStep, x) == 29);
static_assert(offsetof(tIaStep, y) == 30);
static_assert(offsetof(tIaStep, flag) == 31);

// One entry per object id.
struct tIaObjEntry {
    int16_t make;    // request that claimed it as its product; 0 none, -1 never
    int16_t alloc;   // request (or 0x8000 + secondary slot) using it; 0 free, -1 never
    uint16_t next;   // next unit of the same player and type
    int32_t lastUp;  // tickObjAtual of the last change; -1 = in no list
};
static_assert(sizeof(tIaObjEntry) == 10);
static_assert(offsetof(tIaObjEntry, next) == 4);
static_assert(offsetof(tIaObjEntry, lastUp) == 6);

struct tIaResearchWish {
    uint16_t prior;
    uint8_t pesq;    // research wished for, 0 none
};
struct tIaIntelWish {
    uint16_t prior;
    uint8_t st;      // 1 or 2 after an answer
    uint8_t tipo;    // operation; 12 none
    uint8_t x;
    uint8_t y;
    uint8_t plAlvo;
};
static_assert(sizeof(tIaResearchWish) == 3);
static_assert(sizeof(tIaIntelWish) == 7);

struct tIaModule {
    tIaResearchWish pesqMod;
    tIaIntelWish intelMod;
    int32_t st;       // 0 off, 1 just switched on
    int32_t prior;
    float hist;       // share history of the work selection
    int32_t numReq;
    uint16_t ptReq;   // head of the module's request list
    uint8_t period;   // never 0
};
static_assert(sizeof(tIaModule) == 29);
static_assert(offsetof(tIaModule, intelMod) == 3);
static_assert(offsetof(tIaModule, intelMod) + offsetof(tIaIntelWish, st) == 5);
static_assert(offsetof(tIaModule, intelMod) + offsetof(tIaIntelWish, plAlvo) == 9);
static_assert(offsetof(tIaModule, st) == 10);
static_assert(offsetof(tIaModule, prior) == 14);
static_assert(offsetof(tIaModule, hist) == 18);
static_assert(offsetof(tIaModule, numReq) == 22);
static_assert(offsetof(tIaModule, ptReq) == 26);
static_assert(offsetof(tIaModule, period) == 28);

struct tIaWork {
    tIaStep step[IA_STEPS];
};
struct tIaSecondaryWork {
    tIaStep step[IA_SECONDARY_STEPS];
};
static_assert(sizeof(tIaWork) == 384);
static_assert(sizeof(tIaSecondaryWork) == 64);

// --- Module areas of the player block ---

struct tIaResData {
    int32_t plFreeze[8];
    int32_t tickSteal;
    uint16_t priorSteal;
};
static_assert(sizeof(tIaResData) == 38);

struct tIaIntelData {
    tIaIntelWish wish;   // copy of the carried-out module's intelMod
    uint8_t regMod;      // the module whose wish it is
};
static_assert(sizeof(tIaIntelData) == 8);

struct tIaReconData {
    int32_t damTer[8];
    int32_t damAer[8];
    int32_t hpTer[8];
    int32_t hpAer[8];
    int32_t damTerTer[8];
    int32_t damTerAer[8];
    int32_t damAerTer[8];
    int32_t damAerAer[8];
    int32_t hpTerTer[8];
    int32_t hpTerAer[8];
    int32_t hpAerTer[8];
    int32_t hpAerAer[8];
    int32_t plUpdate[8];
    int32_t freezeScout;
    int32_t freezeQuad;
    uint16_t objScout;
    uint8_t stScout;
};
static_assert(sizeof(tIaReconData) == 427);
static_assert(offsetof(tIaReconData, plUpdate) == 8062 - 7678);

struct tIaGatherWork {
    uint16_t nReq[8];  // [0] site building, [1] processing building, [2..7] gatherers
    uint8_t x;
    uint8_t y;
    uint16_t tipoConstr;
};
static_assert(sizeof(tIaGatherWork) == 20);

struct tIaGatherData {
    tIaGatherWork workList[48];
    int32_t wreckFreeze;
    uint16_t wreckReq;
    uint16_t wreckTransp;
    uint8_t wreckState;
    uint8_t wreckX;
    uint8_t wreckY;
    uint8_t numWork;
};
static_assert(sizeof(tIaGatherData) == 972);
static_assert(offsetof(tIaGatherData, wreckFreeze) == 9065 - 8105);

struct tIaEnergyWork {
    uint16_t nReq;
    uint16_t state;
    uint16_t base;   // 0xFFFF none
};
struct tIaEnergyData {
    tIaEnergyWork work[3];
    int32_t baseFree[100];
    int32_t freezeDemolish;
    uint16_t objDemolish;
    uint16_t demolishReq;
    uint8_t demolishState;
    uint8_t numWork;
};
static_assert(sizeof(tIaEnergyWork) == 6);
static_assert(sizeof(tIaEnergyData) == 428);
static_assert(offsetof(tIaEnergyData, freezeDemolish) == 9495 - 9077);

struct tIaTurretWork {
    int32_t freeze;
    uint16_t state;
    uint16_t nReq;
};
struct tIaMineWork {
    int32_t freeze;
    uint16_t state;
    uint16_t nReq;
    uint16_t nReqCred;
};
struct tIaTroopWork {
    int32_t freeze;
    uint16_t state;
    uint8_t xTarget;
    uint8_t yTarget;
};
struct tIaDefData {
    tIaTurretWork turretWork[3];
    tIaMineWork mineWork[2];
    tIaTroopWork troopWork[2];
    int32_t sumEnemyHpTer;
    int32_t sumEnemyHpAer;
    int32_t sumEnemyDamTer;
    int32_t sumEnemyDamAer;
    int32_t sumEnemyTurret;
    int32_t aboClean;
    uint8_t numTurretWork;
    uint8_t numMineWork;
    uint8_t underAttack;
    uint8_t xAttack;
    uint8_t yAttack;
};
static_assert(sizeof(tIaDefData) == 89);
static_assert(offsetof(tIaDefData, mineWork) == 9529 - 9505);
static_assert(offsetof(tIaDefData, troopWork) == 9549 - 9505);
static_assert(offsetof(tIaDefData, sumEnemyHpTer) == 9565 - 9505);
static_assert(offsetof(tIaDefData, numTurretWork) == 9589 - 9505);

struct tIaDefAuxData {
    uint8_t quadTimeOut[32][32][2];  // [block x][block y][ground, air]
    uint16_t queueUnit[32];
    int32_t numQueueUnit;
};
static_assert(sizeof(tIaDefAuxData) == 2116);
static_assert(offsetof(tIaDefAuxData, queueUnit) == 11642 - 9594);

struct tAttackPos {
    uint8_t xMin;
    uint8_t xMax;
    uint8_t yMin;
    uint8_t yMax;
    uint8_t xMed;
    uint8_t yMed;
    uint8_t numConstr;
    uint8_t numEntryTer;
    uint8_t numEntryAer;
};
static_assert(sizeof(tAttackPos) == 9);

constexpr int32_t IA_TACTIC_BYTES = 1200;
struct tIaAttackData {
    uint8_t tactic[4][IA_TACTIC_BYTES];  // slots 0, 1 and their working copies 2, 3
    tAttackPos posAttack[32];
    float plFactor[8];
    int32_t state;
    int32_t freeze;
    int32_t numPos;
    int32_t curPos;
    int32_t curStrat;
    int32_t bestStrat;
    int32_t bestNota;
    int32_t mineState;
    int32_t mineFreeze;
    uint16_t mineReq;
    uint16_t mineReqTr;
    uint8_t mineX;
    uint8_t mineY;
};
static_assert(sizeof(tIaAttackData) == 5162);
static_assert(offsetof(tIaAttackData, posAttack) == 16510 - 11710);
static_assert(offsetof(tIaAttackData, plFactor) == 16798 - 11710);
static_assert(offsetof(tIaAttackData, state) == 16830 - 11710);
static_assert(offsetof(tIaAttackData, mineReq) == 16866 - 11710);
static_assert(offsetof(tIaAttackData, mineX) == 16870 - 11710);

struct tIaStateReq {
    uint16_t state;
    uint16_t nReq;
};
static_assert(sizeof(tIaStateReq) == 4);

struct tIaGarbageData {
    tIaStateReq workConstr[3];
    tIaStateReq workVeic[6];
    int32_t tickRes;
    uint16_t reqConstr;
    uint8_t numWorkConstr;
    uint8_t numWorkVeic;
};
static_assert(sizeof(tIaGarbageData) == 44);
static_assert(offsetof(tIaGarbageData, tickRes) == 16908 - 16872);

struct tIaMaintData {
    tIaStateReq workConstr[4];
    tIaStateReq workVeic[6];
    uint8_t numWorkConstr;
    uint8_t numWorkVeic;
    uint8_t stSlider;
};
static_assert(sizeof(tIaMaintData) == 43);

struct tIaDiploData {
    int32_t credPl[8];
    int32_t credFreeze;
    uint16_t credReq;
    uint8_t credSt;
};
static_assert(sizeof(tIaDiploData) == 39);

// How long the player has waited for its free sites to be claimed while
// they kept it from attacking: the wait is bounded, and a claim that goes
// through starts a new one.
struct tIaClaimWait {
    int32_t since;     // tickObjAtual the wait began; 0 = not waiting
    int32_t owned;     // sites the player owned when it began
};
static_assert(sizeof(tIaClaimWait) == 8);

// One player's block (dataIA), index = player slot.
struct tDataIA {
    tIaWork reqWork[IA_WORKS];             // a work is in use while step 0's next != 0
    tIaSecondaryWork reqOrf[IA_WORKS];
    tIaModule mod[IA_MODULES];
    tIaResData res;
    tIaIntelData intel;
    tIaReconData recon;
    tIaGatherData gather;
    tIaEnergyData energy;
    tIaDefData def;
    tIaDefAuxData defAux;
    tIaAttackData attack;
    tIaGarbageData garbage;
    tIaMaintData maint;
    tIaDiploData diplo;
    uint16_t objType[IA_UNIT_TYPES];       // heads of the unit lists by type
    uint8_t sortReqWork[IA_WORKS];         // work indexes in execution order
    uint8_t numReqWork;
    uint8_t numObj;                        // kept modulo 256
    uint8_t agLev;                         // IALEVEL_*; 0 = no computer player
    uint8_t mainX;
    uint8_t mainY;
    uint8_t mainBase;                      // 255 none
    int32_t contPer;                       // player ticks run so far
    int32_t commitCred;                    // credits reserved
};
static_assert(sizeof(tDataIA) == 17132);
static_assert(offsetof(tDataIA, reqOrf) == 6144);
static_assert(offsetof(tDataIA, mod) == 7168);
static_assert(offsetof(tDataIA, res) == 7632);
static_assert(offsetof(tDataIA, intel) == 7670);
static_assert(offsetof(tDataIA, recon) == 7678);
static_assert(offsetof(tDataIA, gather) == 8105);
static_assert(offsetof(tDataIA, energy) == 9077);
static_assert(offsetof(tDataIA, def) == 9505);
static_assert(offsetof(tDataIA, defAux) == 9594);
static_assert(offsetof(tDataIA, attack) == 11710);
static_assert(offsetof(tDataIA, garbage) == 16872);
static_assert(offsetof(tDataIA, maint) == 16916);
static_assert(offsetof(tDataIA, diplo) == 16959);
static_assert(offsetof(tDataIA, objType) == 16998);
static_assert(offsetof(tDataIA, sortReqWork) == 17102);
static_assert(offsetof(tDataIA, numReqWork) == 17118);
static_assert(offsetof(tDataIA, numObj) == 17119);
static_assert(offsetof(tDataIA, agLev) == 17120);
static_assert(offsetof(tDataIA, mainX) == 17121);
static_assert(offsetof(tDataIA, mainBase) == 17123);
static_assert(offsetof(tDataIA, contPer) == 17124);
static_assert(offsetof(tDataIA, commitCred) == 17128);

// Scratch records of the object (not saved).
struct tIaCandidate {
    uint16_t request;
    uint16_t cost;
};
struct tIaBlockCell {
    uint8_t x;
    uint8_t y;
};
struct tIaQuadBase {
    uint8_t cells;
    uint8_t ring;
    uint8_t critters;
};
static_assert(sizeof(tIaCandidate) == 4);
static_assert(sizeof(tIaBlockCell) == 2);
static_assert(sizeof(tIaQuadBase) == 3);

#pragma pack(pop)

// The computer player: one object serves every computer-controlled side of a
// battle, one player slot per call of tick(). Its player blocks, unit table
// and requests are saved byte for byte (records in ai/ia_records.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/ia_attack_records.h"
#include "ai/ia_records.h"
#include "objects/order.h"
#include "world/intel/intelligence.h"   // IAEVENT_SPY_RESULT 14
#include "world/intel/reconnaissance.h" // IAEVENT_KNOWLEDGE_RESET 15
#include "world/life/object_removal.h"       // IAEVENT_UNIT_REMOVED 11, IAEVENT_UNIT_REPLACES 17
#include "world/player_table.h"
#include "world/rules/trigger_actions.h"  // IAEVENT_SET_LEVEL 1, IAEVENT_UNIT_GIVEN 19

// Event types of handleEvent that the world's headers do not name already
// (the raisers keep their own copies of the numbers; these are the same).
constexpr int32_t IAEVENT_BUILD_STARTED = 2;
constexpr int32_t IAEVENT_NO_FREE_SITE = 5;
constexpr int32_t IAEVENT_MORPH_STARTED = 6;
constexpr int32_t IAEVENT_SITE_BLOCKED = 9;
constexpr int32_t IAEVENT_UNIT_PRODUCED = 10;
constexpr int32_t IAEVENT_UNIT_UNLOADED = 13;
constexpr int32_t IAEVENT_ICBM_LAUNCHED = 16;
constexpr int32_t IAEVENT_DEMOLISH_STARTED = 18;
constexpr int32_t IAEVENT_ICBM_RESULT = 20;
constexpr int32_t IAEVENT_LAST = 20;

// The block survey has the shape of a player's per-block knowledge.
using tBlockSurvey = tReconSector;
// The energy module's power analysis of a base (ai/ia_upkeep.h).
struct tIaPowerRecord;
class cIA;
class cRequestWalk;

// The tactic functions and the basic score that the strategies call. An
// empty entry calls the computer player's own function; tests put stand-ins
// here to drive the strategies' tables.
struct tAttackTactics {
    int32_t (*basic)(cIA& ai, tTacticBasic& t, int32_t op) = nullptr;
    int32_t (*missile)(cIA& ai, tTacticIcbm& t, int32_t op) = nullptr;
    int32_t (*lock)(cIA& ai, tTacticLock& l, tTacticBasic& b, int32_t op) = nullptr;
    int32_t (*scoreBasic)(cIA& ai, const tAttackPos& pos, tTacticBasic& t, int32_t* best, int32_t plan) = nullptr;
    int32_t (*waypoint)(cIA& ai, tTacticBasic& t, int32_t count1, int32_t count2, int32_t refresh) = nullptr;
};

// A nine-block survey summed in int32: the sums of the 16-bit and byte
// counters of many blocks would wrap in the record form.
struct tIaSurveySums {
    int32_t aiValue = 0;
    int32_t counter[8] = {};   // the hostile 16-bit counters at offsets 8..22, in order
    int32_t enemyBuildings = 0;  // the enemies' per-block building counts (NB)
    int32_t buildings = 0;       // hostile buildings other than defences (Bb)
    int32_t defences = 0;        // hostile defence buildings (Bd)
    int32_t units = 0;           // hostile units (Bu)
    uint8_t ownersMet = 0;
    // The counters by meaning (offsets 8, 10, 14, 16, 18, 20 of the record).
    int32_t hpGround() const { return counter[0]; }
    int32_t hpAir() const { return counter[1]; }
    int32_t fireGround() const { return counter[3]; }
    int32_t fireAir() const { return counter[4]; }
    int32_t defenceFireGround() const { return counter[5]; }
    int32_t defenceFireAir() const { return counter[6]; }
};

class cIA {
public:
    // --- Saved state (the player blocks, requests and unit table bind) ---
    tDataIA dataIA[IA_PLAYERS];
    tIaStep reqList[IA_REQUESTS];        // record 0 is never used
    tIaObjEntry objList[IA_OBJECTS];
    // --- Scratch of the searches (not saved) ---
    tIaCandidate workCandidates[IA_MODULES];
    tIaBlockCell blockPathQueue[IA_BLOCK_PATH_QUEUE];
    uint8_t baseDist[256 * 256];           // [x * 256 + y]
    uint16_t blockPathGrid[32 * 32];       // 0xFFFF = unvisited
    tIaQuadBase quadBase[32 * 32];         // [bx * 32 + by]
    // The base flood's queue: every cell of the grid at most once.
    tIaBlockCell baseQueue[256 * 256];
    int32_t blockPathTail = 0;
    int32_t blockPathHead = 0;
    // The attack module's strategy scores: T0, T1 and their working copies
    // W0, W1; per player the best and second records of a double attack.
    uint8_t attackScoreBuffer[IA_SCORE_BUFFER_BYTES] = {};
    uint8_t doubleAttackScratch[IA_PLAYERS][IA_SCORE_BUFFER_BYTES] = {};
    tAttackTactics attackTactics;
    // --- Tail (saved) ---
    int32_t totalReq = 0;
    uint16_t reqFreeHead = 0;
    uint16_t curReq = 0;                   // cursor of the one request walk
    int32_t curIa = 0;                     // the player served, 0..7
    int32_t numIa = 0;                     // players with a level
    int32_t difficulty = 0;                // 0..2
    // Building sites refused in a row for danger (and, for a player that
    // holds no resource site, choices with enemies by every free one), per
    // player slot; saved after the requests. At the bound the player builds
    // where the enemies' fire is least, so a base that enemies stand by still
    // grows. The count holds while the place last refused stays dangerous
    // (`dangerPlace`, its cell): a building put up safely elsewhere does not
    // undo it, or a place its module named could be refused for good.
    static constexpr uint8_t kDangerRefusalBound = 3;
    uint8_t dangerRefusals[IA_PLAYERS] = {};
    uint8_t dangerPlace[IA_PLAYERS][2] = {};
    // How long free sites have kept each player slot from attacking without
    // a claim (the wait is bounded); saved after the requests too.
    tIaClaimWait claimWait[IA_PLAYERS] = {};
    int32_t sectorCacheX = -1;             // -1 = empty
    int32_t sectorCacheY = -1;
    int32_t sectorCacheValue = 0;
    // The innermost request walk under way (cRequestWalk), or null.
    cRequestWalk* innerWalk = nullptr;

    // --- Lifecycle and saved form ---
    cIA();
    int32_t init();
    void initUnitLists(int32_t player);
    void release();
    // Bytes of the saved block: the tail, then each active player block
    // after its slot, the unit table when a slot is active, then every
    // request of every module list of each active player after its index,
    // then, when a slot is active, the block's revision (3), each active
    // player's danger refusal count, the place it last refused (its cell)
    // and its wait for free sites, and the free request chain (its length,
    // then its records from the head). A block that ends after its requests
    // is of revision 0, written before the counts were kept: they start at 0;
    // one of revision 1 ends after the counts and waits: its free chain is
    // rebuilt in index order; one of revision 2 adds the chain. Neither keeps
    // the place: it loads as cell 0, 0.
    static constexpr size_t kSavedTailBytes = 18;
    static constexpr uint8_t kSavedRevisionCounters = 1;
    static constexpr uint8_t kSavedRevisionFreeChain = 2;
    static constexpr uint8_t kSavedRevision = 3;
    static constexpr size_t kSavedRevisionUnplacedPlayerBytes = 1 + sizeof(tIaClaimWait);
    static constexpr size_t kSavedRevisionPlayerBytes = kSavedRevisionUnplacedPlayerBytes + 2;
    static constexpr size_t kSavedPlayerBytes = 4 + sizeof(tDataIA);
    static constexpr size_t kSavedObjListBytes = sizeof(tIaObjEntry) * IA_OBJECTS;
    static constexpr size_t kSavedRequestBytes = 2 + sizeof(tIaStep);
    void save(std::vector<uint8_t>& out);
    // 1 loaded; 0 refused (malformed block), and the object is unchanged.
    int32_t load(const uint8_t* data, size_t size);
    // Whether load() would take the block (nothing changes); when not, `why`
    // gets the record and the field refused ("player 1's block: its field agLev 9 ...").
    static bool checkSaved(const uint8_t* data, size_t size, std::string* why = nullptr);

    // The current player's block.
    tDataIA& cur() { return dataIA[curIa]; }
    const tDataIA& cur() const { return dataIA[curIa]; }
    tIaModule& module(int32_t k) { return dataIA[curIa].mod[k]; }
    // Enters a unit into the player's list of its type: make = alloc = mark,
    // lastUp = tickObjAtual, pushed at the front, numObj + 1.
    void enterUnit(uint16_t unit, int32_t player, int16_t mark);
    // The level byte of a player slot (0 outside 0..7).
    uint8_t level(int32_t player) const;
    // Every order of the computer player goes through the battle's command
    // road (cMulti::queueOrder, route 255); `code` may carry the queue flag 0x80.
    bool giveOrder(uint16_t unit, uint8_t code, int32_t x, int32_t y, uint16_t target);

    // --- Scheduler and script module ---
    void tick();
    void ageRequests();
    bool waitsForProducerGoingUp(const tIaStep& req);
    void runModule(int32_t k);
    void runScript();
    void scriptRequests();
    bool gatherRunning();
    // No free resource site on the map that the player could use, and no
    // site work of the player's own.
    bool nothingToGather();
    bool knownUnusableSite(int32_t x, int32_t y);  // remembered, and scores below 0 now
    // Whether one of the player's remembered resource sites is nobody's or its own.
    bool knowsFreeOreSite() const;

    // --- Works (one file) ---
    void startWork();
    void runWork(int32_t w);
    void sortWorks();
    void failWork(int32_t w);
    void releaseSteps(int32_t w, int32_t i);
    void releaseRequestUnit(uint16_t unit, uint16_t request);
    int32_t sameStep(tIaStep& old, const tIaStep& fresh);   // 1 keep the old step
    void runSecondaryWork(int32_t s);
    int32_t makeSecondaryWork(int32_t w, int32_t i);        // 0 no free slot, 1 made
    void dropSecondaryWork(int32_t s);
    int32_t requestCost(uint16_t request);
    int32_t collectCandidates(int32_t& prioritySum);       // number of candidates
    // The module whose request the scheduler holds the free credits back for
    // (its best candidate costs more than they are; the candidate stays in
    // `workCandidates`), -1 when it holds none back.
    int32_t savingModule();
    // The producer type a unit request waits for (-1 none), and the credits
    // the scheduler holds back for it from other buildings (0 none).
    int32_t producerWaitedFor();
    int32_t producerSaving();
    // Drops from `workCandidates` the buildings that saving holds back.
    void holdBackForProducer(int32_t& prioritySum);

    // --- Request pool and unit lists ---
    uint16_t addRequest(int32_t player, int32_t module, const tIaStep& templ);  // 0 pool empty
    void removeRequest(int32_t player, int32_t module, uint16_t request);
    void reorderRequest(int32_t player, int32_t module, uint16_t request, uint16_t newNum);
    uint16_t nextRequest();
    void stepCursorsPast(uint16_t request);
    int32_t findWorkOfRequest(uint16_t request, int32_t player);  // -1 none
    int32_t countUnits(int32_t type);
    int32_t countFreeUnits(int32_t type);
    void removeFromUnitList(uint16_t unit, int32_t player);
    void releaseFromRequests(uint16_t unit, int32_t status, int32_t player);
    void takeUnitFromRequest(uint16_t unit, int32_t holder, int32_t status, int32_t player);
    void releaseUnit(uint16_t unit);
    tIaStep* findTransportStep(uint16_t transport);
    tIaStep* findRidingStep(uint16_t unit);
    bool usedByEarlierStep(int32_t work, int32_t j);
    int32_t producerType(int32_t unitType, uint16_t request);  // -1 none
    int32_t producersOf(int32_t unitType, int32_t out[2]);     // the buildings that make it; their count
    bool producerReserved(int32_t producer);
    bool producerPaid(int32_t producer);
    bool producerStands(int32_t unitType);
    bool unitMakeable(int32_t unitType);
    bool producerCanBeHad(int32_t unitType);
    bool builderAvailable(int32_t builderType, uint16_t request);
    static bool isSingleBuilding(int32_t type);
    int32_t cloneUnit(int32_t type);                                   // 1 clone started
    int32_t buyUnit(int32_t type, uint16_t request, int32_t x, int32_t y);  // 1 purchase ordered
    int32_t recycleForBuilder();                                       // 0 wait, 3 fail
    uint16_t nearestBuilding(int32_t type, int32_t x, int32_t y);
    bool isBuildingUsable(uint16_t obj);
    int32_t ticksToAfford(int32_t credits);

    // --- Sites, blocks and movement ---
    static int32_t footprintClass(int32_t type);
    // Whether a building of footprint class cls fits at (x, y), the obstacles
    // judged by the builder of the building's side (the one that builds it).
    bool footprintClear(int32_t x, int32_t y, int32_t cls, int32_t buildingType);
    void chooseSite(tIaStep& step);
    void searchSite(int32_t& x, int32_t& y, int32_t type);
    int32_t blockScore(int32_t bx, int32_t by);
    int32_t sectorValue(int32_t bx, int32_t by, int32_t* extra);
    int32_t enemyBaseWeight(int32_t x, int32_t y);
    // Cells from (x, y) to the nearest centre of a known enemy base (INT32_MAX none).
    int32_t nearestEnemyBase(int32_t x, int32_t y);
    void surveyBlocks(int32_t bx, int32_t by, tBlockSurvey& out, bool refresh);
    int32_t blockThreat(int32_t bx, int32_t by);
    int32_t blockDanger(int32_t bx, int32_t by);
    // Whether a build step's site is refused for danger (counted). Once the
    // refusals reach the bound the step goes on: a site the search chose
    // (`searched`) moves to the least dangerous free place first; a place
    // its module named (a resource site, a ring cell) serves only there.
    bool refuseDangerousSite(tIaStep& step, bool searched);
    // The free site for `type` whose blocks are least dangerous (the least
    // enemy fire) among the blocks ground units reach from the main base,
    // nearest rings first on ties; false when there is none.
    bool leastDangerousSite(int32_t type, int32_t& x, int32_t& y);
    uint16_t nearestObstacle(int32_t type, int32_t x, int32_t y, uint16_t unit);
    void findMainBase(int32_t player);
    void moveUnit(uint16_t unit, int32_t x, int32_t y, bool queued, bool attackMove);
    int32_t blockCost(int32_t bx, int32_t by);
    bool hasTeleportBlocker(uint16_t transport);
    static int32_t scaleByTable(int32_t a, int32_t i);
    static int32_t divideByTable(int32_t a, int32_t i, int32_t* remainder);

    // --- Events ---
    void handleEvent(int32_t player, int32_t type, int32_t a, int32_t b, int32_t c);
    // The set-up's difficulty byte as a difficulty 0..2 (a larger one is logged and clamped).
    static int32_t clampDifficulty(int32_t setupByte);
    void clearSite(int32_t type, int32_t x, int32_t y);
    void eventSetLevel(int32_t level);
    void eventBuildStarted(uint16_t building, uint16_t builder);
    void eventMorphStarted(uint16_t building, uint16_t builder);
    void eventUnitProduced(uint16_t unit, uint16_t factory);
    void eventUnitRemoved(uint16_t object);
    void eventUnitUnloaded(uint16_t transport, uint16_t unit);
    void eventKnowledgeReset();
    void eventUnitReplaces(uint16_t builder, uint16_t building);
    void eventDemolishStarted(uint16_t building, uint16_t builder);
    void eventUnitGiven(uint16_t unit);

    // --- Research and espionage modules (ia_research.cpp, ia_intel.cpp) ---
    void researchModule();
    void planResearchTheft();
    void intelModule();
    // 0 when the carried-out wish names no operation (tipo above 11).
    int32_t buildSpyOrder(tOrder& out) const;
    void findIcbmTargetSector(int32_t& x, int32_t& y);
    int32_t icbmSectorScore(int32_t sx, int32_t sy);
    void intelResearchWish();
    // The research budget level the module sets (full: a full-budget research;
    // yields: the research gives way to a saving, `researchYields`).
    int32_t researchBudgetLevel(bool full, bool wished, bool yields = false) const;
    bool researchYields();
    void eventSpyResult(int32_t success, int32_t count, uint16_t centre);
    // The research a successful theft takes from the stealable list, -1 none.
    int32_t stolenResearchOf(const int32_t* list, int32_t n) const;
    void eventIcbmLaunched(uint16_t missile);
    // The first and second request of a module's list of the current player (0 none).
    uint16_t moduleRequest(int32_t k, int32_t nth);

    // --- Step kinds ---
    int32_t bindStep(int32_t work, int32_t i);                // 0 not bound, 1 bound
    int32_t planStep(int32_t w, int32_t i, tIaStep& out);     // 0 wait, 1 new step, 3 fail
    int32_t executeStep(int32_t work, int32_t i);             // 2 go on, 3 fail
    bool canWalk(int32_t pathCost, int32_t distance);
    bool isNear(uint16_t unit, int32_t x, int32_t y, int32_t r = -1);  // r -1 = 10
    int32_t factoryWait(int32_t type);
    uint16_t unloadSpot(uint16_t transport, int32_t& x, int32_t& y);  // the obstacle there, or 0
    uint16_t nearestFree(int32_t type, uint16_t request, int32_t x, int32_t y);
    uint16_t nearestFactory(int32_t product, int32_t type, uint16_t request, int32_t x, int32_t y);
    uint16_t chooseHumanBuilder(int32_t product, uint16_t request, int32_t x, int32_t y);
    uint16_t chooseRobotBuilder(int32_t product, uint16_t request, int32_t x, int32_t y);
    uint16_t chooseTransport(int32_t type, uint16_t request, tIaStep& step, bool mayShare);

    // --- Energy module ---
    void energyModule();
    void analyseBasePower(int32_t base, tIaPowerRecord& record);
    void robotPowerTotals(tIaPowerRecord& record);
    uint16_t bestPlantOfNetwork(int32_t net);
    int32_t powerSiteScore(int32_t x, int32_t y, int32_t ring, int32_t type);
    int32_t placeRelay(int32_t& x, int32_t& y, int32_t netA, int32_t netB);     // 1 found
    int32_t placePlantNear(int32_t& x, int32_t& y, int32_t spread, int32_t net);  // 1 found
    int32_t placeRobotPlant(int32_t& x, int32_t& y);                              // 1 found
    void runDemolish();
    uint16_t chooseDemolition();

    // --- Maintenance module ---
    void maintModule();
    void maintSlider();
    void maintBuildings();
    void maintVehicles();
    void dropMaintWork(bool vehicles, int32_t k);
    int32_t repairValue(uint16_t obj);
    static int32_t repairPriority(int32_t buildingType);

    // --- Garbage module ---
    void garbageModule();
    void garbageRecycler();
    void garbageBuildings();
    void garbageUnits();
    void dropGarbageWork(bool units, int32_t k);
    int32_t disposalScore(uint16_t obj);

    // --- Diplomacy module ---
    void diploModule();
    void diploStrength(int32_t* allied, int32_t* value);
    void diploAlliance();
    void diploTribute();
    bool canFormAlliance(int32_t a, int32_t b);

    // --- Reconnaissance module (ia_recon.cpp) ---
    void reconModule();
    void runScout();
    int32_t reconWishAnswered();                 // 1 while the module's wish waits
    int32_t chooseSightOrSiteWish();             // 1 placed a wish
    bool isSightTarget(int32_t j);
    int32_t chooseFogTarget(int32_t& x, int32_t& y);  // 1 found
    void chooseScoutSector(uint16_t unit, int32_t& sx, int32_t& sy);
    uint16_t findHologramModel();                // first own unit of the model types, 0 none
    uint16_t makeHologramScout(uint16_t building);  // the hologram, 0 refused
    void setScoutBehaviour(uint16_t unit);
    void surveyPlayerForces(int32_t p);

    // --- Resource gathering module (ia_gather.cpp) ---
    void gatherModule();
    int32_t chooseNewSite();                     // remembered site index, -1 none
    int32_t richestHumanEnemy();                 // -1 no human enemy
    int32_t countFreeSites();
    int32_t countSitesToClaim();                 // free sites the player will still take
    bool siteClaimGoesOn(int32_t work);          // a claim under way or soon paid for
    // Whether free sites still keep a poor player from attacking; counts the
    // bounded wait in `claimWait`.
    bool sitesHoldAttack();
    int32_t freeArmyWorth();  // the price of the player's free units of its attack types
    static int32_t largestArmyBudget();  // what an army may cost at the hardest difficulty
    bool gatherUnpayable();                      // its requests wait for money that will not come
    int32_t newSiteCap();                        // greatest scaled value of a new site
    bool holdsUsableSite();                      // a work stands on a site it can use
    int32_t bestSitePastCap();                   // remembered site index, -1 none
    // Past the danger refusal bound, the free site under the least enemy
    // fire for a player that holds none and can use none; -1 none (or refused).
    int32_t siteDespiteDanger();
    int32_t siteScore(int32_t site);             // -1 unusable
    int32_t updateSiteWorks();                   // 1 every work settled
    void renumberWorks(int32_t from);
    void postSiteRequests(int32_t w);
    int32_t runSiteWork(int32_t w);              // 1 settled
    void noteSiteLoss(int32_t x, int32_t y, int32_t type);
    int32_t workSiteScore(int32_t w);
    // 1 found; with `keepOff`, a place nearer a known enemy base than that is
    // passed over.
    int32_t placeNear(int32_t& x, int32_t& y, int32_t type, int32_t keepOff = 0);
    int32_t chooseSiteBuilding(int32_t site);    // the site building type
    void runWreckSalvage();
    int32_t chooseWreckTarget(int32_t& x, int32_t& y);  // 1 found
    int32_t wreckSectorSafety(int32_t sx, int32_t sy);  // -1 hostile fire near
    int32_t dropOffFactor(int32_t sx, int32_t sy);      // -1 too far
    uint16_t findWreckInSector(int32_t sx, int32_t sy);
    uint16_t nearestDropOff(int32_t& x, int32_t& y, int32_t* dist);  // 0 none

    // --- Attack scoring and the basic attack tactic (ia_attack_basic.cpp) ---
    int32_t findEntryBlocks(tAttackPos& pos, tIaEntry* out);  // out may be null
    void computePlayerFactors();
    uint8_t unitRange(int32_t type, int32_t player);
    int32_t scoreBasicAttack(const tAttackPos& pos, tTacticBasic& t, int32_t* best, int32_t plan);
    int32_t runBasicAttack(tTacticBasic& t, int32_t op);
    int32_t nextWaypoint(tTacticBasic& t, int32_t count1, int32_t count2, int32_t refresh);  // 1 moved on
    // Scoring (ia_attack_score.cpp).
    void dropDistantEntries(int32_t x, int32_t y, tIaEntry* list, int32_t count, int32_t limit);
    int32_t entryDanger(int32_t bx, int32_t by);
    int32_t unitHitValue(int32_t type);
    void unitWeaponValues(int32_t type, int32_t& ground, int32_t& air);
    // The nine-block survey kept wide (surveyBlocks narrows it to its record).
    void surveySums(int32_t bx, int32_t by, tIaSurveySums& out, bool refresh);
    double estimateCombat(int32_t t1, int32_t count1, int32_t t2, int32_t count2, const tIaSurveySums& s,
                          int32_t staticOnly);
    // The basic attack's steps.
    void requestArmyBatch(tTacticBasic& t);
    void requestReinforcements(tTacticBasic& t);
    int32_t chooseEntry(tTacticBasic& t);  // 1 an approach block was chosen
    void requestGroupMoves(tTacticBasic& t);
    int32_t stepBasicAttack(tTacticBasic& t);
    void orderGroupAttack(tTacticBasic& t, int32_t type, int32_t x, int32_t y);
    void orderIdleAttack(tTacticBasic& t, int32_t type, int32_t x, int32_t y);
    void orderGroupRetreat(tTacticBasic& t, int32_t type, int32_t x, int32_t y);
    // Parts of the tactic's step: assembling, the end of the group moves, the
    // advance through empty blocks and the fight in a block with targets.
    int32_t stepAssembling(tTacticBasic& t);
    bool armyCanStillGrow(const tTacticBasic& t, int32_t credits, bool soon);
    bool typeServable(int32_t type);
    bool unitPaidSoon(int32_t type);
    void dropUngrantedRequests(tTacticBasic& t);
    int32_t stepMoving(tTacticBasic& t);
    int32_t advanceArmy(tTacticBasic& t, const int32_t* units, const int32_t* arrived);
    int32_t fightInBlock(tTacticBasic& t, const int32_t* units, const int32_t* idle, const uint16_t* target);
    bool appendUnitRequest(tTacticBasic& t, int32_t type);  // false: pool or list full
    void orderArmy(tTacticBasic& t, int32_t type, int32_t x, int32_t y, uint8_t code, bool idleOnly);

    // --- Attack module, strategies, missile, lock and strike (ia_attack*.cpp) ---
    void runAttack();
    void runAttackCycle();
    int32_t findAttackPositions();                 // numPos
    void splitBaseIntoPositions(int32_t player, int32_t base, int32_t xLo, int32_t yLo, int32_t xHi, int32_t yHi);
    int32_t prunePositions();                      // numPos left
    int32_t strategyFeasible();                    // 0/1 for curStrat
    // plan 1: fresh records into buffer; plan 0: buffer is the slot area.
    int32_t scoreStrategy(uint8_t* buffer, int32_t plan);
    int32_t scoreDoubleAttack(uint8_t* buffer, int32_t plan);
    int32_t runStrategy(int32_t op);
    // The launcher (first object of type 12, 0 none) and its whole charge.
    uint16_t missileLauncher();
    int32_t launcherCharge(uint16_t launcher);
    int32_t scoreMissileOnSite(const tOreSite& site, tTacticIcbm& t, int32_t* best, int32_t plan);
    int32_t scoreMissileOnDefences(const tAttackPos& pos, tTacticIcbm& t, int32_t plan);
    int32_t runMissile(tTacticIcbm& t, int32_t op);
    int32_t scoreLock(const tAttackPos& pos, tTacticLock& l, const tTacticBasic& b, int32_t plan);
    int32_t runLock(tTacticLock& l, tTacticBasic& b, int32_t op);
    int32_t chooseLockCell(int32_t& x, int32_t& y, const tTacticBasic& b);  // owner mask, 0 no cell
    void eventIcbmResult(uint16_t missile, int32_t x, int32_t y);
    void runAbilityStrike();
    int32_t enemyBuildingCluster();                // 0/1
    int32_t chooseStrikeTarget(int32_t& tx, int32_t& ty, int32_t& sx, int32_t& sy);  // 0/1

    // --- Defence and auxiliary defence modules (ia_defence*.cpp) ---
    void defModule();
    void computeBaseArea(int32_t maxDist);
    void sumEnemyStrength();
    void cleanCritters();
    void turretWorks();
    void mineWorks();
    void troopWorks();
    void defResearch();
    // Tower sites; a score of kDefRejected (-99,999,999) rejects the cell.
    int32_t turretBlockScore(int32_t bx, int32_t by);
    int32_t turretCellScore(int32_t x, int32_t y, int32_t& type);
    bool baseIncomplete();
    // Mine sites: pickMineCell turns a block into one of its cells (1 found).
    int32_t mineBlockScore(int32_t bx, int32_t by);
    int32_t pickMineCell(int32_t& bx, int32_t& by);
    bool mineCellFits(int32_t x, int32_t y);
    // Troop works k = 0, 1 against an attack on a base.
    int32_t gatherTroops(int32_t k, int32_t hpTer, int32_t hpAer);  // requests added
    bool troopsArrived(int32_t k);
    bool retargetTroops(int32_t k);                                 // troops still there
    // The technology ladder: a player's level 0..8 and the research of a level.
    int32_t unitTechLevel(int32_t player);
    static int32_t ladderResearch(int32_t level, int32_t side);
    // The auxiliary defence: garrison and posts of the units let go.
    void defAuxModule();
    void auxTroopMix(int32_t* types, int32_t* wanted);
    int32_t availableVariant(int32_t type);
    void auxTroops();
    void placeQueuedUnits();

private:
    void runEnergyWork(int32_t w);
    void planRobotPlant(int32_t w);
    void planBasePlant(int32_t w);
    void followEnergyWork(int32_t w);
    uint16_t postEnergyRequest(uint8_t kind, uint16_t num, uint16_t type, int32_t x, int32_t y, uint16_t plant, uint8_t state);
    void followMaintVehicle(int32_t& k);
    void followGarbageUnit(int32_t& k);
    void sendToDisposal(int32_t k, uint16_t unit);
    bool scriptSwitchesOn(int32_t k, bool gatherRunning);
    // The request lists, kept sorted by batch number.
    void linkRequest(tIaModule& m, uint16_t request);
    bool unlinkRequest(tIaModule& m, uint16_t request);
    // The unit lists and the holders of a unit.
    bool unlinkUnit(uint16_t unit, int32_t player);
    void dropFromTransportStep(tIaStep& step, uint16_t unit, int32_t status);
    void resetRidingSteps(tIaStep& transportStep, int32_t status);
    void takeFromStep(tIaStep& step, uint16_t unit, int32_t status);
    int32_t pickProducer(int32_t first, int32_t second, int32_t unitType, uint16_t request);
    uint16_t usableMarket(int32_t x, int32_t y);
    // The sites and the flying routes.
    int32_t enemyBaseSum(int32_t px, int32_t py, int32_t divisor);
    void chooseMainBase(int32_t player);
    static int32_t blockValue(const tReconSector& s);
    bool searchBlockCells(int32_t bx, int32_t by, int32_t x, int32_t y, int32_t type, int32_t& bestX, int32_t& bestY);
    void searchBlockPath(int32_t startX, int32_t startY, int32_t targetX, int32_t targetY);
    int32_t walkBlockPathBack(int32_t startX, int32_t startY, int32_t targetX, int32_t targetY, tIaBlockCell* path);
    void queueBlockPath(int32_t bx, int32_t by, uint16_t cost);
    bool teleportInstead(uint16_t unit, int32_t targetCost);
    // The events' hand-over of new objects to the works that asked for them.
    tIaStep* stepOfHolder(uint16_t holder, int32_t first, uint8_t kind, uint16_t tipo, uint8_t status);
    uint16_t morphHolder(uint16_t building);
    void returnReservedCredits(uint16_t request, uint16_t buildingType);
    void enterIfNew(uint16_t unit, int16_t mark);
    // The scout machine's states and the site works' own steps.
    void scoutRequested();
    void scoutTouring();
    void releaseScout();
    bool appendSiteWork(int32_t x, int32_t y, uint16_t building);  // false: the list is full
    int32_t findSiteWork(int32_t x, int32_t y);                    // -1 none
    void dropSiteWork(int32_t w);
    // The processing building of a work: ready, not yet, or given up while
    // the site is not usable (its gatherers carry to the nearest drop-off).
    static constexpr int32_t kProcessingNotYet = 0, kProcessingReady = 1, kProcessingGivenUp = 2;
    int32_t processingState(int32_t w);
    bool askProcessingAgain(int32_t w);  // false: the site is not usable now, or no room
    void postProcessing(int32_t w);
    bool gatherersAllGranted(int32_t w);
    uint16_t reusableNear(int32_t x, int32_t y, int32_t type);  // 0 none
    bool siteWorkStalled(int32_t w);
    bool gathererAtWork(int32_t w);
    void leaveLostGatherers(int32_t w);
    void freeShutInGatherers();                  // idle builders beside a shut-in gatherer step aside
    void stepAsideFrom(int32_t gx, int32_t gy);
    void clearEntryOfBuilders(int32_t ex, int32_t ey);  // idle builders on and around a waited-for entry park
    void postGatherer(int32_t w, int32_t k);
    int32_t ownBuildingCount();
    void gatherResearchWish();
    bool gathererHeld() const;
    void postBringAlong(int32_t x, int32_t y);
    void wreckChoose();
    void wreckTravel();
    void wreckSalvaging();
};

// A walk over a module's request list through the cursor curReq. A walk
// started while another is under way keeps the outer walk's cursor and gives
// it back when it ends, so the outer walk goes on where it stood; a request
// removed meanwhile moves that kept cursor on as it moves curReq.
class cRequestWalk {
public:
    cRequestWalk(cIA& owner, int32_t player, int32_t module);
    ~cRequestWalk();
    cRequestWalk(const cRequestWalk&) = delete;
    cRequestWalk& operator=(const cRequestWalk&) = delete;
    uint16_t next() { return ia_.nextRequest(); }
    // A request leaves its list: every kept cursor on it moves to `next`.
    void stepPast(uint16_t request, uint16_t next);

private:
    cIA& ia_;
    cRequestWalk* outer_;
    uint16_t keptCursor_;
};

// The battle's computer player; null outside a battle.
extern cIA* ia;

// A hash of the battle's computer player as its saved block holds it (0
// outside a battle): the headless runner prints it after every turn.
uint64_t computerPlayerChecksum();

// The computer player's hooks into the battle and the world (installed at
// start-up by the program, the headless runner and the tests that run battles).
void installComputerPlayerHooks();
// The seven event hooks of the world (removal, damage, work orders, trigger
// actions, intelligence, reconnaissance, creation), each forwarding to
// ia->handleEvent; with no computer player object they do nothing.
void installComputerPlayerEventHooks();
// The creation hook's forwarder alone (missile launches), for headless worlds
// and tests that restore the creation hooks they change.
void forwardCreationEvent(int32_t player, int32_t event, int32_t a);

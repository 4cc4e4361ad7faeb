// What each player remembers of the map: sectors of 8 x 8 cells surveyed a
// few per turn (strength, firepower, power, scrap, owners met), the resource
// sites seen, and the scouting score of a sector. Works on the player table
// `players`, the object pool and the cell grid.
#pragma once
#include <cstdint>

constexpr int32_t kSectorCells = 8;
// Flags of tReconSector::flags.
constexpr uint8_t RECON_EXPLORED = 0x01;
constexpr uint8_t RECON_SURVEYED = 0x02;
constexpr uint8_t RECON_IN_SIGHT = 0x04;
// Surveys one scan call makes at most.
constexpr int32_t kSurveysPerScan = 4;

// One turn of the player's scan: up to four surveys of sectors in sight; the
// end of a pass clears the pass flags and rebuilds the in-sight marks.
void scanSectors(int32_t player);
// The scans of every player in one turn (the per-turn pass), in one round.
void scanAllSectors();
// The scans of every player in one turn. While a round is open, the sectors
// that each owner's objects stand on are taken once, at the first pass end,
// and shared by the rebuilds that follow: nothing moves, arrives or leaves
// while the players scan. Rounds may nest; the outermost one counts.
class cReconRound {
public:
    cReconRound();
    ~cReconRound();
    cReconRound(const cReconRound&) = delete;
    cReconRound& operator=(const cReconRound&) = delete;
};
// Surveys the four sectors around the corner nearest the cell.
void seeCell(int x, int y, int32_t player);
// 1 when it surveyed the sector, 0 when it was already surveyed in this pass
// or lies outside the grid or the player has no row.
int updateSector(int sectorX, int sectorY, int32_t player);
// Enters or refreshes the site object `id` in the player's site list. A 49th
// site is refused (logged once).
void rememberSite(uint16_t id, int32_t player);
// A full site list is logged once per battle; a new battle logs again.
void resetSiteLogs();
void shareSites(int32_t player);
void refreshSitesOf(int32_t owner, int32_t player);
// The sites every playing player knows at the start of a battle.
void learnInitialSites();
// The desirability of sector (sx, sy) as the scouting goal of `unit`.
int32_t scoutScore(uint16_t unit, int sectorX, int sectorY, int32_t player);
// The sector grid of the battle map: width / 8 by height / 8.
int32_t sectorColumns();
int32_t sectorRows();

// What the reconnaissance asks of the layers above it. Empty hooks answer as a
// world without them: tick 0, and no computer player.
struct tReconHooks {
    int32_t (*currentTick)() = nullptr;                      // tickObjAtual
    bool (*computerPlayerEnabled)(int32_t player) = nullptr; // level not IALEVEL_DISABLED
    void (*aiEvent)(int32_t player, int32_t event) = nullptr;
};
extern tReconHooks reconHooks;
constexpr int32_t IAEVENT_KNOWLEDGE_RESET = 15;

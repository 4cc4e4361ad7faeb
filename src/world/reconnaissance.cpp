// Sector reconnaissance: neutral until the surveys land.
#include "world/reconnaissance.h"

void scanSectors(int32_t) {}
void seeCell(int, int, int32_t) {}
// Gives 0 for every cell and player, and leaves the tReconSector records as they are.
int updateSector(int, int, int32_t) { return 0; }
void rememberSite(uint16_t, int32_t) {}
void shareSites(int32_t) {}
void refreshSitesOf(int32_t, int32_t) {}
int32_t countNeutralSites(int32_t) { return 0; }
void learnInitialSites() {}
int32_t scoutScore(uint16_t, int, int, int32_t) { return 0; }
// With both sizes 0, a loop bounded by them makes no pass.
int32_t sectorColumns() { return 0; }
int32_t sectorRows() { return 0; }

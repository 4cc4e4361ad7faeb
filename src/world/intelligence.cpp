// Espionage: neutral bodies until the missions land.
#include "world/intelligence.h"

// Gives the espionage interface bodies that do nothing, together with its three globals. Parsing
// reports failure, the missions and panel calls leave the game as it is, and the queries return
// fixed neutral values. The object pointer starts out null, so code that uses it must test it or
// set it first.
tIntelligenceHooks intelligenceHooks;
uint32_t fastSpyPlayers = 0;
cIntelligence* intelligence = nullptr;

// Fails for every input and leaves the tuning untouched. The reason goes into error.
bool parseIntelligenceSection(const uint8_t*, size_t, tIntelligenceTuning&, std::string& error) {
    error = "not built yet";
    return false;
}
cIntelligence::cIntelligence() {}
int cIntelligence::load(const std::string&) { return 0; }
int cIntelligence::loadBytes(const uint8_t*, size_t) { return 0; }
void cIntelligence::release() {}
// The three durations are 1 tick, not 0, whatever the operation or player.
int32_t cIntelligence::operationTicks(int, int32_t) const { return 1; }
int32_t cIntelligence::followUpTicks(int32_t) const { return 1; }
int32_t cIntelligence::virusBuildTicks(int32_t) const { return 1; }
int32_t cIntelligence::operationOdds(int, int32_t, int32_t, int32_t) const { return 0; }
int cIntelligence::drawOutcome(int32_t, int32_t) { return 0; }
void cIntelligence::startCreditMission(uint16_t, int, int32_t, int, int) {}
void cIntelligence::startVirusMission(uint16_t, int, int32_t, int, int) {}
void cIntelligence::resolveMission(uint16_t) {}
void cIntelligence::stealResearch(uint16_t, int32_t) {}
void cIntelligence::pruneStealList(uint16_t) {}
void cIntelligence::cancelMission(uint16_t) {}
void cIntelligence::endMission(uint16_t) {}
void cIntelligence::makeVirus(uint16_t, bool) {}
void cIntelligence::cancelVirus(uint16_t, int) {}
void cIntelligence::resetVirusBuild(uint16_t) {}
// The mask is an output, so it is cleared even though nothing is searched. A caller may then read
// it without setting it first.
int cIntelligence::findAreaBuilding(int32_t, int, int, uint32_t& mask) const { mask = 0; return 0; }
void cIntelligence::lockAreaBuildings(int32_t, int, int) {}
void cIntelligence::espionageTurn(uint16_t) {}
// Negative stands for no missile: the panel code tests for a value below 0, so 0 would pass as a
// missile found.
int cIntelligence::hostileMissile(int32_t) const { return -1; }
void cIntelligence::initPanel() {}
int cIntelligence::getTargetingCommands(uint16_t*) const { return 0; }
int cIntelligence::getCentreModeCommands(uint16_t, uint16_t*) const { return 0; }
int cIntelligence::getStealListCommands(uint16_t, uint16_t*) const { return 0; }
int32_t cIntelligence::refusalOf(int, uint16_t, uint16_t, int, int, uint32_t*) const { return 0; }
int cIntelligence::issueSpyCommand(int, uint16_t, uint16_t, int, int) { return 0; }
int cIntelligence::issueSpyCommandAtCursor(int, uint16_t, uint16_t, int, int) { return 0; }
int cIntelligence::checkTargetArea(int32_t, int, int, uint32_t& mask) const { mask = 0; return 0; }
std::vector<std::string> cIntelligence::tooltipLines(int, uint16_t, uint16_t, int, int) const { return {}; }
// Returns the member itself, not a temporary, so the reference holds as long as the object does.
// updateAreaPreview does the same.
const std::string& cIntelligence::refreshIcbmButton(int32_t, int32_t) { return icbmText_; }
const std::vector<tAreaPreview>& cIntelligence::updateAreaPreview(int, int32_t, int, int) { return preview_; }
std::vector<int32_t> cIntelligence::refreshStealListRows(int32_t, int32_t) const { return {}; }
void cIntelligence::scrollStealListDown(int32_t, int32_t) {}
void cIntelligence::scrollStealListUp(int32_t) {}
void cIntelligence::dragStealListThumb(int32_t, int32_t, int) {}
// The sound is not written, so the caller keeps whatever value it had.
std::string cIntelligence::victimReportText(int, bool, bool, int32_t, bool, bool, int32_t*) const { return {}; }
// With a count of 0 a loop over the entries never asks for one, which is why stealEntry can return
// a plain 0.
int32_t cIntelligence::stealCount(int32_t, int32_t) const { return 0; }
int32_t cIntelligence::stealEntry(int32_t, int32_t, int32_t) const { return 0; }

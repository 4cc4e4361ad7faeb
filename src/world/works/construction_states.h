// The states in which a worker puts up, repairs or tears down a building and
// in which a unit turns itself into a building. Start-up steps run every
// simulation step, work steps once per turn; all integer arithmetic, with
// construction progress in hit points x 256.
#pragma once
#include <cstdint>

struct tObject;

// Facing of a worker toward its work cell: the quadrant index is 2 when the
// worker's x is at most the target's, plus 1 when its y is at most the target's.
int workQuadrant(int workerX, int workerY, int targetX, int targetY);
extern const uint8_t kWorkHeading[4];
extern const uint8_t kBuildAnim[4];
extern const uint8_t kDemolishAnim[4];

// The state a building takes when its construction completes.
uint8_t stateAfterConstruction(int type);
// Buildings of types below 52 the player owns, constructions included.
int32_t buildingCount(int32_t player);
// The build time of a construction in turns, with research 27 and fast build;
// never 0.
int32_t constructionTime(const tObject& building);

void stepInitBuild(uint16_t worker);
void stepBuild(uint16_t worker);
void stepInitRepair(uint16_t worker);
void stepRepair(uint16_t worker);
void stepInitDemolish(uint16_t worker);
void stepDemolish(uint16_t worker);
void stepMorph(uint16_t unit);

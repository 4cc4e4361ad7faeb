// The battle information block: defaults, its saved form, and the interface
// block's pending commands.
#include "battle/commands/bat_info.h"

#include <cstring>

#include "base/byte_codec.h"
#include "objects/object.h"

tInterf* interf = nullptr;
tBatInfo* batInfo = nullptr;

void resetBatInfo(tBatInfo& info) {
    std::memset(&info, 0, sizeof info);
    // The block is packed: its fields are reached by index, never by reference.
    for (int32_t i = 0; i < 16; ++i) info.speedRequests[i] = -1;
    info.fpsMin = 1000;
    info.pausingPlayer = kNoPausingPlayer;
    info.tickLimit = 0x7FFFFFFF;
}

// The block is packed and its offsets are checked where it is declared, so
// the saved form is its bytes; the codec copies it.
void writeBatInfo(const tBatInfo& info, uint8_t out[kBatInfoBytes]) {
    ByteWriter writer(out, kBatInfoBytes);
    writer.record(0, info);
}

namespace {

bool inRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The synchronised fields steer the simulation; a saved value out of its
// range would index the speed table, the wind tables or the missile list.
// A listed missile names an object of the pool and is taken over or not.
bool missilesOk(const tBatInfo& info) {
    for (int32_t i = 0; i < info.missileCount && i < kMaxMissiles; ++i)
        if (info.missileIds[i] >= kObjectPoolSize || !inRange(info.missileMarks[i], 0, 1)) return false;
    return true;
}

bool syncFieldsOk(const tBatInfo& info) {
    if (!missilesOk(info)) return false;
    for (int32_t i = 0; i < 16; ++i)
        if (!inRange(info.speedRequests[i], -1, 4)) return false;
    return inRange(info.effectiveSpeed, 0, 4) && inRange(info.windDir, 0, 15) && inRange(info.windForce, 0, 99) &&
           inRange(info.windDirTarget, 0, 15) && inRange(info.windForceTarget, 0, 99) &&
           inRange(info.paused, 0, 1) && inRange(info.pausingPlayer, 0, kNoPausingPlayer) &&
           inRange(info.pausingController, 0, 1) && inRange(info.missileCount, 0, kMaxMissiles) &&
           inRange(info.stepPhase, 0, 31) && inRange(info.phaseSlow, 0, 15) && inRange(info.phaseAnim, 0, 15) &&
           inRange(info.phaseFast, 0, 15) && inRange(info.targetQuarter, 0, 3) && inRange(info.countTo32, 0, 31) &&
           inRange(info.countTo2, 0, 1) && inRange(info.countTo4, 0, 3);
}

}  // namespace

int readBatInfo(const uint8_t* data, int32_t length, tBatInfo& info) {
    if (!data || length != kBatInfoBytes) return 0;
    tBatInfo read;
    ByteReader reader(data, size_t(length));
    if (!reader.record(0, read) || !syncFieldsOk(read)) return 0;
    info = read;
    return 1;
}

tPendingCommands pendingCommandsOf(tInterf& block) {
    tPendingCommands pending;
    pending.order = &block.pendingOrder;
    pending.markerKind = &block.pendingMarkerKind;
    pending.system = &block.pendingSystemCommand;
    pending.selectionKind = block.selectionKind;
    pending.selectionSingle = block.selectionSingle;
    pending.selectionIds = block.selectionIds;
    pending.selectionCount = block.selectionCount;
    return pending;
}

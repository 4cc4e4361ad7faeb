// The save control's synchronisation check: the short state text or the
// whole-world dump, its check value on the checking turns, and the dump files.
#include <cstdio>
#include <string>

#include "base/app_state.h"
#include "platform/files.h"
#include "save/save_control.h"
#include "save/sync_checksum.h"
#include "save/sync_dump.h"

namespace {

constexpr int32_t kCheckPeriod = 50;   // the check runs when the counter was this or more
constexpr int32_t kDumpPeriod = 300;   // a regular dump file when the counter was this or more
constexpr int32_t kDumpFailedText = 545;
constexpr int32_t kDumpFailedSoundEntry = 235;

}  // namespace

tSyncCheckHooks syncCheckHooks;

bool cSaveControl::syncDumpDebugSet() { return appState.syncDumpDebug != 0; }

std::vector<uint16_t> cSaveControl::builtCrcTable() {
    std::vector<uint16_t> table(kCrc16TableEntries);
    makeCrc16Table(table.data());
    return table;
}

void cSaveControl::resetSyncCheck() {
    syncCursor_ = 0;
    syncText_[0] = 0;
    dumpNumber_ = 0;
    mismatchWritten_ = 0;
    checkPeriod_ = 300;
    dumpPeriod_ = 300;
    lastChecksum_ = 0;
}

bool cSaveControl::syncCheckDue() {
    if (checkPeriod_++ < kCheckPeriod) return false;
    checkPeriod_ = 0;
    return true;
}

void cSaveControl::checksumSyncText() {
    // The terminating NUL is part of the checked data.
    lastChecksum_ = crc16Words(crcTable_.data(), reinterpret_cast<uint8_t*>(syncText_.data()), syncCursor_ + 1);
}

void cSaveControl::updateSyncChecksum() {
    if (!syncCheckDue()) return;
    syncCursor_ = writeSyncStateText(syncText_.data(), syncText_.size());
    checksumSyncText();
}

void cSaveControl::buildSyncDump() {
    if (!syncCheckDue()) return;
    syncCursor_ = writeSyncDumpText(syncText_.data(), syncText_.size());
    checksumSyncText();
}

bool cSaveControl::dumpFileDue(int32_t mismatch, int32_t& number) {
    if (mismatch) {
        if (mismatchWritten_) return false;
        mismatchWritten_ = 1;
        number = dumpNumber_ > 0 ? dumpNumber_ - 1 : 0;
        return true;
    }
    if (dumpPeriod_++ < kDumpPeriod) return false;
    dumpPeriod_ = 0;
    number = dumpNumber_++;
    return true;
}

void cSaveControl::writeSyncDump(int32_t mismatch) {
    int32_t number = 0;
    if (!dumpFileDue(mismatch, number)) return;
    char name[32];
    std::snprintf(name, sizeof name, mismatch ? "SYNC%03dE.TXT" : "SYNC%03d.TXT", int(number));
    const std::string folder = syncFolder_.empty() ? plat::joinPath(pathApp, "Screenshots") : syncFolder_;
    // The text of the last recomputation, as it stands (without its NUL).
    if (!plat::replaceFile(plat::joinPath(folder, name), syncText_.data(), syncCursor_)) {
        if (syncCheckHooks.showFailure) syncCheckHooks.showFailure(kDumpFailedText, kDumpFailedSoundEntry);
    }
}

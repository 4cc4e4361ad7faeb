// The full save control comes with the saved-game work; start-up and
// shutdown only create and release it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cSaveControl {
public:
    // The synchronisation check's table and text buffer come with the members.
    cSaveControl() = default;
    ~cSaveControl() { release(); }
    cSaveControl(const cSaveControl&) = delete;
    cSaveControl& operator=(const cSaveControl&) = delete;

    void release() {}

    // --- Synchronisation check and dumps ---
    // The check value of the state text on the checking turns: the first new
    // turn after a reset, then every 51st. In the debug mode (`syncDumpDebug`
    // set when this object is made) the text is the whole-world dump.
    void resetSyncCheck();
    void updateSyncChecksum();
    void buildSyncDump();
    // Writes the text buffer to the screenshots folder: mismatch 0 every
    // 301st call as SYNCnnn.TXT, mismatch 1 once per reset as SYNCnnnE.TXT.
    void writeSyncDump(int32_t mismatch);
    int32_t syncChecksum() const { return lastChecksum_; }
    bool syncDumpMode() const { return syncDebug_; }
    // The text last checksummed (without its NUL).
    const char* syncText() const { return syncText_.data(); }
    size_t syncTextLength() const { return syncCursor_; }
    // Where the dump files go (the installation's screenshots folder unless set).
    void setSyncDumpFolder(const char* folder) { syncFolder_ = folder ? folder : ""; }
    static constexpr size_t kShortTextBytes = 2048;
    static constexpr size_t kDumpTextBytes = 2097152;

private:
    static std::vector<uint16_t> builtCrcTable();
    bool syncCheckDue();
    bool dumpFileDue(int32_t mismatch, int32_t& number);
    void checksumSyncText();

    bool syncDebug_ = syncDumpDebugSet();
    std::vector<uint16_t> crcTable_ = builtCrcTable();
    std::vector<char> syncText_ = std::vector<char>(syncDebug_ ? kDumpTextBytes : kShortTextBytes);
    size_t syncCursor_ = 0;
    int32_t dumpNumber_ = 0;
    int32_t mismatchWritten_ = 0;
    int32_t checkPeriod_ = 300;
    int32_t dumpPeriod_ = 300;
    int32_t lastChecksum_ = 0;
    std::string syncFolder_;
    static bool syncDumpDebugSet();
};

extern cSaveControl* saveControl;

// Saved games: the header and the body of blocks, written from the running
// battle and read back into it, and the player's list of saves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "save/save_block.h"
#include "save/save_header.h"

// A save name as a player or a peer gives it: 1..69 characters, a plain file
// name without a full stop (so never a suffix, a folder or another kind of
// file). Every machine checks a received name with the same rule.
bool isValidSaveName(const char* name);
// The longest save name (the header's field holds it with its NUL).
constexpr size_t kMaxSaveNameLength = kSaveNameSize - 1;

// Fills a header for the running battle: the name, the set-up and map summary
// of appState, the generator's state, the tick, the sides and the clock. Every
// byte not named is zero. `bodySize` is set by the caller.
void buildSaveHeader(const char* name, tSaveHeader& out);

// One listed save: the header's name to show and the file's own name, the
// only name ever used to reach the file again.
struct tSaveListing {
    std::string shownName;
    std::string fileName;
    bool damaged = false;  // the header cannot be read: shown by its file name
};
// Where the listing looks for a save's map: a campaign map of the data file
// by its id (the application installs the look-up; without it such saves are
// kept). A file map is looked for by its id in the installation's Maps folder.
struct tSaveListHooks {
    int (*packedMapExists)(const uint8_t id[16]) = nullptr;
};
extern tSaveListHooks saveListHooks;
// 1 when the map the header names can be found (always, without an
// installation folder to look in).
bool savedMapExists(const tSaveHeader& header);

// The saves of `folder` whose header reads, whose map can be found and whose
// single-player byte is set (`singlePlayer` 1) or clear (0), in file-name
// order. Unreadable saves and saves of missing maps are logged (once per file
// and reason in a run) and never deleted; with `withDamaged` the unreadable
// ones are listed too, in their place, as damaged. The one listing of saves:
// the front end's lists and the battle's dialog both take it.
std::vector<tSaveListing> listSaveFiles(const std::string& folder, int32_t singlePlayer, bool withDamaged = false);

class cSaveControl {
public:
    // Result of save(): written, failed, or too little free space.
    enum { SAVE_FAILED = 0, SAVE_DONE = 1, SAVE_NO_SPACE = -1 };

    cSaveControl() = default;
    ~cSaveControl() { release(); }
    cSaveControl(const cSaveControl&) = delete;
    cSaveControl& operator=(const cSaveControl&) = delete;

    void release() {}

    // The folder of the current player's saves (the front end sets it when a
    // profile becomes current; tests and tools set their own).
    void setPlayerFolder(const std::string& folder) { folder_ = folder; }
    const std::string& playerFolder() const { return folder_; }
    // Makes the folder when it is missing; 1 when it holds a ".SAV" file, else 0.
    int listSaves();
    // The path of a save: a valid save name becomes folder/NAME.SAV; a plain
    // file name ending in ".SAV" (as a listing gives it) is taken as it is.
    // "" for anything else: no name from outside reaches another folder.
    std::string pathOf(const char* name) const;

    // 1 and `out` filled when the named save's header reads and checks.
    int readHeader(const char* name, tSaveHeader& out) const;
    // Writes the running battle under `name` (a valid save name). The file is
    // written beside the old one and renamed over it: any failure keeps the
    // old save. SAVE_NO_SPACE when the folder's disk has less than twice the
    // body free (nothing is written then).
    // With `file` (a listed save's own file name, "X.SAV") the save goes
    // over that file: a name that differs from the listed one in letter case
    // (or a listing of a file named otherwise) still replaces it.
    int save(const char* name, const char* file = nullptr);
    // Reads the named save into the running battle. Every block is checked
    // before anything changes: a refused file leaves the battle as it was (0).
    // `atBattleStart` 1 when battle set-up loads the save its set-up names.
    // A failure after the first change cannot be undone: `brokeBattle()` then
    // says the battle must end (the caller leaves to the menu).
    // Inside a running battle (`atBattleStart` 0) the battle is then rebuilt
    // around the loaded state and its session starts again at the saved turn.
    int load(const char* name, int32_t atBattleStart);
    // Checks the named save of another battle than the running one as far as
    // it can be without its map: its length, its header and every block's
    // counts, ids and limits. Nothing changes; 0 and `lastError()` says why
    // when it is refused. The running battle gives way to such a save only
    // once this passed.
    int checkOtherBattleSave(const char* name);
    // The blocks alone, without the rebuild: a tool that drives its own
    // turns loads between a turn's commands and its steps.
    int loadState(const char* name, int32_t atBattleStart);
    // 1 while the last load named another local side than the battle's.
    int32_t sideChanged() const { return sideChanged_; }
    // Removes the named save; 0 when there is no such file.
    int deleteSave(const char* name);
    // The header names of the saves whose single-player byte equals
    // `singlePlayer`, in file-name order, at most `capacity` of them.
    void listSavesOfKind(std::vector<std::string>& names, int32_t singlePlayer, size_t capacity = 100) const;

    // The body of the running battle (every block that has a writer), and the
    // check and load passes over a body. Tools and tests use them directly.
    bool writeBody(cSaveBody& body) const;
    bool checkBody(const uint8_t* bytes, size_t size, int32_t atBattleStart, std::string& error) const;
    bool loadBody(const uint8_t* bytes, size_t size, int32_t atBattleStart);

    // The header of the last save written or read.
    const tSaveHeader& header() const { return header_; }
    bool brokeBattle() const { return broke_; }
    const std::string& lastError() const { return error_; }
    void clearLastError() { error_.clear(); }

    // The file system as the save sees it; tests replace them.
    struct tFileSystem {
        // Free bytes of the disk that holds `folder`, -1 when unknown.
        int64_t (*freeBytes)(const std::string& folder) = nullptr;
        // Writes one piece of the file; false when it fails.
        bool (*write)(std::FILE* file, const void* bytes, size_t size) = nullptr;
    };
    tFileSystem files;

private:
    bool writeFile(const std::string& path, const cSaveBody& body);
    bool readFile(const std::string& path, std::vector<uint8_t>& body, tSaveHeader& header);
    static bool checkBlocks(tSaveCursor& in, std::string& error);

    std::string folder_;
    tSaveHeader header_{};
    bool broke_ = false;
    int32_t sideChanged_ = 0;
    std::string error_;

public:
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

// Saved games: naming, the player's list, writing a save beside the old one,
// and loading it with every block checked before any changes.
#include "save/save_control.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <memory>
#include <new>
#include <unistd.h>

#include "base/app_state.h"
#include "base/log_file.h"
#include "platform/disk_space.h"
#include "platform/files.h"
#include "platform/text.h"
#include "save/load_rebuild.h"
#include "save/save_blocks.h"
#include "world/map/battle_map.h"
#include "world/map/map_info_reader.h"
#include "world/player_table.h"

cSaveControl* saveControl = nullptr;

namespace {

constexpr const char* kSuffix = ".SAV";

bool endsWithSuffix(const std::string& name) {
    return name.size() > 4 && plat::equalsIgnoringCase(std::string_view(name).substr(name.size() - 4), kSuffix);
}

int64_t diskFreeBytes(const std::string& folder) { return plat::freeDiskBytes(folder); }

bool writeAll(std::FILE* file, const void* bytes, size_t size) {
    return size == 0 || std::fwrite(bytes, 1, size, file) == size;
}

// The bytes from the file's position to its end (-1 when it cannot be told);
// the position is kept.
int64_t bytesAfter(std::FILE* file) {
    const long at = std::ftell(file);
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, at, SEEK_SET) != 0 || end < at) return -1;
    return int64_t(end) - int64_t(at);
}

// Why a save made on another map than the one the battle read is refused
// (empty when it is of this map): its units and triggers would stand on
// another map's terrain.
std::string otherMapRefusal(const tSaveHeader& header) {
    if (!battleMap || std::memcmp(header.mapInfo.mapId, battleMap->mapId, sizeof battleMap->mapId) == 0) return {};
    const std::string saved(plat::fieldText(header.mapInfo.fileName, sizeof header.mapInfo.fileName));
    const std::string read(plat::fieldText(appState.gameSetup.mapFile, sizeof appState.gameSetup.mapFile));
    // A map replaced by another of the same name: the names alone would
    // read as if the save were refused on its own map.
    if (plat::equalsIgnoringCase(saved, read))
        return "it was made on another map named " + saved + ": the map " + read + " read is not that map";
    return "it was made on the map " + saved + ", not on " + read + ", the map read";
}

// The pieces a save file is written in: the header, then the body in steps.
constexpr size_t kWritePiece = 65536;

}  // namespace

bool isValidSaveName(const char* name) {
    if (!name) return false;
    const size_t n = strnlen(name, kSaveNameSize);
    if (n == 0 || n > kMaxSaveNameLength) return false;
    const std::string_view text(name, n);
    return plat::isPlainName(text) && text.find('.') == std::string_view::npos;
}

std::string cSaveControl::pathOf(const char* name) const {
    if (!name || folder_.empty()) return {};
    const std::string text(name, strnlen(name, 256));
    if (isValidSaveName(text.c_str())) return plat::joinPath(folder_, text + kSuffix);
    // A listed file's own name: plain, with the suffix, nothing before it
    // that could be a folder.
    if (plat::isPlainName(text) && endsWithSuffix(text)) return plat::joinPath(folder_, text);
    return {};
}

// --- listing --------------------------------------------------------------------------

int cSaveControl::listSaves() {
    if (folder_.empty()) return 0;
    if (!plat::directoryExists(folder_) && !plat::createDirectories(folder_)) {
        logLine("Saved games: the folder %s cannot be made\n", folder_.c_str());
        return 0;
    }
    for (const plat::DirEntry& e : plat::listDirectory(folder_))
        if (e.isRegular && endsWithSuffix(e.name)) return 1;
    return 0;
}

int cSaveControl::readHeader(const char* name, tSaveHeader& out) const {
    const std::string path = pathOf(name);
    const char* why = nullptr;
    if (path.empty() || !readSaveHeader(path, out, &why)) return 0;
    return 1;
}

int cSaveControl::deleteSave(const char* name) {
    const std::string path = pathOf(name);
    if (path.empty() || !plat::fileExists(path)) return 0;
    plat::removeFile(path);
    return 1;
}

tSaveListHooks saveListHooks;

bool savedMapExists(const tSaveHeader& header) {
    uint8_t id[16];
    std::memcpy(id, header.mapInfo.mapId, sizeof id);
    if (header.gameSetup.packedMapFlag) return !saveListHooks.packedMapExists || saveListHooks.packedMapExists(id);
    if (!pathApp[0]) return true;
    std::string found;
    return findMapById(found, plat::joinPath(pathApp, "Maps"), id) != 0;
}

std::vector<tSaveListing> listSaveFiles(const std::string& folder, int32_t singlePlayer, bool withDamaged) {
    std::vector<tSaveListing> out;
    if (folder.empty()) return out;
    std::vector<plat::DirEntry> entries = plat::listDirectory(folder);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // The lists are filled again on every visit: each damaged file, and each
    // save whose map is missing, is said once.
    static std::set<std::string> told;
    for (const plat::DirEntry& e : entries) {
        // A folder, a FIFO or a device named as a save is no save: reading a
        // FIFO would wait for a writer for good.
        if (!e.isRegular || !endsWithSuffix(e.name)) continue;
        tSaveHeader header;
        const char* why = nullptr;
        const std::string path = plat::joinPath(folder, e.name);
        if (!readSaveHeader(path, header, &why)) {
            const std::string reason = why ? why : "unreadable";
            if (told.insert(path + '\n' + reason).second)
                logLine("Saved games: %s is damaged and cannot be loaded: %s\n", path.c_str(), reason.c_str());
            if (withDamaged) out.push_back({e.name, e.name, true});
            continue;
        }
        if ((header.singlePlayer != 0) != (singlePlayer != 0)) continue;
        if (!savedMapExists(header)) {
            if (told.insert(path + "\nmap").second)
                logLine("Saved games: %s is skipped: its map cannot be found\n", e.name.c_str());
            continue;
        }
        out.push_back({header.saveName, e.name});
    }
    return out;
}

void cSaveControl::listSavesOfKind(std::vector<std::string>& names, int32_t singlePlayer, size_t capacity) const {
    names.clear();
    for (const tSaveListing& s : listSaveFiles(folder_, singlePlayer)) {
        if (names.size() >= capacity) return;
        names.push_back(s.shownName);
    }
}

// --- the body -------------------------------------------------------------------------

bool cSaveControl::writeBody(cSaveBody& body) const {
    const tSaveBlockEntry* table = saveBlockTable();
    for (int i = 0; i < kSaveBlockCount; ++i)
        if (table[i].save && !table[i].save(body)) {
            logLine("Saved games: block %d (%s) could not be written\n", table[i].number, table[i].name);
            return false;
        }
    return true;
}

bool cSaveControl::checkBody(const uint8_t* bytes, size_t size, int32_t atBattleStart, std::string& error) const {
    tSaveCursor in{ByteReader(bytes, size)};
    in.atBattleStart = atBattleStart;
    in.sideChanged = sideChanged_;
    in.header = &header_;
    return checkBlocks(in, error);
}

bool cSaveControl::checkBlocks(tSaveCursor& in, std::string& error) {
    const tSaveBlockEntry* table = saveBlockTable();
    for (int i = 0; i < kSaveBlockCount; ++i) {
        if (!table[i].check) continue;
        in.refusedWhy = nullptr;
        const size_t start = in.at;
        if (!table[i].check(in) || !in.ok()) {
            error = std::string("block ") + std::to_string(table[i].number) + " (" + table[i].name + ") is refused: ";
            // A check that gave no reason: at least where in the block it stopped.
            if (in.refusedWhy) error += in.refusedWhy;
            else if (!in.ok()) error += "it is cut short";
            else error += "a count, an id or a field before its byte " + std::to_string(in.at - start) + " lies outside its range";
            return false;
        }
    }
    if (in.at != in.in.size()) {
        error = "the body holds bytes after its last block";
        return false;
    }
    return true;
}

bool cSaveControl::loadBody(const uint8_t* bytes, size_t size, int32_t atBattleStart) {
    tSaveCursor in{ByteReader(bytes, size)};
    in.atBattleStart = atBattleStart;
    in.sideChanged = sideChanged_;
    in.header = &header_;
    const tSaveBlockEntry* table = saveBlockTable();
    for (int i = 0; i < kSaveBlockCount; ++i) {
        if (!table[i].load) continue;
        if (!table[i].load(in)) {
            error_ = std::string("block ") + std::to_string(table[i].number) + " could not be rebuilt";
            return false;
        }
    }
    return true;
}

// --- saving ---------------------------------------------------------------------------

int cSaveControl::save(const char* name, const char* file) {
    error_.clear();
    if (!isValidSaveName(name) || folder_.empty()) {
        error_ = "the save name is refused";
        return SAVE_FAILED;
    }
    buildSaveHeader(name, header_);
    cSaveBody body;
    if (!body.reserve(65536) || !writeBody(body)) {
        error_ = "the battle could not be written to memory";
        return SAVE_FAILED;
    }
    header_.bodySize = int32_t(body.used());
    const int64_t free = (files.freeBytes ? files.freeBytes : diskFreeBytes)(folder_);
    const int64_t needed = 2 * int64_t(body.used());
    if (free < 0 || free < needed) {
        error_ = "too little free space for the save";
        return SAVE_NO_SPACE;
    }
    const std::string path = pathOf(file ? file : name);
    if (path.empty()) {
        error_ = "the save file's name is refused";
        return SAVE_FAILED;
    }
    return writeFile(path, body) ? SAVE_DONE : SAVE_FAILED;
}

bool cSaveControl::writeFile(const std::string& target, const cSaveBody& body) {
    const std::string path = plat::resolvePath(target);
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        error_ = "the save file cannot be created";
        return false;
    }
    bool (*write)(std::FILE*, const void*, size_t) = files.write ? files.write : writeAll;
    bool ok = write(file, &header_, sizeof header_);
    const std::vector<uint8_t>& bytes = body.bytes.data();
    for (size_t at = 0; ok && at < bytes.size(); at += kWritePiece)
        ok = write(file, bytes.data() + at, std::min(kWritePiece, bytes.size() - at));
    ok = ok && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        error_ = "the save file could not be written; the old one is kept";
    }
    return ok;
}

// --- loading --------------------------------------------------------------------------

bool cSaveControl::readFile(const std::string& path, std::vector<uint8_t>& body, tSaveHeader& header) {
    std::FILE* file = path.empty() ? nullptr : plat::openRegularFile(path);
    if (!file) {
        error_ = "the save cannot be opened";
        return false;
    }
    std::vector<uint8_t> head(kSaveHeaderSize);
    bool ok = std::fread(head.data(), 1, head.size(), file) == head.size();
    const char* why = nullptr;
    ok = ok && decodeSaveHeader(head.data(), head.size(), header, &why);
    // The body must be exactly as long as the header says: no more, no less.
    if (ok && header.bodySize < 0) ok = false, why = "its body size is negative";
    // The file's length is compared before the body is sized: a header that
    // claims 2 GiB must not make the load allocate more than the file holds.
    if (ok && bytesAfter(file) != int64_t(header.bodySize)) ok = false, why = kSaveLengthRefusal;
    if (ok) {
        body.resize(size_t(header.bodySize));
        ok = std::fread(body.data(), 1, body.size(), file) == body.size() && std::fgetc(file) == EOF;
        if (!ok) why = kSaveLengthRefusal;
    }
    std::fclose(file);
    if (!ok) {
        error_ = std::string("the save is refused: ") + (why ? why : "it is shorter than its header");
        return false;
    }
    return true;
}

int cSaveControl::checkOtherBattleSave(const char* name) {
    error_.clear();
    std::vector<uint8_t> body;
    tSaveHeader header;
    std::string why;
    if (!readFile(pathOf(name), body, header)) {
        logLine("Saved games: %s: %s\n", name ? name : "", error_.c_str());
        return 0;
    }
    tSaveCursor in{ByteReader(body.data(), body.size())};
    in.otherBattle = 1;
    in.header = &header;
    if (!checkBlocks(in, why)) {
        error_ = "the save is refused: " + why;
        logLine("Saved games: %s: %s\n", name ? name : "", error_.c_str());
        return 0;
    }
    return 1;
}

int cSaveControl::loadState(const char* name, int32_t atBattleStart) {
    error_.clear();
    broke_ = false;
    sideChanged_ = 0;
    std::vector<uint8_t> body;
    tSaveHeader header;
    if (!readFile(pathOf(name), body, header)) {
        logLine("Saved games: %s: %s\n", name ? name : "", error_.c_str());
        return 0;
    }
    header_ = header;
    const tPlayerInfo* local = players ? players->info(PLAYER_LOCAL) : nullptr;
    sideChanged_ = local && (local->side == 1) != (header_.localSide == 1) ? 1 : 0;
    std::string why = otherMapRefusal(header_);
    if (!why.empty() || !checkBody(body.data(), body.size(), atBattleStart, why)) {
        error_ = "the save is refused: " + why;
        logLine("Saved games: %s: %s\n", name ? name : "", error_.c_str());
        return 0;
    }
    // From here the battle changes: a failure cannot be taken back.
    if (!loadBody(body.data(), body.size(), atBattleStart)) {
        broke_ = true;
        logLine("Saved games: %s\n", error_.c_str());
        return 0;
    }
    return 1;
}

int cSaveControl::load(const char* name, int32_t atBattleStart) {
    if (!loadState(name, atBattleStart)) return 0;
    // Battle set-up starts the session and the interface itself.
    if (atBattleStart) return 1;
    if (resumeBattleAfterLoad(header_.localSide, sideChanged_)) return 1;
    error_ = "the battle's session did not start again";
    logLine("Saved games: %s\n", error_.c_str());
    broke_ = true;
    return 0;
}

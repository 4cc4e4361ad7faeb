// The map header reader and the map summary, briefing, search and name checks.
#include "world/map/map_info_reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/empty_hook.h"
#include "base/log_file.h"
#include "platform/files.h"
#include "world/player_table.h"

// Turns the bytes of a map into menu data, checking before copying. readMapInfo opens a file and
// passes it to readMapSummary, which decodes the header, checks the sections against the size and
// lets fillMapInfo read the player records. The records are read from where the header ended, so
// the stream position is state that these steps share and their order matters. loadBriefingFromMap
// decodes the header of the map named in appState's set-up, but keeps only one player's texts, in
// appState.mapInfo. findMapById decodes headers just to compare ids. The hooks are shared by the
// loading and opening paths.
tMapReaderHooks mapReaderHooks;

namespace {

// Copies a text into a fixed field: at most N - 1 characters and a final NUL.
template <size_t N>
void copyField(char (&to)[N], const char* from, size_t fromSize) {
    // The source may fill its field without a NUL, so both sizes bound the scan. A 32-byte title
    // with no NUL copied into a 32-byte field gives 31 characters.
    const size_t n = strnlen(from, std::min(fromSize, N - 1));
    std::memcpy(to, from, n);
    // Clears the whole tail, so no old bytes stay behind the text; n is at most N - 1, which
    // leaves room for at least one NUL.
    std::memset(to + n, 0, N - n);
}
template <size_t N, size_t M>
void copyField(char (&to)[N], const char (&from)[M]) {
    // M comes from the array type, so a caller cannot pass a wrong source size for a header field.
    copyField(to, from, M);
}

void logRefusal(const char* what, const char* name, const char* why) {
    logLine("%s %s refused: %s", what, name, why);
}

bool titleFits(const char* title) {
    // Without the hook every title counts as fitting, so only the field size limits it.
    if (!hookInstalled(mapReaderHooks.titleFits, "mapReader.titleFits")) return true;
    return mapReaderHooks.titleFits(title);
}

// The file name without folder and extension, cut to the title field and then
// one character at a time until it fits the menu fonts (never below one).
void titleFromFileName(char (&title)[32], const char* fileName) {
    char name[256];
    copyField(name, fileName, std::strlen(fileName) + 1);
    stripPath(name);
    stripExtension(name);
    copyField(title, name);
    // If "Desert" is too wide, n = 6 clears title[5] and "Deser" is tested next. The test n > 1
    // comes first, so a single character stays even when it does not fit.
    for (size_t n = std::strlen(title); n > 1 && !titleFits(title); --n) title[n - 1] = 0;
}

void fillHeaderFields(const tMapHeader& h, tMapInfo& info, const char* fileName) {
    info.creditsAfter = h.creditsAfter;
    info.spare53 = h.spare53;
    char name[256];
    copyField(name, fileName, std::strlen(fileName) + 1);
    stripPath(name);
    copyField(info.fileName, name);
    copyField(info.title, h.title);
    // The explicit size keeps the last 16 of the field's 208 bytes out of the summary.
    copyField(info.description, h.description, kMapDescriptionLength);
    // Has to follow the title copy, because the fallback depends on what the header left in
    // info.title.
    if (!info.title[0]) titleFromFileName(info.title, fileName);
    copyField(info.introVideo, h.introVideo);
    copyField(info.outroVideo, h.outroVideo);
    info.hasIntroVideo = info.introVideo[0] != 0;
    info.hasOutroVideo = info.outroVideo[0] != 0;
    copyField(info.introText, h.introText);
    copyField(info.outroText, h.outroText);
    copyField(info.introVoice, h.introVoice);
    copyField(info.outroVoice, h.outroVoice);
    info.introBackground = h.introBackground;
    info.outroBackground = h.outroBackground;
    info.spare8 = h.spare8;
    info.spare4 = h.spare4;
    std::memcpy(info.mapId, h.mapId, sizeof(info.mapId));
    info.terrainSet = uint8_t(h.terrainSet);
    // The cast keeps the low eight bits: sides of 3..255 stay as they are and 256 is stored as 0.
    info.width = uint8_t(h.width);
    info.height = uint8_t(h.height);
}

// Has no bounds check of its own; fillMapInfo's loop limit keeps each list to at most
// kMapMaxPlayers entries, and the counts must start at 0.
void appendSlot(tMapSlot* slots, uint8_t& count, int32_t player, int32_t side) {
    slots[count++] = tMapSlot{uint8_t(player), uint8_t(side)};
}

// Reads player record `index`; false when it is short or refused, with the
// record and the field said in `reason` (when given).
bool readPlayerRecord(std::FILE* file, int32_t index, tPlayerInfo& record, std::string* reason) {
    uint8_t bytes[kMapPlayerRecordSize];
    const char* fault = nullptr;
    // A short read is caught before decoding, since the rest of the buffer would be uninitialised.
    if (std::fread(bytes, 1, sizeof(bytes), file) != sizeof(bytes)) {
        fault = "the file ends inside it";
    } else if (!decodePlayerInfo(bytes, record)) {
        // The refused bytes are read again without the check, only so that playerRecordFault can
        // name the field; this copy never reaches the caller.
        tPlayerInfo raw;
        ByteReader(bytes, sizeof bytes).record(0, raw);
        fault = playerRecordFault(raw);
    }
    if (!fault) return true;
    if (reason) *reason = "player record " + std::to_string(index) + ": " + fault;
    return false;
}

bool loadVoices(const char* path, const tMapHeader& header, int64_t mapStart) {
    if (!hookInstalled(mapReaderHooks.loadVoiceClips, "mapReader.loadVoiceClips")) return true;
    return mapReaderHooks.loadVoiceClips(path, header.voiceTableOffset, mapStart) != 0;
}

}  // namespace

int fillMapInfo(std::FILE* file, const tMapHeader& header, tMapInfo& info, const char* fileName, std::string* reason) {
    // Built in a local and assigned to `info` after the last record passes, so a bad third record
    // cannot leave two players' slots behind.
    tMapInfo out;
    std::memset(&out, 0, sizeof(out));
    fillHeaderFields(header, out, fileName);
    // A decoded header already keeps the count within 8; the second limit also holds for a header
    // that a caller filled in by other means.
    for (int32_t i = 0; i < header.playerCount && i < kMapMaxPlayers; ++i) {
        tPlayerInfo record;
        if (!readPlayerRecord(file, i, record, reason)) return 0;
        // Each record enters allSlots and either humanSlots or otherSlots, while playableSlots is
        // a subset of the humans. One open human, one hidden human and one computer give counts of
        // 2 human, 1 playable, 1 other and 3 in all.
        if (record.kind == PLKIND_HUMAN) {
            appendSlot(out.humanSlots, out.humanCount, i, record.side);
            if (record.hidden == 0) appendSlot(out.playableSlots, out.playableCount, i, record.side);
        } else {
            appendSlot(out.otherSlots, out.otherCount, i, record.side);
        }
        appendSlot(out.allSlots, out.allCount, i, record.side);
    }
    info = out;
    return 1;
}

int readMapSummary(std::FILE* file, int64_t mapBytes, const char* fileName, tMapInfo* info,
                   tMapHeader& header, bool needVersion, std::string* reason) {
    uint8_t bytes[kMapHeaderSize];
    const size_t got = std::fread(bytes, 1, sizeof(bytes), file);
    tMapHeader h;
    const char* why = nullptr;
    // Declared out here because `why` may point into this string until the refusal has been logged
    // and copied.
    std::string record;
    // Passing `got` instead of the buffer size makes a file shorter than a header a refusal, not a
    // decode of uninitialised bytes.
    if (!decodeMapHeader(bytes, got, h, &why)) {
        logRefusal("Map", fileName, why);
        if (reason) *reason = std::string("map header: ") + why;
        return 0;
    }
    // The size checks rely on a decoded header, and the records come last because reading them
    // moves the file. The first failure ends the chain, so `info` changes only when everything
    // before it has passed.
    if (needVersion && !mapHeaderHasVersion(h)) why = "its version is not 1.00";
    else if (mapMinimumSize(h) > mapBytes) why = "it ends before its last object record";
    else if (!mapVoiceTableInside(h, mapBytes)) why = "its voice table lies outside the map";
    else if (info && !fillMapInfo(file, h, *info, fileName, &record)) why = record.c_str();
    if (why) {
        logRefusal("Map", fileName, why);
        if (reason) *reason = why;
        return 0;
    }
    header = h;
    return 1;
}

int readMapInfo(const char* fileName, tMapInfo* info, int loadVoiceClips, std::string* reason) {
    // Done before the file is opened, so even a missing file leaves the caller with empty slot
    // lists.
    if (info) info->allCount = info->humanCount = info->playableCount = info->otherCount = 0;
    std::FILE* file = plat::openFile(fileName, "rb");
    if (!file) {
        if (reason) *reason = "the file cannot be opened";
        return 0;
    }
    tMapHeader header;
    // The size is taken before anything is read, with the map starting at offset 0; the same 0
    // goes to loadVoices as the map start.
    const int ok = readMapSummary(file, bytesToEnd(file), fileName, info, header, true, reason);
    std::fclose(file);
    // The result is dropped on purpose of the return value: `ok` speaks for the summary alone, so
    // a map whose clips fail to load still counts as read.
    if (ok && loadVoiceClips) loadVoices(fileName, header, 0);
    return ok;
}

std::string installedMapsFolder() { return plat::joinPath(pathApp, "Maps"); }

std::string setupMapName() {
    const tGameSetup& setup = appState.gameSetup;
    return std::string(setup.mapFile, strnlen(setup.mapFile, sizeof setup.mapFile));
}

namespace {

// Plain names joined by '/', at most kMapSearchDepth of them.
bool isPathBelowFolder(const char* path) {
    std::string_view rest(path);
    // For "a/b.map" the first pass tests "a" and drops it with its slash; the second finds no
    // slash, tests "b.map" and accepts. A path still holding a slash after the last pass is
    // refused.
    for (int level = 0; level <= kMapSearchDepth; ++level) {
        const size_t cut = rest.find('/');
        if (!plat::isPlainName(rest.substr(0, cut))) return false;
        if (cut == std::string_view::npos) return true;
        rest.remove_prefix(cut + 1);
    }
    return false;
}

}  // namespace

std::FILE* openSetupMap(int64_t& mapBytes, const std::string& mapsFolder) {
    const tGameSetup& setup = appState.gameSetup;
    char name[sizeof(setup.mapFile)];
    copyField(name, setup.mapFile);
    // Packed names are looked up by the hook and not joined to a folder, so the path test below
    // does not apply to them.
    if (setup.campaignTrack != 0 || setup.packedMapFlag) {
        if (!hookInstalled(mapReaderHooks.openPackedMap, "mapReader.openPackedMap")) return nullptr;
        return mapReaderHooks.openPackedMap(name, &mapBytes);
    }
    // A folder or an absolute path in a set-up from a save or a peer would
    // reach files outside the maps folder; a joiner names a map it found or
    // downloaded in a sub-folder by its plain names below the maps folder.
    if (!isPathBelowFolder(name)) {
        logRefusal("Map", name, "not a plain file name of the maps folder");
        return nullptr;
    }
    std::FILE* file = plat::openFile(plat::joinPath(mapsFolder, name), "rb");
    // Set only when the file opened, so callers must test the returned pointer before using the
    // size.
    if (file) mapBytes = bytesToEnd(file);
    return file;
}

namespace {

// The map player whose briefing this machine shows.
int32_t briefingPlayer(int32_t defaultPlayer) {
    const tGameSetup& setup = appState.gameSetup;
    // Limits the set-up's count before it indexes the slots; a count of zero or less skips the
    // loop and yields the default player.
    const int32_t slots = std::min<int32_t>(setup.slotCount, kPlayerSlots);
    for (int32_t k = 0; k < slots; ++k) {
        const tPlayerSlot& slot = setup.slots[k];
        if (slot.netId == setup.localId && slot.kind != PLKIND_COMPUTER) return slot.mapPlayer;
    }
    return defaultPlayer;
}

// Reads the records up to `player` and copies its briefing into the summary.
bool readBriefing(std::FILE* file, int32_t player) {
    tPlayerInfo record;
    // Records are read in sequence from right after the header, so player 2 takes three reads and
    // a refused record 0 or 1 fails the briefing too. The texts are copied only after the last
    // read.
    for (int32_t i = 0; i <= player; ++i)
        if (!readPlayerRecord(file, i, record, nullptr)) return false;
    tMapInfo& info = appState.mapInfo;
    copyField(info.briefingText, record.briefingText);
    copyField(info.briefingSummary, record.briefingSummary);
    copyField(info.briefingVoice, record.briefingVoice);
    return true;
}

}  // namespace

int loadBriefingFromMap(int32_t defaultPlayer) {
    int64_t mapBytes = 0;
    std::FILE* file = openSetupMap(mapBytes, installedMapsFolder());
    if (!file) return 0;
    uint8_t bytes[kMapHeaderSize];
    const size_t got = std::fread(bytes, 1, sizeof(bytes), file);
    tMapHeader header;
    const char* why = nullptr;
    const int32_t player = briefingPlayer(defaultPlayer);
    // The empty branch is enough because the decode has already set `why`. The range test needs
    // the decoded playerCount, and it must precede readBriefing, which would read no record at all
    // for a negative player.
    if (!decodeMapHeader(bytes, got, header, &why)) {
    } else if (player < 0 || player >= header.playerCount) {
        why = "the briefing's player has no record";
    } else if (!readBriefing(file, player)) {
        why = "a player record is short or out of range";
    }
    std::fclose(file);
    if (why) logRefusal("Briefing of map", appState.gameSetup.mapFile, why);
    return why ? 0 : 1;
}

// --- search by identity ---

namespace {

// The file's header carries the id (and is a map header at all).
bool fileHasMapId(const std::string& path, const uint8_t* id) {
    std::FILE* file = plat::openFile(path, "rb");
    if (!file) return false;
    uint8_t bytes[kMapHeaderSize];
    const size_t got = std::fread(bytes, 1, sizeof(bytes), file);
    std::fclose(file);
    tMapHeader header;
    // The decode must come first, since it fills `header` only on success.
    return decodeMapHeader(bytes, got, header) && std::memcmp(header.mapId, id, kMapIdSize) == 0;
}

bool searchFolder(std::string& outPath, const std::string& folder, const uint8_t* id, int depth) {
    std::vector<plat::DirEntry> entries = plat::listDirectory(folder);
    // Sorting settles which file wins when several carry the same id, whatever order the listing
    // has.
    std::sort(entries.begin(), entries.end(),
              [](const plat::DirEntry& a, const plat::DirEntry& b) { return a.name < b.name; });
    for (const plat::DirEntry& entry : entries) {
        // A link back to a parent folder would otherwise make the search visit the same files
        // again.
        if (entry.isLink) continue;
        const std::string path = plat::joinPath(folder, entry.name);
        // Applies to folders too, so everything below an overlong folder path is skipped.
        if (path.size() > kMapPathMax) continue;
        if (entry.isDirectory) {
            // The top folder has depth 1, so files at depth 8 are still tested but folders found
            // there are not entered.
            if (depth < kMapSearchDepth && searchFolder(outPath, path, id, depth + 1)) return true;
        } else if (fileHasMapId(path, id)) {
            outPath = path;
            return true;
        }
    }
    return false;
}

}  // namespace

int findMapById(std::string& outPath, const std::string& folder, const uint8_t* id) {
    if (!plat::directoryExists(folder)) {
        plat::createDirectory(folder);
        return 0;
    }
    return searchFolder(outPath, folder, id, 1) ? 1 : 0;
}

// --- names ---

int stripPath(char* name) {
    size_t start = 0;
    for (size_t i = 0; name[i]; ++i)
        if (name[i] == '/' || name[i] == '\\') start = i + 1;
    const size_t length = std::strlen(name + start);
    // The two ranges may overlap, hence memmove. For "x/y.map" start is 2 and length 5, so six
    // bytes move, NUL included, and 6 is returned.
    std::memmove(name, name + start, length + 1);
    return int(length) + 1;
}

void stripExtension(char* name) {
    if (char* dot = std::strchr(name, '.')) *dot = 0;
}

int isValidMapName(const char* name, const char* suffix) {
    // Works on a copy because stripPath edits its argument in place.
    std::vector<char> buffer(name, name + std::strlen(name) + 1);
    stripPath(buffer.data());
    std::string base(buffer.data());
    if (suffix) {
        // Only the name is raised, so the suffix must come in upper case to match. The unsigned
        // cast matters because toupper is undefined for negative values other than EOF.
        for (char& c : base) c = char(std::toupper(static_cast<unsigned char>(c)));
        const size_t at = base.find(suffix);
        if (at == std::string::npos) return 0;
        base.resize(at);
    } else {
        base.resize(std::min(base.size(), base.find('.')));
    }
    // Reading the characters as unsigned makes bytes from 128 up fail the range test instead of
    // turning negative.
    for (unsigned char c : base)
        if (c < 32 || c >= 128 || std::strchr("\"*./:<>?\\|", c)) return 0;
    return 1;
}

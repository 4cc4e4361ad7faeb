// The configuration: campaign lists, packed maps, the player's settings file
// and the campaign progress kept in it.
#include "app/configuration.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/application.h"
#include "base/app_state.h"
#include "base/byte_codec.h"
#include "base/data_file.h"
#include "base/empty_hook.h"
#include "base/log_file.h"
#include "engine/input_lib.h"
#include "platform/files.h"
#include "platform/text.h"
#include "world/map/map_info_reader.h"

// Keeps the campaign lists and one player's settings record in memory and moves them in from disk
// and, for the settings, back out. loadCampaigns must have succeeded before a packed map can be
// opened, because it stores the data file path that openMapFile uses. loadPlayerSettings replaces
// the whole record; the apply methods and the campaign setters change it in memory only, so their
// callers must save. The resolution is shared with appState.displayMode: loading copies it there
// and savePlayerSettings copies it back.
cConfiguration* configuration = nullptr;
tConfigurationHooks configurationHooks;

namespace {

const char* const kSettingsFile = "VESKARN.CFG";

uint16_t battleSwitches() {
    if (!hookInstalled(configurationHooks.battleSwitches, "configuration.battleSwitches")) return 0;
    return configurationHooks.battleSwitches();
}

// Tracks count from 1 while the arrays start at 0, so this check has to pass before anything is
// indexed with track - 1.
bool validTrack(int32_t track) { return track >= 1 && track <= kCampaignTracks; }

// The settings file's bytes, or an empty vector when it cannot be read.
// Anything longer than the record is read only far enough to see that it is.
std::vector<uint8_t> readSettingsFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::FILE* file = plat::openFile(path, "rb");
    if (!file) return bytes;
    // One byte of room beyond the record tells an overlong file from an exact fit; the second
    // resize cuts the vector to the bytes really read.
    bytes.resize(kPlayerSettingsSize + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

// Why a settings file that exists was refused.
std::string settingsFault(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != size_t(kPlayerSettingsSize))
        return "it holds " + std::string(bytes.size() > size_t(kPlayerSettingsSize) ? "more than " : "") +
               std::to_string(bytes.size()) + " bytes, not " + std::to_string(kPlayerSettingsSize);
    // The size is right by now, so the record can be read whole and its fields checked.
    tPlayerSettings s;
    ByteReader(bytes.data(), bytes.size()).record(0, s);
    const char* field = playerSettingsFault(s);
    return std::string("its ") + (field ? field : "contents") + " is out of range";
}

// A damaged file still holds the campaign progress that one bad byte would
// otherwise take with it: it is kept beside the new one.
void keepDamagedSettings(const std::string& path, const std::vector<uint8_t>& bytes, std::string& damage) {
    const std::string kept = path + ".bad";
    damage = "the settings file " + path + " is damaged: " + settingsFault(bytes);
    // Only the latest damaged file is kept; an older one gives up the name first.
    if (plat::fileExists(kept)) plat::removeFile(kept);
    if (plat::renameFile(path, kept))
        logLine("%s; it is kept as %s and the defaults are written\n", damage.c_str(), kept.c_str());
    else
        logLine("%s; it cannot be kept as %s, the defaults are written\n", damage.c_str(), kept.c_str());
}

// A save that fails half way keeps the old file, with the campaign progress in it.
bool writeSettingsFile(const std::string& path, const tPlayerSettings& settings) {
    // The record goes out as its raw memory, so the layout of tPlayerSettings is the file format:
    // a moved, added or padded field changes what later loads read.
    return plat::replaceFile(path, &settings, sizeof(settings));
}

std::FILE* openPackedMap(const char* name, int64_t* mapBytes) {
    return configuration ? configuration->openMapFile(name, mapBytes) : nullptr;
}

}  // namespace

void installConfigurationHooks() { mapReaderHooks.openPackedMap = openPackedMap; }

bool playerSettingsPath(const char* playerName, std::string& path) {
    std::string folder;
    if (!playerName || !playerName[0] || !playerFolder(playerName, folder)) return false;
    path = plat::joinPath(folder, kSettingsFile);
    return true;
}

cConfiguration::cConfiguration() {
    std::memset(&settings_, 0, sizeof(settings_));
    std::memset(&lists_, 0, sizeof(lists_));
    // The volume is derived from the level, so the level is set first. This gives music a volume
    // before any player is loaded.
    settings_.musicLevel = 13;
    applyMusicVolume();
}

int cConfiguration::loadCampaigns(const std::string& dataFilePath, const char* tag) {
    std::FILE* file = openDataSection(dataFilePath, tag);
    if (!file) return 0;
    const char* why = nullptr;
    const int ok = readCampaignLists(file, lists_, &why);
    std::fclose(file);
    if (!ok) {
        logLine("Campaign section %s of %s refused: %s", tag, dataFilePath.c_str(), why);
        return 0;
    }
    // Stored only once the lists are accepted; openMapFile takes an empty path to mean that there
    // are no packed maps.
    dataPath_ = dataFilePath;
    return 1;
}

// --- the settings file ---

int cConfiguration::loadPlayerSettings(const char* playerName) {
    std::string path;
    if (!playerSettingsPath(playerName, path)) {
        // No player yet (first start): the defaults serve, and no file is
        // written under an empty name.
        defaultPlayerSettings(settings_);
        // Unlike resetPlayerSettings, this path leaves the display mode and brightness in appState
        // alone.
        applyMouseSpeed();
        return 1;
    }
    settingsDamage_.clear();
    const std::vector<uint8_t> bytes = readSettingsFile(path);
    if (!decodePlayerSettings(bytes.data(), bytes.size(), settings_)) {
        // A missing file fails to decode as well, so existence decides whether there is anything
        // to keep. The rename must come before writeSettingsFile, which would replace the old file
        // with the defaults.
        if (plat::fileExists(path)) keepDamagedSettings(path, bytes, settingsDamage_);
        resetPlayerSettings();
        writeSettingsFile(path, settings_);
        return 1;
    }
    // The file may come from a time when a higher resolution was available, so a valid value still
    // has to be fitted to the present display.
    fitResolution();
    applyMouseSpeed();
    return 1;
}

// Steps down to the best mode available. A saved 2 without 1024x768 becomes 1 when 800x600 exists
// and 0 otherwise; a saved 1 without 800x600 becomes 0. The lowered value goes to
// appState.displayMode, so the next save writes it to the file.
void cConfiguration::fitResolution() {
    int32_t& r = settings_.resolution;
    if (r == 1 && !appState.has800x600) r = 0;
    if (r == 2 && !appState.has1024x768) r = appState.has800x600 ? 1 : 0;
    appState.displayMode = r;
}

// Works in memory only; the caller writes the file. The display mode is reset too, because
// savePlayerSettings copies it over the resolution and an old mode would come back.
void cConfiguration::resetPlayerSettings() {
    defaultPlayerSettings(settings_);
    applyMouseSpeed();
    appState.displayMode = 0;
    appState.brightness = 4;
}

int cConfiguration::savePlayerSettings(int carry) {
    // Cleared before anything can fail, so an early return or a lost mission never leaves the
    // switches of an earlier battle to be carried.
    if (carry) appState.carrySwitches = 0;
    std::string path;
    if (!playerSettingsPath(appState.playerName, path)) return 0;
    settings_.resolution = appState.displayMode;
    if (!writeSettingsFile(path, settings_)) return 0;  // and nothing is carried
    if (carry && appState.nextMapName[0] && appState.battleResult[0] == 0) {
        appState.carrySwitches = 1;
        appState.carriedSwitches = battleSwitches();
    }
    return 1;
}

int32_t cConfiguration::readPlayerProfile(const char* playerName) const {
    std::string path;
    if (!playerSettingsPath(playerName, path)) return 0;
    const std::vector<uint8_t> bytes = readSettingsFile(path);
    // Only the bytes up to the end of this field are needed, so a file that is short or damaged
    // elsewhere can still give its difficulty. The current player's settings_ is not touched.
    if (bytes.size() < offsetof(tPlayerSettings, difficulty) + 4) return 0;
    const int32_t difficulty = loadLe<int32_t>(bytes.data() + offsetof(tPlayerSettings, difficulty));
    return difficulty >= 0 && difficulty <= 2 ? difficulty : 0;
}

// Delay and step are derived from scrollSpeed, so call this after each change of the speed or the
// old values stay in force.
void cConfiguration::applyScrollSpeed() {
    settings_.scrollDelay = scrollDelayOf(settings_.scrollSpeed);
    settings_.scrollStep = scrollStepOf(settings_.scrollSpeed);
}
// The sensitivity is kept even without an input library, so mouseSensitivity() still answers.
void cConfiguration::applyMouseSpeed() {
    mouseSensitivity_ = mouseSensitivityOf(settings_.mouseSpeed);
    if (inputLib) inputLib->setSensitivity(mouseSensitivity_);
}
void cConfiguration::applyVoiceVolume() { settings_.voiceVolume = volumePercentOf(settings_.voiceLevel); }
void cConfiguration::applyEffectsVolume() { settings_.effectsVolume = volumePercentOf(settings_.effectsLevel); }
void cConfiguration::applyMusicVolume() { settings_.musicVolume = volumePercentOf(settings_.musicLevel); }

// --- packed maps ---

std::FILE* cConfiguration::openMapFile(const char* name, int64_t* mapBytes) const {
    // Each successful call opens a new file that the caller must close, as readMapAt does.
    const tPackedMap* map = findPackedMap(lists_, name);
    if (!map || dataPath_.empty()) return nullptr;
    std::FILE* file = plat::openFile(dataPath_, "rb");
    if (!file) return nullptr;
    if (std::fseek(file, long(map->start), SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    if (mapBytes) *mapBytes = bytesToEnd(file);
    return file;
}

int cConfiguration::readMapAt(const tPackedMap& map, tMapInfo* info, int loadVoices, bool needVersion) {
    int64_t mapBytes = 0;
    std::FILE* file = openMapFile(map.name, &mapBytes);
    if (!file) return 0;
    tMapHeader header;
    const int ok = readMapSummary(file, mapBytes, map.name, info, header, needVersion);
    std::fclose(file);
    // The clips are loaded by path because the map file is already closed. A missing hook does not
    // change the result.
    if (ok && loadVoices && hookInstalled(mapReaderHooks.loadVoiceClips, "mapReader.loadVoiceClips"))
        mapReaderHooks.loadVoiceClips(dataPath_.c_str(), header.voiceTableOffset, map.start);
    return ok;
}

int cConfiguration::openMap(const char* name, tMapInfo* info, int loadVoices) {
    // Zeroed before the lookup, so an unknown name leaves no counts from an earlier map.
    if (info) info->allCount = info->humanCount = info->playableCount = info->otherCount = 0;
    const tPackedMap* map = findPackedMap(lists_, name);
    return map ? readMapAt(*map, info, loadVoices, true) : 0;
}

int32_t cConfiguration::mapPlayerSlots(const char* name) {
    tMapInfo info;
    // Asking for the seats also loads the map's voice clips.
    return openMap(name, &info, 1) ? info.humanCount : 0;
}

int cConfiguration::openMapById(const uint8_t* id, char* nameOut, tMapInfo* info) {
    for (int32_t i = 0; i < lists_.mapCount; ++i) {
        const tPackedMap& map = lists_.maps[i];
        tMapInfo probe;
        // The probe reads without voices, so maps passed over load no clips; a map that cannot be
        // read is skipped.
        if (!readMapAt(map, &probe, 0, false) || std::memcmp(probe.mapId, id, kMapIdSize) != 0) continue;
        // nameOut needs room for kMapIndexNameSize bytes. It is filled even if the second read,
        // which loads the clips, then fails.
        std::memcpy(nameOut, map.name, kMapIndexNameSize);
        if (!info) return 1;
        info->allCount = info->humanCount = info->playableCount = info->otherCount = 0;
        return readMapAt(map, info, 1, false);
    }
    return 0;
}

// --- campaign progress ---

int32_t cConfiguration::findEntry(int32_t track, const char* name, int32_t kind) const {
    if (!validTrack(track)) return -1;
    const tCampaignTrack& t = lists_.tracks[track - 1];
    for (int32_t i = 0; i < t.count; ++i) {
        const tCampaignEntry& e = t.entries[i];
        // Kind 0 covers the kinds below CAMPAIGN_ENTRY_TEXT, so it never finds a text entry that
        // shares the map's name. The index returned also addresses settings_.progress, so both
        // arrays must keep the same order.
        const bool kindMatches = kind == 0 ? e.kind < CAMPAIGN_ENTRY_TEXT : e.kind == kind;
        if (kindMatches && plat::equalsIgnoringCase(e.name, name)) return i;
    }
    return -1;
}

uint16_t cConfiguration::campaignSwitches(int32_t track, const char* name) const {
    const int32_t i = findEntry(track, name, 0);
    // 0 stands both for an unknown entry and for one with no switches set.
    return i < 0 ? 0 : settings_.progress[track - 1][i].switches;
}

void cConfiguration::setCampaignFlag(int32_t track, const char* name, int32_t kind, uint8_t flag) {
    const int32_t i = findEntry(track, name, kind);
    // progress() does no range check, so the index must be tested first.
    if (i >= 0) progress(track, i).flag = flag;
}

void cConfiguration::storeCampaignSwitches(int32_t track, const char* name) {
    const int32_t i = findEntry(track, name, 0);
    if (i >= 0) progress(track, i).switches = battleSwitches();
}

int cConfiguration::setCampaignEntry(int32_t track, const char* name, uint16_t switches) {
    if (!validTrack(track)) return 0;
    const tCampaignTrack& t = lists_.tracks[track - 1];
    int32_t found = -1;
    for (int32_t i = 0; i < t.count && found < 0; ++i)
        if (plat::equalsIgnoringCase(t.entries[i].name, name)) found = i;
    // A name the track does not hold changes nothing (the walk would
    // otherwise mark the whole track done).
    if (found < 0) return 0;
    // With entries locked, open, locked and the name at index 3, entries 0 and 2 become done with
    // switches 0, entry 1 stays open, and entry 3 becomes open with the given switches.
    for (int32_t i = 0; i < found; ++i) {
        tCampaignProgress& p = progress(track, i);
        if (p.flag == CAMPAIGN_LOCKED) p = tCampaignProgress{CAMPAIGN_DONE, 0};
    }
    // The target is overwritten whatever its state, so a done entry becomes open again.
    progress(track, found) = tCampaignProgress{CAMPAIGN_OPEN, switches};
    return 1;
}

// Walks every progress slot, including those no campaign entry uses. Flags other than locked and
// open stay, and so do the stored switches.
void cConfiguration::unlockAllCampaignMaps() {
    for (auto& track : settings_.progress)
        for (tCampaignProgress& p : track)
            if (p.flag == CAMPAIGN_LOCKED || p.flag == CAMPAIGN_OPEN) p.flag = CAMPAIGN_DONE;
    savePlayerSettings(0);
}

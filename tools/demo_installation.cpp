/*
 * Builds a playable installation folder on disk, from directories and generated content to the
 * settings that lead the game to them. writeDemoInstallation fixes the absolute root, creates the
 * folders, then runs the file writers one by one; the first failure ends the run with a message in
 * `error` and leaves what was already written in place. The settings come last, so a run that
 * fails earlier never touches registry.ini. writeDemoSettings can also be called alone, to point
 * an existing folder's settings at its present place.
 */
#include "demo_installation.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "data_file_writer.h"
#include "demo_content.h"
#include "tileset_writer.h"
#include "demo_menu.h"
#include "demo_maps.h"
#include "demo_sound.h"
#include "move_section_writer.h"
#include "music_writer.h"
#include "platform/files.h"
#include "platform/settings_store.h"

namespace {

const char* const kRegistryKey = "SOFTWARE\\Marvolden\\Veskarn";
// Serves both as the folder name under Players and as the first LastID, so the two must stay the
// same name.
const char* const kDemoPlayer = "Player";
constexpr uint32_t kAppVersion = 1;
constexpr uint32_t kLanguageEnglish = 2;
constexpr uint32_t kDefaultBrightness = 4;

// The folder as an absolute path without a trailing '/', because the game
// joins file names to it.
std::string absoluteFolder(const std::string& folder) {
    // The empty test comes first, so folder[0] is read only when there is a character. The loop
    // below turns "/tmp/demo//" into "/tmp/demo", while its size test keeps a bare "/" from
    // becoming empty.
    std::string path = folder.empty() || folder[0] != '/'
                           ? plat::joinPath(plat::currentDirectory(), folder)
                           : folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// A folder that already exists counts as success, which lets an installation be regenerated in
// place.
bool ensureFolder(const std::string& path, std::string& error) {
    if (plat::directoryExists(path) || plat::createDirectory(path)) return true;
    error = "Cannot create the folder " + path;
    return false;
}

bool writeDataFile(const std::string& path, std::string& error) {
    DataFileWriter data;
    try {
        addDemoStrings(data);
        addDemoHelpTexts(data);
        addDemoTypes(data);
        addDemoCommandPages(data);
        addDemoResearch(data);
        addDemoIntelligence(data);
        addDemoMarket(data);
        addDemoBattleConstants(data);
        addDemoBattleHotspots(data);
        addDemoHelpKeys(data);
        addDemoBattleSounds(data);
        addDemoGraphics(data);
        // Takes its button faces from the cell number that addDemoMenuInterface stores, so it must
        // follow the step that fills the menu bank; before that the number is still 0.
        addDemoWidgets(data);
        addDemoMove(data);
        addDemoGuardMasks(data);
        addDemoTilesets(data);
        addDemoCampaigns(data);
        addDemoInterfaceSounds(data);
        addDemoMenu(data);
    } catch (const std::runtime_error& e) {
        // A font that cannot be rasterised arrives here, for example. Sections are gathered in
        // memory and `path` is first used by write below, so an earlier data file survives such a
        // failure.
        error = e.what();
        return false;
    }
    if (data.write(path)) return true;
    error = "Cannot write the data file " + path;
    return false;
}

// The menu's music: track 0, which the menu's playlist repeats.
bool writeMusicFile(const std::string& path, std::string& error) {
    DataFileWriter music;
    music.addSection("[MUSIC]", buildMusicSection({synthMusicTrack(4, 220)}));
    if (music.write(path)) return true;
    error = "Cannot write the music file " + path;
    return false;
}

// The intro film, in the disc's video folder where the game looks first.
bool writeIntroFilm(const std::string& path, std::string& error) {
    const std::vector<uint8_t> film = buildDemoIntro();
    std::FILE* file = plat::openFile(path, "wb");
    bool written = file && std::fwrite(film.data(), 1, film.size(), file) == film.size();
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here after
    // fwrite reported every byte.
    if (file && std::fclose(file) != 0) written = false;
    if (written) return true;
    error = "Cannot write the intro film " + path;
    return false;
}

bool writeMachineSettings(const std::string& file, const std::string& root) {
    plat::SettingsKey key;
    if (!key.open(plat::SettingsScope::Machine, kRegistryKey, true, file)) return false;
    // The chain stops at the first value that fails, yet the key is still closed below. The paths
    // are absolute, so they go stale when the folder is moved or copied.
    bool ok = key.writeString("pathApp", root) &&
              key.writeString("pathCdMusic", plat::joinPath(root, "cd/music")) &&
              key.writeString("pathCdVideo", plat::joinPath(root, "cd/video")) &&
              key.writeDword("AppVersion", kAppVersion) &&
              key.writeDword("AppLanguage", kLanguageEnglish);
    key.close();
    return ok;
}

// The user's own values are the player's: a regenerated installation keeps
// them and only fills in what is missing.
bool writeUserSettings(const std::string& file) {
    plat::SettingsKey key;
    if (!key.open(plat::SettingsScope::User, kRegistryKey, true, file)) return false;
    std::string name;
    uint32_t brightness = 0;
    bool ok = key.readString("LastID", name) || key.writeString("LastID", kDemoPlayer);
    // `ok` stands last so that Brightness is tried even when LastID failed. A stored 7 is read and
    // kept; 4 is written only when the read fails.
    ok = (key.readDword("Brightness", brightness) || key.writeDword("Brightness", kDefaultBrightness)) && ok;
    key.close();
    return ok;
}

}  // namespace

// Written through the platform's own settings store, so the file has exactly
// the format the game reads.
bool writeDemoSettings(const std::string& folder, std::string& error) {
    const std::string root = absoluteFolder(folder);
    std::string path = plat::joinPath(root, "registry.ini");
    if (writeMachineSettings(path, root) && writeUserSettings(path)) return true;
    error = "Cannot write the settings file " + path;
    return false;
}

bool writeDemoInstallation(const std::string& folder, std::string& error) {
    // absoluteFolder would resolve an empty name to the current directory, and the installation
    // would be spread there.
    if (folder.empty()) {
        error = "No installation folder given";
        return false;
    }
    const std::string root = absoluteFolder(folder);
    // Parents stand before their children: "cd" must exist by the time "cd/music" is created.
    const char* const subFolders[] = {
        "Players", "Maps", "Screenshots", "cd", "cd/music", "cd/video", "Video",
    };
    if (!plat::createDirectories(root)) {
        error = "Cannot create the folder " + root;
        return false;
    }
    for (const char* sub : subFolders)
        if (!ensureFolder(plat::joinPath(root, sub), error)) return false;
    if (!ensureFolder(plat::joinPath(plat::joinPath(root, "Players"), kDemoPlayer), error))
        return false;
    if (!writeDataFile(plat::joinPath(root, "Veskarn.dat"), error)) return false;
    if (!writeMusicFile(plat::joinPath(root, "cd/music/Music.dat"), error)) return false;
    if (!writeDemoMaps(plat::joinPath(root, "Maps"), error)) return false;
    if (!writeIntroFilm(plat::joinPath(root, "cd/video/ANIM00.PAF"), error)) return false;
    if (!writeDemoMenuVideo(plat::joinPath(root, "Video"), error)) return false;
    if (!writeDemoFilm(plat::joinPath(root, "cd/video/ANIM01.PAF"), 12, error, "The river is cold.", 5)) return false;
    return writeDemoSettings(root, error);
}

#include "demo_installation.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "data_file_writer.h"
#include "demo_content.h"
#include "platform/files.h"
#include "platform/settings_store.h"

namespace {

const char* const kRegistryKey = "SOFTWARE\\Marvolden\\Veskarn";
const char* const kRegistryVariable = "VESKARN_REGISTRY";
const char* const kDemoPlayer = "Player";
constexpr uint32_t kAppVersion = 1;
constexpr uint32_t kLanguageEnglish = 2;
constexpr uint32_t kDefaultBrightness = 4;

// Points the settings store at another file for as long as it lives, then
// gives the process its previous setting back.
class RegistryFileOverride {
public:
    explicit RegistryFileOverride(const std::string& path) {
        if (const char* old = std::getenv(kRegistryVariable)) previous_ = old;
        setenv(kRegistryVariable, path.c_str(), 1);
    }
    ~RegistryFileOverride() {
        if (previous_)
            setenv(kRegistryVariable, previous_->c_str(), 1);
        else
            unsetenv(kRegistryVariable);
    }
    RegistryFileOverride(const RegistryFileOverride&) = delete;
    RegistryFileOverride& operator=(const RegistryFileOverride&) = delete;

private:
    std::optional<std::string> previous_;
};

// The folder as an absolute path without a trailing '/', because the game
// joins file names to it.
std::string absoluteFolder(const std::string& folder) {
    std::string path = folder.empty() || folder[0] != '/'
                           ? plat::joinPath(plat::currentDirectory(), folder)
                           : folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool ensureFolder(const std::string& path, std::string& error) {
    if (plat::directoryExists(path) || plat::createDirectory(path)) return true;
    error = "Cannot create the folder " + path;
    return false;
}

// Creates the folder and each missing folder above it.
bool ensureFolderTree(const std::string& path, std::string& error) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (!ensureFolder(path.substr(0, slash), error)) return false;
    }
    return ensureFolder(path, error);
}

bool writeDataFile(const std::string& path, std::string& error) {
    DataFileWriter data;
    addDemoStrings(data);
    addDemoTypes(data);
    addDemoResearch(data);
    if (data.write(path)) return true;
    error = "Cannot write the data file " + path;
    return false;
}

bool writeMachineSettings(const std::string& root) {
    plat::SettingsKey key;
    if (!key.open(plat::SettingsScope::Machine, kRegistryKey, true)) return false;
    bool ok = key.writeString("pathApp", root) &&
              key.writeString("pathCdMusic", plat::joinPath(root, "cd/music")) &&
              key.writeString("pathCdVideo", plat::joinPath(root, "cd/video")) &&
              key.writeDword("AppVersion", kAppVersion) &&
              key.writeDword("AppLanguage", kLanguageEnglish);
    key.close();
    return ok;
}

bool writeUserSettings() {
    plat::SettingsKey key;
    if (!key.open(plat::SettingsScope::User, kRegistryKey, true)) return false;
    bool ok = key.writeString("LastID", kDemoPlayer) &&
              key.writeDword("Brightness", kDefaultBrightness);
    key.close();
    return ok;
}

// Written through the platform's own settings store, so the file has exactly
// the format the game reads.
bool writeSettingsFile(const std::string& root, std::string& error) {
    std::string path = plat::joinPath(root, "registry.ini");
    RegistryFileOverride override(path);
    if (writeMachineSettings(root) && writeUserSettings()) return true;
    error = "Cannot write the settings file " + path;
    return false;
}

}  // namespace

bool writeDemoInstallation(const std::string& folder, std::string& error) {
    if (folder.empty()) {
        error = "No installation folder given";
        return false;
    }
    const std::string root = absoluteFolder(folder);
    const char* const subFolders[] = {
        "Players", "Maps", "Screenshots", "cd", "cd/music", "cd/video",
    };
    if (!ensureFolderTree(root, error)) return false;
    for (const char* sub : subFolders)
        if (!ensureFolder(plat::joinPath(root, sub), error)) return false;
    if (!ensureFolder(plat::joinPath(plat::joinPath(root, "Players"), kDemoPlayer), error))
        return false;
    if (!writeDataFile(plat::joinPath(root, "Veskarn.dat"), error)) return false;
    return writeSettingsFile(root, error);
}

// The values the game keeps in the settings store: the installation paths and
// version under the machine scope, the last player and the brightness under
// the user scope.
#include <cstring>
#include <string>

#include "app/application.h"
#include "base/app_state.h"
#include "platform/files.h"
#include "platform/settings_store.h"

const char* const kRegistryKey = "SOFTWARE\\Marvolden\\Veskarn";
const char* const kDefaultOnlineHost = "ravix.veskarn.net";

namespace {

constexpr uint32_t kMaxBrightness = 8;

std::string problem;

// A relative path in the settings means the folder it names from where the
// game was started; it is fixed once, as the game later changes folders.
std::string absolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/' ? path : plat::joinPath(plat::currentDirectory(), path);
}

int fail(const std::string& why) {
    problem = "the settings file " + plat::settingsFilePath() + " " + why;
    return 0;
}

// A path value that does not fit its 256-character buffer counts as missing,
// as a registry read into a buffer that is too small fails.
bool readPathValue(const plat::SettingsKey& key, const char* name, std::string& out) {
    if (!key.readString(name, out) || out.find('\0') != std::string::npos) return false;
    out = absolutePath(out);
    return out.size() < static_cast<size_t>(kPathSize);
}

void copyText(char* dest, size_t size, const std::string& text) {
    std::memset(dest, 0, size);
    std::strncpy(dest, text.c_str(), size - 1);
}

bool openUserKey(plat::SettingsKey& key) {
    return key.open(plat::SettingsScope::User, kRegistryKey, true);
}

}  // namespace

void readOnlineHostName() {
    std::string host = kDefaultOnlineHost;
    plat::SettingsKey key;
    std::string value;
    if (key.open(plat::SettingsScope::Machine, kRegistryKey, false) &&
        key.readString("OnlineHost", value) && !value.empty() &&
        value.size() < static_cast<size_t>(kHostNameSize))
        host = value;
    copyText(onlineHostName, sizeof onlineHostName, host);
}

std::string readLanDiscovery() {
    plat::SettingsKey key;
    std::string value;
    if (!key.open(plat::SettingsScope::Machine, kRegistryKey, false) || !key.readString("LanDiscovery", value))
        return std::string();
    return value;
}

tOnlineSettings readOnlineSettings() {
    tOnlineSettings settings;
    plat::SettingsKey key;
    if (!key.open(plat::SettingsScope::Machine, kRegistryKey, false)) return settings;
    key.readString("OnlineServerKey", settings.serverKeyHex);
    uint32_t ms = 0;
    if (key.readDword("OnlineReliableWaitMs", ms) && ms <= 60000) settings.reliableWaitMs = ms;
    return settings;
}

const std::string& registryProblem() { return problem; }

int readRegistry() {
    problem.clear();
    plat::SettingsKey key;
    if (!key.open(plat::SettingsScope::Machine, kRegistryKey, false)) {
        const std::string fileProblem = plat::settingsFileProblem(plat::settingsFilePath());
        if (!fileProblem.empty()) return fail(fileProblem);
        // Appended in place: g++ 12 warns of a false overflow
        // (-Wstringop-overflow) in a chain of string + text.
        std::string why = "has no section [HKEY_LOCAL_MACHINE\\";
        why.append(kRegistryKey).append("]");
        return fail(why);
    }
    auto unusable = [](const char* name) {
        return fail(std::string("has no usable value ") + name + ": missing, or longer than 255 characters");
    };
    std::string app, music, video;
    if (!readPathValue(key, "pathApp", app)) return unusable("pathApp");
    copyText(pathApp, sizeof pathApp, app);
    dataFilePath = plat::joinPath(pathApp, "Veskarn.dat");
    if (!readPathValue(key, "pathCdMusic", music)) return unusable("pathCdMusic");
    musicFilePath = plat::joinPath(music, "Music.dat");
    if (!readPathValue(key, "pathCdVideo", video)) return unusable("pathCdVideo");
    copyText(pathCdVideo, sizeof pathCdVideo, video);

    uint32_t value = 0;
    appState.appVersion = key.readDword("AppVersion", value) ? static_cast<int32_t>(value) : 0;
    if (key.readDword("AppVersionEx", value)) appState.appVersion = static_cast<int32_t>(value);
    if (key.readDword("AppLanguage", value)) appState.appLanguage = static_cast<uint16_t>(value);
    key.close();

    readUserSetting(USER_SETTING_LAST_ID);
    readUserSetting(USER_SETTING_BRIGHTNESS);
    return 1;
}

void readUserSetting(int which) {
    plat::SettingsKey key;
    if (!openUserKey(key)) return;
    if (which == USER_SETTING_LAST_ID) {
        std::string name;
        if (key.readString("LastID", name)) copyText(appState.lastId, sizeof appState.lastId, name);
    } else if (which == USER_SETTING_BRIGHTNESS) {
        uint32_t value = 0;
        if (key.readDword("Brightness", value))
            appState.brightness = static_cast<int32_t>(value > kMaxBrightness ? kMaxBrightness : value);
    }
}

void writeUserSetting(int which) {
    plat::SettingsKey key;
    if (!openUserKey(key)) return;
    if (which == USER_SETTING_LAST_ID) {
        key.writeString("LastID", std::string(appState.lastId, strnlen(appState.lastId, sizeof appState.lastId)));
    } else if (which == USER_SETTING_BRIGHTNESS) {
        key.writeDword("Brightness", static_cast<uint32_t>(appState.brightness));
    }
}

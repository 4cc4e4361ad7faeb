// Player folders, profile lists and name checks of the front end.
#include "frontend/profiles.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/app_state.h"
#include "base/empty_hook.h"
#include "frontend/menu.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

void cutTrailingBlanks(char* name) {
    // Shortens the caller's text in place. A name made of blanks alone ends up empty, which both
    // name checks refuse.
    size_t n = std::strlen(name);
    while (n > 0 && name[n - 1] == ' ') name[--n] = 0;
}

std::string playersFolder() { return plat::joinPath(pathApp, "Players"); }

int32_t difficultyOf(const char* name) {
    // Without the hook, or with an answer outside 0..2, the difficulty is 0, so the list holds no
    // other values.
    if (!menuHooks.playerDifficulty) return 0;
    const int32_t d = menuHooks.playerDifficulty(name);
    return d >= 0 && d <= 2 ? d : 0;
}

}  // namespace

int isPlayerNameValid(char* name) {
    cutTrailingBlanks(name);
    const size_t n = std::strlen(name);
    // 31 characters is the limit: the name and its end must fit the 32 bytes of a profile entry.
    if (n == 0 || n >= 32 || name[0] == ' ') return 0;
    // The menu's texts 66 to 68 cannot be player names, whatever their case; a text that is empty
    // reserves nothing.
    for (int label : {66, 67, 68})
        if (menuText(label)[0] && plat::equalsIgnoringCase(name, menuText(label))) return 0;
    // The name becomes a folder name, so separators and wildcards are refused, and a dot anywhere,
    // which also rules out "..".
    return std::strpbrk(name, "\\/?:*\"<>|.") == nullptr;
}

int isSessionNameValid(char* name) {
    cutTrailingBlanks(name);
    const size_t n = std::strlen(name);
    // Only the first character is tested here, so unlike a player name a session name may hold
    // dots and slashes further on.
    return n > 0 && n < 32 && std::strchr(" ./\\", name[0]) == nullptr;
}

// The suffix only: a file that merely holds ".SAV" inside its name (say
// "NOTES.SAV.TXT") is no save and must survive the deletion of a player's saves.
int isSaveFileName(const char* name) {
    // The length test comes first, since name + n - 4 would point before the text for a shorter
    // name.
    const size_t n = std::strlen(name);
    return n >= 4 && plat::equalsIgnoringCase(name + n - 4, ".SAV");
}

int listProfiles(uint8_t* list) {
    const std::string folder = playersFolder();
    if (!plat::directoryExists(folder) && !plat::createDirectory(folder)) return -1;
    int count = 0;
    for (const plat::DirEntry& e : plat::listDirectory(folder)) {
        // The list needs room for 96 entries of 33 bytes. A folder name of 32 or more characters
        // is skipped rather than cut, and folders past the limit are left out.
        if (!e.isDirectory || e.name.size() >= 32 || count >= kMaxProfiles) continue;
        uint8_t* entry = list + count * kProfileEntrySize;
        // Zeroing the entry also supplies the name's end, as the memcpy below copies the
        // characters without it.
        std::memset(entry, 0, kProfileEntrySize);
        std::memcpy(entry, e.name.c_str(), e.name.size());
        entry[32] = uint8_t(difficultyOf(e.name.c_str()));
        ++count;
    }
    return count;
}

namespace {
std::string lastProfileProblem;
}  // namespace

const std::string& profileProblem() { return lastProfileProblem; }

int selectProfile(uint8_t* list, char* name, int reload) {
    lastProfileProblem.clear();
    if (!isPlayerNameValid(name)) return 0;
    // A count of -1 simply skips the search; the failure then shows when the player's folder is to
    // be created.
    const int count = listProfiles(list);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        const char* entry = reinterpret_cast<const char*>(list + i * kProfileEntrySize);
        if (plat::equalsIgnoringCase(entry, name)) {
            // `name` must have room for 32 bytes, as it is rewritten here: typing "anna" for the
            // folder "Anna" selects "Anna".
            std::snprintf(name, 32, "%s", entry);  // the folder's own spelling
            found = true;
        }
    }
    if (!found && !plat::createDirectory(plat::joinPath(playersFolder(), name))) {
        lastProfileProblem = "the folder " + plat::joinPath(playersFolder(), name) + " cannot be created";
        return 0;
    }
    std::snprintf(appState.playerName, sizeof appState.playerName, "%s", name);
    if (menuHooks.writeLastPlayer) menuHooks.writeLastPlayer(name);
    else reportEmptyHook("menu.writeLastPlayer");
    // A new player always gets its settings loaded, a known one only when `reload` asks for it.
    // Damage is noted in lastProfileProblem and the selection still succeeds.
    if (!found || reload) {
        if (!menuHooks.loadPlayerSettings) reportEmptyHook("menu.loadPlayerSettings");
        else if (const char* damage = menuHooks.loadPlayerSettings(name)) lastProfileProblem = damage;
    }
    return 1;
}

std::string damagedProfileText(const char* name) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "The settings of the player %s were damaged and start again from the defaults; "
                  "the damaged file is kept as VESKARN.CFG.bad.",
                  name);
    return text;
}

std::string playerFolderOf(const char* name) {
    return plat::isPlainName(name) ? plat::joinPath(playersFolder(), name) : std::string();
}

int deletePlayerSaves(const char* name) {
    const std::string folder = playerFolderOf(name);
    // The empty path of a name that is not plain stops here, so nothing outside the player's own
    // folder is listed or deleted.
    if (folder.empty() || !plat::directoryExists(folder)) return 0;
    for (const plat::DirEntry& e : plat::listDirectory(folder))
        if (!e.isDirectory && isSaveFileName(e.name.c_str())) plat::removeFile(plat::joinPath(folder, e.name));
    return 1;
}

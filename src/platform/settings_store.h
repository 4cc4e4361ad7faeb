// The settings store that stands in for the system registry: one small text
// file with a section per key, holding string and 32-bit values. Keys live in
// two scopes (machine and user). Opening a key that does not exist fails, so
// callers can tell a missing key from a missing value.
//
// The file is VESKARN_REGISTRY when set, else veskarn/registry.ini in the
// user's XDG config folder ($XDG_CONFIG_HOME, else ~/.config). It reads like a
// registry export:
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Marvolden\Veskarn]
//   "pathApp"="/opt/veskarn"
//   "AppLanguage"=dword:00000002
// Strings are raw bytes (game texts are Latin-1) with \\, \" and \xHH for
// bytes below 0x20. Lines that fit neither form are ignored and kept.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace plat {

enum class SettingsScope { Machine, User };

std::string settingsFilePath();
// Why the settings file at `path` cannot be used ("does not exist", "cannot
// be read: ..."), or "" when it can be read.
std::string settingsFileProblem(const std::string& path);
// The user's home folder ($HOME, else the password database), "" when unknown.
std::string homeFolder();

class SettingsKey {
public:
    // Opens `keyPath` (e.g. "SOFTWARE\\Marvolden\\Veskarn") in the scope.
    // With `create` a missing key is created (and the file written).
    // False when the key is missing and not created, or the file is unusable.
    bool open(SettingsScope scope, const std::string& keyPath, bool create);
    // The same on a settings file of the caller's choice (the data kit writes
    // the settings of an installation it generates).
    bool open(SettingsScope scope, const std::string& keyPath, bool create,
              const std::string& filePath);
    void close();
    bool isOpen() const { return open_; }

    // False when the value is missing or has the other type.
    bool readString(const std::string& name, std::string& out) const;
    bool readDword(const std::string& name, uint32_t& out) const;
    // Writes the value and saves the file at once. False when it cannot be saved.
    bool writeString(const std::string& name, const std::string& value);
    bool writeDword(const std::string& name, uint32_t value);

private:
    // Replaces or adds the value's line in this key's section and saves.
    bool writeLine(const std::string& name, const std::string& line);

    bool open_ = false;
    std::string section_;
    std::string file_;
};

}  // namespace plat

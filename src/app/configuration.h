// The configuration: the maps packed into the data file and the campaign
// tracks of its "[CAMPAIGN]" section, and the current player's settings file
// "VESKARN.CFG" with the campaign progress it records.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/campaign_lists.h"
#include "base/map_info.h"
#include "base/player_settings.h"

// Work above the configuration. Null hooks give the neutral answer and report
// themselves ("configuration.<field>").
struct tConfigurationHooks {
    // The trigger switches 240..255 of the current battle, bit i = switch 240 + i.
    uint16_t (*battleSwitches)() = nullptr;
};
extern tConfigurationHooks configurationHooks;

class cConfiguration {
public:
    cConfiguration();
    ~cConfiguration() { release(); }
    cConfiguration(const cConfiguration&) = delete;
    cConfiguration& operator=(const cConfiguration&) = delete;

    // Reads the campaign tracks and the packed-map index; 0 when the section
    // is missing or refused.
    int loadCampaigns(const std::string& dataFilePath, const char* tag);
    // Reads the named player's settings file, or resets to the defaults (and
    // writes them) when it is missing or out of range. A damaged file (short,
    // long, a value out of range) is first kept beside it as VESKARN.CFG.bad,
    // with the campaign progress in it, and the log says why. An empty name
    // reads and writes nothing: the defaults stay in memory.
    int loadPlayerSettings(const char* playerName);
    // What the last loadPlayerSettings found wrong with the file it reset,
    // naming the file; empty when the file was sound or missing.
    const std::string& settingsDamage() const { return settingsDamage_; }
    // Writes the settings of appState's player; with `carry`, a won mission
    // that names a next map hands its switches 240..255 on. 1 when written.
    int savePlayerSettings(int carry);
    // That player's difficulty, or 0 when the file is missing or it is out of range.
    int32_t readPlayerProfile(const char* playerName) const;
    void resetPlayerSettings();

    // The packed map of that name: its summary (when `info` is given) and its
    // voice clips (with `loadVoices`). 1 or 0.
    int openMap(const char* name, tMapInfo* info, int loadVoices);
    // The human seats of the packed map; 0 when it cannot be opened.
    int32_t mapPlayerSlots(const char* name);
    // The first packed map whose header carries `id`: its name (64 bytes with
    // the end) and, with `info`, its summary and voice clips. 1 or 0.
    int openMapById(const uint8_t* id, char* nameOut, tMapInfo* info);
    // The data file positioned at the packed map, or null when the name is not
    // in the index; `mapBytes` gets the bytes from there to the end of the file.
    std::FILE* openMapFile(const char* name, int64_t* mapBytes = nullptr) const;

    uint16_t campaignSwitches(int32_t track, const char* name) const;
    void setCampaignFlag(int32_t track, const char* name, int32_t kind, uint8_t flag);
    void storeCampaignSwitches(int32_t track, const char* name);
    // Opens `name` with `switches` and marks the locked entries before it
    // done. 0 (and nothing changed) when the track has no such entry.
    int setCampaignEntry(int32_t track, const char* name, uint16_t switches);
    void unlockAllCampaignMaps();

    void applyScrollSpeed();
    void applyMouseSpeed();
    void applyVoiceVolume();
    void applyEffectsVolume();
    void applyMusicVolume();

    tPlayerSettings& settings() { return settings_; }
    const tPlayerSettings& settings() const { return settings_; }
    const tCampaignLists& campaigns() const { return lists_; }
    int32_t mouseSensitivity() const { return mouseSensitivity_; }
    void release() {}

private:
    // The entry of a map (kind below 2, or exactly `kind` when it is not 0)
    // in a track 1..3; -1 when none.
    int32_t findEntry(int32_t track, const char* name, int32_t kind) const;
    tCampaignProgress& progress(int32_t track, int32_t entry) { return settings_.progress[track - 1][entry]; }
    void fitResolution();
    int readMapAt(const tPackedMap& map, tMapInfo* info, int loadVoices, bool needVersion);

    tCampaignLists lists_{};
    tPlayerSettings settings_{};
    std::string settingsDamage_;
    std::string dataPath_;
    int32_t mouseSensitivity_ = 128;
};

extern cConfiguration* configuration;

// The settings file of a player: "<installation>/Players/<name>/VESKARN.CFG";
// false for a name that is empty or not a plain file name.
bool playerSettingsPath(const char* playerName, std::string& path);

// The map reader reaches the packed campaign maps through the configuration.
void installConfigurationHooks();

// The full configuration comes with the player-settings and campaign work;
// this holds the two loads that start-up and the run loop call, which read
// nothing yet.
#pragma once
#include <string>

class cConfiguration {
public:
    cConfiguration() = default;
    ~cConfiguration() { release(); }
    cConfiguration(const cConfiguration&) = delete;
    cConfiguration& operator=(const cConfiguration&) = delete;

    // 1: the campaign lists are not read yet, so there is nothing to fail.
    int loadCampaigns(const std::string& dataFilePath, const char* tag);
    // 1: the settings file is not read yet; the defaults stay in use.
    int loadPlayerSettings(const char* playerName);
    void release() {}
};

extern cConfiguration* configuration;

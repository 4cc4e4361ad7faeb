#include "app/configuration.h"

cConfiguration* configuration = nullptr;

int cConfiguration::loadCampaigns(const std::string& /*dataFilePath*/, const char* /*tag*/) {
    return 1;
}

int cConfiguration::loadPlayerSettings(const char* /*playerName*/) {
    return 1;
}

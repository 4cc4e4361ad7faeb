#include "net/communication_lib.h"

#include <cstring>

cCommunicationLib* communicationLib = nullptr;

int cCommunicationLib::init(const uint8_t appGuid[16], cRavixClientLib* client, int a, int b) {
    if (!appGuid) return 0;
    std::memcpy(appGuid_, appGuid, sizeof(appGuid_));
    client_ = client;
    a_ = a;
    b_ = b;
    return 1;
}

int cCommunicationLib::lobbyLaunchInfo(char playerName[40], int32_t* isHost) {
    if (playerName) std::memset(playerName, 0, 40);
    if (isHost) *isHost = 0;
    return 0;
}

void cCommunicationLib::release() {
    close();
    std::memset(appGuid_, 0, sizeof(appGuid_));
    client_ = nullptr;
    a_ = 0;
    b_ = 0;
}

// The full online-service client comes with the online-service work; until
// then init reports the service as unavailable, which start-up only logs.
#pragma once
#include <cstdint>

#include "net/online_client.h"

class cSocketLib;
class cCryptographyLib;

struct tRavixStart {
    int32_t notifyMessage;  // window message for socket notices
    char hostName[64];
    int32_t appVersion;
    uint16_t one;
};

class cRavixClientLib final : public cOnlineGameClient {
public:
    cRavixClientLib() = default;
    ~cRavixClientLib() override { release(); }
    cRavixClientLib(const cRavixClientLib&) = delete;
    cRavixClientLib& operator=(const cRavixClientLib&) = delete;

    // Keeps the start record; returns 0 because no client exists to start.
    int init(const tRavixStart& start, cSocketLib* sockets, cCryptographyLib* crypto);
    // Never logged in without a client.
    int isLoggedIn() const { return 0; }
    // Nothing to log out of.
    void postLogout() {}
    // The window procedure forwards socket notices; no worker waits for them yet.
    void onSocketMessage() {}
    const tRavixStart& start() const { return start_; }
    // No client runs yet: no events, no game, nothing sent.
    int takeEvent(tRavixEvent&) override { return 0; }
    int gamePlayers(std::vector<tOnlinePlayer>& out) override {
        out.clear();
        return 0;
    }
    int sendGameData(const void*, int32_t, const char*) override { return 0; }
    int sendGameDataReliable(const void*, int32_t, const char*) override { return 0; }
    void release();

private:
    tRavixStart start_ = {};
    cSocketLib* sockets_ = nullptr;
    cCryptographyLib* crypto_ = nullptr;
};

extern cRavixClientLib* ravixClientLib;

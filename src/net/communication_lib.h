// The full library comes with the networking work; this holds what start-up,
// the fatal-error path and shutdown use. Only local play exists until then,
// and it needs no connection.
#pragma once
#include <cstdint>

#include "net/protocol_transport.h"

class cRavixClientLib;

class cCommunicationLib : public cProtocolTransport {
public:
    cCommunicationLib() = default;
    ~cCommunicationLib() { release(); }
    cCommunicationLib(const cCommunicationLib&) = delete;
    cCommunicationLib& operator=(const cCommunicationLib&) = delete;

    // 1 ok. `appGuid` is the game's fixed application identifier.
    int init(const uint8_t appGuid[16], cRavixClientLib* client, int a, int b);
    // 0: the program was not started by a lobby (no lobby exists yet); the
    // outputs are cleared.
    int lobbyLaunchInfo(char playerName[40], int32_t* isHost);
    // Closes the session's connection; none is ever open yet.
    void close() {}
    void release();

    // No session exists yet: nothing is sent or received.
    int send(int32_t, const void*, int32_t) override { return 0; }
    int sendGuaranteed(int32_t, const void*, int32_t) override { return 0; }
    int receive(int32_t&, void*, int32_t&) override { return 0; }
    int32_t maxMessage() const override { return 4096; }

private:
    uint8_t appGuid_[16] = {};
    cRavixClientLib* client_ = nullptr;
    int a_ = 0;
    int b_ = 0;
};

extern cCommunicationLib* communicationLib;

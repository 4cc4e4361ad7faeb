// The online client as the fuzz targets drive it: logged in (without a
// server) to room 77 as "fuzz", with keys from fixed material, in game 7 with
// one other player "peer" whose game address is 127.0.0.2:4000.
#pragma once
#include <cstring>
#include <vector>

#include "base/byte_codec.h"
#include "net/cryptography_lib.h"
#include "net/ravix_client_lib.h"
#include "net/socket_lib.h"

namespace ravixfuzz {

constexpr uint32_t kServer = 0x7F000001;
constexpr uint32_t kPeer = 0x7F000002;
constexpr uint16_t kPeerPort = 4000;
constexpr int32_t kRoom = 77;
constexpr int32_t kGame = 7;

struct Rig {
    cSocketLib sockets;
    cCryptographyLib crypto;
    cRavixClientLib client;
    tCryptKey serverKey, roomKey;

    Rig() {
        sockets.startup();
        client.setRunsWorker(false);
        tRavixStart start = {};
        std::strcpy(start.hostName, "127.0.0.1");
        start.one = 1;
        client.init(start, &sockets, &crypto);
        const uint8_t material[4] = {1, 2, 3, 4};
        crypto.deriveKey(material, 1, serverKey);
        crypto.deriveKey(material, 3, roomKey);
    }
    // A server message from its plain form.
    void server(std::vector<uint8_t> plain) {
        crypto.encrypt(plain.data() + 4, int32_t(plain.size() - 4), serverKey);
        client.dispatchServerDatagram(plain.data(), int32_t(plain.size()), kServer, kRavixServerPort);
    }
    // Logged in, in the room, optionally in the game with the peer.
    void reset(bool inGame) {
        client.resetSession();
        client.enterSessionForTest("fuzz", kRoom);
        if (!inGame) return;
        client.postRequest(makeRavixRequest(RAVIXREQ_CREATE_GAME));
        std::vector<uint8_t> entered(12, 0);
        storeLe<uint16_t>(entered.data() + 4, 0x4005);
        storeLe<int32_t>(entered.data() + 8, kGame);
        server(entered);
        std::vector<uint8_t> list(12 + 2 * 54, 0);
        storeLe<uint16_t>(list.data() + 4, 0x2003);
        storeLe<uint16_t>(list.data() + 6, 1);
        storeLe<int32_t>(list.data() + 8, 2);
        const char* names[2] = {"fuzz", "peer"};
        for (int i = 0; i < 2; ++i) {
            uint8_t* e = list.data() + 12 + 54 * i;
            std::memcpy(e, names[i], 5);
            storeLe<int32_t>(e + 32, i + 1);
            storeLe<int32_t>(e + 36, kGame);
            storeLe<uint32_t>(e + 40, kPeer);
            storeLe<uint32_t>(e + 44, kPeer);
            storeLe<uint16_t>(e + 48, kPeerPort);
            storeLe<uint16_t>(e + 50, kPeerPort);
            storeLe<uint16_t>(e + 52, 2);
        }
        server(list);
    }
    // Every event taken; codes are those the client raises.
    void drain() {
        tRavixEvent event;
        while (client.takeEvent(event))
            if (event.code < 1 || event.code > 43) __builtin_trap();
    }
};

}  // namespace ravixfuzz

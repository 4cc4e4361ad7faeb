// The tests' online-service server against a flood: sessions that confirm and
// never acknowledge, and login datagrams past its record; an honest login is
// still answered and what the server holds stays within its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_codec.h"
#include "platform/crypto.h"
#include "platform/udp_socket.h"
#include "platform/wake.h"
#include "ravix_rig.h"

namespace {

uint32_t serverMs = 1000;
uint32_t serverClock() { return serverMs; }

void keyOf(const uint8_t* data, size_t length, uint8_t key[16]) {
    uint8_t digest[plat::kMd5Bytes];
    plat::md5(data, length, digest);
    std::memset(key, 0, 16);
    std::memcpy(key, digest, 5);
}

// A hostile client on one socket: it logs names in and confirms their
// sessions by the service's own datagrams, and acknowledges nothing.
class cFlooder {
public:
    cFlooder() {
        socket_ = plat::udpCreate();
        if (socket_ >= 0 && !plat::udpBindAt(socket_, 0x7F000001, 0)) socket_ = -1;
    }
    ~cFlooder() {
        if (socket_ >= 0) plat::udpClose(socket_);
    }
    bool ok() const { return socket_ >= 0; }

    // The 72-byte login: the name, then the password and a sequence under the account's key.
    void sendLogin(cRavixTestServer& server, const std::string& name, const std::string& password) {
        std::vector<uint8_t> d(72, 0);
        storeLe<int32_t>(d.data(), -1);
        std::memcpy(d.data() + 4, name.data(), name.size());
        std::memcpy(d.data() + 42, password.data(), password.size());
        storeLe<uint16_t>(d.data() + 70, 7);
        uint8_t key[16];
        accountKey(name, password, key);
        plat::rc4(key, 16, d.data() + 42, 30);
        plat::udpSendTo(socket_, server.address(), cRavixTestServer::kPort, d.data(), int(d.size()));
    }

    // Logs in and confirms the session; false when no session answer came.
    bool openSession(cRavixTestServer& server, const std::string& name, const std::string& password) {
        drain();  // the earlier sessions' pushes, lest the answer find the socket's buffer full
        sendLogin(server, name, password);
        server.pump(50);
        uint8_t key[16];
        accountKey(name, password, key);
        int32_t id = 0;
        uint8_t seed[16];
        // Pushes to the earlier sessions come on the same socket: read past them.
        for (int waits = 0; waits < 100 && id == 0;) {
            std::vector<uint8_t> d(2048);
            uint32_t address = 0;
            uint16_t port = 0;
            int length = int(d.size());
            if (!plat::udpReceiveFrom(socket_, &address, &port, d.data(), length)) {
                const int descriptors[1] = {socket_};
                plat::waitReadable(descriptors, 1, 5, nullptr);
                ++waits;
                continue;
            }
            if (length != 28) continue;
            plat::rc4(key, 16, d.data() + 4, size_t(length) - 4);
            if (loadLe<uint16_t>(d.data() + 4) != 0x4001) continue;
            id = loadLe<int32_t>(d.data() + 8);
            std::memcpy(seed, d.data() + 12, sizeof seed);
        }
        if (id == 0) return false;
        uint8_t clientKey[16];
        keyOf(seed, sizeof seed, clientKey);
        std::vector<uint8_t> confirm(8, 0);
        storeLe<int32_t>(confirm.data(), id);
        storeLe<uint16_t>(confirm.data() + 4, 1);
        storeLe<uint16_t>(confirm.data() + 6, 8);
        plat::rc4(clientKey, 16, confirm.data() + 4, 4);
        plat::udpSendTo(socket_, server.address(), cRavixTestServer::kPort, confirm.data(), int(confirm.size()));
        server.pump(50);
        return true;
    }

private:
    void drain() {
        uint8_t d[2048];
        uint32_t address = 0;
        uint16_t port = 0;
        for (int length = int(sizeof d); plat::udpReceiveFrom(socket_, &address, &port, d, length);) length = int(sizeof d);
    }
    static void accountKey(const std::string& name, const std::string& password, uint8_t key[16]) {
        uint8_t block[62] = {};
        for (size_t i = 0; i < name.size() && i < 31; ++i) block[i] = uint8_t(std::tolower(uint8_t(name[i])));
        std::memcpy(block + 32, password.data(), std::min<size_t>(16, password.size()));
        storeLe<uint16_t>(block + 60, 1);
        keyOf(block, sizeof block, key);
    }

    int socket_ = -1;
};

TEST(RavixServerBounds, AFloodOfSessionsThatNeverAcknowledgeLeavesAnHonestLoginAnswered) {
    constexpr int kFlood = 160;
    std::vector<tTestAccount> accounts = kRavixAccounts;
    for (int k = 0; k < kFlood; ++k) accounts.push_back({"flood" + std::to_string(k), "pw"});
    cRavixTestServer server(accounts);
    ASSERT_TRUE(server.ok());
    server.setClock(serverClock);
    cFlooder flooder;
    ASSERT_TRUE(flooder.ok());
    for (int k = 0; k < kFlood; ++k)
        ASSERT_TRUE(flooder.openSession(server, "flood" + std::to_string(k), "pw")) << k;
    // Logins with a wrong password, past the record's bound.
    for (size_t k = 0; k < cRavixTestServer::kMaxSeen; ++k) {
        flooder.sendLogin(server, "flood0", "wrong");
        if (k % 64 == 63) server.pump(20);
    }
    server.pump(50);
    cRavixTestServer::tHeld held = server.held();
    EXPECT_LE(held.sessions, cRavixTestServer::kMaxSessions);
    EXPECT_LE(held.unacked, cRavixTestServer::kMaxSessions * cRavixTestServer::kMaxUnacked);
    EXPECT_EQ(held.seen, cRavixTestServer::kMaxSeen);

    RavixClientRig honest(server.addressText());
    ASSERT_TRUE(honest.ok);
    EXPECT_TRUE(honest.login(server, "Alice", "wonderland")) << "an honest login is answered";

    // The flood's pushes stay unacknowledged: every one of its sessions is
    // dropped after its resends; the honest client, which acknowledges, stays.
    for (int k = 0; k <= cRavixTestServer::kMaxResends + 1; ++k) {
        serverMs += 300;
        server.pump(5);  // resends, and drops what waited too long
        honest.client.waitForTraffic(5);
        honest.pass();  // acknowledges what came
        server.pump(5);
        honest.events();  // as the game takes them, or its reception stops
    }
    held = server.held();
    EXPECT_EQ(held.sessions, 1u);
    EXPECT_NE(server.sessionIdOf("Alice"), 0);
    EXPECT_EQ(server.sessionIdOf("flood" + std::to_string(kFlood - 1)), 0);
    EXPECT_EQ(held.unacked, 0u) << "Alice acknowledged what she was sent";
}

// Registrations past the bound: each one past it takes the place of the
// oldest registered account, so the server holds no more than its bound; the
// given accounts and the newer registrations still log in, the oldest not.
TEST(RavixServerBounds, RegistrationsPastTheBoundPushOutTheOldestRegisteredAccount) {
    cRavixTestServer server(kRavixAccounts);
    ASSERT_TRUE(server.ok());
    const size_t registrations = cRavixTestServer::kMaxRegistered + 1;
    auto name = [](size_t k) { return "member" + std::to_string(k); };
    for (size_t k = 0; k < registrations; ++k) {
        RavixClientRig rig(server.addressText());
        ASSERT_TRUE(rig.ok);
        ASSERT_TRUE(rig.client.postRequest(RavixClientRig::request(RAVIXREQ_REGISTER, name(k), "pw")));
        rig.settle(server, 5);
        ASSERT_EQ(rig.client.isLoggedIn(), 1) << "registration " << k + 1;
        if (k + 2 == registrations) {
            EXPECT_EQ(server.held().registered, cRavixTestServer::kMaxRegistered) << "the bound reached";
        }
    }
    EXPECT_EQ(server.held().registered, cRavixTestServer::kMaxRegistered) << "the last registration took the oldest's place";
    const struct {
        std::string name;
        const char* password;
        bool in;
    } logins[] = {
        {name(0), "pw", false},                   // the oldest registration gave way
        {name(1), "pw", true},                    // the next is still held
        {name(registrations - 1), "pw", true},    // the one past the bound
        {"Alice", "wonderland", true},            // a given account stays
    };
    for (const auto& l : logins) {
        RavixClientRig rig(server.addressText());
        ASSERT_TRUE(rig.ok);
        EXPECT_EQ(rig.login(server, l.name, l.password), l.in) << l.name;
    }
}

}  // namespace

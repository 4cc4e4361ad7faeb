// A client of the online service against the tests' server, run pass by pass
// on a clock the test moves.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/cryptography_lib.h"
#include "net/ravix_client_lib.h"
#include "net/socket_lib.h"
#include "ravix_test_server.h"

// Joins a client to its own socket and cryptography libraries and drives both ends of a
// conversation from the test. A caller posts a request, lets settle alternate client passes with
// server pumps, then reads the events or the client's state.
inline const std::vector<tTestAccount> kRavixAccounts = {{"Alice", "wonderland"}, {"Bob", "builder"}};

struct RavixClientRig {
    cSocketLib sockets;
    cCryptographyLib crypto;
    cRavixClientLib client;
    int64_t clock = 5'000'000'000;

    explicit RavixClientRig(const std::string& host, bool worker = false) {
        sockets.startup();
        client.setRunsWorker(worker);
        // The callback keeps this rig's address, so a rig must stay where it was built. With a
        // worker no callback is set, and advance does not move the client's time.
        if (!worker) client.setClock([this] { return clock; });
        tRavixStart start = {};
        std::strncpy(start.hostName, host.c_str(), sizeof start.hostName - 1);
        start.appVersion = 0;
        start.one = 1;
        ok = client.init(start, &sockets, &crypto) == 1;
    }
    bool ok = false;

    // Time is in ticks of 100 nanoseconds: 1.1 seconds adds 11,000,000.
    void advance(double seconds) { clock += int64_t(seconds * 1e7); }
    // One pass, and then the next once the answer can have come.
    void pass() { client.runPass(); }
    // The first pump waits longest, for the request just sent; the closing pass handles what
    // arrived during the last wait.
    void settle(cRavixTestServer& server, int rounds = 3) {
        for (int i = 0; i < rounds; ++i) {
            client.runPass();
            server.pump(i == 0 ? 200 : 5);
            client.waitForTraffic(5);
        }
        client.runPass();
    }
    std::vector<tRavixEvent> events() {
        std::vector<tRavixEvent> out;
        tRavixEvent event;
        while (client.takeEvent(event)) out.push_back(event);
        return out;
    }
    // Empties the client's queue as events() does and drops the bodies, so a test calls one or the
    // other.
    std::vector<int32_t> codes() {
        std::vector<int32_t> out;
        for (const tRavixEvent& e : events()) out.push_back(e.code);
        return out;
    }
    static tRavixRequest request(int32_t type, const std::string& name = "", const std::string& password = "") {
        tRavixRequest r = makeRavixRequest(type);
        std::memcpy(r.bytes + kReqNameAt, name.c_str(), std::min<size_t>(31, name.size()));
        std::memcpy(r.bytes + kReqPasswordAt, password.c_str(), std::min<size_t>(16, password.size()));
        return r;
    }
    bool login(cRavixTestServer& server, const std::string& name, const std::string& password) {
        if (!client.postRequest(request(RAVIXREQ_LOGIN, name, password))) return false;
        settle(server, 4);
        return client.isLoggedIn() == 1;
    }
};

inline std::string eventName(const tRavixEvent& e) {
    // A name filling all 32 bytes has no terminator, hence the bounded length.
    return std::string(reinterpret_cast<const char*>(e.body), strnlen(reinterpret_cast<const char*>(e.body), 32));
}

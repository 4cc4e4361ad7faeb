// The online client on loopback with its worker running, against the tests'
// server: how long a datagram takes to become an event (and what the idle
// worker costs), and reliable game data between two players with and
// without lost datagrams.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "net/cryptography_lib.h"
#include "net/ravix_client_lib.h"
#include "net/socket_lib.h"
#include "ravix_test_server.h"

namespace {

using RavixBenchClock = std::chrono::steady_clock;

// One player of the benchmark. `client` is handed pointers to the two objects declared before it;
// members are destroyed in reverse order, so both outlive it and the order of declaration has to
// stay.
struct RavixBenchClient {
    cSocketLib sockets;
    cCryptographyLib crypto;
    cRavixClientLib client;

    // Posting the request only hands the login over, so the result is true once the client itself
    // reports being logged in, or false after about three seconds of polling.
    bool start(const std::string& host, const char* name, const char* password) {
        sockets.startup();
        tRavixStart start = {};
        // `start` begins zeroed and the copy stops one byte short, so even a cut host name stays
        // terminated.
        std::strncpy(start.hostName, host.c_str(), sizeof start.hostName - 1);
        start.one = 1;
        if (!client.init(start, &sockets, &crypto)) return false;
        tRavixRequest login = makeRavixRequest(RAVIXREQ_LOGIN);
        std::strncpy(reinterpret_cast<char*>(login.bytes + kReqNameAt), name, 31);
        std::strncpy(reinterpret_cast<char*>(login.bytes + kReqPasswordAt), password, 16);
        return client.postRequest(login) && waitFor([&] { return client.isLoggedIn() == 1; });
    }
    template <class F>
    static bool waitFor(F done, int ms = 3000) {
        // `done` is tested before each sleep and once more for the result, so it must be
        // repeatable: a predicate that consumed something on success could answer false the second
        // time. With 3000 ms a timeout takes up to 3001 tests and at least three seconds.
        for (int i = 0; i < ms && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    }
    void drain() {
        tRavixEvent e;
        while (client.takeEvent(e)) {
        }
    }
};

// User plus system time of the whole process, so the client's worker thread is counted along with
// the caller.
double ravixCpuSeconds() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One server text: from the server's send to the program's takeEvent.
void BM_OnlineEventDelay(benchmark::State& state) {
    cRavixTestServer server(std::vector<tTestAccount>{{"Bench", "pw"}});
    server.startThread();
    RavixBenchClient c;
    if (!c.start(server.addressText(), "Bench", "pw")) {
        state.SkipWithError("no login");
        return;
    }
    c.drain();
    for (auto _ : state) {
        const auto start = RavixBenchClock::now();
        // The clock is read before the push, so the server's own send is part of the delay.
        server.pushServerText("Bench", "Admin", "ping");
        tRavixEvent e;
        bool got = false;
        // Polls without sleeping, since a sleep would add its own granularity to the delay. Events
        // of other codes are taken and dropped; after one second the wait gives up.
        while (!got && RavixBenchClock::now() - start < std::chrono::seconds(1))
            got = c.client.takeEvent(e) && e.code == RAVIXEV_SERVER_TEXT;
        state.SetIterationTime(std::chrono::duration<double>(RavixBenchClock::now() - start).count());
        if (!got) state.SkipWithError("no event");
    }
    // The idle worker's share of one core over half a second.
    server.stopThread();
    // Read after the server thread is stopped, so its work stays out of the share. 5 ms of
    // processor time in the half second gives 1 percent.
    const double before = ravixCpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    state.counters["idle_cpu_percent"] = (ravixCpuSeconds() - before) / 0.5 * 100.0;
}
BENCHMARK(BM_OnlineEventDelay)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// Two players of one game; Alice sends reliable messages to Bob, who takes
// them as events. Arg: percent of game datagrams lost on each side.
void BM_ReliableGameData(benchmark::State& state) {
    const int loss = int(state.range(0));
    const int messages = loss == 0 ? 200 : 40;
    cRavixTestServer server(std::vector<tTestAccount>{{"Alice", "a"}, {"Bob", "b"}});
    server.startThread();
    RavixBenchClient alice, bob;
    if (!alice.start(server.addressText(), "Alice", "a") || !bob.start(server.addressText(), "Bob", "b")) {
        state.SkipWithError("no login");
        return;
    }
    alice.client.postRequest(makeRavixRequest(RAVIXREQ_CREATE_GAME));
    // Bob asks to join only after Alice's client has a game id.
    RavixBenchClient::waitFor([&] { return alice.client.gameId() != 0; });
    bob.client.postRequest(makeRavixRequest(RAVIXREQ_JOIN_GAME));
    std::vector<tRavixUser> rows;
    // The conditions run left to right, so the rows are examined only once both clients count two
    // players.
    const bool met = RavixBenchClient::waitFor([&] {
        return alice.client.gamePlayerRows(rows) == 2 && bob.client.gamePlayerRows(rows) == 2 &&
               std::all_of(rows.begin(), rows.end(), [](const tRavixUser& r) { return r.peerState == 1 || r.latency == 0; });
    });
    if (!met) {
        state.SkipWithError("no game");
        return;
    }
    alice.drain();
    bob.drain();
    // Loss starts only now, so login and joining are not subject to it.
    alice.client.setGameLossForTest(loss);
    bob.client.setGameLossForTest(loss);
    // These totals and `received` are not reset per iteration; they fit the single iteration set
    // at the registration.
    double longestWait = 0, latencySum = 0, latencyMax = 0, seconds = 0;
    int received = 0;
    for (auto _ : state) {
        const auto start = RavixBenchClock::now();
        // Sends from a second thread, so a send that waits cannot keep this one from taking Bob's
        // events.
        std::thread sender([&] {
            for (int i = 0; i < messages; ++i) {
                uint8_t data[100] = {};
                // Stamped before the send, so any wait inside it counts as latency. Both ends
                // share one process and one steady clock, which makes the difference meaningful.
                const int64_t stamp = RavixBenchClock::now().time_since_epoch().count();
                std::memcpy(data, &stamp, sizeof stamp);
                const auto before = RavixBenchClock::now();
                alice.client.sendGameDataReliable(data, sizeof data, "Bob");
                longestWait = std::max(longestWait, std::chrono::duration<double>(RavixBenchClock::now() - before).count());
            }
        });
        while (received < messages && RavixBenchClock::now() - start < std::chrono::seconds(60)) {
            tRavixEvent e;
            if (!bob.client.takeEvent(e)) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            if (e.code != RAVIXEV_PEER_DATA_RELIABLE) continue;
            int64_t stamp = 0;
            std::memcpy(&stamp, e.body + 32, sizeof stamp);
            // Dividing by 1e9 takes the clock's ticks as nanoseconds: 2,500,000 ticks become
            // 0.0025 s, shown as 2.5 ms.
            const double latency = double(RavixBenchClock::now().time_since_epoch().count() - stamp) / 1e9;
            latencySum += latency;
            latencyMax = std::max(latencyMax, latency);
            ++received;
        }
        // The join comes before `longestWait` is read, as the sender writes it without a lock, and
        // before the captured locals go out of scope.
        sender.join();
        seconds = std::chrono::duration<double>(RavixBenchClock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    if (received < messages) state.SkipWithError("messages lost for good");
    state.counters["messages_per_s"] = received / seconds;
    state.counters["latency_ms_mean"] = received ? latencySum / received * 1000 : 0;
    state.counters["latency_ms_max"] = latencyMax * 1000;
    state.counters["longest_send_wait_ms"] = longestWait * 1000;
    server.stopThread();
}
BENCHMARK(BM_ReliableGameData)->Arg(0)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

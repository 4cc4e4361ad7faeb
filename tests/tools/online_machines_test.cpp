// veskarn-sim over the online service: two machines register with the tests'
// server on loopback, meet in one game and play through the online client's
// peer traffic, agreeing every turn with each other and with the pipe run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "demo_copy.h"
#include "ravix_test_server.h"
#include "sim_time_scale.h"
#include "test_support.h"

namespace {

// One run of the simulator as its callers judge it. The status stays -1 when the process could not
// be started. hashes gains one entry for each line whose first word is "turn", in printed order,
// while active grows only where such a line carries an active= word.
struct OnlineSimRun {
    std::string text;
    int status = -1;
    std::vector<std::string> hashes;
    std::vector<std::string> active;
};

// Runs the simulator through the shell and blocks until it ends. Its error output is merged into
// the text, so a failing test can print the reason.
OnlineSimRun onlineSim(const std::string& arguments) {
    OnlineSimRun out;
    std::FILE* p = popen((std::string(VESKARN_SIM_BINARY) + " " + arguments + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.text.append(buffer, n);
    // pclose waits for the process and returns its wait status, not the bare exit code; zero still
    // means a normal exit with code 0.
    out.status = pclose(p);
    std::istringstream in(out.text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, word;
        words >> first;
        if (first != "turn") continue;
        // The second read overwrites the first, so the turn number is dropped and the third word
        // kept: "turn 7 ab12 active=2" yields the hash ab12 and the active count 2.
        words >> word >> word;
        out.hashes.push_back(word);
        while (words >> word)
            if (word.rfind("active=", 0) == 0) out.active.push_back(word.substr(7));
    }
    return out;
}

TEST(OnlineMachines, TwoMachinesMeetOnTheServiceAndAgreeForFiveHundredTurns) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    cRavixTestServer server(std::vector<tTestAccount>{});
    ASSERT_TRUE(server.ok());
    server.startThread();
    // Both runs share this tail, so they differ only in transport, server and time scale, and
    // their hashes can be compared turn by turn.
    const std::string tail = " " + dir.path() + " Skirmish.MAP - 500 0";
    const OnlineSimRun online =
        onlineSim("--machines 2 --transport online --server " + server.addressText() + " --time-scale " + simTimeScale("20") + tail);
    server.stopThread();
    ASSERT_EQ(online.status, 0) << online.text.substr(0, 2000);
    ASSERT_EQ(online.hashes.size(), 500u);
    for (const std::string& a : online.active) EXPECT_EQ(a, "2");
    const OnlineSimRun pipe = onlineSim("--machines 2" + tail);
    ASSERT_EQ(pipe.status, 0) << pipe.text.substr(0, 2000);
    EXPECT_EQ(pipe.hashes, online.hashes);
}

// Machine 2 ends abruptly: the host's client stops hearing it, the seat is
// dropped and the host plays on alone to the last turn.
TEST(OnlineMachines, KillingAMachineLeavesTheOtherPlayingAlone) {
    testsupport::TempDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
    cRavixTestServer server(std::vector<tTestAccount>{});
    server.startThread();
    const auto start = std::chrono::steady_clock::now();
    const OnlineSimRun run = onlineSim("--machines 2 --transport online --server " + server.addressText() +
                                       " --time-scale " + simTimeScale("20") + " --kill 2@200 " + dir.path() + " Skirmish.MAP - 500 0");
    server.stopThread();
    ASSERT_EQ(run.status, 0) << run.text.substr(0, 2000);
    ASSERT_EQ(run.hashes.size(), 500u);
    // Calling back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(run.active.empty());
    EXPECT_EQ(run.active.back(), "1");
    // This is checked only after the run has ended; it does not cut short one that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(90));
}

// Each option string gives one half of the pair without the other, and the run must end with a
// nonzero status.
TEST(OnlineMachines, TheOnlineTransportNeedsAServerAndOnlyWithIt) {
    for (const char* options : {"--machines 2 --transport online", "--machines 2 --server 127.0.0.1"}) {
        const OnlineSimRun run = onlineSim(std::string(options) + " demo Skirmish.MAP - 10 0");
        EXPECT_NE(run.status, 0) << options;
    }
}

}  // namespace

// veskarn-sim over the LAN transport on loopback: machines on their own
// timers agree every turn, with each other and with the pipe run; a killed
// client or host leaves survivors that quit its seat on the same turn and
// agree to the end; a stalled client is reported lagging and recovers; a
// machine slow to load its battle still starts with the others. Each
// run is held to a wall-clock limit and sped up by --time-scale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo_copy.h"
#include "demo_maps.h"
#include "platform/files.h"
#include "sim/machines.h"
#include "sim_time_scale.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

std::string scale(const char* normal) { return simTimeScale(normal); }
constexpr bool kSanitized = kSimSanitized;
constexpr double kLimitSeconds = kSanitized ? 300.0 : 90.0;

struct LanSimRun {
    std::string text;
    int status = -1;
    double seconds = 0;
    std::vector<std::string> hashes;                   // by turn
    std::vector<std::map<std::string, int>> columns;   // by turn
    std::map<std::string, std::string> summary;        // the last line's keys
};

LanSimRun lanSim(const std::string& arguments) {
    LanSimRun out;
    const auto start = std::chrono::steady_clock::now();
    std::FILE* p = popen((std::string(VESKARN_SIM_BINARY) + " " + arguments + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.text.append(buffer, n);
    out.status = pclose(p);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::istringstream in(out.text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, word;
        words >> first;
        const bool turn = first == "turn";
        if (turn) {
            words >> word >> word;
            out.hashes.push_back(word);
            out.columns.emplace_back();
        }
        while (words >> word) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos) continue;
            if (turn) out.columns.back()[word.substr(0, eq)] = std::stoi(word.substr(eq + 1));
            else out.summary[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    return out;
}

struct LanMachines : ::testing::Test {
    TempDir dir;
    std::string install;
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testsupport::copyDemoInstallation(dir.path(), error)) << error;
        install = dir.path();
    }
    std::string ordersFile() {
        const std::string path = dir.file("Skirmish.lan.orders");
        std::ofstream(path) << demoBattleOrders();
        return path;
    }
};

// Runs `machines` over the LAN for 1,000 turns and checks what every run
// must show: all turns, every machine agreeing (the runner fails at the
// first turn two differ), all players active, nobody quit.
LanSimRun lanThousandTurns(const std::string& install, int machines, const char* speed, const std::string& stream) {
    const std::string options =
        "--machines " + std::to_string(machines) + " --transport lan --time-scale " + scale(speed);
    const LanSimRun lan = lanSim(options + " " + install + " Skirmish.MAP " + stream + " 1000 0");
    EXPECT_EQ(lan.status, 0) << lan.text.substr(0, 2000);
    EXPECT_LT(lan.seconds, kLimitSeconds);
    EXPECT_EQ(lan.hashes.size(), 1000u);
    const std::string nobodyQuit = machines == 2 ? "0,0" : "0,0,0,0,0,0,0,0";
    EXPECT_EQ(lan.summary.count("quit_turn") ? lan.summary.at("quit_turn") : "", nobodyQuit);
    for (const auto& columns : lan.columns) EXPECT_EQ(columns.at("active"), machines);
    return lan;
}

// Without orders the world's course depends on nothing but the turns, so the
// LAN run must give the pipe run's hashes turn for turn.
void agreesWithThePipeRun(const std::string& install, int machines, const char* speed) {
    const LanSimRun lan = lanThousandTurns(install, machines, speed, "-");
    const LanSimRun pipe = lanSim("--machines " + std::to_string(machines) + " " + install + " Skirmish.MAP - 1000 0");
    ASSERT_EQ(pipe.status, 0) << pipe.text.substr(0, 2000);
    ASSERT_EQ(pipe.hashes, lan.hashes);
}

TEST_F(LanMachines, TwoMachinesAgreeEveryTurnAndWithThePipeRun) { agreesWithThePipeRun(install, 2, "40"); }

TEST_F(LanMachines, EightMachinesAgreeEveryTurnAndWithThePipeRun) { agreesWithThePipeRun(install, 8, "20"); }

// With orders the blocks cross the links, land in turns as the real timers
// fall, and every machine still runs every block in the same turn.
TEST_F(LanMachines, OrdersCrossTheLinksAndEveryMachineRunsThemAlike) {
    const LanSimRun lan = lanThousandTurns(install, 2, "40", ordersFile());
    EXPECT_EQ(lan.summary.count("orders_received") ? lan.summary.at("orders_received") : "", "28,28");
}

// Machine 3 shares map player 0 with the host; machine 1 is the host. The
// survivors' worlds mark the lost seat quit on one turn, soon after 300.
TEST_F(LanMachines, KillingAClientOrTheHostLeavesSurvivorsQuittingOnTheSameTurn) {
    for (const char* kill : {"3@300", "1@300"}) {
        SCOPED_TRACE(kill);
        const std::string options =
            std::string("--machines 3 --transport lan --time-scale ") + scale("20") + " --kill " + kill;
        const LanSimRun run = lanSim(options + " " + install + " Skirmish.MAP - 600 0");
        ASSERT_EQ(run.status, 0) << run.text.substr(0, 2000);
        EXPECT_LT(run.seconds, kLimitSeconds);
        ASSERT_EQ(run.hashes.size(), 600u);
        std::vector<int> turns;
        std::istringstream items(run.summary.at("quit_turn"));
        for (std::string item; std::getline(items, item, ',');) turns.push_back(std::stoi(item));
        ASSERT_EQ(turns.size(), 3u);
        const int killed = kill[0] - '1';
        int seen = 0;
        for (int m = 0; m < 3; ++m) {
            if (m == killed) {
                EXPECT_EQ(turns[size_t(m)], 0);
                continue;
            }
            if (!seen) seen = turns[size_t(m)];
            EXPECT_EQ(turns[size_t(m)], seen) << "machine " << m + 1;
        }
        EXPECT_GT(seen, 300);
        EXPECT_LT(seen, 320);
        EXPECT_EQ(run.columns.back().at("active"), 2);
        EXPECT_EQ(run.columns.back().at("quit"), 1);
        if (killed == 0) EXPECT_GT(std::stoi(run.summary.at("host_gap_ms")), 0);
        else EXPECT_EQ(run.summary.at("host_gap_ms"), "0");
    }
}

// Eight game seconds without a word: past the lagging mark (5 s), short of
// the drop (15 s). The host reports it lagging, then recovered, and never
// loses it.
TEST_F(LanMachines, AClientStalledEightSecondsIsReportedLaggingThenRecoveredNotDropped) {
    const LanSimRun run =
        lanSim(std::string("--machines 2 --transport lan --time-scale ") + scale("20") + " --stall 2@200:8 " + install +
               " Skirmish.MAP - 400 0");
    ASSERT_EQ(run.status, 0) << run.text.substr(0, 2000);
    EXPECT_LT(run.seconds, kLimitSeconds);
    ASSERT_EQ(run.columns.size(), 400u);
    int lagged = 0, recovered = 0;
    for (size_t t = 0; t < run.columns.size(); ++t) {
        EXPECT_EQ(run.columns[t].at("active"), 2) << "turn " << t + 1;
        if (run.columns[t].at("lagging") == 1 && !lagged) lagged = int(t) + 1;
        if (lagged && !recovered && run.columns[t].at("lagging") == 0) recovered = int(t) + 1;
    }
    EXPECT_GT(lagged, 200);
    EXPECT_GT(recovered, lagged);
    EXPECT_EQ(run.columns.back().at("lagging"), 0);
    EXPECT_EQ(run.summary.at("quit_turn"), "0,0");
}

// The last machine takes 2.5 s of real time before it loads its battle: at
// twenty times real time that is 50 game seconds, past both the session's
// start (25 s) and the transport's keep-alive (15 s). The machines' timers
// stand still while any battle loads, so all three start and play alike.
TEST_F(LanMachines, AMachineSlowToLoadItsBattleStillStartsWithTheOthers) {
    tMachinesRun run;
    run.installFolder = install;
    run.mapName = "Skirmish.MAP";
    run.machines = 3;
    run.turns = 100;
    run.transport = tMachinesRun::TRANSPORT_LAN;
    run.timeScale = 20;
    run.beforeLoad = [](int machine) {
        if (machine == 2) usleep(2500000);
    };
    tMachinesResult result;
    std::string error;
    ASSERT_TRUE(runMachines(run, result, error)) << error;
    int a = 0, b = 0;
    EXPECT_EQ(firstDifference(result.sums, a, b), 0) << "machines " << a << " and " << b;
    for (const std::vector<uint64_t>& sums : result.sums) EXPECT_EQ(sums.size(), 100u);
    for (const tTurnColumns& c : result.columns[0]) ASSERT_EQ(c.active, 3);
}

// Twenty game seconds without a word: past the drop. The host drops the
// stalled machine, which plays on alone; the run names it and the turn its
// world left the session's, and the two others agree to the end.
TEST_F(LanMachines, AClientStalledPastTheDropIsReportedCutOffAndTheOthersAgree) {
    const LanSimRun run = lanSim(std::string("--machines 3 --transport lan --time-scale ") + scale("20") +
                                 " --stall 3@50:20 " + install + " Skirmish.MAP - 200 0");
    ASSERT_EQ(run.status, 0) << run.text.substr(0, 2000);
    ASSERT_EQ(run.columns.size(), 200u);
    const std::string cut = run.summary.at("cut_off");
    ASSERT_EQ(cut.substr(0, 2), "3@") << cut;
    const int turn = std::stoi(cut.substr(2));
    EXPECT_GT(turn, 50);
    EXPECT_LT(turn, 200);
    EXPECT_NE(run.text.find("machine 3 was cut off from the session at turn " + std::to_string(turn)), std::string::npos);
    EXPECT_EQ(run.columns.back().at("active"), 2) << "the session goes on with the two others";
}

// Machine 2 plays from an installation without the map: it gets the host's
// bytes over the session before the battle, and plays the host's battle turn
// for turn (the pipe run, where both share one installation, gives the hashes).
TEST_F(LanMachines, AJoinerWithoutTheMapGetsTheHostsBytesAndAgreesWithTheHost) {
    const std::string joiner = dir.file("joiner");
    std::string error;
    ASSERT_TRUE(testsupport::copyDemoInstallation(joiner, error)) << error;
    ASSERT_TRUE(plat::removeFile(joiner + "/Maps/Skirmish.MAP"));
    const std::string tail = " " + install + " Skirmish.MAP - 300 0";
    // Only the LAN passes maps: over pipes the run is refused before it starts.
    const LanSimRun refused = lanSim("--machines 2 --install 2=" + joiner + tail);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.text.find("lacks the map Skirmish.MAP"), std::string::npos) << refused.text.substr(0, 2000);
    const LanSimRun lan =
        lanSim(std::string("--machines 2 --transport lan --time-scale ") + scale("40") + " --install 2=" + joiner + tail);
    ASSERT_EQ(lan.status, 0) << lan.text.substr(0, 2000);
    EXPECT_LT(lan.seconds, kLimitSeconds);
    const std::vector<uint8_t> hostMap = testsupport::readBytes(install + "/Maps/Skirmish.MAP");
    EXPECT_FALSE(hostMap.empty());
    EXPECT_EQ(testsupport::readBytes(joiner + "/Maps/Skirmish.MAP"), hostMap);
    const LanSimRun pipe = lanSim("--machines 2" + tail);
    ASSERT_EQ(pipe.status, 0) << pipe.text.substr(0, 2000);
    ASSERT_EQ(lan.hashes.size(), 300u);
    EXPECT_EQ(lan.hashes, pipe.hashes);
}

TEST_F(LanMachines, TransportOptionsNeedMachinesAndAMachineThatExists) {
    for (const char* options :
         {"--transport lan", "--machines 2 --transport udp", "--machines 2 --kill 3@10", "--machines 2 --stall 1@10",
          "--machines 2 --time-scale 0", "--install 1=x", "--machines 2 --install 3=x", "--machines 2 --install 2=",
          "--machines 2 --install 2", "--machines 2 --install 0=x", "--machines 2 --install 2=x --install 2=y"}) {
        const LanSimRun run = lanSim(std::string(options) + " " + install + " Skirmish.MAP - 10 0");
        EXPECT_NE(run.status, 0) << options;
        EXPECT_NE(run.text.find("usage"), std::string::npos) << options;
    }
}

}  // namespace

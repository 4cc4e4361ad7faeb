// K machines as K forked processes, a pipe transport between every pair, and
// a shared clock in shared memory.
#include "sim/machines.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <time.h>

#include "base/byte_codec.h"
#include "base/random.h"
#include "base/timer_lib.h"
#include "battle/commands/multi.h"
#include "objects/object_lists.h"
#include "objects/order_queue.h"
#include "world/player_table.h"
#include "world/rules/trigger_data.h"
#include "world/sync/world_checksum.h"
#include "app/application.h"
#include "app/save_hooks.h"
#include "base/app_state.h"
#include "net/communication_lib.h"
#include "net/cryptography_lib.h"
#include "net/ravix_client_lib.h"
#include "net/socket_lib.h"
#include "platform/crypto.h"
#include "net/protocol.h"
#include "net/protocol_transport.h"
#include "platform/files.h"
#include "save/save_control.h"
#include "sim/battle_runner.h"
#include "sim/map_share.h"
#include "sim/pipe_transport.h"
#include "sim/shared_clock.h"

namespace {

constexpr int kMaxMachines = kSimMaxMachines;

// What a machine's saved copy holds that the others' must match.
struct tCopyMark {
    int32_t read;  // 1 once published; 0 before; -1 when the copy could not be read
    int32_t tick;
    int32_t seed;
    int32_t localId;  // the session id of the machine that wrote it
    uint8_t mapId[16];
};
constexpr size_t kFailureText = 256;

// What the machines share: the clock with the messages on their way, and
// every machine's checksums.
struct alignas(8) tShared {
    tSharedClockState clock;
    int32_t turns;
    int32_t completed[kMaxMachines];
    int32_t split[kMaxMachines];      // the turn the sync check named, 0 none
    int32_t splitSeen[kMaxMachines];  // the turn it was found at
    tMachineCounts counts[kMaxMachines];  // as of the machine's last turn
    // The LAN session: the host's enumeration port, machines joined so
    // far (they join in order, so machine m gets id m + 1), machines ready.
    std::atomic<int32_t> lanPort;
    std::atomic<int32_t> joined;
    std::atomic<int32_t> ready;
    int32_t killed[kMaxMachines];
    std::atomic<int64_t> hostKilledAt;  // real milliseconds, 0 while the host lives
    int64_t hostGap[kMaxMachines];
    // Machines whose installation lacks the map, and machines done with the
    // map's sharing (the host serves until every fetcher has it).
    int32_t lacksMap[kMaxMachines];
    std::atomic<int32_t> mapShared;
    // The machines' real timers (LAN and online runs): while positive, they
    // run from that real millisecond; while negative, they stand still at
    // -value - 1 milliseconds. One word, so no reader sees half a change.
    std::atomic<int64_t> realClock;
    std::atomic<int32_t> atSession;  // machines whose battle is loaded, at its session's start
    // A run from saved copies: what each machine's copy holds, published
    // before any battle loads, and why a machine could not start, so every
    // other machine can say it.
    tCopyMark copies[kMaxMachines];
    std::atomic<int32_t> copiesRead;
    char failure[kMaxMachines][kFailureText];
    // followed by machines x turns checksums, as many reported values,
    // then machines x turns columns
};

tShared* shared = nullptr;
uint64_t* sharedSums() { return reinterpret_cast<uint64_t*>(shared + 1); }
// After the checksums: machines x turns reported values, then the columns.
uint64_t* sharedReports() { return sharedSums() + size_t(shared->clock.machines) * size_t(shared->turns); }
tTurnColumns* sharedColumns() {
    return reinterpret_cast<tTurnColumns*>(sharedReports() + size_t(shared->clock.machines) * size_t(shared->turns));
}

// Real milliseconds on a clock every process of the run reads alike.
int64_t realMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The machines' timers over a LAN: real time, scaled, standing still while
// the battles load. A machine loads its battle without a word to the
// others, for as long as the cores give it; a machine that loaded first
// would count that silence against the session's start and the transport's
// keep-alive (under load, past either), and start without it or drop it.
double scaleFactor = 1.0;
int64_t realElapsed() {
    const int64_t state = shared->realClock.load();
    return state > 0 ? realMs() - state : -state - 1;
}
uint32_t scaledClock() { return uint32_t(double(realElapsed()) * scaleFactor); }
// The same timer for the file transfer, in its 100 ns units.
int64_t scaledFileClock() { return int64_t(double(realElapsed()) * scaleFactor * 10000.0); }

void stopRealClock() {
    int64_t state = shared->realClock.load();
    while (state > 0 && !shared->realClock.compare_exchange_weak(state, -(realMs() - state) - 1)) {
    }
}
void startRealClock() {
    int64_t state = shared->realClock.load();
    while (state < 0 && !shared->realClock.compare_exchange_weak(state, realMs() + state + 1)) {
    }
}

// This machine's battle is loaded and its session starting (or it failed
// before): the last of the machines starts the timers again.
void reachSession(int machines) {
    static bool reached = false;
    if (reached) return;
    reached = true;
    if (shared->atSession.fetch_add(1) + 1 >= machines) startRealClock();
}

// A pass with nothing due over a LAN: let the other processes run. The
// first comes from the session's start handshake, with the battle loaded.
int lanMachines = 1;
void lanIdle() {
    reachSession(lanMachines);
    usleep(1000);
}

// This process's machine on the shared clock (pipe runs only).
cSharedClock* machineClock = nullptr;
uint32_t sharedClock() { return cSharedClock::timeOf(shared->clock); }
void sharedIdle() { machineClock->idle(); }

// The map players the machines play, in order: every one the computer does not.
std::vector<int> humanPlayers(const tMachinesRun& run, int mapPlayers) {
    std::vector<int> out;
    for (int p = 0; p < std::max(mapPlayers, 1); ++p)
        if (p >= 32 || !(run.computers >> p & 1)) out.push_back(p);
    return out;
}

// The map player machine `m` plays (-1 when the computer has them all).
int machinePlayer(const tMachinesRun& run, int m, int mapPlayers) {
    const std::vector<int> humans = humanPlayers(run, mapPlayers);
    return humans.empty() ? -1 : humans[size_t(m) % humans.size()];
}

tGameSetup machineSetup(const tMachinesRun& run, int self, int mapPlayers) {
    tGameSetup setup = {};
    run.mapName.copy(setup.mapFile, std::min(run.mapName.size(), sizeof setup.mapFile - 1));
    setup.singlePlayer = 0;
    setup.gameType = uint8_t(run.gameType);
    setup.randomSeed = int32_t(2330247);
    setup.hostId = 1;
    setup.localId = self + 1;
    setup.aiDifficulty = uint8_t(std::clamp(run.difficulty, 0, 2));
    int slots = 0;
    for (int m = 0; m < run.machines; ++m, ++slots) {
        setup.slots[slots].netId = m + 1;
        std::snprintf(setup.slots[slots].name, sizeof setup.slots[slots].name, "Machine %d", m + 1);
        setup.slots[slots].mapPlayer = uint8_t(std::max(machinePlayer(run, m, mapPlayers), 0));
        setup.slots[slots].kind = uint8_t(PLKIND_HUMAN);
    }
    // The computer players sit after the machines, with no session id.
    for (int p = 0; p < mapPlayers && p < 32 && slots < kPlayerSlots; ++p) {
        if (!(run.computers >> p & 1)) continue;
        std::snprintf(setup.slots[slots].name, sizeof setup.slots[slots].name, "Computer %d", p + 1);
        setup.slots[slots].mapPlayer = uint8_t(p);
        setup.slots[slots].kind = uint8_t(PLKIND_COMPUTER);
        ++slots;
    }
    setup.slotCount = uint8_t(slots);
    return setup;
}

// The machine's own player folder of a run with saves ("" without).
std::string machineSaveFolder(const tMachinesRun& run, int self) {
    if (run.saveFolder.empty()) return {};
    return plat::joinPath(run.saveFolder, "Machine " + std::to_string(self + 1));
}

// Says why this machine cannot start, for itself and for the others, and
// lets the others go on without waiting for it.
int failMachine(int self, const std::string& why) {
    std::fprintf(stderr, "machine %d: %s\n", self + 1, why.c_str());
    std::snprintf(shared->failure[self], kFailureText, "%s", why.c_str());
    shared->clock.failed.fetch_add(1);
    shared->clock.finished.fetch_add(1);
    return 1;
}

// The first other machine that could not start, and why ("" for none).
std::string othersFailure(const tMachinesRun& run, int self) {
    for (int m = 0; m < run.machines; ++m)
        if (m != self && shared->failure[m][0])
            return "machine " + std::to_string(m + 1) + ": " + std::string(shared->failure[m], strnlen(shared->failure[m], kFailureText));
    return {};
}

// Publishes what this machine's copy holds and waits until every machine
// has; false (with why) when a copy could not be read or does not match
// machine 1's. Every machine compares the same marks, so all refuse alike.
bool copiesMatch(const tMachinesRun& run, int self, const tSaveHeader* header, std::string& why) {
    tCopyMark& own = shared->copies[self];
    if (header) {
        own.tick = header->tick;
        own.seed = header->seed;
        own.localId = header->gameSetup.localId;
        std::memcpy(own.mapId, header->mapInfo.mapId, sizeof own.mapId);
    }
    own.read = header ? 1 : -1;
    shared->copiesRead.fetch_add(1);
    // The machines start together; one that dies before it publishes is
    // counted as failed by the parent.
    while (shared->copiesRead.load() < run.machines && shared->clock.failed.load() == 0) usleep(1000);
    const std::string name = run.fromSave;
    for (int m = 0; m < run.machines; ++m) {
        const tCopyMark& c = shared->copies[m];
        const std::string whose = "machine " + std::to_string(m + 1) + "'s copy of " + name;
        if (c.read != 1) {
            why = whose + (c.read < 0 ? " could not be read: " + std::string(shared->failure[m], strnlen(shared->failure[m], kFailureText))
                                      : " was never read: the machine stopped before");
            return false;
        }
        const tCopyMark& first = shared->copies[0];
        if (c.localId != m + 1) {
            why = whose + " was written by machine " + std::to_string(c.localId);
            return false;
        }
        if (c.tick != first.tick) {
            why = whose + " is of turn " + std::to_string(c.tick) + ", machine 1's of turn " + std::to_string(first.tick);
            return false;
        }
        if (std::memcmp(c.mapId, first.mapId, sizeof c.mapId) != 0 || c.seed != first.seed) {
            why = whose + " is of another battle than machine 1's";
            return false;
        }
    }
    return true;
}

// The battle resumes the machine's own copy of the save: its set-up and map
// summary from the header, as a battle started from a saved game takes them.
bool setupFromOwnSave(const tMachinesRun& run, int self, tGameSetup& setup, std::string& error) {
    tSaveHeader header;
    const char* why = nullptr;
    const std::string path = plat::joinPath(machineSaveFolder(run, self), run.fromSave);
    if (!readSaveHeader(path, header, &why)) {
        error = "cannot read the saved game " + path + (why ? std::string(": ") + why : std::string());
        std::snprintf(shared->failure[self], kFailureText, "%s", error.c_str());
        std::string unused;
        copiesMatch(run, self, nullptr, unused);
        return false;
    }
    std::string mismatch;
    if (!copiesMatch(run, self, &header, mismatch)) {
        error = "the lockstep session could not start: " + mismatch;
        return false;
    }
    setup = header.gameSetup;
    setup.fromSave = 1;
    setup.randomSeed = header.seed;
    setup.savedTick = header.tick;
    std::memset(setup.saveName, 0, sizeof setup.saveName);
    run.fromSave.copy(setup.saveName, sizeof setup.saveName - 1);
    appState.mapInfo = header.mapInfo;
    return true;
}

// What one machine alone may get wrong: a stray draw, a lost or doubled command.
void splitWorld(tMachinesRun::tSplitKind kind) {
    switch (kind) {
    case tMachinesRun::SPLIT_EXTRA_DRAW: rnd->nextInt(100); break;
    case tMachinesRun::SPLIT_CREDITS: players->info(0)->credits += 1; break;
    case tMachinesRun::SPLIT_TRIGGER_SWITCH: triggers->sw[kTriggerSwitchCount - 1] ^= 1; break;
    case tMachinesRun::SPLIT_QUEUED_ORDER:
        objectLists->beginUnitWalk();
        if (const uint16_t unit = objectLists->nextUnit())
            orderQueue->queueOrder(unit, tOrder{uint8_t(ORDEM_MOVE | ORDER_QUEUE_BEHIND), 1, 1, 0, PATH_NONE});
        break;
    }
}

// Services the session until `done` says so or the time (real) runs out.
bool serveUntil(cCommunicationLib& comm, const std::function<bool()>& done, int64_t ms = 20000) {
    const int64_t end = realMs() + ms;
    while (realMs() < end) {
        if (comm.lanTransport()) comm.lanTransport()->poll();
        if (done()) return true;
        usleep(500);
    }
    return false;
}

// Machine 0 hosts; the others find the session and join it one after
// another, so the ids are the machines' order; then everyone waits until
// each has a link to every other.
bool openLanSession(cCommunicationLib& comm, const tMachinesRun& run, int self) {
    static const uint8_t kRunnerApp[16] = {'v', 'e', 's', 'k', 'a', 'r', 'n', '-', 's', 'i', 'm'};
    tLanSettings settings;
    settings.bindAddress = 0x7F000001;
    settings.hostPort = 0;
    settings.clock = scaledClock;
    settings.enumWaitMs = 200;
    if (!comm.init(kRunnerApp, nullptr, 0, 16)) return false;
    char name[40];
    std::snprintf(name, sizeof name, "Machine %d", self + 1);
    if (self == 0) {
        comm.setLanSettings(settings);
        if (!comm.openConnection(CONN_LAN, nullptr)) return false;
        tHostSessionParams host;
        host.playerName = name;
        host.sessionName = "veskarn-sim";
        host.maxPlayers = kMaxMachines;
        if (!comm.hostSession(host)) return false;
        shared->lanPort.store(comm.lanTransport()->enumerationPort());
        shared->joined.store(1);
    } else {
        if (!serveUntil(comm, [&] { return shared->joined.load() == self; })) return false;
        settings.discovery = {{0x7F000001, uint16_t(shared->lanPort.load())}};
        comm.setLanSettings(settings);
        if (!comm.openConnection(CONN_LAN, nullptr)) return false;
        tSessionEntry sessions[kMaxSessionEntries];
        tJoinSessionParams join;
        join.playerName = name;
        bool joined = false;
        for (int tries = 0; tries < 20 && !joined; ++tries) {
            if (comm.enumSessions(sessions) != 1) continue;
            std::memcpy(join.instance, sessions[0].instance, sizeof join.instance);
            joined = comm.joinSession(join) == 1;
        }
        if (!joined || comm.localPlayerId() != self + 1) return false;
        shared->joined.fetch_add(1);
    }
    const auto linked = [&] {
        return shared->joined.load() == run.machines && comm.lanTransport()->linkedPeers() == run.machines - 1;
    };
    if (!serveUntil(comm, linked)) return false;
    shared->ready.fetch_add(1);
    return serveUntil(comm, [&] { return shared->ready.load() == run.machines; });
}

// Before the start handshake: the host gives the map to the machines whose
// installation lacks it. Map sharing takes every message that arrives, so
// nobody starts the handshake before every machine is done with it.
bool shareMap(cCommunicationLib& comm, const tMachinesRun& run, int self) {
    int32_t lacking = 0;
    for (int m = 0; m < run.machines; ++m) lacking += shared->lacksMap[m];
    if (lacking == 0) return true;
    cMapShare share(comm, scaledFileClock);
    const std::string maps = plat::joinPath(machineInstall(run, self), "Maps");
    int result = 1;
    if (self == 0) result = share.beginServe(maps, run.mapName, lacking);
    else if (shared->lacksMap[self]) result = share.beginFetch(1, maps, run.mapName);
    if (result == 1 && (self == 0 || shared->lacksMap[self]))
        serveUntil(comm, [&] { return (result = share.step()) >= 0 || shared->clock.failed.load() > 0; });
    if (result != 1) return false;
    shared->mapShared.fetch_add(1);
    return serveUntil(comm, [&] { return shared->mapShared.load() == run.machines || shared->clock.failed.load() > 0; }) &&
           shared->clock.failed.load() == 0;
}

// One machine's online client: its sockets, keys and the client itself.
struct tOnlineMachine {
    cSocketLib sockets;
    cCryptographyLib crypto;
    cRavixClientLib client;
};

// Waits in real time until `done`, taking the client's events meanwhile (the
// ring must not fill before the communication library reads it).
bool onlineUntil(cRavixClientLib& client, const std::function<bool()>& done, int64_t ms = 20000) {
    const int64_t end = realMs() + ms;
    tRavixEvent event;
    while (realMs() < end) {
        if (done()) return true;
        while (client.takeEvent(event)) {
        }
        usleep(1000);
    }
    return false;
}

// Every machine registers "Machine K" with a fresh random password; machine
// 1 creates the game, the others join it in turn; then everyone waits until
// each has answered every other's handshake, and opens the communication
// library's online connection.
bool openOnlineSession(cCommunicationLib& comm, tOnlineMachine& online, const tMachinesRun& run, int self) {
    static const uint8_t kRunnerApp[16] = {'v', 'e', 's', 'k', 'a', 'r', 'n', '-', 's', 'i', 'm'};
    cRavixClientLib& client = online.client;
    online.sockets.startup();
    tRavixStart start = {};
    run.server.copy(start.hostName, sizeof start.hostName - 1);
    start.one = 1;
    if (!client.init(start, &online.sockets, &online.crypto)) return false;
    char name[32];
    std::snprintf(name, sizeof name, "Machine %d", self + 1);
    tRavixRequest registration = makeRavixRequest(RAVIXREQ_REGISTER);
    std::memcpy(registration.bytes + kReqNameAt, name, std::strlen(name));
    uint8_t secret[8];
    if (!plat::randomBytes(secret, sizeof secret)) return false;
    for (int i = 0; i < 8; ++i) registration.bytes[kReqPasswordAt + i] = uint8_t('a' + secret[i] % 26);
    std::memset(secret, 0, sizeof secret);
    const bool posted = client.postRequest(registration) == 1;
    std::memset(&registration, 0, sizeof registration);
    if (!posted || !onlineUntil(client, [&] { return client.isLoggedIn() == 1; })) return false;
    if (self == 0) {
        if (!client.postRequest(makeRavixRequest(RAVIXREQ_CREATE_GAME))) return false;
    } else {
        if (!onlineUntil(client, [&] { return shared->joined.load() == self; })) return false;
        if (!client.postRequest(makeRavixRequest(RAVIXREQ_JOIN_GAME))) return false;
    }
    if (!onlineUntil(client, [&] { return client.gameId() != 0; })) return false;
    shared->joined.fetch_add(1);
    const auto met = [&] {
        std::vector<tRavixUser> rows;
        if (shared->joined.load() != run.machines || client.gamePlayerRows(rows) != run.machines) return false;
        return std::all_of(rows.begin(), rows.end(), [&](const tRavixUser& r) {
            return r.peerState == 1 || std::strncmp(r.name, name, sizeof r.name) == 0;
        });
    };
    if (!onlineUntil(client, met, 40000)) return false;
    if (!comm.init(kRunnerApp, &client, 0, 16) || !comm.openConnection(CONN_ONLINE, nullptr)) return false;
    if (self == 0) {
        tHostSessionParams host;
        host.playerName = name;
        if (!comm.hostSession(host)) return false;
    } else {
        tJoinSessionParams join;
        join.playerName = name;
        if (!comm.joinSession(join)) return false;
    }
    shared->ready.fetch_add(1);
    return onlineUntil(client, [&] { return shared->ready.load() == run.machines; });
}

// Over the online service the players' ids are the service's: the seats take them by name.
void seatOnlinePlayers(cCommunicationLib& comm, tGameSetup& setup, int machines) {
    for (int m = 0; m < machines; ++m) {
        char name[32];
        std::snprintf(name, sizeof name, "Machine %d", m + 1);
        setup.slots[m].netId = comm.playerIdByName(name);
    }
    setup.hostId = setup.slots[0].netId;
    setup.localId = comm.localPlayerId();
}

// The machine's view after a turn.
tTurnColumns turnColumns() {
    tTurnColumns c;
    // Every seat counts: a player shared by two machines quits only when both have.
    // The state record is packed: its fields are read one by one, never by reference.
    for (int32_t p = 0; players && p < players->count(); ++p)
        c.quit += (players->state(p)->quit[0] != 0) + (players->state(p)->quit[1] != 0);
    tPlayerLatency rows[kProtocolMaxPlayers];
    const int n = protocol ? protocol->playerLatencies(rows) : 0;
    c.active = n;
    for (int i = 0; i < n; ++i) c.lagging += rows[i].lagging != 0;
    return c;
}

// Why this machine's battle ended before its turns. A machine too slow for
// the session (on starved cores, at a high time scale) leaves it when the
// turns it has yet to run fall out of its turn history: its world had not
// split, and the report must not say so.
std::string battleEnded(int32_t turn) {
    std::string why = "the battle ended at turn " + std::to_string(turn);
    if (protocol && protocol->fellBehind())
        why += ": it fell behind the session's turns by more than its turn history holds, and left";
    return why;
}

// One machine: plays its turns, then keeps serving the others until all are done.
int machineMain(const tMachinesRun& run, cPipeTransport* pipe, int self, int mapPlayers) {
    const bool lan = run.transport != tMachinesRun::TRANSPORT_PIPE;  // a real network, on real timers
    const bool online = run.transport == tMachinesRun::TRANSPORT_ONLINE;
    cTimerLib timer(lan ? scaledClock : sharedClock);
    tGameSetup setup = machineSetup(run, self, mapPlayers);
    setup.singlePlayer = run.machines == 1;
    tBattleEnvironment env;
    tOnlineMachine onlineMachine;
    cCommunicationLib comm;
    if (online) {
        if (!openOnlineSession(comm, onlineMachine, run, self)) {
            std::fprintf(stderr, "machine %d: could not meet the others on the online service at %s\n", self + 1,
                         run.server.c_str());
            shared->clock.failed.fetch_add(1);
            shared->clock.finished.fetch_add(1);
            return 1;
        }
        seatOnlinePlayers(comm, setup, run.machines);
        communicationLib = &comm;
        appState.gameSetup = setup;
        env = applicationBattleEnvironment();
        env.keepResults = nullptr;
        env.idle = lanIdle;
    } else if (lan) {
        if (run.machines > 1 && !openLanSession(comm, run, self)) {
            std::fprintf(stderr, "machine %d: could not join the LAN session\n", self + 1);
            shared->clock.failed.fetch_add(1);
            shared->clock.finished.fetch_add(1);
            return 1;
        }
        if (run.machines > 1 && !shareMap(comm, run, self)) {
            std::fprintf(stderr, "machine %d: the map %s could not be shared\n", self + 1, run.mapName.c_str());
            shared->clock.failed.fetch_add(1);
            shared->clock.finished.fetch_add(1);
            return 1;
        }
        // The application's own road: it takes the session as the transport.
        communicationLib = &comm;
        appState.gameSetup = setup;
        env = applicationBattleEnvironment();
        env.keepResults = nullptr;  // no screens follow a headless battle
        env.idle = lanIdle;
    } else {
        env.transport = pipe;
        env.idle = sharedIdle;
    }
    env.installFolder = machineInstall(run, self).c_str();
    env.timer = &timer;
    BattleRunner runner;
    std::string error;
    const std::string saves = machineSaveFolder(run, self);
    if (!saves.empty()) {
        plat::createDirectories(saves);
        currentSaveControl().setPlayerFolder(saves);
    }
    if (lan) stopRealClock();
    if (run.beforeLoad) run.beforeLoad(self);
    const bool set = run.fromSave.empty() || setupFromOwnSave(run, self, setup, error);
    if (!set || !runner.load(setup, env, error)) {
        if (lan) reachSession(run.machines);
        // A machine whose session did not start because another could not
        // load its copy says which and why.
        const std::string other = othersFailure(run, self);
        if (set && !other.empty()) error += ": " + other;
        return failMachine(self, error);
    }
    runner.setOrders(run.orders);
    static int machine = 0;
    machine = self;
    multiHooks.syncLost = [](int32_t turn) {
        if (shared->split[machine] == 0) shared->split[machine] = turn, shared->splitSeen[machine] = multi->tickSyncAtual;
    };
    uint64_t* sums = sharedSums() + size_t(self) * size_t(run.turns);
    tTurnColumns* columns = sharedColumns() + size_t(self) * size_t(run.turns);
    int64_t lastTurnAt = realMs();
    for (int t = 0; t < run.turns && !shared->clock.failed.load(); ++t) {
        if (run.input) run.input(self, t + 1);
        // A battle that ends inside a turn (its session closed while the turn
        // ran) has not played that turn: no checksum of it is kept.
        if (!runner.advanceTurn()) {
            const std::string why = battleEnded(t + 1);
            std::fprintf(stderr, "machine %d: %s\n", self + 1, why.c_str());
            std::snprintf(shared->failure[self], kFailureText, "%s", why.c_str());
            shared->clock.failed.fetch_add(1);
            break;
        }
        sums[t] = worldChecksum();
        if (run.report) sharedReports()[size_t(self) * size_t(run.turns) + size_t(t)] = run.report(self);
        columns[t] = turnColumns();
        shared->counts[self] = tMachineCounts{runner.ordersSent(), runner.ordersReceived()};
        shared->completed[self] = t + 1;
        // The pause a survivor feels when the host dies: its longest wait
        // between two turns from then on.
        const int64_t at = realMs();
        const int64_t killedAt = shared->hostKilledAt.load();
        if (killedAt != 0) shared->hostGap[self] = std::max(shared->hostGap[self], at - std::max(lastTurnAt, killedAt));
        lastTurnAt = at;
        if (self == run.splitMachine && t + 1 == run.splitTurn) splitWorld(run.splitKind);
        if (self == run.killMachine && t + 1 == run.killTurn) {
            shared->killed[self] = 1;
            if (self == 0) shared->hostKilledAt.store(realMs());
            shared->clock.finished.fetch_add(1);
            _exit(0);  // no goodbye: the others find the links dead
        }
        if (self == run.stallMachine && t + 1 == run.stallTurn)
            usleep(useconds_t(run.stallSeconds / run.timeScale * 1e6));
    }
    shared->clock.finished.fetch_add(1);
    // The others may still need this machine's turns or its blocks.
    while (shared->clock.finished.load() < run.machines)
        if (runner.runPass() < 0) lan ? lanIdle() : sharedIdle();
    if (std::getenv("VESKARN_SIM_TRACE"))
        std::fprintf(stderr, "machine %d: %d turns, clock %u\n", self + 1, shared->completed[self],
                     cSharedClock::timeOf(shared->clock));
    return shared->completed[self] == run.turns ? 0 : 1;
}

// Read from the host's installation: the others may lack the map.
int mapPlayerCount(const tMachinesRun& run) {
    const std::string path = machineInstall(run, 0) + "/Maps/" + run.mapName;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    uint8_t header[32] = {};
    const size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    return n == sizeof header ? loadLe<int32_t>(header + 28) : 0;
}

// Every line must have a machine to give it: with one machine its session of
// one plays every player, else a player is played where it is seated.
bool everyLineHasAMachine(const tMachinesRun& run, int mapPlayers, std::string& error) {
    for (const tScriptedOrder& o : run.orders) {
        bool seated = run.machines == 1;
        for (int m = 0; m < run.machines && !seated; ++m) seated = machinePlayer(run, m, mapPlayers) == o.player;
        if (seated) continue;
        error = "order stream line " + std::to_string(o.line) + ": player " + std::to_string(o.player) +
                " is played by no machine";
        return false;
    }
    return true;
}

// Marks the machines whose installation lacks the map. Only the LAN run
// passes maps, and only from the host.
bool findMissingMaps(const tMachinesRun& run, std::string& error) {
    for (int m = 0; m < run.machines; ++m) {
        const std::string& install = machineInstall(run, m);
        if (!plat::directoryExists(install)) {
            error = "the installation folder " + install + " of machine " + std::to_string(m + 1) + " is missing";
            return false;
        }
        shared->lacksMap[m] = !plat::fileExists(plat::joinPath(plat::joinPath(install, "Maps"), run.mapName));
        if (shared->lacksMap[m] && (m == 0 || run.transport != tMachinesRun::TRANSPORT_LAN)) {
            error = "the installation " + install + " of machine " + std::to_string(m + 1) + " lacks the map " +
                    run.mapName + (m == 0 ? "" : "; only the LAN transport passes maps");
            return false;
        }
    }
    return true;
}

}  // namespace

const std::string& machineInstall(const tMachinesRun& run, int machine) {
    const size_t m = size_t(machine);
    return m < run.installs.size() && !run.installs[m].empty() ? run.installs[m] : run.installFolder;
}

bool singleMachineSetup(const tMachinesRun& run, tGameSetup& setup) {
    const int players = mapPlayerCount(run);
    if (players < 1) return false;
    setup = machineSetup(run, 0, players);
    setup.singlePlayer = 1;
    return true;
}

bool runMachines(const tMachinesRun& run, std::vector<std::vector<uint64_t>>& sums, std::string& error) {
    std::vector<int32_t> splits, splitSeen;
    return runMachines(run, sums, splits, splitSeen, error);
}

bool runMachines(const tMachinesRun& run, std::vector<std::vector<uint64_t>>& sums,
                 std::vector<tMachineCounts>& counts, std::string& error) {
    std::vector<int32_t> splits, splitSeen;
    return runMachines(run, sums, splits, splitSeen, counts, error);
}

bool runMachines(const tMachinesRun& run, std::vector<std::vector<uint64_t>>& sums, std::vector<int32_t>& splits,
                 std::vector<int32_t>& splitSeen, std::string& error) {
    std::vector<tMachineCounts> counts;
    return runMachines(run, sums, splits, splitSeen, counts, error);
}

bool runMachines(const tMachinesRun& run, std::vector<std::vector<uint64_t>>& sums, std::vector<int32_t>& splits,
                 std::vector<int32_t>& splitSeen, std::vector<tMachineCounts>& counts, std::string& error) {
    tMachinesResult result;
    const bool ok = runMachines(run, result, error);
    sums = std::move(result.sums);
    splits = std::move(result.splits);
    splitSeen = std::move(result.splitSeen);
    counts = std::move(result.counts);
    return ok;
}

namespace {

// Every machine's pipes to every other, non-blocking.
bool openPipes(int machines, int fds[kMaxMachines][kMaxMachines][2], std::string& error) {
    for (int a = 0; a < machines; ++a)
        for (int b = 0; b < machines; ++b)
            if (a != b && (pipe(fds[a][b]) != 0 || fcntl(fds[a][b][0], F_SETFL, O_NONBLOCK) != 0 ||
                           fcntl(fds[a][b][1], F_SETFL, O_NONBLOCK) != 0)) {
                error = std::string("cannot open a pipe: ") + std::strerror(errno);
                return false;
            }
    return true;
}

// The child process of machine m.
[[noreturn]] void machineProcess(const tMachinesRun& run, int m, int players, int fds[kMaxMachines][kMaxMachines][2],
                                 pid_t runner) {
    // A runner ended from outside (a time limit) takes its machines with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != runner) _exit(1);
    std::signal(SIGPIPE, SIG_IGN);
    if (run.transport != tMachinesRun::TRANSPORT_PIPE) {
        scaleFactor = run.timeScale;
        lanMachines = run.machines;
        _exit(machineMain(run, nullptr, m, players));
    }
    cPipeTransport transport(shared->clock, m, run.machines, run.lossPercent);
    for (int o = 0; o < run.machines; ++o)
        if (o != m) transport.connect(o, fds[o][m][0], fds[m][o][1]);
    cSharedClock clock(shared->clock, m, &transport);
    machineClock = &clock;
    _exit(machineMain(run, &transport, m, players));
}

}  // namespace

namespace {

// The machines that ended before their turns and why, each as it said it.
std::string endedEarly(const tMachinesRun& run, const tMachinesResult& result) {
    std::string out;
    for (int m = 0; m < run.machines; ++m) {
        if (result.killed[size_t(m)] || int(result.sums[size_t(m)].size()) == run.turns) continue;
        const std::string why(shared->failure[m], strnlen(shared->failure[m], kFailureText));
        out += (out.empty() ? "" : "; ") + ("machine " + std::to_string(m + 1) + ": ") +
               (why.empty() ? "stopped after turn " + std::to_string(result.sums[size_t(m)].size()) + " with the run" : why);
    }
    return out.empty() ? "a machine ended before its turns" : out;
}

}  // namespace

bool runMachines(const tMachinesRun& run, tMachinesResult& result, std::string& error) {
    const bool lan = run.transport != tMachinesRun::TRANSPORT_PIPE;
    if (run.machines < 1 || run.machines > kMaxMachines || run.turns < 1) {
        error = "between 1 and 8 machines and at least one turn";
        return false;
    }
    if (run.timeScale <= 0 || (!lan && (run.stallMachine >= 0 || run.killMachine >= 0 || run.timeScale != 1.0))) {
        error = "kills, stalls and time scales need the LAN transport";
        return false;
    }
    const int players = mapPlayerCount(run);
    if (players < 1) {
        error = "cannot read the player count of the map " + run.mapName;
        return false;
    }
    if (humanPlayers(run, players).empty()) {
        error = "the computer plays every player of the map " + run.mapName + ": no machine has a seat";
        return false;
    }
    if (!everyLineHasAMachine(run, players, error)) return false;
    const size_t cells = size_t(run.machines) * size_t(run.turns);
    const size_t bytes = sizeof(tShared) + (2 * sizeof(uint64_t) + sizeof(tTurnColumns)) * cells;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        error = "cannot map the shared block";
        return false;
    }
    std::memset(block, 0, bytes);
    shared = new (block) tShared();
    shared->clock.generation.store(1);
    shared->realClock.store(realMs());
    shared->clock.machines = run.machines;
    shared->turns = run.turns;
    if (!findMissingMaps(run, error)) {
        shared->~tShared();
        munmap(block, bytes);
        shared = nullptr;
        return false;
    }
    int fds[kMaxMachines][kMaxMachines][2] = {};
    if (!lan && !openPipes(run.machines, fds, error)) return false;
    std::fflush(nullptr);
    std::vector<pid_t> children;
    const pid_t runner = getpid();
    for (int m = 0; m < run.machines; ++m) {
        const pid_t pid = fork();
        if (pid == 0) machineProcess(run, m, players, fds, runner);
        if (pid > 0) children.push_back(pid);
    }
    for (int a = 0; a < run.machines && !lan; ++a)
        for (int b = 0; b < run.machines; ++b)
            if (a != b) close(fds[a][b][0]), close(fds[a][b][1]);
    bool ok = children.size() == size_t(run.machines);
    if (!ok) shared->clock.failed.fetch_add(1);
    for (size_t left = children.size(); left > 0; --left) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
        ok = false;
        // A machine that ended by itself has counted itself finished and
        // failed; one that crashed cannot tell the others: stop them.
        if (!WIFSIGNALED(status)) continue;
        std::fprintf(stderr, "a machine was ended by signal %d\n", WTERMSIG(status));
        shared->clock.failed.fetch_add(1);
        shared->clock.finished.fetch_add(1);
        shared->copiesRead.fetch_add(1);
        startRealClock();  // the others must not wait for its battle to load
    }
    result.sums.assign(size_t(run.machines), {});
    result.columns.assign(size_t(run.machines), {});
    result.killed.assign(size_t(run.machines), false);
    for (int m = 0; m < run.machines; ++m) {
        const uint64_t* s = sharedSums() + size_t(m) * size_t(run.turns);
        const tTurnColumns* c = sharedColumns() + size_t(m) * size_t(run.turns);
        result.sums[size_t(m)].assign(s, s + shared->completed[m]);
        result.columns[size_t(m)].assign(c, c + shared->completed[m]);
        result.killed[size_t(m)] = shared->killed[m] != 0;
        if (shared->completed[m] < run.turns && !shared->killed[m]) ok = false;
        result.hostGapMs = std::max(result.hostGapMs, shared->hostGap[m]);
    }
    result.counts.assign(shared->counts, shared->counts + run.machines);
    result.splits.assign(shared->split, shared->split + run.machines);
    result.splitSeen.assign(shared->splitSeen, shared->splitSeen + run.machines);
    if (run.reports) {
        run.reports->assign(size_t(run.machines), {});
        for (int m = 0; m < run.machines; ++m) {
            const uint64_t* r = sharedReports() + size_t(m) * size_t(run.turns);
            (*run.reports)[size_t(m)].assign(r, r + shared->completed[m]);
        }
    }
    if (!ok) error = endedEarly(run, result);
    shared->~tShared();
    munmap(block, bytes);
    shared = nullptr;
    return ok;
}

int firstDifference(const std::vector<std::vector<uint64_t>>& sums, int& machineA, int& machineB) {
    size_t longest = 0;
    for (const std::vector<uint64_t>& s : sums) longest = std::max(longest, s.size());
    for (size_t t = 0; t < longest; ++t) {
        // The first machine that played the turn measures the others that did.
        size_t first = sums.size();
        for (size_t m = 0; m < sums.size(); ++m) {
            if (t >= sums[m].size()) continue;
            if (first == sums.size()) {
                first = m;
            } else if (sums[m][t] != sums[first][t]) {
                machineA = int(first) + 1;
                machineB = int(m) + 1;
                return int(t) + 1;
            }
        }
    }
    return 0;
}

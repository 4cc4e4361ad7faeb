// Joining a game whose 1 MB map this machine lacks, over the LAN transport on
// loopback: the processor time the join thread spends from the host's reply
// to its admission (the download included), and the close thread's while it
// waits out its minimum. Both threads wait on the network and the clock;
// they should stay near idle. Counters in milliseconds of thread CPU time;
// "wall_ms" is the join's elapsed time for comparison.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/byte_codec.h"
#include "frontend/join.h"
#include "map_writer.h"
#include "net/file_transfer.h"
#include "net/lan_frames.h"
#include "net/lan_transport.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "test_support.h"
#include "world/map/map_info_reader.h"

namespace {

// Runs a host and a guest in one process, each with its own LAN transport, and measures the
// guest's side of a room join. A service thread plays the host: it answers the join request, sends
// the join reply and pumps the file transfer. The guest first joins the LAN session; then
// joinHandshake() and closeThread() run one after the other on threads of their own, so that a
// per-thread clock can separate their cost from the host's work. The adapter classes let the room
// code use a LAN session that is already open.
constexpr uint8_t kJoinBenchApp[kLanIdBytes] = {'j', 'o', 'i', 'n'};
constexpr int32_t kMapPadding = 1 << 20;

// Counts the calling thread's processor time only, so both readings of a difference must be taken
// on the thread being measured. Time spent asleep or blocked does not add to it.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Scales the platform's count to 120 ticks per 1,000: a count of 2,500 becomes 300.
int32_t wallTicks() { return int32_t(plat::tickCount() * 120u / 1000u); }

// One machine's LAN transport as the room's transport; one lock, as the
// host's service thread and the benchmark share the host's.
class cLanRoomTransport final : public cProtocolTransport {
public:
    explicit cLanRoomTransport(cLanTransport& lan) : lan_(lan) {}
    int send(int32_t to, const void* data, int32_t length) override {
        std::lock_guard<std::mutex> hold(lock_);
        return lan_.send(to, data, length, false);
    }
    int sendGuaranteed(int32_t to, const void* data, int32_t length) override {
        std::lock_guard<std::mutex> hold(lock_);
        return lan_.send(to, data, length, true);
    }
    // On entry length is the buffer's capacity, on success the message's size, so a caller that
    // loops must set it again before each call. A message that does not fit returns 0, just as
    // when none is waiting, and leaves length and buffer as they were.
    int receive(int32_t& from, void* buffer, int32_t& length) override {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<uint8_t> bytes;
        if (!lan_.receive(from, bytes) || int32_t(bytes.size()) > length) return 0;
        length = int32_t(bytes.size());
        std::memcpy(buffer, bytes.data(), bytes.size());
        return 1;
    }
    int32_t maxMessage() const override { return kLanMaxMessage; }

private:
    cLanTransport& lan_;
    std::mutex lock_;
};

class cLanRoomSession final : public cRoomSession {
public:
    explicit cLanRoomSession(cLanTransport& lan) : lan_(lan), transport_(lan) {}
    cProtocolTransport& transport() override { return transport_; }
    // The guest has already joined through its cLanTransport before the room is built, so there is
    // nothing left to do but report success. closeSession() likewise leaves the LAN session to the
    // transport's owner.
    int joinSession(const char*, const char*, const uint8_t*) override { return 1; }
    int32_t localPlayerId() override { return lan_.localId(); }
    // Clears each entry before filling it, cuts names to the size of the field and drops players
    // beyond kMaxPlayerEntries.
    int playerTable(tPlayerEntry out[kMaxPlayerEntries]) override {
        int n = 0;
        for (const auto& p : lan_.players()) {
            if (n == kMaxPlayerEntries) break;
            out[n] = {};
            std::snprintf(out[n].name, sizeof out[n].name, "%s", p.name.c_str());
            out[n++].id = p.id;
        }
        return n;
    }
    void closeSession() override {}
    bool onlineRequestPending() override { return false; }
    bool passwordRefused() override { return lan_.lastRefusal() == LANREF_PASSWORD; }

private:
    cLanTransport& lan_;
    cLanRoomTransport transport_;
};

// The host passes 0; the guest passes the port that the host's enumerationPort() reports, so its
// search goes to this one host.
tLanSettings loopback(uint16_t discoveryPort) {
    tLanSettings s;
    s.bindAddress = 0x7F000001;
    s.hostPort = 0;
    s.discovery = {{0x7F000001, discoveryPort}};
    s.enumWaitMs = 100;
    return s;
}

// The vector starts zeroed, so all fields but the leading code are 0.
std::vector<uint8_t> joinedTable() {
    std::vector<uint8_t> bytes(joinwire::kTableBytes);
    ByteWriter(bytes.data(), bytes.size()).i32(0, joinwire::TABLE_JOINED);
    return bytes;
}

void BM_JoinDownload(benchmark::State& state) {
    mapReaderHooks.titleFits = [](const char*) { return true; };
    testsupport::TempDir dir;
    const std::string hostMaps = dir.file("host"), guestMaps = dir.file("guest");
    plat::createDirectories(hostMaps);
    MapFileParts map{makeMapHeader(32, 32), {}, {}, {}};
    // The same id goes into the map's header and, later, into the host's join reply, so the reply
    // describes the file that is served.
    const uint8_t id[16] = {7, 7, 7, 1};
    std::memcpy(map.header.mapId, id, 16);
    map.players.push_back(makeMapPlayer(0, PLKIND_HUMAN, 0, 4, 4));
    map.afterTerrain.assign(kMapPadding, 0);  // a map of about 1 MB
    // Written to the host's folder only; the guest has to download it.
    writeMapFile(plat::joinPath(hostMaps, "BIG.MAP"), map);

    double joinCpu = 0, closeCpu = 0, wall = 0;
    int32_t result = -1;
    for (auto _ : state) {
        state.PauseTiming();
        // Removes the copy that an earlier iteration downloaded, which would otherwise spare the
        // guest the transfer.
        plat::removeFile(plat::joinPath(guestMaps, "Download/BIG.MAP"));
        cLanTransport host(kJoinBenchApp, loopback(0));
        if (!host.host("Host", "bench", "", 2, 0)) return state.SkipWithError("no loopback session");
        cLanTransport guestLan(kJoinBenchApp, loopback(host.enumerationPort()));
        cLanRoomTransport hostRoom(host);
        cFileTransfer hostTransfer(hostRoom);
        hostTransfer.startFileTransfer(0, hostMaps, "BIG.MAP");
        // Both are shared with the service thread. A nonzero guestId means that this player still
        // awaits the join reply.
        std::atomic<bool> done{false};
        std::atomic<int32_t> guestId{0};
        std::thread service([&] {
            std::vector<uint8_t> buffer(8192);
            while (!done) {
                int32_t from = 0, length = int32_t(buffer.size());
                bool any = false;
                // Empties the queue before the transfer is pumped. File messages go to
                // hostTransfer first; what remains needs a sender and at least the 4 bytes of its
                // leading code.
                while (hostRoom.receive(from, buffer.data(), length)) {
                    any = true;
                    const int32_t got = length;
                    length = int32_t(buffer.size());
                    if (hostTransfer.handleFileMessage(from, buffer.data(), got)) continue;
                    if (from == 0 || got < 4) continue;
                    if (ByteReader(buffer.data(), size_t(got)).i32(0) == joinwire::JOIN_REQUEST) {
                        const std::vector<uint8_t> table = joinedTable();
                        hostRoom.sendGuaranteed(from, table.data(), int32_t(table.size()));
                    }
                }
                hostTransfer.pumpFileTransfer();
                // Waits for a pass that received nothing, then clears guestId so that the reply
                // goes out a single time.
                if (const int32_t g = guestId.load(); g && !any) {
                    // The host answers a new player with its reply once.
                    joinwire::tJoinReply reply;
                    std::snprintf(reply.mapName, sizeof reply.mapName, "BIG.MAP");
                    std::memcpy(reply.mapId, id, 16);
                    uint8_t bytes[joinwire::kJoinReplyBytes];
                    joinwire::encodeJoinReply(reply, bytes);
                    hostRoom.sendGuaranteed(g, bytes, sizeof bytes);
                    guestId = 0;
                }
                // Sleeps only after an idle pass, so a busy download is not slowed by the host.
                if (!any) std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        std::vector<tLanSessionInfo> found;
        // The service thread is already running, so the host is served while the guest searches
        // and joins. found[0] is read only if exactly one session was found.
        const bool joined = guestLan.enumerate(found) == 1 && guestLan.join(found[0].instance, "", "Guest") == 1;
        if (!joined) {
            // The thread has to be stopped and joined before returning: destroying a std::thread
            // that is still joinable ends the program.
            done = true;
            service.join();
            return state.SkipWithError("cannot join on loopback");
        }
        cLanRoomSession session(guestLan);
        tGameSetup setup{};
        tMapInfo mapInfo{};
        cGameRoom gameRoom;
        int32_t isHost = 0;
        cRoomJoin room(session, tJoinFiles{}, gameRoom, setup, mapInfo, isHost, wallTicks);
        tJoinFiles files;
        files.mapsFolder = guestMaps;
        room.setFiles(files);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        std::thread joiner([&] {
            const double before = threadCpuMs();
            // Publishing the id releases the host's reply, so it comes right before the handshake
            // that waits for it and after the first clock reading.
            guestId = guestLan.localId();
            result = room.joinHandshake();
            joinCpu = threadCpuMs() - before;
        });
        // After join() the main thread may read result and joinCpu without a lock, and the wall
        // time covers the handshake alone.
        joiner.join();
        wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::thread closer([&] {
            const double before = threadCpuMs();
            room.closeThread();
            closeCpu = threadCpuMs() - before;
        });
        closer.join();

        state.PauseTiming();
        // The service thread uses host, hostRoom and hostTransfer by reference, so it must end
        // before they go out of scope.
        done = true;
        service.join();
        state.ResumeTiming();
    }
    mapReaderHooks.titleFits = nullptr;
    // result starts at -1, so a handshake that never ran also counts as a failure.
    if (result != JOIN_OK) state.SkipWithError("the join did not succeed");
    state.counters["join_cpu_ms"] = joinCpu;
    state.counters["close_cpu_ms"] = closeCpu;
    state.counters["wall_ms"] = wall;
}
// One iteration is enough for a whole download; the counters are assigned, not summed, and would
// show just the last of several.
BENCHMARK(BM_JoinDownload)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

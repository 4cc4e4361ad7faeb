// Fuzz target: the LAN transport's links. A host on loopback (one for the
// whole run) takes a byte stream on a new link: as it comes, on a link that
// has not said who it is, or after a join the host accepted, on a player's
// link. Input: one byte choosing the road, then the stream. Whatever the
// stream, the host holds a bounded amount, stays in its session, and once
// the link closes has only its own player again.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "net/lan_frames.h"
#include "net/lan_transport.h"
#include "platform/tcp_socket.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint8_t kApp[kLanIdBytes] = {7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1, 7, 1};
// Partial frames of two links and a pass's share of messages: far below this.
constexpr size_t kMostHeld = size_t(1) << 20;

uint32_t clockMs = 1000;
uint32_t fakeClock() { return clockMs; }

struct tHost {
    std::unique_ptr<cLanTransport> lan;
    tLanSessionInfo session;

    tHost() {
        tLanSettings settings;
        settings.bindAddress = kLoopback;
        settings.hostPort = 0;
        settings.discovery = {};
        settings.clock = fakeClock;
        lan = std::make_unique<cLanTransport>(kApp, settings);
        FUZZ_CHECK(lan->host("Host", "Fuzz", "", 8, 0) == 1);
        // The join frame needs the session's instance: ask as a joiner would.
        tLanSettings probeSettings = settings;
        probeSettings.discovery = {{kLoopback, lan->enumerationPort()}};
        probeSettings.enumWaitMs = 1;
        cLanTransport probe(kApp, probeSettings);
        std::vector<tLanSessionInfo> found;
        for (int tries = 0; tries < 200 && found.empty(); ++tries) {
            probe.enumerate(found);
            drain();
        }
        FUZZ_CHECK(found.size() == 1);
        session = found[0];
    }
    void drain() {
        int32_t from = 0;
        std::vector<uint8_t> bytes;
        while (lan->receive(from, bytes)) {
        }
        FUZZ_CHECK(lan->bufferedBytes() <= kMostHeld);
    }
};

tHost& host() {
    static tHost h;
    return h;
}

void sendAll(int fd, const uint8_t* data, size_t size, tHost& h) {
    size_t at = 0;
    for (int stuck = 0; at < size && stuck < 64;) {
        const int n = plat::tcpSend(fd, data + at, int(size - at));
        if (n < 0) return;  // the host closed the link
        at += size_t(n);
        stuck = n == 0 ? stuck + 1 : 0;
        h.drain();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    tHost& h = host();
    const int fd = plat::tcpConnect(kLoopback, h.session.tcpPort);
    FUZZ_CHECK(fd >= 0);
    for (int tries = 0; tries < 1000 && plat::tcpConnected(fd) == 0; ++tries) h.drain();
    if (data[0] & 1) {
        tLanJoin join;
        std::memcpy(join.appId, kApp, kLanIdBytes);
        std::memcpy(join.instance, h.session.instance, kLanIdBytes);
        join.tcpPort = 1;
        join.udpPort = 1;
        join.name = "Fuzz";
        const std::vector<uint8_t> frame = encodeJoin(join);
        sendAll(fd, frame.data(), frame.size(), h);
    }
    sendAll(fd, data + 1, size - 1, h);
    for (int pass = 0; pass < 4; ++pass) h.drain();
    plat::tcpClose(fd);
    for (int pass = 0; pass < 50 && h.lan->players().size() > 1; ++pass) h.drain();
    FUZZ_CHECK(h.lan->isHost());
    FUZZ_CHECK(h.lan->players().size() == 1);
    return 0;
}

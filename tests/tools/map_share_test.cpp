// The runner's map share: a machine whose installation lacks the map gets the
// host's bytes before the battle; a machine that has it takes no part.
#include "sim/map_share.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/loop_transport.h"
#include "platform/files.h"
#include "test_support.h"

namespace {

uint32_t shareMs = 1000;
uint32_t shareClock() { return shareMs; }
int64_t shareFileClock() { return int64_t(shareMs) * 10000; }

// Host id 1 with the map, ids 2 and 3 without it, under 0 and 20 % loss of
// blocks and acknowledgements: both end with the host's bytes.
TEST(MapShare, MachinesWithoutTheMapGetTheHostsBytes) {
    for (const int32_t loss : {0, 20}) {
        SCOPED_TRACE(::testing::Message() << loss << " % lost");
        testsupport::TempDir dir;
        std::vector<uint8_t> map(5000);
        for (size_t i = 0; i < map.size(); ++i) map[i] = uint8_t(i * 11 + i / 300);
        for (const char* folder : {"host", "a", "b"}) plat::createDirectory(dir.file(folder));
        testsupport::writeBytes(dir.file("host/duel.map"), map);
        cLoopNetwork network(shareClock);
        network.setLoss(loss, 7);
        cMapShare host(*network.join(1), shareFileClock);
        cMapShare a(*network.join(2), shareFileClock);
        cMapShare b(*network.join(3), shareFileClock);
        ASSERT_EQ(host.beginServe(dir.file("host"), "duel.map", 2), 1);
        ASSERT_EQ(a.beginFetch(1, dir.file("a"), "duel.map"), 1);
        ASSERT_EQ(b.beginFetch(1, dir.file("b"), "duel.map"), 1);
        int results[3] = {-1, -1, -1};
        for (int32_t ms = 0; ms < 120000 && (results[0] < 0 || results[1] < 0 || results[2] < 0); ++ms) {
            shareMs += 1;
            results[0] = host.step();
            results[1] = a.step();
            results[2] = b.step();
        }
        EXPECT_EQ(results[0], 1);
        EXPECT_EQ(results[1], 1);
        EXPECT_EQ(results[2], 1);
        EXPECT_EQ(testsupport::readBytes(dir.file("a/duel.map")), map);
        EXPECT_EQ(testsupport::readBytes(dir.file("b/duel.map")), map);
    }
}

// A name that would leave the machine's map folder is refused before anything is asked.
TEST(MapShare, AFetchOfANameOutsideTheMapFolderIsRefused) {
    testsupport::TempDir dir;
    cLoopNetwork network(shareClock);
    cLoopTransport* host = network.join(1);
    cMapShare joiner(*network.join(2), shareFileClock);
    EXPECT_EQ(joiner.beginFetch(1, dir.path(), "../duel.map"), 0);
    EXPECT_EQ(joiner.step(), 0);
    uint8_t buffer[64];
    int32_t from = 0;
    int32_t length = sizeof buffer;
    EXPECT_EQ(host->receive(from, buffer, length), 0);
}

}  // namespace

// The log of refused peers: one line per peer however often it offends, and
// one line for all the peers past the table's size.
#include "net/peer_offences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_capture.h"

namespace {

TEST(PeerOffences, EachPeerIsNamedOnceAndACrowdPastTheTableInOneLine) {
    tLogCapture capture;
    cPeerOffences offences("Test link");
    for (int round = 0; round < 3; ++round)
        for (uint16_t port = 1; port <= 40; ++port)
            offences.note(cPeerOffences::addressKey(0x0A000001, port), cPeerOffences::addressText(0x0A000001, port),
                          "a broken frame");
    EXPECT_EQ(offences.count(), 120u);
    const std::vector<std::string> named = capture.lines("Test link: dropped a broken frame from");
    ASSERT_EQ(named.size(), 32u);
    EXPECT_NE(named[0].find("from 10.0.0.1:1 "), std::string::npos) << named[0];
    EXPECT_NE(named[31].find("from 10.0.0.1:32 "), std::string::npos) << named[31];
    EXPECT_EQ(capture.lines("Test link: more peers").size(), 1u);
    // A new session names its peers again.
    offences.forget();
    offences.note(cPeerOffences::addressKey(0x0A000001, 1), cPeerOffences::addressText(0x0A000001, 0), "a frame");
    EXPECT_EQ(capture.lines("from 10.0.0.1 ").size(), 1u);
    // A name from a peer cannot start a line of its own.
    offences.note(99, "player 9 (Eve\nLAN transport: forged)", "a frame");
    const std::vector<std::string> forged = capture.lines("LAN transport: forged");
    ASSERT_EQ(forged.size(), 1u);
    EXPECT_EQ(forged[0].rfind("Test link: dropped a frame from player 9 (Eve?LAN transport: forged)", 0), 0u);
}

}  // namespace

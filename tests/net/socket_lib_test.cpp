// The online client's socket table: its limit, its failures leaving no socket
// behind, name resolution, and datagrams over loopback that wake the worker.
#include "net/socket_lib.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/wake.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// Descriptors this process holds: a socket that a failed open leaked shows here.
int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

struct SocketLibTest : ::testing::Test {
    cSocketLib sockets;
    plat::WakeDescriptor wake;

    void SetUp() override { ASSERT_EQ(sockets.startup(), 0); }

    int32_t openOne() {
        int32_t socket = -1;
        EXPECT_EQ(sockets.open(socket, 0, &wake), 0);
        return socket;
    }
};

TEST_F(SocketLibTest, TheSeventeenthOpenIsRefusedWithoutMakingASocket) {
    int32_t opened[cSocketLib::kMaxSockets];
    for (int32_t& socket : opened) socket = openOne();
    ASSERT_EQ(sockets.count(), 16);
    const int before = openDescriptors();
    int32_t extra = -1;
    EXPECT_EQ(sockets.open(extra, 0, &wake), SOCK_ERR_FULL);
    EXPECT_EQ(extra, -1);
    EXPECT_EQ(openDescriptors(), before);

    // Closing the first moves the last into its place: every other socket
    // still works and the freed room takes a new one.
    sockets.close(opened[0]);
    EXPECT_EQ(sockets.count(), 15);
    for (int i = 1; i < cSocketLib::kMaxSockets; ++i) EXPECT_NE(sockets.localPort(opened[i]), 0) << i;
    EXPECT_EQ(sockets.localPort(opened[0]), 0);
    openOne();
    EXPECT_EQ(sockets.count(), 16);

    sockets.cleanup();
    EXPECT_EQ(sockets.count(), 0);
    EXPECT_EQ(openDescriptors(), before - cSocketLib::kMaxSockets);
}

TEST_F(SocketLibTest, AnOpenThatFailsAfterCreatingItsSocketClosesIt) {
    const int32_t first = openOne();
    const uint16_t taken = sockets.localPort(first);
    const int before = openDescriptors();

    int32_t socket = -1;
    EXPECT_EQ(sockets.open(socket, taken, &wake), SOCK_ERR_BIND);
    EXPECT_EQ(openDescriptors(), before);

    plat::WakeDescriptor* noWake = nullptr;
    EXPECT_EQ(sockets.open(socket, 0, noWake), SOCK_ERR_SELECT);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(sockets.count(), 1);
}

TEST_F(SocketLibTest, ResolveParsesDottedNamesAndLooksUpTheRest) {
    struct Case {
        const char* name;
        int result;
        uint32_t address;
    };
    const Case cases[] = {
        {"127.0.0.1", 1, kLoopback},
        {"10.1.2.3", 1, 0x0A010203},
        {"1.2.3", 1, 0x01020003},          // the short dotted form
        {"0x7f.1", 1, 0x7F000001},         // hex parts
        {"255.255.255.255", 0, 0},         // parses to the "unparsable" value
        {"256.1.1.1", 0, 0},
        {"1nosuch.invalid", 0, 0},         // a digit first: never looked up
        {"", 0, 0},
        {"localhost", 1, kLoopback},
    };
    for (const Case& c : cases) {
        uint32_t address = 0xDEADBEEF;
        EXPECT_EQ(sockets.resolve(c.name, address), c.result) << c.name;
        if (c.result) {
            EXPECT_EQ(address, c.address) << c.name;
        }
    }
    uint32_t address = 0;
    EXPECT_EQ(sockets.resolve(nullptr, address), 0);
}

TEST_F(SocketLibTest, ADatagramOverLoopbackWakesTheWaiterAndArrivesWhole) {
    const int32_t a = openOne();
    const int32_t b = openOne();
    const uint16_t portA = sockets.localPort(a);
    const uint16_t portB = sockets.localPort(b);
    ASSERT_NE(portA, 0);
    ASSERT_NE(portB, 0);

    uint8_t buffer[64];
    int32_t length = sizeof buffer;
    EXPECT_EQ(sockets.receiveFrom(b, nullptr, nullptr, buffer, length), 0);
    EXPECT_EQ(length, EAGAIN);
    EXPECT_FALSE(sockets.wait(wake, 0));

    const char text[] = "hello, server";
    ASSERT_EQ(sockets.sendTo(a, kLoopback, portB, text, sizeof text), 0);
    EXPECT_TRUE(sockets.wait(wake, 2000));
    uint32_t from = 0;
    uint16_t fromPort = 0;
    length = sizeof buffer;
    ASSERT_EQ(sockets.receiveFrom(b, &from, &fromPort, buffer, length), 1);
    EXPECT_EQ(length, int32_t(sizeof text));
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), text);
    EXPECT_EQ(from, kLoopback);
    EXPECT_EQ(fromPort, portA);

    // A datagram longer than the buffer is refused, not cut, and is gone.
    ASSERT_EQ(sockets.sendTo(a, kLoopback, portB, text, sizeof text), 0);
    ASSERT_TRUE(sockets.wait(wake, 2000));
    length = 4;
    EXPECT_EQ(sockets.receiveFrom(b, nullptr, nullptr, buffer, length), 0);
    EXPECT_EQ(length, EMSGSIZE);
    length = sizeof buffer;
    EXPECT_EQ(sockets.receiveFrom(b, nullptr, nullptr, buffer, length), 0);

    EXPECT_EQ(sockets.sendTo(12345, kLoopback, portB, text, sizeof text), SOCK_ERR_SEND);
    EXPECT_EQ(sockets.sendTo(a, kLoopback, portB, text, -1), SOCK_ERR_SEND);
}

TEST_F(SocketLibTest, AnotherThreadsSignalEndsTheWaitOnce) {
    openOne();
    std::thread signaller([this] { wake.signal(); });
    EXPECT_TRUE(sockets.wait(wake, 2000));
    signaller.join();
    // Consumed: the next wait times out.
    EXPECT_FALSE(sockets.wait(wake, 10));
}

}  // namespace

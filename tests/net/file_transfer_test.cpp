// The file transfer between machines of the loop network on the rig's fake
// clock: whole files, blocks that repeat or go missing, receivers that vanish,
// and every message a peer may send that must change nothing.
#include "net/file_transfer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/byte_codec.h"
#include "platform/files.h"
#include "protocol_rig.h"
#include "test_support.h"

namespace {

using tBytes = std::vector<uint8_t>;
using testsupport::TempDir;

// The transfer's clock follows the rig's millisecond clock.
int64_t fileClock() { return int64_t(rig::nowMs) * 10000; }

tBytes pattern(int32_t size) {
    tBytes out(static_cast<size_t>(size));
    for (int32_t i = 0; i < size; ++i) out[size_t(i)] = uint8_t(i * 7 + i / 256);
    return out;
}

tBytes fileMessage(int32_t code, std::initializer_list<int32_t> values = {}, const tBytes& data = {}) {
    tBytes out(4 + 4 * values.size());
    ByteWriter writer(out.data(), out.size());
    writer.i32(0, code);
    size_t at = 4;
    for (int32_t v : values) writer.i32(at, v), at += 4;
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

int32_t codeOf(const tBytes& message) { return ByteReader(message.data(), message.size()).i32(0); }
int32_t valueOf(const tBytes& message) { return ByteReader(message.data(), message.size()).i32(4); }

struct tMessage {
    int32_t from;
    tBytes bytes;
};

// Machines with ids 1..count on one loop network; each may run a transfer, the
// others are bare transports a test speaks through directly.
struct tFileRig {
    cLoopNetwork network{rig::fakeClock};
    TempDir dir;
    std::vector<cLoopTransport*> transports;
    std::vector<std::unique_ptr<cFileTransfer>> files;  // null for a bare machine
    std::vector<std::vector<tMessage>> passedOn;         // what each transfer left to the application

    explicit tFileRig(int32_t count, uint64_t withTransfer = ~0ull) {
        for (int32_t i = 0; i < count; ++i) {
            transports.push_back(network.join(i + 1));
            files.push_back(withTransfer >> i & 1u ? std::make_unique<cFileTransfer>(*transports.back(), fileClock)
                                                  : nullptr);
            passedOn.emplace_back();
            plat::createDirectory(folder(i));
        }
    }
    std::string folder(int32_t index) const { return dir.file("m" + std::to_string(index + 1)); }
    cFileTransfer& at(int32_t index) { return *files[size_t(index)]; }

    // One millisecond: every machine with a transfer offers it each message
    // and pumps it.
    void step() {
        rig::nowMs += 1;
        for (size_t i = 0; i < files.size(); ++i) {
            if (!files[i]) continue;
            for (const tMessage& m : take(int32_t(i)))
                if (!files[i]->handleFileMessage(m.from, m.bytes.data(), int32_t(m.bytes.size())))
                    passedOn[i].push_back(m);
            files[i]->pumpFileTransfer();
        }
    }
    void run(int32_t ms) {
        for (int32_t i = 0; i < ms; ++i) step();
    }
    // Everything waiting for a machine (a bare one's inbox).
    std::vector<tMessage> take(int32_t index) {
        std::vector<tMessage> out;
        uint8_t buffer[4096];
        int32_t from = 0;
        int32_t length = sizeof buffer;
        while (transports[size_t(index)]->receive(from, buffer, length)) {
            out.push_back({from, tBytes(buffer, buffer + length)});
            length = sizeof buffer;
        }
        return out;
    }
    void inject(int32_t from, int32_t to, const tBytes& bytes) {
        network.inject(from, to, bytes.data(), int32_t(bytes.size()));
    }
};

std::vector<int32_t> codesOf(const std::vector<tMessage>& messages) {
    std::vector<int32_t> out;
    for (const tMessage& m : messages) out.push_back(codeOf(m.bytes));
    return out;
}

// A 300-byte file goes out as a full block and one of 44 bytes; the receiver
// shows its share while it waits, writes exactly the 300 bytes under the name
// asked for (nothing else in the folder), and the sender's application hears
// of the receiver once.
TEST(FileTransfer, AFileOf300BytesArrivesWholeAsBlocksOf256And44) {
    tFileRig r(2);
    const tBytes file = pattern(300);
    testsupport::writeBytes(plat::joinPath(r.folder(0), "map.dat"), file);
    std::vector<int32_t> blockLengths;
    r.network.setDropFilter([&](int32_t, int32_t, const uint8_t* data, int32_t length) {
        if (ByteReader(data, size_t(length)).i32(0) == FILEMSG_BLOCK) blockLengths.push_back(length - 8);
        return false;
    });
    ASSERT_EQ(r.at(0).startFileTransfer(0, r.folder(0), "map.dat"), 1);
    ASSERT_EQ(r.at(1).startFileTransfer(1, r.folder(1), "got.dat"), 1);
    int32_t percent = -1;
    EXPECT_EQ(r.at(1).fileTransferState(&percent), FILESTATE_RECEIVING);
    EXPECT_EQ(percent, 0);
    r.run(10);
    EXPECT_EQ(r.at(1).fileTransferState(), FILESTATE_DONE);
    EXPECT_EQ(testsupport::readBytes(plat::joinPath(r.folder(1), "got.dat")), file);
    EXPECT_EQ(plat::listDirectory(r.folder(1)).size(), 1u);
    EXPECT_EQ(blockLengths, (std::vector<int32_t>{256, 44}));
    EXPECT_EQ(codesOf(r.passedOn[0]), std::vector<int32_t>{FILEMSG_READY});
    EXPECT_EQ(r.at(0).fileTransferState(), FILESTATE_SENDING) << "an offer lasts until it is cancelled";
    EXPECT_EQ(r.at(0).blocksInFlight(), 0);
}

// A receiver fed by hand from a bare source (id 1): what it answers, what it
// holds, and what it writes. Every message from another peer (id 3), every
// index outside the file, every impossible size and every message of the
// wrong length changes nothing.
TEST(FileTransfer, TheReceiverTakesOnlyWellFormedMessagesFromItsSource) {
    const tBytes full = pattern(256);
    const tBytes tail = pattern(256);  // a last block sent full: only its first 44 bytes belong to the file
    tBytes expected300 = full;
    expected300.insert(expected300.end(), tail.begin(), tail.begin() + 44);
    struct Case {
        const char* what;
        std::vector<tMessage> messages;  // after the request
        int32_t state;
        int32_t percent;              // while receiving
        std::vector<int32_t> answers;  // codes sent back to the source (acks as -5, with index below)
        std::vector<int32_t> ackedIndices;
        const tBytes* written;  // the file's bytes when it must exist
    };
    const tBytes empty;
    const std::vector<Case> cases = {
        {"a duplicate block is acknowledged again but counted once",
         {{1, fileMessage(FILEMSG_SIZE, {600})}, {1, fileMessage(FILEMSG_BLOCK, {0}, full)},
          {1, fileMessage(FILEMSG_BLOCK, {0}, full)}},
         FILESTATE_RECEIVING, 33, {FILEMSG_READY, FILEMSG_ACK, FILEMSG_ACK}, {0, 0}, nullptr},
        {"a full last block fills only what is left",
         {{1, fileMessage(FILEMSG_SIZE, {300})}, {1, fileMessage(FILEMSG_BLOCK, {1}, tail)},
          {1, fileMessage(FILEMSG_BLOCK, {0}, full)}},
         FILESTATE_DONE, -1, {FILEMSG_READY, FILEMSG_ACK, FILEMSG_ACK}, {1, 0}, &expected300},
        {"an empty file completes at once", {{1, fileMessage(FILEMSG_SIZE, {0})}}, FILESTATE_DONE, -1,
         {FILEMSG_READY}, {}, &empty},
        {"indices -1 and the block count",
         {{1, fileMessage(FILEMSG_SIZE, {600})}, {1, fileMessage(FILEMSG_BLOCK, {-1}, full)},
          {1, fileMessage(FILEMSG_BLOCK, {3}, full)}},
         FILESTATE_RECEIVING, 0, {FILEMSG_READY}, {}, nullptr},
        {"a block shorter than its place",
         {{1, fileMessage(FILEMSG_SIZE, {600})}, {1, fileMessage(FILEMSG_BLOCK, {0}, tBytes(100, 1))}},
         FILESTATE_RECEIVING, 0, {FILEMSG_READY}, {}, nullptr},
        {"a size, a block and a cancel from another peer",
         {{3, fileMessage(FILEMSG_SIZE, {300})}, {3, fileMessage(FILEMSG_BLOCK, {0}, full)},
          {3, fileMessage(FILEMSG_CANCEL)}},
         FILESTATE_RECEIVING, 0, {}, {}, nullptr},
        {"blocks from another peer once the size is known",
         {{1, fileMessage(FILEMSG_SIZE, {600})}, {3, fileMessage(FILEMSG_BLOCK, {0}, full)}}, FILESTATE_RECEIVING, 0,
         {FILEMSG_READY}, {}, nullptr},
        {"a second size", {{1, fileMessage(FILEMSG_SIZE, {600})}, {1, fileMessage(FILEMSG_SIZE, {0})}},
         FILESTATE_RECEIVING, 0, {FILEMSG_READY}, {}, nullptr},
        {"size -1", {{1, fileMessage(FILEMSG_SIZE, {-1})}}, FILESTATE_FAILED, -1, {}, {}, nullptr},
        {"size 2^31-1", {{1, fileMessage(FILEMSG_SIZE, {INT32_MAX})}}, FILESTATE_FAILED, -1, {}, {}, nullptr},
        {"a size one over the limit", {{1, fileMessage(FILEMSG_SIZE, {1001})}}, FILESTATE_FAILED, -1, {}, {}, nullptr},
        {"a size at the limit", {{1, fileMessage(FILEMSG_SIZE, {1000})}}, FILESTATE_RECEIVING, 0, {FILEMSG_READY}, {},
         nullptr},
        {"messages of the wrong length",
         {{1, tBytes{0xFE, 0xFF, 0xFF}}, {1, fileMessage(FILEMSG_SIZE)}, {1, fileMessage(FILEMSG_SIZE, {300, 0})},
          {1, fileMessage(FILEMSG_CANCEL, {0})}},
         FILESTATE_RECEIVING, 0, {}, {}, nullptr},
        {"a cancel from the source", {{1, fileMessage(FILEMSG_SIZE, {600})}, {1, fileMessage(FILEMSG_CANCEL)}},
         FILESTATE_FAILED, -1, {FILEMSG_READY}, {}, nullptr},
        {"the source leaving",
         {{1, fileMessage(FILEMSG_SIZE, {600})}, {0, fileMessage(TRANSPORT_PLAYER_DESTROYED, {1})}},
         FILESTATE_FAILED, -1, {FILEMSG_READY}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tFileRig r(3, 0b010);
        r.at(1).setMaxFileBytes(1000);
        ASSERT_EQ(r.at(1).startFileTransfer(1, r.folder(1), "got.dat"), 1);
        ASSERT_EQ(codesOf(r.take(0)), std::vector<int32_t>{FILEMSG_REQUEST});
        for (const tMessage& m : c.messages) {
            r.inject(m.from, 2, m.bytes);
            r.step();
        }
        int32_t percent = -1;
        EXPECT_EQ(r.at(1).fileTransferState(&percent), c.state);
        EXPECT_EQ(percent, c.percent);
        const std::vector<tMessage> answers = r.take(0);
        EXPECT_EQ(codesOf(answers), c.answers);
        std::vector<int32_t> acked;
        for (const tMessage& m : answers)
            if (codeOf(m.bytes) == FILEMSG_ACK) acked.push_back(valueOf(m.bytes));
        EXPECT_EQ(acked, c.ackedIndices);
        EXPECT_TRUE(r.take(2).empty()) << "nothing goes to the other peer";
        const std::string written = plat::joinPath(r.folder(1), "got.dat");
        EXPECT_EQ(plat::fileExists(written), c.written != nullptr);
        if (c.written) {
            EXPECT_EQ(testsupport::readBytes(written), *c.written);
        }
        EXPECT_LE(plat::listDirectory(r.folder(1)).size(), 1u) << "no temporary file stays";
        for (const tMessage& m : r.passedOn[1]) {
            const bool fileCode = m.bytes.size() >= 4 && codeOf(m.bytes) >= FILEMSG_CANCEL && codeOf(m.bytes) < 0;
            EXPECT_FALSE(fileCode) << "a file message reached the application";
        }
    }
}

// A name from a peer joins the caller's folder only when it is a plain name.
TEST(FileTransfer, OnlyAPlainNameInTheCallersFolderIsWritten) {
    for (const char* name : {"../up.dat", "a/b.dat", "", ".", ".."}) {
        tFileRig r(2, 0b10);
        EXPECT_EQ(r.at(1).startFileTransfer(1, r.folder(1), name), 0) << name;
        EXPECT_EQ(r.at(1).fileTransferState(), FILESTATE_IDLE) << name;
        EXPECT_TRUE(r.take(0).empty()) << name;
    }
}

// A bare requester (ids 2..34) talks to an offering sender (id 1): a ready
// without a request, a repeated ready, an acknowledgement or a cancel from
// another peer change nothing; the 33rd receiver at once is refused.
TEST(FileTransfer, TheSenderTakesReceiversOnlyAsAskedAndAtMost32) {
    tFileRig r(35, 0b1);
    testsupport::writeBytes(plat::joinPath(r.folder(0), "map.dat"), pattern(256 * 40));
    ASSERT_EQ(r.at(0).startFileTransfer(0, r.folder(0), "map.dat"), 1);
    cFileTransfer& sender = r.at(0);

    r.inject(2, 1, fileMessage(FILEMSG_READY));
    r.step();
    EXPECT_EQ(sender.receiverCount(), 0) << "ready without a request";
    EXPECT_TRUE(r.passedOn[0].empty());

    r.inject(2, 1, fileMessage(FILEMSG_REQUEST));
    r.step();
    const std::vector<tMessage> told = r.take(1);
    ASSERT_EQ(codesOf(told), std::vector<int32_t>{FILEMSG_SIZE});
    EXPECT_EQ(valueOf(told[0].bytes), 256 * 40);
    EXPECT_EQ(sender.receiverCount(), 0) << "a requester is not a receiver until it is ready";
    r.inject(2, 1, fileMessage(FILEMSG_READY));
    r.inject(2, 1, fileMessage(FILEMSG_READY));
    r.step();
    EXPECT_EQ(sender.blocksInFlight(), kFileBlocksInFlight) << "one receiver, added once";
    EXPECT_EQ(codesOf(r.passedOn[0]), std::vector<int32_t>{FILEMSG_READY});
    r.take(1);

    r.inject(3, 1, fileMessage(FILEMSG_ACK, {0}));
    r.inject(3, 1, fileMessage(FILEMSG_CANCEL));
    r.step();
    EXPECT_EQ(sender.blocksInFlight(), kFileBlocksInFlight) << "id 3 acknowledges or cancels for nobody";

    for (int32_t id = 3; id <= 34; ++id) {
        r.inject(id, 1, fileMessage(FILEMSG_REQUEST));
        r.inject(id, 1, fileMessage(FILEMSG_READY));
    }
    r.step();
    EXPECT_EQ(codesOf(r.take(33)), std::vector<int32_t>{FILEMSG_CANCEL}) << "the 33rd";
    EXPECT_EQ(codesOf(r.take(32)), std::vector<int32_t>{FILEMSG_SIZE}) << "the 32nd";
    EXPECT_EQ(r.passedOn[0].size(), 32u);

    r.inject(2, 1, fileMessage(FILEMSG_ACK, {0}));
    r.step();
    EXPECT_EQ(sender.blocksInFlight(), kFileBlocksInFlight - 1 + 1) << "its own ack frees a place, refilled";
}

// Two receivers are served in turn; when one vanishes the sender drops it
// with its blocks and the other still gets the whole file.
TEST(FileTransfer, TwoReceiversShareTheWindowAndOneVanishingLeavesTheOtherServed) {
    tFileRig r(3);
    const tBytes file = pattern(256 * 60 + 10);
    testsupport::writeBytes(plat::joinPath(r.folder(0), "map.dat"), file);
    std::vector<int32_t> blockTargets;
    r.network.setDropFilter([&](int32_t, int32_t to, const uint8_t* data, int32_t length) {
        if (ByteReader(data, size_t(length)).i32(0) == FILEMSG_BLOCK) blockTargets.push_back(to);
        return false;
    });
    ASSERT_EQ(r.at(0).startFileTransfer(0, r.folder(0), "map.dat"), 1);
    ASSERT_EQ(r.at(1).startFileTransfer(1, r.folder(1), "map.dat"), 1);
    ASSERT_EQ(r.at(2).startFileTransfer(1, r.folder(2), "map.dat"), 1);
    r.run(3);
    ASSERT_GE(blockTargets.size(), size_t(kFileBlocksInFlight));
    EXPECT_EQ(std::count(blockTargets.begin(), blockTargets.begin() + kFileBlocksInFlight, 2), kFileBlocksInFlight / 2)
        << "the first window is shared alike";
    int32_t percent = 0;
    ASSERT_EQ(r.at(2).fileTransferState(&percent), FILESTATE_RECEIVING);
    ASSERT_GT(percent, 0);
    ASSERT_LT(percent, 100);
    r.network.destroyPlayer(3);
    blockTargets.clear();
    r.run(100);
    EXPECT_EQ(std::count(blockTargets.begin(), blockTargets.end(), 3), 0) << "nothing more to the vanished";
    EXPECT_EQ(r.at(1).fileTransferState(), FILESTATE_DONE);
    EXPECT_EQ(testsupport::readBytes(plat::joinPath(r.folder(1), "map.dat")), file);
    EXPECT_EQ(r.at(0).receiverCount(), 0);
    EXPECT_EQ(r.at(0).blocksInFlight(), 0);
}

// A block never acknowledged goes again once more than 3 s have passed since
// its last send; the tenth send is the last, and then the receiver is dropped.
// The receiver, hearing nothing, gives up after 30 s.
TEST(FileTransfer, AnUnacknowledgedBlockGoesAgainAfter3SecondsAndTheReceiverIsDroppedAfter10Sends) {
    tFileRig r(2);
    testsupport::writeBytes(plat::joinPath(r.folder(0), "map.dat"), pattern(100));
    std::vector<uint32_t> sentAt;
    r.network.setDropFilter([&](int32_t, int32_t, const uint8_t* data, int32_t length) {
        if (ByteReader(data, size_t(length)).i32(0) != FILEMSG_BLOCK) return false;
        sentAt.push_back(rig::nowMs);
        return true;
    });
    ASSERT_EQ(r.at(0).startFileTransfer(0, r.folder(0), "map.dat"), 1);
    ASSERT_EQ(r.at(1).startFileTransfer(1, r.folder(1), "map.dat"), 1);
    const uint32_t start = rig::nowMs;
    int32_t droppedAt = 0;
    int32_t failedAt = 0;
    for (int32_t ms = 1; ms <= 31000; ++ms) {
        r.step();
        if (!droppedAt && r.at(0).blocksInFlight() == 0 && !sentAt.empty()) droppedAt = ms;
        if (!failedAt && r.at(1).fileTransferState() == FILESTATE_FAILED) failedAt = ms;
    }
    ASSERT_EQ(sentAt.size(), size_t(kFileMaxSends));
    for (size_t i = 1; i < sentAt.size(); ++i) EXPECT_EQ(sentAt[i] - sentAt[i - 1], 3001u) << "send " << i;
    EXPECT_EQ(uint32_t(droppedAt), sentAt.back() - start + 3001);
    EXPECT_EQ(r.at(0).receiverCount(), 0);
    // The size came at the second step; 30 s of silence after it.
    EXPECT_NEAR(failedAt, 30002, 2);
    EXPECT_FALSE(plat::fileExists(plat::joinPath(r.folder(1), "map.dat")));
}

}  // namespace

namespace {

// The sender's side of a transport that, like the LAN one, refuses to send
// to a player who has gone.
struct tRefusingTransport : cProtocolTransport {
    cProtocolTransport& inner;
    int32_t gone = 0;
    explicit tRefusingTransport(cProtocolTransport& t) : inner(t) {}
    int send(int32_t to, const void* data, int32_t length) override {
        return to == gone ? 0 : inner.send(to, data, length);
    }
    int sendGuaranteed(int32_t to, const void* data, int32_t length) override {
        return to == gone ? 0 : inner.sendGuaranteed(to, data, length);
    }
    int receive(int32_t& from, void* buffer, int32_t& length) override { return inner.receive(from, buffer, length); }
    int32_t maxMessage() const override { return inner.maxMessage(); }
};

// One of two receivers leaves mid-file: the transport refuses its blocks at
// once and its named notice comes a few passes later. Meanwhile the blocks
// of the receiver that stays still go out; after the notice the leaver's
// blocks are dropped and the file completes.
TEST(FileTransfer, AReceiverLeavingMidFileDoesNotStallTheOther) {
    tFileRig r(3, 0b110);
    tRefusingTransport senderSide(*r.transports[0]);
    r.files[0] = std::make_unique<cFileTransfer>(senderSide, fileClock);
    const tBytes file = pattern(256 * 60 + 10);
    testsupport::writeBytes(plat::joinPath(r.folder(0), "map.dat"), file);
    int32_t toStayer = 0;
    r.network.setDropFilter([&](int32_t, int32_t to, const uint8_t* data, int32_t length) {
        toStayer += to == 2 && ByteReader(data, size_t(length)).i32(0) == FILEMSG_BLOCK;
        return false;
    });
    ASSERT_EQ(r.at(0).startFileTransfer(0, r.folder(0), "map.dat"), 1);
    ASSERT_EQ(r.at(1).startFileTransfer(1, r.folder(1), "map.dat"), 1);
    ASSERT_EQ(r.at(2).startFileTransfer(1, r.folder(2), "map.dat"), 1);
    r.run(3);
    ASSERT_EQ(r.at(0).receiverCount(), 2);
    senderSide.gone = 3;
    r.files[2].reset();
    toStayer = 0;
    r.run(4);
    EXPECT_GE(toStayer, 6) << "the stayer's blocks go while the leaver's are refused";
    tBytes notice(size_t(kTransportNamedNoticeBytes), 0);
    ByteWriter writer(notice.data(), notice.size());
    writer.i32(0, TRANSPORT_PLAYER_DESTROYED);
    writer.i32(4, 3);
    writer.bytes(8, "Cid", 3);
    r.inject(TRANSPORT_SYSTEM_SENDER, 1, notice);
    r.run(200);
    EXPECT_EQ(r.at(1).fileTransferState(), FILESTATE_DONE);
    EXPECT_EQ(testsupport::readBytes(plat::joinPath(r.folder(1), "map.dat")), file);
    EXPECT_EQ(r.at(0).blocksInFlight(), 0);
    ASSERT_EQ(r.passedOn[0].size(), 3u) << "two receivers ready, then the notice passed on";
    EXPECT_EQ(r.passedOn[0][2].from, TRANSPORT_SYSTEM_SENDER);
}

// A receiver gone without a word: the transport refuses its blocks and no
// notice ever comes. It takes no new place in the window meanwhile, so the
// receiver that stays gets the whole file; each refusal counts as a send, so
// the gone one is dropped after the sends a silent one gets and its blocks
// leave the window.
TEST(FileTransfer, AReceiverRefusedWithoutANoticeIsDroppedAndTheOtherGetsTheFile) {
    tFileRig r(3, 0b110);
    tRefusingTransport senderSide(*r.transports[0]);
    r.files[0] = std::make_unique<cFileTransfer>(senderSide, fileClock);
    const tBytes file = pattern(256 * 200 + 10);
    testsupport::writeBytes(plat::joinPath(r.folder(0), "map.dat"), file);
    ASSERT_EQ(r.at(0).startFileTransfer(0, r.folder(0), "map.dat"), 1);
    ASSERT_EQ(r.at(1).startFileTransfer(1, r.folder(1), "map.dat"), 1);
    ASSERT_EQ(r.at(2).startFileTransfer(1, r.folder(2), "map.dat"), 1);
    r.run(3);
    ASSERT_EQ(r.at(0).receiverCount(), 2);
    senderSide.gone = 3;
    r.files[2].reset();
    r.run(1000);
    EXPECT_EQ(r.at(1).fileTransferState(), FILESTATE_DONE) << "the refused receiver's blocks left it room";
    EXPECT_EQ(testsupport::readBytes(plat::joinPath(r.folder(1), "map.dat")), file);
    EXPECT_GT(r.at(0).blocksInFlight(), 0);
    r.run(kFileMaxSends * 3001);
    EXPECT_EQ(r.at(0).receiverCount(), 0);
    EXPECT_EQ(r.at(0).blocksInFlight(), 0);
}

}  // namespace

/*
 * Drives a cRingQueue through fills, refusals, wrap-around, drops and release, and reads every
 * message back by its sequence number. Two limits apply to a push: a free slot and enough free
 * bytes, and freeBytes() reports 0 when either has run out. Sequence numbers count pushes from 0,
 * so a dropped message keeps its number and simply stops being readable. Each test creates its own
 * heap and queue, and create() has to succeed before a push can.
 */
#include "base/ring_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global_heap.h"

namespace {

std::vector<uint8_t> message(int32_t length, uint8_t first) {
    std::vector<uint8_t> m(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) m[size_t(i)] = uint8_t(first + i);
    return m;
}

// The filler bytes rise by one from `first`, so a shifted or torn copy shows up in a comparison.
bool push(cRingQueue& q, const std::vector<uint8_t>& m) {
    return q.push(m.data(), int32_t(m.size())) == 1;
}

// Message k as held, or "absent".
std::vector<uint8_t> read(const cRingQueue& q, int32_t k) {
    std::vector<uint8_t> buffer(4096);
    int32_t length = int32_t(buffer.size());
    // message() produces rising bytes, so it can never yield this pair, and a refusal cannot pass
    // for a real message.
    if (!q.get(k, buffer.data(), length)) return {0xDE, 0xAD};
    buffer.resize(size_t(length));
    return buffer;
}
const std::vector<uint8_t> kAbsent = {0xDE, 0xAD};

TEST(RingQueue, OneSlotAlwaysStaysEmpty) {
    // Declared before the queue so that it is destroyed after it.
    GlobalHeap heap;
    cRingQueue q;
    ASSERT_EQ(q.create(1024, 16), 1);
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(push(q, message(4, uint8_t(i)))) << i;
    EXPECT_FALSE(push(q, message(4, 0)));
    EXPECT_EQ(q.freeBytes(), 0);  // no slot free, though bytes are
    EXPECT_EQ(q.nextSequence(), 15);
    q.dropOldest();
    // Fourteen messages of 4 bytes remain, so 1024 - 56 = 968 bytes are free again once a slot is.
    EXPECT_EQ(q.freeBytes(), 1024 - 14 * 4);
    EXPECT_TRUE(push(q, message(4, 0)));
}

TEST(RingQueue, RefusesWhatDoesNotFitTheFreeBytes) {
    GlobalHeap heap;
    cRingQueue q;
    ASSERT_EQ(q.create(1024, 16), 1);
    ASSERT_TRUE(push(q, message(900, 0)));
    EXPECT_EQ(q.freeBytes(), 124);
    EXPECT_FALSE(push(q, message(200, 0)));
    EXPECT_EQ(q.nextSequence(), 1);
    EXPECT_TRUE(push(q, message(124, 7)));
    EXPECT_EQ(q.freeBytes(), 0);
    EXPECT_EQ(read(q, 1), message(124, 7));
}

TEST(RingQueue, RefusesWholeCapacityAndNegativeMessages) {
    GlobalHeap heap;
    cRingQueue q;
    ASSERT_EQ(q.create(64, 4), 1);
    const std::vector<uint8_t> big = message(100, 0);
    // All 64 bytes are free here, yet a message of exactly that size is refused; 63 is the limit.
    EXPECT_EQ(q.push(big.data(), 64), 0);
    EXPECT_EQ(q.push(big.data(), 65), 0);
    EXPECT_EQ(q.push(big.data(), -1), 0);
    EXPECT_EQ(q.freeBytes(), 64);
    EXPECT_EQ(q.nextSequence(), 0);
    // The largest message that can be given back again.
    EXPECT_EQ(q.push(big.data(), 63), 1);
    EXPECT_EQ(read(q, 0), message(63, 0));
    q.dropOldest();
    EXPECT_EQ(q.freeBytes(), 64);
}

TEST(RingQueue, MessageAcrossTheRingEndReadsAndDropsWhole) {
    GlobalHeap heap;
    cRingQueue q;
    ASSERT_EQ(q.create(100, 8), 1);
    ASSERT_TRUE(push(q, message(60, 0)));
    q.dropOldest();
    ASSERT_TRUE(push(q, message(30, 1)));   // bytes 60..89
    // The write position is 90 of 100, so 10 bytes go at the end and 40 at the start.
    ASSERT_TRUE(push(q, message(50, 2)));   // bytes 90..99 and 0..39
    ASSERT_TRUE(push(q, message(10, 3)));   // bytes 40..49: ends where it may
    EXPECT_EQ(read(q, 2), message(50, 2));
    EXPECT_EQ(read(q, 3), message(10, 3));

    ASSERT_EQ(q.overwrite(2, message(50, 9).data()), 1);
    EXPECT_EQ(read(q, 2), message(50, 9));
    EXPECT_EQ(read(q, 3), message(10, 3));  // the neighbour is untouched
    // Sequence 0 was dropped above, so there is nothing left to overwrite.
    EXPECT_EQ(q.overwrite(0, message(60, 0).data()), 0);

    q.dropOldest();
    q.dropOldest();
    // Sequences 1 and 2 held 30 + 50 bytes; only the 10 of sequence 3 are still in use.
    EXPECT_EQ(q.freeBytes(), 90);
    q.dropOldest();
    EXPECT_EQ(q.freeBytes(), 100);
    q.dropOldest();  // empty: nothing happens
    // Four messages were pushed, so 4 is the next number to be given out; a drop on the empty
    // queue must not move past it.
    EXPECT_EQ(q.oldestSequence(), 4);
}

TEST(RingQueue, SequenceNumbersFollowDropsAndClear) {
    GlobalHeap heap;
    cRingQueue q;
    ASSERT_EQ(q.create(256, 8), 1);
    for (uint8_t i = 0; i < 3; ++i) ASSERT_TRUE(push(q, message(5, i)));
    q.dropOldest();
    q.dropOldest();
    EXPECT_EQ(read(q, 0), kAbsent);
    EXPECT_EQ(read(q, 1), kAbsent);
    EXPECT_EQ(read(q, 2), message(5, 2));
    EXPECT_EQ(read(q, 3), kAbsent);
    EXPECT_EQ(read(q, -1), kAbsent);

    q.clear();
    EXPECT_EQ(q.freeBytes(), 256);
    ASSERT_TRUE(push(q, message(5, 8)));
    EXPECT_EQ(q.nextSequence(), 1);
    EXPECT_EQ(read(q, 0), message(5, 8));
}

TEST(RingQueue, GetNeedsARoomyBuffer) {
    GlobalHeap heap;
    cRingQueue q;
    ASSERT_EQ(q.create(256, 8), 1);
    ASSERT_TRUE(push(q, message(10, 1)));
    uint8_t buffer[10] = {};
    int32_t length = 9;
    EXPECT_EQ(q.get(0, buffer, length), 0);
    // The length goes in as the buffer's size and comes out as the message's; a refusal changes
    // neither it nor the buffer.
    EXPECT_EQ(length, 9);
    EXPECT_EQ(buffer[0], 0);
    length = 10;
    EXPECT_EQ(q.get(0, buffer, length), 1);
    EXPECT_EQ(buffer[9], 10);
}

TEST(RingQueue, ZeroLengthMessageIsHeldAndDropped) {
    GlobalHeap heap;
    cRingQueue q;
    ASSERT_EQ(q.create(64, 4), 1);
    // Such a message takes a slot and a sequence number but no bytes, so a null pointer is
    // accepted for it.
    ASSERT_EQ(q.push(nullptr, 0), 1);
    int32_t length = 0;
    EXPECT_EQ(q.get(0, nullptr, length), 1);
    EXPECT_EQ(length, 0);
    q.dropOldest();
    EXPECT_EQ(q.oldestSequence(), 1);
    EXPECT_EQ(q.freeBytes(), 64);
}

TEST(RingQueue, CreateChecksItsSizesAndReleaseGivesTheRingsBack) {
    GlobalHeap heap;
    cRingQueue q;
    for (auto [capacity, slots] : {std::pair{1024, 12}, {1024, 0}, {0, 16}, {-5, 16}, {64, -4}}) {
        EXPECT_EQ(q.create(capacity, slots), 0) << capacity << " " << slots;
        EXPECT_EQ(q.freeBytes(), 0);
        EXPECT_EQ(q.push("x", 1), 0);
    }
    EXPECT_EQ(heap.blocksInUse(), 0);
    ASSERT_EQ(q.create(1024, 16), 1);
    EXPECT_EQ(heap.blocksInUse(), 2);
    q.release();
    EXPECT_EQ(heap.blocksInUse(), 0);
    EXPECT_EQ(q.push("x", 1), 0);
}

}  // namespace

// Fuzz target: the ring queue driven by random operations against a plain
// model (a list of the messages held and the sequence of the oldest).
// Input: capacity and slot bytes, then operations.
#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "base/ring_queue.h"
#include "fuzz_support.h"

namespace {

// Sequences are consecutive, so only the oldest is stored: with oldest 5 and 3 messages held,
// those are 5, 6 and 7, and next() is 8.
struct tModel {
    int32_t capacity = 0;
    int32_t slots = 0;
    int32_t oldest = 0;
    int32_t bytesHeld = 0;
    std::deque<std::vector<uint8_t>> messages;

    int32_t next() const { return oldest + int32_t(messages.size()); }
    // A single message must stay below the capacity, though several together may reach it: with
    // capacity 10 and 4 slots, 10 bytes are refused even when empty, but 9 and then 1 fit. One
    // slot stays unused, so a queue of 1 slot takes nothing.
    bool fits(int32_t length) const {
        return length >= 0 && length < capacity && length <= capacity - bytesHeld &&
               int32_t(messages.size()) < slots - 1;
    }
    // With the slots used up no byte counts as free, whatever capacity remains.
    int32_t freeBytes() const { return int32_t(messages.size()) == slots - 1 ? 0 : capacity - bytesHeld; }
};

// Every message the model holds reads back, and nothing else does.
void checkAll(const cRingQueue& queue, const tModel& model) {
    FUZZ_CHECK(queue.nextSequence() == model.next() && queue.oldestSequence() == model.oldest);
    FUZZ_CHECK(queue.freeBytes() == model.freeBytes());
    std::vector<uint8_t> buffer(size_t(model.capacity) + 1);
    for (size_t i = 0; i < model.messages.size(); ++i) {
        // get takes the buffer size in and gives the message length out through the same variable,
        // so it is set anew each round.
        int32_t length = int32_t(buffer.size());
        FUZZ_CHECK(queue.get(model.oldest + int32_t(i), buffer.data(), length) == 1);
        FUZZ_CHECK(length == int32_t(model.messages[i].size()));
        // An empty message may have a null data pointer, which memcmp must not be given.
        FUZZ_CHECK(length == 0 || std::memcmp(buffer.data(), model.messages[i].data(), size_t(length)) == 0);
    }
    int32_t length = int32_t(buffer.size());
    FUZZ_CHECK(queue.get(model.next(), buffer.data(), length) == 0);
    FUZZ_CHECK(queue.get(model.oldest - 1, buffer.data(), length) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzzStartHeap();
    tModel model;
    model.capacity = 1 + data[0] % 200;
    model.slots = 1 << (data[1] % 6);
    cRingQueue queue;
    FUZZ_CHECK(queue.create(model.capacity, model.slots) == 1);
    FUZZ_CHECK(queue.create(model.capacity, 3 * model.slots) == 0);  // not a power of two
    FUZZ_CHECK(queue.create(model.capacity, model.slots) == 1);

    size_t at = 2;
    while (at < size) {
        const uint8_t op = data[at++];
        // For example, op 0x29 is a push (0x29 & 3 = 1) of 10 bytes (0x29 >> 2).
        const int32_t length = op >> 2;  // 0..63, a fill byte follows
        const uint8_t fill = at < size ? data[at++] : 0;
        switch (op & 3) {
        case 0:
        case 1: {
            const std::vector<uint8_t> message(size_t(length), fill);
            const bool fits = model.fits(length);
            FUZZ_CHECK(queue.push(message.data(), length) == (fits ? 1 : 0));
            if (fits) {
                model.messages.push_back(message);
                model.bytesHeld += length;
            }
            break;
        }
        case 2:
            // Called on an empty queue too, where it must change nothing, not even the oldest
            // sequence.
            queue.dropOldest();
            if (!model.messages.empty()) {
                model.bytesHeld -= int32_t(model.messages.front().size());
                model.messages.pop_front();
                ++model.oldest;
            }
            break;
        default: {
            // Overwrite message `fill` places from the oldest (held or not).
            const int32_t sequence = model.oldest + fill % 8;
            const size_t i = size_t(sequence - model.oldest);
            // overwrite takes no length, so the source is as long as the capacity, which covers
            // the longest message that can be held.
            const std::vector<uint8_t> bytes(size_t(model.capacity), uint8_t(op));
            const bool held = i < model.messages.size();
            FUZZ_CHECK(queue.overwrite(sequence, bytes.data()) == (held ? 1 : 0));
            if (held) std::fill(model.messages[i].begin(), model.messages[i].end(), op);
            // Only op 0xFF gets here; clearing also restarts the sequences at 0.
            if (length == 63) {
                queue.clear();
                model.oldest = 0;
                model.bytesHeld = 0;
                model.messages.clear();
            }
        }
        }
        // Checking after each operation stops the run at the one that first broke the match.
        checkAll(queue, model);
    }
    return 0;
}

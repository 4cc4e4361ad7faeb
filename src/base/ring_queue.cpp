#include "base/ring_queue.h"

#include <cstring>

#include "base/memory_heap.h"

namespace {

// A message of `length` bytes at `start` lies in at most two runs of the
// ring: up to its end, then on from its beginning. `copy(ringAt, messageAt,
// bytes)` is called for each.
template <class Copy>
void forEachRun(int32_t capacity, int32_t start, int32_t length, Copy copy) {
    const int32_t first = length < capacity - start ? length : capacity - start;
    if (first > 0) copy(start, 0, first);
    if (length > first) copy(0, first, length - first);
}

void copyIn(uint8_t* ring, int32_t capacity, int32_t start, const void* bytes, int32_t length) {
    const auto* src = static_cast<const uint8_t*>(bytes);
    forEachRun(capacity, start, length,
               [&](int32_t at, int32_t from, int32_t n) { std::memcpy(ring + at, src + from, size_t(n)); });
}

void copyOut(const uint8_t* ring, int32_t capacity, int32_t start, void* buffer, int32_t length) {
    auto* dst = static_cast<uint8_t*>(buffer);
    forEachRun(capacity, start, length,
               [&](int32_t at, int32_t to, int32_t n) { std::memcpy(dst + to, ring + at, size_t(n)); });
}

}  // namespace

int cRingQueue::create(int32_t capacity, int32_t slots) {
    release();
    if (capacity <= 0 || slots <= 0 || (slots & (slots - 1)) != 0 || slots > 2147483647 / 4)
        return 0;
    ring_ = static_cast<uint8_t*>(memoryHeap.alloc(capacity));
    offsets_ = static_cast<int32_t*>(memoryHeap.alloc(slots * 4));
    if (!ring_ || !offsets_) {
        release();
        return 0;
    }
    capacity_ = capacity;
    slotMask_ = slots - 1;
    clear();
    return 1;
}

void cRingQueue::release() {
    memoryHeap.free(ring_);
    memoryHeap.free(offsets_);
    ring_ = nullptr;
    offsets_ = nullptr;
    head_ = tail_ = nextSeq_ = oldestSeq_ = slotMask_ = capacity_ = free_ = 0;
}

void cRingQueue::clear() {
    head_ = tail_ = 0;
    nextSeq_ = oldestSeq_ = 0;
    free_ = capacity_;
    if (offsets_) offsets_[0] = 0;
}

void cRingQueue::restartAt(int32_t firstSequence) {
    clear();
    nextSeq_ = oldestSeq_ = firstSequence;
}

// A message as long as the ring would start and end at the same offset and
// read back as empty, so its bytes could never be given back: lengths must
// stay below the capacity.
int cRingQueue::push(const void* bytes, int32_t length) {
    if (!ring_ || length < 0 || length >= capacity_ || free_ < length) return 0;
    if (length > 0 && !bytes) return 0;
    if (((head_ + 1) & slotMask_) == tail_) return 0;
    const int32_t start = offsets_[head_];
    copyIn(ring_, capacity_, start, bytes, length);
    int32_t end = start + length;
    if (end >= capacity_) end -= capacity_;
    head_ = (head_ + 1) & slotMask_;
    offsets_[head_] = end;
    free_ -= length;
    nextSeq_ += 1;
    return 1;
}

void cRingQueue::dropOldest() {
    if (tail_ == head_) return;
    free_ += sizeOf(tail_);
    tail_ = (tail_ + 1) & slotMask_;
    oldestSeq_ += 1;
}

bool cRingQueue::holds(int32_t sequence) const {
    return ring_ && sequence >= oldestSeq_ && sequence < nextSeq_;
}

int32_t cRingQueue::slotOf(int32_t sequence) const {
    return (tail_ + (sequence - oldestSeq_)) & slotMask_;
}

// The length of the message in `slot`: up to the next slot's offset, across
// the end of the byte ring when that offset lies before its own.
int32_t cRingQueue::sizeOf(int32_t slot) const {
    const int32_t size = offsets_[(slot + 1) & slotMask_] - offsets_[slot];
    return size < 0 ? size + capacity_ : size;
}

int cRingQueue::get(int32_t sequence, void* buffer, int32_t& length) const {
    if (!holds(sequence)) return 0;
    const int32_t slot = slotOf(sequence);
    const int32_t size = sizeOf(slot);
    if (length < size || (size > 0 && !buffer)) return 0;
    copyOut(ring_, capacity_, offsets_[slot], buffer, size);
    length = size;
    return 1;
}

int cRingQueue::overwrite(int32_t sequence, const void* bytes) {
    if (!holds(sequence)) return 0;
    const int32_t slot = slotOf(sequence);
    const int32_t size = sizeOf(slot);
    if (size > 0 && !bytes) return 0;
    copyIn(ring_, capacity_, offsets_[slot], bytes, size);
    return 1;
}

int32_t cRingQueue::freeBytes() const {
    if (((head_ + 1) & slotMask_) == tail_) return 0;
    return free_;
}

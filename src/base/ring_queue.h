// A bounded history of variable-length messages addressed by absolute
// sequence number: a byte ring for the contents and a power-of-two ring of
// start offsets. Appending never overwrites; the owner drops the oldest.
#pragma once
#include <cstdint>

class cRingQueue {
public:
    cRingQueue() = default;
    ~cRingQueue() { release(); }
    cRingQueue(const cRingQueue&) = delete;
    cRingQueue& operator=(const cRingQueue&) = delete;

    int create(int32_t capacity, int32_t slots);
    // 0 (nothing changed) when the message does not fit, no slot is free, or
    // its length is negative or not below the byte capacity.
    int push(const void* bytes, int32_t length);
    void dropOldest();
    void clear();
    // Empties the queue; the next item pushed gets `firstSequence`.
    void restartAt(int32_t firstSequence);
    int get(int32_t sequence, void* buffer, int32_t& length) const;
    int overwrite(int32_t sequence, const void* bytes);
    int32_t freeBytes() const;
    void release();

    int32_t nextSequence() const { return nextSeq_; }
    int32_t oldestSequence() const { return oldestSeq_; }

private:
    bool holds(int32_t sequence) const;
    int32_t slotOf(int32_t sequence) const;
    int32_t sizeOf(int32_t slot) const;

    uint8_t* ring_ = nullptr;
    int32_t* offsets_ = nullptr;
    int32_t head_ = 0;
    int32_t tail_ = 0;
    int32_t nextSeq_ = 0;
    int32_t oldestSeq_ = 0;
    int32_t slotMask_ = 0;
    int32_t capacity_ = 0;
    int32_t free_ = 0;
};

// System commands of this machine waiting behind the pending slot for a later pass.
#pragma once
#include <cstdint>

#include "battle/commands/command_messages.h"

// The pending slot carries one system command a pass. A second command of
// another code placed in the same pass waits here and takes the slot on a
// later pass, so it meets the same filter and the same limit of unconfirmed
// blocks as the first. Local to this machine: never part of the world.
class cWaitingCommands {
public:
    static constexpr int32_t kCapacity = 8;

    // Into the slot when it is free or holds the same code; else behind the
    // commands already waiting. False when the command is malformed in length
    // or the queue is full (the command is refused).
    bool place(tSystemMsg& slot, const uint8_t* command, int32_t length);
    // Moves the oldest waiting command into the slot once the slot is empty.
    void refill(tSystemMsg& slot);
    void clear() {
        count_ = 0;
        refusalLogged_ = false;
    }
    int32_t count() const { return count_; }

private:
    tSystemMsg queue_[kCapacity] = {};
    int32_t count_ = 0;
    bool refusalLogged_ = false;  // a full queue is logged once
};

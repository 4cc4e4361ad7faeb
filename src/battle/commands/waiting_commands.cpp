// System commands of this machine waiting behind the pending slot for a later pass.
#include "battle/commands/waiting_commands.h"

#include <cstring>

#include "base/log_file.h"

// Commands leave in the order they came: place tries the slot only while nothing waits, so a
// newcomer cannot overtake, and refill takes queue_[0] and shifts the rest down. A first byte of 0
// marks the slot empty.
bool cWaitingCommands::place(tSystemMsg& slot, const uint8_t* command, int32_t length) {
    if (!command || length < 1 || length > kSystemMsgBytes) return false;
    if (count_ == 0 && placeInSlot(slot, command, length)) return true;
    if (count_ >= kCapacity) {
        if (!refusalLogged_) logLine("System command %d refused: %d commands already wait to be sent\n", int(command[0]), int(count_));
        refusalLogged_ = true;
        return false;
    }
    tSystemMsg& entry = queue_[count_++];
    // A reused entry may still hold a longer command's tail.
    std::memset(entry.bytes, 0, sizeof entry.bytes);
    std::memcpy(entry.bytes, command, size_t(length));
    return true;
}

void cWaitingCommands::refill(tSystemMsg& slot) {
    if (count_ == 0 || slot.bytes[0] != 0) return;
    slot = queue_[0];
    for (int32_t i = 1; i < count_; ++i) queue_[i - 1] = queue_[i];
    --count_;
}

// The road of this machine's system commands into the interface's pending slot.
#include "battle/commands/system_command_road.h"

#include "battle/commands/bat_info.h"
#include "battle/commands/command_messages.h"
#include "battle/commands/multi.h"

bool placeSystemCommand(const uint8_t* command, int32_t length) {
    if (!interf) return false;
    // Without a command layer there is no later pass to wait for: the slot alone.
    if (!multi) return placeInSlot(interf->pendingSystemCommand, command, length);
    return multi->placeSystemCommand(interf->pendingSystemCommand, command, length);
}

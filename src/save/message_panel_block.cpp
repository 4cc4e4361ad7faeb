// The message page's saved-game block: who receives chat.
#include "battle/panels/message_panel.h"

#include <cstring>
#include <memory>
#include <vector>

#include "save/save_fields.h"
#include "world/player_table.h"

// The eight recipient flags, one byte per player.
bool cMessagePanel::saveBlock(cSaveBody& out) const {
    out.bytes.bytes(recipient_, sizeof recipient_);
    return true;
}

bool cMessagePanel::checkBlock(tSaveCursor& in) const {
    uint8_t flags[8];
    if (!in.bytes(flags, sizeof flags)) return in.refuse("the recipient flags are cut short");
    for (size_t p = 0; p < sizeof flags; ++p)
        if (flags[p] > 1) return in.refuseOutside(savedItem("recipient", p), flags[p], 0, 1);
    return true;
}

// Humans keep their stored choice; nobody chats to a computer player, so its
// flag is cleared whatever the save says.
bool cMessagePanel::loadBlock(tSaveCursor& in) {
    uint8_t flags[8];
    if (!in.bytes(flags, sizeof flags)) return false;
    initRecipients();
    const int32_t count = players ? players->count() : 0;
    for (int32_t p = 0; p < count && p < 8; ++p) {
        const tPlayerInfo* info = players->info(p);
        if (info && info->kind == PLKIND_HUMAN) recipient_[p] = flags[p];
        else if (!isLocalPlayer(p)) recipient_[p] = 0;
    }
    return true;
}

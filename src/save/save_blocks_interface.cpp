// The interface blocks over the running battle's objects.
#include "save/save_blocks_interface.h"

#include <cstring>
#include <memory>

#include "battle/commands/battle_clock.h"
#include "battle/frame/frame_buttons.h"
#include "battle/panels/message_boxes.h"
#include "battle/panels/message_history.h"
#include "battle/screen/message_lines.h"
#include "battle/panels/message_panel.h"
#include "battle/panels/status_box.h"

namespace {

// The owner writes into a body of its own; the save's body then grows once
// by exactly the block.
template <class T>
bool saveInterfaceOwner(const T* owner, cSaveBody& out) {
    std::unique_ptr<T> empty;
    if (!owner) owner = (empty = std::make_unique<T>()).get();
    cSaveBody block;
    // The order matters: the block must be complete before its size can be reserved. If the owner
    // fails, out has not been touched yet, and if the reserve fails, nothing is appended.
    if (!owner->saveBlock(block) || !out.reserve(block.used())) return false;
    out.bytes.bytes(block.bytes.data());
    return true;
}

// Takes the owner as const, so a check runs on the live object without loading into it. A battle
// without the object still checks the bytes, against a newly built one.
template <class T>
bool checkInterfaceOwner(const T* owner, tSaveCursor& in) {
    std::unique_ptr<T> empty;
    if (!owner) owner = (empty = std::make_unique<T>()).get();
    // The owner's verdict alone is not enough: the cursor must also still be good, so a block that
    // runs past the end of the body is refused.
    return owner->checkBlock(in) && in.ok();
}

// Without the object the block is only read past.
template <class T>
bool loadInterfaceOwner(T* owner, tSaveCursor& in) {
    // Receives the block's data when there is no live object and is destroyed on return. What
    // stays is the cursor's new position, which the next block's load starts from.
    std::unique_ptr<T> scratch;
    if (!owner) owner = (scratch = std::make_unique<T>()).get();
    return owner->loadBlock(in) && in.ok();
}

constexpr size_t kBookmarkBytes = sizeof cameraBookmarks;
// The block's length is part of the file format. With one byte more in the array, the check would
// step over nine bytes of a save that holds eight, and block 9 would start one byte late.
static_assert(kBookmarkBytes == 8);

}  // namespace

// Copies the array as it lies in memory, so its element type and order are part of the file format
// too.
bool saveBookmarkBlock(cSaveBody& out) {
    if (!out.reserve(kBookmarkBytes)) return false;
    out.bytes.bytes(cameraBookmarks, kBookmarkBytes);
    return true;
}

// The bookmark values are not examined here; the cursor just moves on by the same eight bytes that
// the load takes.
bool checkBookmarkBlock(tSaveCursor& in) { return in.skip(kBookmarkBytes); }

bool loadBookmarkBlock(tSaveCursor& in) { return in.bytes(cameraBookmarks, kBookmarkBytes); }

bool saveMessageBoxBlock(cSaveBody& out) { return saveInterfaceOwner(messageBoxes, out); }
bool checkMessageBoxBlock(tSaveCursor& in) { return checkInterfaceOwner(messageBoxes, in); }
bool loadMessageBoxBlock(tSaveCursor& in) { return loadInterfaceOwner(messageBoxes, in); }

bool saveRecipientBlock(cSaveBody& out) { return saveInterfaceOwner(messagePanel, out); }
bool checkRecipientBlock(tSaveCursor& in) { return checkInterfaceOwner(messagePanel, in); }
bool loadRecipientBlock(tSaveCursor& in) { return loadInterfaceOwner(messagePanel, in); }

bool saveMessageLineBlock(cSaveBody& out) { return saveInterfaceOwner(messageLines, out); }
bool checkMessageLineBlock(tSaveCursor& in) { return checkInterfaceOwner(messageLines, in); }
bool loadMessageLineBlock(tSaveCursor& in) { return loadInterfaceOwner(messageLines, in); }

bool saveHistoryBlock(cSaveBody& out) { return saveInterfaceOwner(messageHistory, out); }
bool checkHistoryBlock(tSaveCursor& in) { return checkInterfaceOwner(messageHistory, in); }
bool loadHistoryBlock(tSaveCursor& in) { return loadInterfaceOwner(messageHistory, in); }

bool saveClockBlock(cSaveBody& out) { return saveInterfaceOwner(battleClock, out); }
bool checkClockBlock(tSaveCursor& in) { return checkInterfaceOwner(battleClock, in); }
bool loadClockBlock(tSaveCursor& in) { return loadInterfaceOwner(battleClock, in); }

bool saveStatusBoxBlock(cSaveBody& out) { return saveInterfaceOwner(statusBox, out); }
bool checkStatusBoxBlock(tSaveCursor& in) { return checkInterfaceOwner(statusBox, in); }
bool loadStatusBoxBlock(tSaveCursor& in) { return loadInterfaceOwner(statusBox, in); }

// The number and name in a row are what the log and the refusal messages show. The row is const,
// so it needs the header's extern declaration to be visible to the block table in another file.
const tSaveBlockEntry kBookmarkSaveBlock = {8, "camera bookmarks", saveBookmarkBlock, checkBookmarkBlock, loadBookmarkBlock};
const tSaveBlockEntry kMessageBoxSaveBlock = {11, "message boxes", saveMessageBoxBlock, checkMessageBoxBlock,
                                              loadMessageBoxBlock};
const tSaveBlockEntry kRecipientSaveBlock = {15, "message recipients", saveRecipientBlock, checkRecipientBlock,
                                             loadRecipientBlock};
const tSaveBlockEntry kMessageLineSaveBlock = {16, "message lines", saveMessageLineBlock, checkMessageLineBlock,
                                               loadMessageLineBlock};
const tSaveBlockEntry kHistorySaveBlock = {17, "message history", saveHistoryBlock, checkHistoryBlock, loadHistoryBlock};
const tSaveBlockEntry kClockSaveBlock = {18, "battle clock", saveClockBlock, checkClockBlock, loadClockBlock};
const tSaveBlockEntry kStatusBoxSaveBlock = {26, "status box", saveStatusBoxBlock, checkStatusBoxBlock,
                                             loadStatusBoxBlock};

// The saved-game blocks of the battle screen's interface objects: the camera
// bookmarks, the message boxes, the message page's recipients, the message
// lines, the message history, the battle clock and the status box. Each acts
// on the running battle's object; a battle without one (a headless run)
// writes the object's empty state and reads past the block.
#pragma once
#include "save/save_block.h"

bool saveBookmarkBlock(cSaveBody& out);
bool checkBookmarkBlock(tSaveCursor& in);
bool loadBookmarkBlock(tSaveCursor& in);

bool saveMessageBoxBlock(cSaveBody& out);
bool checkMessageBoxBlock(tSaveCursor& in);
bool loadMessageBoxBlock(tSaveCursor& in);

bool saveRecipientBlock(cSaveBody& out);
bool checkRecipientBlock(tSaveCursor& in);
bool loadRecipientBlock(tSaveCursor& in);

bool saveMessageLineBlock(cSaveBody& out);
bool checkMessageLineBlock(tSaveCursor& in);
bool loadMessageLineBlock(tSaveCursor& in);

bool saveHistoryBlock(cSaveBody& out);
bool checkHistoryBlock(tSaveCursor& in);
bool loadHistoryBlock(tSaveCursor& in);

bool saveClockBlock(cSaveBody& out);
bool checkClockBlock(tSaveCursor& in);
bool loadClockBlock(tSaveCursor& in);

bool saveStatusBoxBlock(cSaveBody& out);
bool checkStatusBoxBlock(tSaveCursor& in);
bool loadStatusBoxBlock(tSaveCursor& in);

extern const tSaveBlockEntry kBookmarkSaveBlock;     // 8
extern const tSaveBlockEntry kMessageBoxSaveBlock;   // 11
extern const tSaveBlockEntry kRecipientSaveBlock;    // 15
extern const tSaveBlockEntry kMessageLineSaveBlock;  // 16
extern const tSaveBlockEntry kHistorySaveBlock;      // 17
extern const tSaveBlockEntry kClockSaveBlock;        // 18
extern const tSaveBlockEntry kStatusBoxSaveBlock;    // 26

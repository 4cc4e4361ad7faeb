// The rows of the player's saved games, as both load pages show them: the
// menu's Load game and the battle's load page take this one list, and say
// in one form why a chosen row's save is refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct tSaveRow {
    std::string text;       // what the row shows
    std::string shownName;  // the header's name; for a damaged file its name without the suffix
    std::string fileName;   // the file's own name, the only name that reaches it again
    bool damaged = false;   // the header cannot be read
};

// The saves of `folder` of one kind (single player or not), in file-name
// order, damaged files included. A row names its file ("NAME (FILE.SAV)")
// when the header's name alone would not tell it apart: another row shows
// the same name in any letter case. A damaged file shows its file name
// followed by " (damaged)".
std::vector<tSaveRow> saveRows(const std::string& folder, int32_t singlePlayer);

// What a load page says when the save of `file` is refused: the page's own
// text of the refusal, then the file and the reason ("TEXT FILE.SAV: why").
std::string refusedLoadText(const char* refused, const std::string& file, const std::string& why);

// The reason given for a save whose map is not installed.
extern const char* const kSaveMapMissingReason;

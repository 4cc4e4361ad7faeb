// cLabPanel: the local player's side of the research tree. The research lists
// a selected laboratory shows (one per lab kind, five rows at a time, with a
// scroll bar), the rows' remaining times and credits, the command lists of
// the laboratory's pages, and the help texts of every command button (with
// prices, or naming the missing research).
//
// Nothing here changes synchronised state: the lists belong to this
// machine's view, and the orders that a row gives leave through the command
// road. Ids from the lists index the research tree, which checks them.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t kLabKinds = 2;
constexpr int32_t kLabListCapacity = 256;
constexpr int32_t kLabRows = 5;
// The list's hotspots: five rows, scroll up, scroll down, the bar.
constexpr int kLabFirstRow = 319;
constexpr int kLabScrollUp = 324;
constexpr int kLabScrollDown = 325;
constexpr int kLabScrollBar = 326;
// The unit-type filter that lists every open research.
constexpr int32_t kEveryUnitType = 0xFFFF;
// Most commands a laboratory's page lists.
constexpr int kLabCommandsMax = 16;

class cLabPanel {
public:
    cLabPanel() { reset(); }
    // Empty lists, no filter, no row texts (battle set-up and game load).
    void reset();

    // --- the research list of a lab kind (0, 1) ---
    // Lists, in id order, the researches of the kind the local player has
    // allowed: every open one for kEveryUnitType, else those naming the unit
    // type (completed ones included). Scroll and thumb go back to the top.
    void buildResearchList(int32_t unitType, int32_t kind);
    // The visible researches' list texts become the texts of the row hotspots.
    void refreshListRows(int32_t kind);
    void scrollListDown(int32_t kind);
    void scrollListUp(int32_t kind);
    // Scrolls one row at a time to the position `percent` of the bar, then
    // puts the thumb's centre at `cursorOffset` pixels into the bar.
    void dragListThumb(int32_t kind, int percent, int cursorOffset);
    void updateScrollThumbs();
    // The rows' remaining times for the lab's kind, "h:mm:ss" or "mm:ss".
    void refreshRemainingTimes(uint16_t lab);

    // Credits still to pay for the research and each of its open allowed
    // prerequisites, at the lab owner's progress; `count` gets how many.
    int32_t remainingCreditsWithPrerequisites(int32_t research, uint16_t lab, int32_t* count) const;

    // --- command lists (out holds kLabCommandsMax) ---
    // The page of interface mode `mode` (8..14) for the selected laboratory.
    int getLabCommands(uint16_t lab, int32_t mode, uint16_t* out) const;
    // The commands a laboratory shows while it researches.
    int getLabFixedCommands(uint16_t lab, uint16_t* out) const;
    // The single unit type of upgrade commands 441..490, kEveryUnitType for
    // 440, 0 for any other command.
    static int32_t commandUnitKind(int32_t command);

    // The help texts of the command buttons for a set of players (8 bytes,
    // non-zero for a member): prices when a member meets a command's research
    // requirements, else what is missing.
    void refreshButtonTexts(const uint8_t* playerSet);
    // The text refreshButtonTexts gives command `command` whose current text
    // is `current`.
    std::string buttonText(int32_t command, const char* current, const uint8_t* playerSet) const;

    // --- state ---
    int32_t listCount(int32_t kind) const { return validKind(kind) ? count_[kind] : 0; }
    int32_t listScroll(int32_t kind) const { return validKind(kind) ? scroll_[kind] : 0; }
    int32_t thumbPos(int32_t kind) const { return validKind(kind) ? thumb_[kind] : 0; }
    // The research at list position i, -1 outside the list.
    int32_t entry(int32_t kind, int32_t i) const;
    const std::string& rowTime(int row) const { return rowTimes_[row < 0 || row >= kLabRows ? 0 : row]; }
    int32_t listUnitType() const { return unitType_; }
    void setListUnitType(int32_t unitType) { unitType_ = unitType; }
    // The upgrade page (9..12) last opened, 8 for none.
    int32_t upgradePage() const { return upgradePage_; }
    void setUpgradePage(int32_t page) { upgradePage_ = page; }

private:
    static bool validKind(int32_t kind) { return kind == 0 || kind == 1; }
    void scrolled(int32_t kind);
    int32_t thumbFor(int32_t kind) const;

    int32_t count_[kLabKinds];
    int32_t scroll_[kLabKinds];
    int32_t thumb_[kLabKinds];
    int32_t entries_[kLabKinds][kLabListCapacity];
    std::string rowTimes_[kLabRows];
    int32_t unitType_ = kEveryUnitType;
    int32_t upgradePage_ = 8;
};

extern cLabPanel* labPanel;

// The kind of a laboratory (its type's side, 0 or 1); -1 for an id that is
// no live laboratory.
int32_t labKindOf(uint16_t lab);
// A time in turns as the list shows it: "h:mm:ss" from 18000 turns (an
// hour at five turns a second) up, else "mm:ss".
std::string formatResearchTime(int32_t turns);
// Credits as the list shows them: "12 345" from 1000 up, else "999".
std::string formatResearchCredits(int32_t credits);

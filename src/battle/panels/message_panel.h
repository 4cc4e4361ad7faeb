// The message page of the side panel (interface mode 15): the last lines of
// the message history with a scroll bar, the buttons that choose who
// receives the next chat line (allies, neutrals, enemies, or each other
// human), and the message line whose confirmed text goes through the
// console. This machine's own view: nothing here reaches the simulation.
#pragma once
#include <cstdint>

class cSaveBody;
struct tSaveCursor;

enum : int32_t {
    MSGBTN_ALLIES = 260,
    MSGBTN_NEUTRALS = 261,
    MSGBTN_ENEMIES = 262,
    MSGBTN_SCROLL_UP = 263,
    MSGBTN_SCROLL_DOWN = 264,
    MSGBTN_SCROLL_BAR = 265,
    MSGBTN_FIRST_HUMAN = 266,  // 266 + k: entry k of the other humans
    MSGBTN_LINE = 273,
};
constexpr int32_t kMessageOthers = 7;
constexpr uint16_t kMessageFrameColour = 0x6B2B;

class cMessagePanel {
public:
    // Battle start and after a load: every human still in the battle
    // receives; the others than the local player are listed.
    void initRecipients();
    // The recipient buttons' texts ("%s & %s" for a shared player).
    void refreshNames();
    // Every frame in any mode: humans who left lose their button.
    void update();
    // Mode 15's input of this frame.
    void handleInput();
    void enter();
    void leave();
    // After a display-mode change or a reload.
    void layout();
    void draw();

    // The chat recipient mask: bit p for every player p that receives.
    uint8_t recipientMask() const;
    bool receives(int32_t player) const { return player >= 0 && player < 8 && recipient_[player] != 0; }
    int32_t otherCount() const { return otherCount_; }
    int32_t other(int32_t k) const { return k >= 0 && k < otherCount_ ? others_[k] : -1; }
    int32_t thumbY() const { return thumbY_; }
    const char* buttonText(int32_t k) const { return k >= 0 && k < kMessageOthers ? names_[k] : ""; }

    // The saved-game block (defined with the save library, which sits above
    // this one): written whole, checked without changing anything,
    // then loaded (see save/save_block.h).
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);

private:
    bool stillChatting(int32_t player) const;
    void chooseByRelation(uint8_t relation, bool includeLocal);
    void click(int32_t hotspot);
    void placeThumb();
    void thumbToCursor();
    void confirmLine();
    void showButtons(bool shown);
    int32_t trackEnd() const;

    uint8_t recipient_[8] = {};
    uint8_t others_[8] = {};
    int32_t otherCount_ = 0;
    uint16_t frameColour_ = kMessageFrameColour;
    int32_t historySeen_ = 0;
    int32_t thumbY_ = 0;
    char names_[kMessageOthers][68] = {};
};

// The running battle's message page; null outside a battle.
extern cMessagePanel* messagePanel;

// The battle's message boxes: a queue of 16 boxes, shown one at a time in a
// panel that slides in over the map, answered through lockstep commands that
// carry the box's serial so every machine applies an answer once.
#pragma once
#include <cstdint>

class cSaveBody;
struct tSaveCursor;

constexpr int kMessageBoxSlots = 16;
constexpr int kBoxLines = 5;
constexpr int kBoxLineBytes = 256;
constexpr int kBoxTitleBytes = 64;
constexpr int kBoxTextBytes = 800;
constexpr int kBoxButtons = 12;
constexpr int32_t kNoCountdown = 0xFFFF;

enum BoxKind : int32_t {
    BOX_SCRIPT = 0,
    BOX_RESEARCH_DONE = 1,
    BOX_BUILT = 2,
    BOX_IDLE_LAB = 3,
    BOX_SPY_TEXT = 4,
    BOX_SPY_REPORT = 5,
    BOX_SPY_LAST = 10,
    BOX_RESULT = 11,
};
enum BoxState : int32_t { BOXST_IDLE, BOXST_OPENING, BOXST_SLIDING_IN, BOXST_OPEN, BOXST_CLOSING, BOXST_SLIDING_OUT };
// Buttons (hotspots) of the boxes.
enum : int32_t {
    BOXBTN_RESEARCH = 353,
    BOXBTN_AUTO_RESEARCH = 354,
    BOXBTN_GO_TO_LAB = 355,
    BOXBTN_CLOSE = 356,
    BOXBTN_GO_TO_CENTRE = 357,
    BOXBTN_CHOICE_A = 358,
    BOXBTN_CHOICE_B = 359,
    BOXBTN_FIRST_ALLY = 360,
};

struct tMessageBox {
    int32_t serial = 0;
    int32_t titleX = 0;
    char title[kBoxTitleBytes] = {};
    char text[kBoxTextBytes] = {};  // the composed body before wrapping
    char lines[kBoxLines][kBoxLineBytes] = {};
    int32_t lineCount = 0;
    int32_t wrapWidth = 0;
    int32_t buttons[kBoxButtons] = {};
    int32_t buttonCount = 0;
    int32_t choiceA = 0, choiceB = 0;
    int32_t answerKind = 0;  // 0 close only, 1 one choice, 2 two choices
    int32_t kind = 0;
    int32_t picture = 0;
    uint16_t object = 0;
    int32_t research = -1;   // the suggested or reported research, -1 none
    int32_t countdown = kNoCountdown;
    uint8_t shown = 0;
    int32_t value = 0;       // what the poster reported (spy results)
    // The report on the spied player (kind 5): its name, credits and counts,
    // and the players allied with it, each with an ally button 360 + player.
    int32_t spied = -1;
    char spiedName[72] = {};
    int32_t spiedCredits = 0, spiedUnits = 0, spiedBuildings = 0;
    int32_t allies[8] = {};
    int32_t allyCount = 0;
};

// What the queue reaches outside itself; tests replace the measure and the
// command sink, the game leaves them to the font library and `interf`.
struct tMessageBoxServices {
    int (*textWidth)(int font, const char* text) = nullptr;
    // A command for the send road (`bytes` as the pending system command).
    void (*sendCommand)(const uint8_t* bytes, int32_t length) = nullptr;
};

class cMessageBoxQueue {
public:
    void reset();
    void setServices(const tMessageBoxServices& s) { services_ = s; }
    // Fonts, palettes and the layout of display mode `mode` (0..2).
    void layout(int32_t mode);

    // A game box (kinds 1..10) about `object`; the new count (16: refused).
    int post(int32_t kind, uint16_t object, int32_t value, int32_t text = 0);
    int postScript(int32_t picture, const char* text, int32_t countdown, int32_t choiceA, int32_t choiceB);
    int postResult(int32_t picture, const char* text, int32_t result);
    void setScriptTitle(const char* text, bool persistent);
    // 1 when `sequence` is the next answer `player` (0..7) may give; it then counts.
    int acceptAnswer(int32_t sequence, int32_t player);
    void closeCurrent();
    // Removes the waiting boxes of a group (1 research kinds 1..3, 2 spy
    // reports 5..10) about `object`; the shown one is answered with a close.
    void withdrawAbout(int32_t group, uint16_t object);
    // Once per turn: the countdown of the open box.
    void tick();
    // Once per frame at timer reading `now`; `firedHotspot` is this frame's click.
    void update(int32_t now, int32_t firedHotspot);
    void onButton(int32_t hotspot);
    void draw();
    // Splits `text` into at most five lines of `width` pixels.
    void wrapText(const char* text, tMessageBox& box, int32_t width) const;

    int32_t count() const { return count_; }
    int32_t state() const { return state_; }
    int32_t nextSerial() const { return nextSerial_; }
    int32_t expectedAnswer(int32_t player) const { return player >= 0 && player < 8 ? expected_[player] : -1; }
    const tMessageBox& box(int n) const { return boxes_[n]; }
    bool resultPending() const { return resultPending_ != 0; }
    // The player left the result box: the battle is over.
    bool resultLeft() const { return resultLeft_; }

    // The saved-game block (defined with the save library, which sits above
    // this one): written whole, checked without changing anything,
    // then loaded (see save/save_block.h). `in.sideChanged`
    // set: the panel already counts as at rest.
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);

private:
    struct tLayout {
        int32_t closedY = 0, openY = 0, boxWidth = 0, boxHeight = 0, slideSpeed = 0;
        int32_t titleY = 0, bodyX = 0, bodyTop = 0, pictureX = 0, pictureY = 0, pictureW = 0, pictureH = 0;
        int32_t titleXOf[3] = {}, wrapOf[3] = {};  // kinds 1..3, 4..10, 0 and 11
    };
    static int groupOf(int32_t kind) { return kind >= 1 && kind <= 3 ? 0 : kind >= 4 && kind <= 10 ? 1 : 2; }
    int measure(int font, const char* text) const;
    tMessageBox* newBox(int32_t slot);
    void composeBody(tMessageBox& box, int32_t text);
    void fillSpyReport(tMessageBox& box);
    void labelAllyButtons(const tMessageBox& box) const;
    void drawSpyReport(const tMessageBox& box) const;
    void finishPost(tMessageBox& box);
    void send(uint8_t code, uint8_t value);
    void sendResearch(bool automatic);
    void deliver(const uint8_t* bytes, int32_t length);
    void defaultAnswer();
    void removeAt(int n);
    void loadLayout();
    void reopenShownBox();
    void setButtons(bool shown, bool enabled);
    void openBox();
    void slide(int32_t now);
    void arrive();
    void moveBy(int32_t dy);
    // A box panel that is sliding or open goes back to its closed place, with
    // the status box, the pause mark and the buttons; the map loses its opening.
    void putPanelAtRest();
    void setMapTop(bool open);
    void dropHeadBox();
    void drawBody(const tMessageBox& box) const;

    int32_t expected_[8] = {};
    int32_t nextSerial_ = 0;
    tMessageBox boxes_[kMessageBoxSlots];
    int32_t count_ = 0;
    int32_t state_ = BOXST_IDLE;
    int32_t resultPending_ = 0;
    bool resultLeft_ = false;
    int32_t y_ = 0, targetY_ = 0, slideStamp_ = 0;
    static constexpr int32_t kNoLayout = 3;  // not laid out since the reset
    int32_t layoutMode_ = kNoLayout;
    char scriptTitle_[kBoxTitleBytes] = {};
    char nextScriptTitle_[kBoxTitleBytes] = {};
    int32_t useNextTitle_ = 0;
    tLayout layout_;
    tMessageBoxServices services_;
};

extern cMessageBoxQueue* messageBoxes;

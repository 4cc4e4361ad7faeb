// The battle's help mode: the help button turns it on, and until the next
// mouse press a box by the cursor explains what lies under it. The texts are
// the data file's "[HELP]" table, one per subject. Local to one machine.
#pragma once
#include <cstdint>
#include <string>

class cFontLib;
class cGraphicsLib;
class cStringTable;
struct tMouseState;

constexpr int32_t kNoHelp = 0xFFFF;
constexpr int32_t kHelpButtonHotspot = 172;

enum eHelpMode : int32_t { HELP_OFF = 0, HELP_CHOOSING = 1, HELP_ENDING = 2 };

class cHelpTips {
public:
    static constexpr int kMaxLines = 5;
    static constexpr int kLineSize = 256;

    struct tBox {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };

    cHelpTips() = default;
    ~cHelpTips() { release(); }
    cHelpTips(const cHelpTips&) = delete;
    cHelpTips& operator=(const cHelpTips&) = delete;

    // 1 when the table of `tag` (none when null) is read; 0 when it cannot be.
    int init(cGraphicsLib* graphics, cFontLib* fonts, const std::string& dataFile, const char* tag);
    void setClip(int x, int y, int w, int h);
    void setFont(int font) { font_ = font; }
    // The mode's reaction to this frame's clicks; it may clear the buttons so
    // that the battle does not see them.
    void handleMode(tMouseState& mouse);
    // Per frame while choosing: the subject under the cursor, the cursor in
    // screen pixels, and what the control there waits for (a greyed button's
    // reason, shown after the subject's text; null for none).
    void update(int32_t subject, int cursorX, int cursorY, const char* reason = nullptr);
    // Lays out the text of `subject` (none for kNoHelp) and places its box.
    void layoutText(int32_t subject);
    // The same for a text given directly.
    void layoutRawText(const char* text);
    void placeBox();
    // The subject's text with the reason after it.
    void layoutWithReason(int32_t subject);
    void draw(uint16_t fillColour, uint16_t frameColour, const uint16_t* palette1, const uint16_t* palette2);
    void release();

    int32_t mode() const { return mode_; }
    int32_t subject() const { return subject_; }
    int lineCount() const { return lineCount_; }
    const char* line(int i) const { return lines_[i]; }
    const tBox& box() const { return box_; }
    const tBox& clip() const { return clip_; }
    int textWidth() const { return textWidth_; }
    const cStringTable* table() const { return table_; }

private:
    void eraseBox();
    void markBoxDirty() const;
    void resetButton() const;
    int32_t screenWidth() const;
    int32_t screenHeight() const;

    cGraphicsLib* graphics_ = nullptr;
    cFontLib* fonts_ = nullptr;
    cStringTable* table_ = nullptr;
    char lines_[kMaxLines][kLineSize] = {};
    tBox box_;
    int lineCount_ = 0;
    int textWidth_ = 0;
    int32_t mode_ = HELP_OFF;
    int font_ = 0;
    int32_t subject_ = kNoHelp;
    std::string reason_;
    tBox clip_;
    int cursorX_ = 0, cursorY_ = 0;
};

extern cHelpTips* helpTips;

// The help subject of what `mouse` has under the cursor, kNoHelp for none.
int32_t helpIndexUnderCursor(const tMouseState& mouse);
// The tables behind it, for a hotspot and for an object or remembered
// building's type (`allied`: its owner is allied to the local player).
int32_t helpIndexOfHotspot(int32_t hotspot, bool singleBuildingSelected);
int32_t helpIndexOfType(int32_t type, bool allied);

// The information lines and research rows keep their own hover texts in help
// mode: help shows nothing over them.
bool helpHasOwnTooltip(int32_t hotspot);

// The mouse road's help steps: the mode sees the frame's clicks first (true
// when help is on and it did), and the subject under the cursor follows it.
bool helpSeesClicks();
void followHelpSubject();
// The help button's action when it fired this frame.
void runHelpButton();
// Help mode is choosing a subject.
bool helpModeChoosing();
// Draws the box with the screen's tooltip colours.
void drawHelpTips();

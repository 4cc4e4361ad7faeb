// The message lines over the top of the map: up to four short messages, each
// arriving with an optional sound, blinking, staying about four seconds and
// fading out (or staying while the battle's result is shown), with up to
// three more waiting. They are this machine's own:
// nothing here reaches the simulation.
#pragma once
#include <cstdint>

class cSaveBody;
struct tSaveCursor;

constexpr int kMessageEntries = 8;       // the ring; it holds at most 7
constexpr int kMessageSlots = 4;         // lines on the screen
constexpr int kMessageTextBytes = 160;   // 159 characters and the end
constexpr uint16_t kNoMessageSound = 0xFFFF;
constexpr int kMessageFont = 3;

// Line slot states.
constexpr int32_t MSGLINE_EMPTY = 0;
constexpr int32_t MSGLINE_BLINK = 1;
constexpr int32_t MSGLINE_SHOWN = 2;
constexpr int32_t MSGLINE_FADE = 3;

struct tMessageEntry {
    char text[kMessageTextBytes];
    uint16_t sound;
    uint8_t displaceable;
};

struct tMessageSlot {
    int32_t timer;    // timer ticks in the current step of the state
    int32_t state;    // MSGLINE_*
    int32_t counter;  // the shade level the line is drawn at (0 full, 7 gone)
};

// Where the lines stand on the screen (screen pixels): the bottom line's
// top-left corner and the size of one line.
struct tMessageLayout {
    int x = 0, bottomY = 0, width = 0, lineHeight = 0;
};

class cMessageLines {
public:
    using tSoundFn = void (*)(uint16_t sound);

    cMessageLines();
    // The layout from the battle constants 96 (x, bottom y) and 98 (width,
    // line height); all 0 without a constants table.
    void loadLayout();
    void setLayout(const tMessageLayout& layout) { layout_ = layout; }
    const tMessageLayout& layout() const { return layout_; }
    void setFont(int font) { font_ = font; }
    // How a sound is played; null: the sound manager at the interface volume.
    void setSoundPlayer(tSoundFn play) { playSound_ = play; }

    // Queues a message; the same text twice in a row is shown once (its
    // sound plays again).
    void show(const char* text, uint16_t sound, bool displaceable);
    // One frame: the lines step through their states by the ticks since the
    // last update, marking what the screen must draw again.
    void update(int32_t now);
    // From now on no line fades: those on the screen stay (a fading one comes
    // back in full), and lines still waiting take the slots that are free.
    // The battle's result box holds them, so that what ended the battle
    // (who left, who was defeated) can be read beside it until the player
    // leaves the battle.
    void hold();
    // The occupied lines over the map, oldest highest.
    void draw() const;

    const tMessageSlot& slot(int n) const { return slots_[n]; }
    // The text of line slot n; null when it has no entry.
    const char* slotText(int n) const;
    // Messages waiting or shown.
    int count() const { return (writeIndex_ - firstIndex_ + kMessageEntries) % kMessageEntries; }
    // The screen rectangle of an occupied line slot; false for an empty one.
    bool slotRect(int n, int& x, int& y, int& w, int& h) const;

    // The saved-game block (defined with the save library, which sits above
    // this one): written whole, checked without changing anything,
    // then loaded (see save/save_block.h).
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);

private:
    bool hasEntry(int n) const { return n < count(); }
    const tMessageEntry& entryOf(int n) const { return entries_[(firstIndex_ + n) % kMessageEntries]; }
    void play(uint16_t sound) const;
    void scroll();
    void markOccupied() const;
    void invalidate(int n) const;
    void redraw(int n) const;
    // Steps line slot n; true when its line left and the slot holds the next.
    bool step(int n, int32_t dt);

    tMessageEntry entries_[kMessageEntries] = {};
    tMessageSlot slots_[kMessageSlots] = {};
    int writeIndex_ = 0;
    int firstIndex_ = 0;
    int font_ = kMessageFont;
    int32_t lastTick_ = 0;
    bool held_ = false;
    tMessageLayout layout_;
    tSoundFn playSound_ = nullptr;
};

// The running battle's message lines; null outside a battle.
extern cMessageLines* messageLines;

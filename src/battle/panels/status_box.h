// The mission status box over the top-left corner of the map: the objective a
// trigger set (with its timer), a trigger counter per player, and who paused
// the game.
#pragma once
#include <cstdint>

class cSaveBody;
struct tSaveCursor;

constexpr int kStatusTextChars = 31;    // objective and counter label, without the NUL
constexpr int kStatusLines = 18;
constexpr int kStatusLineBytes = 128;

// The box's layout numbers (frame tiles, swatches, margins) and the text
// measure; the game takes them from the constants table and the font library.
struct tStatusMetrics {
    int tileWidth = 0, lineHeight = 0, margin = 0, verticalMargin = 0, gap = 0, swatchWidth = 0;
    int firstTile = 0, firstSwatch = 0;
};

class cStatusBox {
public:
    void init();
    // Rereads the layout numbers (battle start and display-mode changes).
    void loadMetrics();
    void setMetrics(const tStatusMetrics& m) { metrics_ = m; }
    // Tests measure text without fonts: a fixed width per character.
    void setTextMeasure(int (*measure)(int font, const char* text)) { measure_ = measure; }

    void setObjective(const char* text);
    void setCounter(const char* label, int32_t index, int32_t perPlayer, const bool flagged[8]);
    void setObjectiveTimer(int32_t timer);
    void clear();
    void showPaused();
    void hidePaused();
    void moveToTop();
    void shift(int dy);
    // Rebuilds the lines and the rectangle from the triggers, the players and
    // the pause state; redraws what changed.
    void layout();
    void draw();

    int lineCount() const { return lineCount_; }
    const char* line(int n) const { return n >= 0 && n < lineCount_ ? lines_[n] : ""; }
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const char* objective() const { return objective_; }
    const char* counterLabel() const { return label_; }
    bool pauseShown() const { return pauseOn_; }

    // The saved-game block (defined with the save library, which sits above
    // this one): written whole, checked without changing anything,
    // then loaded (see save/save_block.h).
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);

private:
    enum class Kind : uint8_t { Objective, Counter, Pause };
    static bool readStored(tSaveCursor& in, cStatusBox& box);
    struct tRow {
        Kind kind;
        int32_t player;
    };
    int textWidth(int font, const char* text) const;
    void composeLines();
    void addLine(Kind kind, int32_t player, const char* text);
    void composeObjective();
    void composeCounters();
    void composePause();
    void counterRow(int32_t player);
    int contentWidth() const;
    void redrawBox() const;
    void redrawStrip(int n) const;
    void drawFrameRow(int row, int tile) const;
    void drawLine(int n) const;
    int centreX(int textWidth) const;

    tStatusMetrics metrics_;
    int (*measure_)(int font, const char* text) = nullptr;
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    char objective_[kStatusTextChars + 1] = {};
    char label_[kStatusTextChars + 1] = {};
    char lines_[kStatusLines][kStatusLineBytes] = {};
    char values_[kStatusLines][kStatusLineBytes] = {};  // counter rows: the value text beside the name
    char shown_[kStatusLines][2 * kStatusLineBytes] = {};
    tRow rows_[kStatusLines] = {};
    bool flagged_[8] = {};
    int32_t counterIndex_ = 0, perPlayer_ = 0, timer_ = 0;
    bool objectiveOn_ = false, pauseOn_ = false;
    int lineCount_ = 0, shownCount_ = 0, nameWidth_ = 0;
};

extern cStatusBox* statusBox;

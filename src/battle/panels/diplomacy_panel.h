// Interface mode 16, the diplomacy page of the side panel: the other players
// still in the battle, for the chosen one the stances both ways on a
// three-step scale, the relation in words and, when allied, its credits;
// buttons that set the local player's stance toward it and give it a tribute.
// The stance and the tribute leave as lockstep commands: nothing here changes
// the synchronised state.
#pragma once
#include <cstdint>

constexpr int32_t kDiplomacyMinTribute = 100;
constexpr int32_t kDiplomacyMaxTribute = 10000;
constexpr int32_t kDiplomacyTributeStep = 100;

// Hotspots of the mode.
enum : int32_t {
    DIPLO_TAB = 16,
    DIPLO_FIRST_ROW = 328,
    DIPLO_LAST_ROW = 334,
    DIPLO_ALLY = 335,
    DIPLO_NEUTRAL = 336,
    DIPLO_ENEMY = 337,
    DIPLO_TRIBUTE_UP = 338,
    DIPLO_TRIBUTE_DOWN = 339,
    DIPLO_GIVE = 340,
};

// What the panel reaches outside itself; tests replace them, the game leaves
// them to the message lines, the economy and the interface sounds.
struct tDiplomacyServices {
    void (*refuse)(int32_t text) = nullptr;          // a message line with the refusal sound
    int32_t (*credits)(int32_t player) = nullptr;    // credits the player can spend
    void (*tributeSound)() = nullptr;
};

class cDiplomacyPanel {
public:
    void setServices(const tDiplomacyServices& s) { services_ = s; }
    // A headless battle has no hotspots of its own: the page leaves the
    // program's alone.
    void useHotspots(bool on) { useHotspots_ = on; }
    // Battle start and after loading: the list, the first player chosen.
    void init();
    // The row captions (both names of a shared player).
    void refreshNames();
    // Every frame, whatever the mode: players who left the battle leave the list.
    void update();
    // Every frame in mode 16; `firedHotspot` is this frame's click (-1 none).
    void handleInput(int32_t firedHotspot);
    void enter();
    void leave();
    void layout();
    void draw();
    void placeScale();
    void refreshTexts();

    int32_t chosen() const { return chosen_; }
    int32_t row() const { return row_; }
    int32_t tribute() const { return tribute_; }
    int32_t relation() const { return relation_; }
    int32_t theirStance() const { return theirStance_; }
    int32_t ourStance() const { return ourStance_; }
    const char* relationText() const { return relationText_; }
    const char* nameText() const { return name_; }
    const char* secondNameText() const { return secondName_; }
    const char* sideText() const { return side_; }
    const char* creditsText() const { return credits_; }
    int32_t listedCount() const { return listedCount_; }
    int32_t listed(int n) const { return n >= 0 && n < listedCount_ ? listed_[n] : -1; }

private:
    bool hasHotspot(int32_t n) const;
    bool qualifies(int32_t player) const;
    void buildList();
    void choose(int32_t row);
    void askStance(int32_t stance);
    void giveTribute();
    void refuse(int32_t text) const;
    void markRowSelected(int32_t row) const;
    void redrawTexts() const;
    void drawScale() const;
    void drawTexts() const;
    void drawTribute() const;

    int32_t chosen_ = -1, row_ = 0, tribute_ = kDiplomacyMinTribute;
    int32_t relation_ = 0, theirStance_ = 0, ourStance_ = 0;
    char relationText_[32] = {};
    char name_[32] = {}, secondName_[32] = {}, side_[40] = {}, credits_[20] = {};
    uint16_t frameColour_ = 0x6B2B;
    uint8_t listed_[8] = {};
    int32_t listedCount_ = 0;
    bool useHotspots_ = true;
    tDiplomacyServices services_;
};

extern cDiplomacyPanel* diplomacyPanel;

// cGhostBuildings: the other players' buildings as the local player last saw
// them. A seen building keeps being drawn in its last look while it is out of
// sight; one destroyed out of sight stays as a ghost until its place is seen
// again. Only the local view reads any of this; the marks of remembered
// footprints live here, not in the shared cell grid.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/save_body.h"
#include "world/looks/sprite_parts.h"

class cDrawLists;
class cMinimap;
class cLista;

constexpr int kGhostCapacity = 3072;
constexpr int kGhostParts = 6;  // parts 0..4 and the base sprite
constexpr int kGhostSavedSize = 165;
// A hovered target's overlay: the hover ring's light level and palette step.
constexpr uint8_t kGhostHoverLevel = 4;
constexpr int kGhostHoverPaletteSteps = 4;

struct tGhost {
    tDrawItem parts[kGhostParts];
    int32_t partCount = 0;
    uint8_t owner = 0;
    uint8_t ghost = 0;       // the object no longer exists
    uint16_t type = 0;
    uint8_t siteA = 0;
    uint16_t id = 0;         // 0 for a ghost
    int16_t xPix = 0, yPix = 0;
    uint8_t xCel = 0, yCel = 0;
    uint8_t altitude = 0;
    uint8_t hidden = 0, unexplored = 0, seen = 0;
    uint8_t look = 7;
    uint8_t frozen = 0;
};

struct tLoadReveal;

class cGhostBuildings {
public:
    // --- saved-game block: append, check without changing anything, load ---
    bool saveBlock(cSaveBody& out) const;
    bool checkBlock(tSaveCursor& in) const;
    bool loadBlock(tSaveCursor& in);
    explicit cGhostBuildings(int capacity = kGhostCapacity);

    // An object of another player came into the world; false when it is the
    // local player's, or the pool is full (logged once).
    bool add(uint16_t id);
    // The object went away (or changed owner): a seen, explored building
    // that is hidden now becomes a ghost unless `drop`; otherwise the entry goes.
    void remove(uint16_t id, bool drop);
    // Brings every entry up to date with what the local player sees.
    void refresh(bool recompute);
    // Adds entries for new objects and removes those of objects gone since
    // the last call, for worlds that do not report them one by one.
    void follow();
    void forgetPlayer(int player);

    // Queues the sprites of the remembered buildings of the view rectangle
    // whose pictures touch a marked cell (map pixels shifted by the scroll).
    void addDrawItems(cDrawLists& lists, int x0, int y0, int x1, int y1, int scrollX, int scrollY,
                      bool (*dirty)(int x, int y, int w, int h));
    void collectMinimapDots(cMinimap& minimap) const;
    // The entry whose footprint covers the cell; null when none.
    const tGhost* findAt(int x, int y) const;
    // What the local player sees of the remembered buildings at map pixel
    // (px, py): the seen entries of the cell rows near it (those of rows
    // rowFirst..rowLast only), the first whose picture is opaque at the point.
    // null when none.
    const tGhost* hitTest(int px, int py, int rowFirst, int rowLast) const;
    bool footprintMarked(int x, int y) const { return (marks_[size_t(x & 0xFF) * 256 + size_t(y & 0xFF)]) != 0; }

    int count() const { return count_; }
    // Calls f(entry) for the entries of cell row y, in x order.
    template <class F>
    void forEachInRow(int y, F f) const {
        for (int32_t e = rows_[y & 0xFF]; e != 0; e = next_[size_t(e)]) f(pool_[size_t(e)]);
    }
    // The saved form: in-use entries row by row, 165 bytes each, with no
    // pointer (the type record is found again from the type).
    std::vector<uint8_t> save() const;
    bool load(const uint8_t* bytes, size_t size);

private:
    // The entries of a saved form, checked; false (entries unspecified) when
    // refused, and then `why` (when given) names the entry and the field.
    bool parseSaved(const uint8_t* bytes, size_t size, std::vector<tGhost>& entries, std::string* why = nullptr) const;
    size_t blockSize(tSaveCursor& in) const;
    int takeFree();
    void link(int e);
    void unlink(int e);
    void drop(int e);
    void copyPicture(int e, const tObject& o);
    static bool hoveredAsTarget(const tGhost& g);
    static void addHighlight(cDrawLists& lists, const tGhost& g, int scrollX, int scrollY);
    void markFootprint(const tGhost& g, bool on);
    bool pictureHidden(const tGhost& g) const;
    void refreshLiving(int e, bool recompute);
    int find(uint16_t id) const;

    std::vector<tGhost> pool_;
    std::vector<int32_t> next_;
    int32_t rows_[256];
    int32_t free_ = 0;
    int count_ = 0;
    bool fullLogged_ = false;
    std::vector<uint8_t> marks_;
};

extern cGhostBuildings* ghostBuildings;

// Brings the remembered buildings up to date with the objects of the world as
// the screen opens, with the areas the map revealed at load in sight for that
// moment: their buildings are remembered, and the areas stay fogged.
void rememberAtOpening(cGhostBuildings& ghosts, const std::vector<tLoadReveal>& reveals);

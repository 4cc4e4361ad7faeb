// What a running battle's last frame shows of the local player's own forces:
// their pictures lit in the map view, their dots in the player's colour on the
// minimap, and the player's credits. The roads into a battle share these
// looks and checks, whichever way (one process or two machines) they come.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace apptest {

// One look at the battle. Plain bytes, so that a machine of a two-process
// walk can hand it to the test through shared memory.
struct tBattleLook {
    bool battle = false;
    int32_t local = -1, credits = -1, gameType = -1;
    int32_t upkeep = 0;  // what the local player's units have cost so far (the melee's armies of 256, 15 a turn)
    int32_t side = -1;  // the local player's side in the battle (0 humans, 1 robots)
    int own = 0, ownInView = 0, ownDrawn = 0, ownOnMinimap = 0;
    // Own objects that the unit panel would show as spent or nameless: no
    // hit points, or an empty name.
    int ownEmpty = 0;
    int viewX = -1, viewY = -1;
    char map[256] = {};  // as the set-up names it

    // The look in words, for failure messages.
    std::string detail() const;
};

// Looks at the battle running in this process, as its last frame drew it.
tBattleLook lookAtTheBattle();

// The credits a map's player record gives `player`, from the map's own
// bytes; -1 when the record cannot be read.
int32_t recordCredits(const std::vector<uint8_t>& map, int32_t player);

// What every road must show: forces of the local player's own, some of them
// drawn in the map view and on the minimap, each with hit points and a name,
// and at least `credits` less the upkeep paid so far.
void expectOwnForcesShown(const tBattleLook& look, int32_t credits);

// Whether the screen shows `text` in `font` and `palette` with its top-left
// corner at (x, y): drawing it there again changes no pixel, and drawn over a
// plain fill it lights a fair number of them. The screen is given back as it
// was either way.
bool textShownAt(int font, int x, int y, const std::string& text, const uint16_t* palette);
// The same for a text drawn in one colour, whose glyphs' edges blend into
// the ground: every pixel a glyph covers whole holds the colour.
bool textShownAt(int font, int x, int y, const std::string& text, uint16_t colour);

}  // namespace apptest

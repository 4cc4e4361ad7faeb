// The skirmish set-up's rows and slots, and the description wrap.
#include "frontend/game_setup_fill.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "world/map/map_info_reader.h"
#include "base/random.h"
#include "engine/font_lib.h"

// Turns a map and the chosen rows into the set-up a skirmish starts from, and breaks text into
// lines for display. setSkirmishGameType sizes the rows from the map, moveLocalSkirmishRow may
// move the local player, and fillSkirmishSlots then makes slots of the occupied rows.
// setupDefaultSkirmish runs this path in one go, working in the shared appState. Shuffling draws
// from the shared rnd, so it also shifts later draws. wrapLines is a fixed-size front for
// wrapWalk.
void shuffledOrder(int32_t* a, int32_t n, int keepOrder) {
    for (int32_t i = 0; i < n; ++i) a[i] = i;
    if (keepOrder || !rnd) return;
    for (int32_t i = 0; i < n; ++i) std::swap(a[i], a[rnd->nextInt(n)]);
}

void setSkirmishGameType(const tMapInfo& map, int32_t type, tSkirmishRows& rows, int32_t& sessionMaxPlayers) {
    // A scenario seats the map's human records, a rule set all its playable ones; ten playable
    // records still give eight rows.
    const int32_t used = std::min<int32_t>(type == 0 ? map.humanCount : map.playableCount, kSkirmishRows);
    sessionMaxPlayers = used;
    // When the count falls from 6 to 3, local row 4 goes to 0 while row 2 stays.
    if (rows.localRow >= used || type == 0) rows.localRow = rows.localRow < used ? rows.localRow : 0;
    for (int32_t r = 0; r < kSkirmishRows; ++r) {
        // rows.used still holds the old count here, which is why it is updated after the loop.
        // Going from 2 to 4 rows makes rows 2 and 3 computers.
        if (r >= rows.used && r < used) rows.kind[r] = ROW_COMPUTER;  // a new row
        if (r == rows.localRow) rows.kind[r] = ROW_LOCAL;
        else if (rows.kind[r] == ROW_LOCAL) rows.kind[r] = ROW_NOBODY;
        if (type == 0 && r < used) rows.side[r] = map.humanSlots[r].side;
    }
    rows.used = used;
    rows.sideLocked = type == 0;
}

void moveLocalSkirmishRow(tSkirmishRows& rows, int32_t row) {
    if (row < 0 || row >= rows.used || row == rows.localRow) return;
    rows.kind[rows.localRow] = ROW_NOBODY;
    rows.kind[row] = ROW_LOCAL;
    rows.localRow = row;
}

bool skirmishCanStart(const tMapInfo& map, const tSkirmishRows& rows) {
    // The map's own computer records play only in its scenario: a built-in
    // rule set seats the rows alone, and one side alone has won at once.
    if (rows.sideLocked && map.otherCount > 0) return true;
    for (int32_t r = 0; r < rows.used; ++r)
        if (rows.kind[r] == ROW_COMPUTER) return true;
    return false;
}

void fillSkirmishSlots(const tMapInfo& map, const tSkirmishRows& rows, const char* playerName,
                       const char* computerLabel, tGameSetup& setup) {
    int32_t order[kSkirmishRows] = {};
    const int32_t used = std::min(rows.used, kSkirmishRows);
    if (setup.gameType != 0) {
        shuffledOrder(order, std::min<int32_t>(map.playableCount, kSkirmishRows), 0);
        // Replaces each shuffled index with the player number of the record it points to.
        for (int32_t i = 0; i < used; ++i) order[i] = map.playableSlots[order[i]].player;
    } else {
        for (int32_t i = 0; i < used; ++i) order[i] = map.humanSlots[i].player;
    }
    int count = 0;
    for (int32_t r = 0; r < used; ++r) {
        // Slots are packed but order is indexed by row: local, nobody, computer fill slots 0 and 1
        // from order[0] and order[2].
        if (rows.kind[r] != ROW_LOCAL && rows.kind[r] != ROW_COMPUTER) continue;
        tPlayerSlot slot{};
        std::snprintf(slot.name, sizeof slot.name, "%s", rows.kind[r] == ROW_LOCAL ? playerName : computerLabel);
        slot.mapPlayer = uint8_t(order[r]);
        slot.side = uint8_t(rows.side[r]);
        slot.kind = rows.kind[r] == ROW_LOCAL ? PLKIND_HUMAN : PLKIND_COMPUTER;
        setup.slots[count++] = slot;
    }
    setup.slotCount = uint8_t(count);
}

void setupSkirmishDefaults(const char* mapPath, int32_t difficulty, uint32_t tickMs) {
    tGameSetup& s = appState.gameSetup;
    // The battle opens only a plain file name of the maps folder.
    char name[sizeof s.mapFile];
    // stripPath edits in place, so it gets a copy; this also lets mapPath point at s.mapFile
    // itself.
    std::snprintf(name, sizeof name, "%s", mapPath);
    stripPath(name);
    std::snprintf(s.mapFile, sizeof s.mapFile, "%s", name);
    appState.carrySwitches = 0;
    appState.isHost = 1;
    s.fromSave = 0, s.singlePlayer = 1, s.campaignTrack = 0, s.packedMapFlag = 0, s.gameType = 0, s.pauseRule = 4;
    s.randomSeed = cRandom::seedFromClock(uint32_t(tickMs));
    s.hostId = 0, s.localId = 0;
    s.aiDifficulty = uint8_t(std::clamp(difficulty, 0, 2));
}

bool setupDefaultSkirmish(const char* mapPath, const char* playerName, const char* computerLabel,
                          tGameSetup& setup) {
    if (!readMapInfo(mapPath, &appState.mapInfo, 0)) return false;
    // The defaults below draw a seed from the clock, so the caller's is read first and put back.
    // Reading it later would fail when setup is appState.gameSetup itself.
    const int32_t seed = setup.randomSeed;
    setupSkirmishDefaults(mapPath, 0, 0);
    appState.gameSetup.randomSeed = seed;
    // Fresh rows have no used rows, so the call makes row 0 local and the other used rows
    // computers.
    tSkirmishRows rows;
    int32_t maxPlayers = 0;
    setSkirmishGameType(appState.mapInfo, 0, rows, maxPlayers);
    fillSkirmishSlots(appState.mapInfo, rows, playerName, computerLabel, appState.gameSetup);
    // The battle plays the set-up only when it seats someone.
    if (appState.gameSetup.slotCount == 0) return false;
    setup = appState.gameSetup;
    return true;
}

namespace {

int charAdvance(int font, uint8_t c) { return fontLib ? fontLib->spacing(font) + fontLib->charWidth(font, c) : 8; }

}  // namespace

int wrapLines(const char* text, int font, int width, int maxLines, char (*lines)[256]) {
    // Clears sixteen lines whatever maxLines says, so the caller's array must hold that many.
    std::memset(lines, 0, 16 * 256);
    int n = 0;
    wrapWalk(text, tWrapRule{font, width, 256, false}, [&](const char* line) {
        std::snprintf(lines[n], 256, "%s", line);
        return ++n < 16;
    });
    // maxLines limits only the count: five lines with maxLines 3 are all stored, and 3 is
    // returned.
    return std::min(n, std::max(maxLines, 0));
}

void wrapWalk(const char* text, const tWrapRule& rule, const std::function<bool(const char*)>& emit) {
    // Each stored byte remembers where in the text it came from and the
    // highlight in force there, so that breaking at a blank can step back
    // exactly, whatever codes were dropped or inserted before it.
    std::string line;
    std::vector<const char*> from;
    std::vector<char> litAt;
    int w = 0;
    bool lit = false;
    // At least two bytes, so a colour mark and its character fit together on an empty line.
    const size_t room = size_t(std::max(rule.lineBytes, 3) - 1);
    // lit is not reset, so a highlight carries on into the next line.
    auto flush = [&] {
        const bool more = emit(line.c_str());
        line.clear(), from.clear(), litAt.clear(), w = 0;
        return more;
    };
    for (const char* p = text; p && *p; ++p) {
        const uint8_t ch = uint8_t(*p);
        if (ch == 3) {
            lit = rule.highlight ? !lit : lit;
            continue;
        }
        if (ch == 1 || ch == 13) continue;
        if (ch == 2 || ch == 10) {
            // An explicit break emits even an empty line, which keeps blank lines in the text.
            if (!flush()) return;
            continue;
        }
        const int advance = charAdvance(rule.font, ch);
        const bool marked = lit && ch != ' ';
        // An empty line takes a character of any width; otherwise one wider than the line would be
        // retried forever. The width itself is out of reach: at 72 of 80, an advance of 8 does not
        // fit.
        if (line.empty() || (w + advance < rule.width && line.size() + (marked ? 2 : 1) <= room)) {
            if (marked) line += char(TEXT_NEXT_IN_COLOUR2), from.push_back(p), litAt.push_back(lit);
            line += char(ch), from.push_back(p), litAt.push_back(lit);
            w += advance;
            continue;
        }
        // A blank that does not fit is dropped at the break.
        if (ch != ' ') {
            const size_t d = line.rfind(' ');
            // For "ab cd" with room for four characters, d is 2: the line is cut to "ab", p
            // returns to the blank and the loop's step resumes at c. A blank at position 0 is
            // passed over, as breaking there would emit an empty line.
            if (d != std::string::npos && d > 0) {
                p = from[d];  // the text goes on after that blank
                lit = litAt[d];
                line.resize(d), from.resize(d), litAt.resize(d);
            } else {
                --p;  // the character starts the next line
            }
        }
        if (!flush()) return;
    }
    if (!line.empty()) emit(line.c_str());
}

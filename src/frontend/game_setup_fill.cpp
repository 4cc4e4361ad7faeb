// The skirmish set-up's rows and slots, and the description wrap.
#include "frontend/game_setup_fill.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/random.h"
#include "engine/font_lib.h"

void shuffledOrder(int32_t* a, int32_t n, int keepOrder) {
    for (int32_t i = 0; i < n; ++i) a[i] = i;
    if (keepOrder || !rnd) return;
    for (int32_t i = 0; i < n; ++i) std::swap(a[i], a[rnd->nextInt(n)]);
}

void setSkirmishGameType(const tMapInfo& map, int32_t type, tSkirmishRows& rows, int32_t& sessionMaxPlayers) {
    const int32_t used = std::min<int32_t>(type == 0 ? map.humanCount : map.playableCount, kSkirmishRows);
    sessionMaxPlayers = used;
    if (rows.localRow >= used || type == 0) rows.localRow = rows.localRow < used ? rows.localRow : 0;
    for (int32_t r = 0; r < kSkirmishRows; ++r) {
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
    if (map.otherCount > 0) return true;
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
        for (int32_t i = 0; i < used; ++i) order[i] = map.playableSlots[order[i]].player;
    } else {
        for (int32_t i = 0; i < used; ++i) order[i] = map.humanSlots[i].player;
    }
    int count = 0;
    for (int32_t r = 0; r < used; ++r) {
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
    std::snprintf(s.mapFile, sizeof s.mapFile, "%s", mapPath);
    appState.carrySwitches = 0;
    appState.isHost = 1;
    s.fromSave = 0, s.singlePlayer = 1, s.campaignTrack = 0, s.packedMapFlag = 0, s.gameType = 0, s.pauseRule = 4;
    s.randomSeed = int32_t(tickMs & 0x0FFFFFFF);
    s.hostId = 0, s.localId = 0;
    s.aiDifficulty = uint8_t(std::clamp(difficulty, 0, 2));
}

namespace {

int charAdvance(int font, uint8_t c) { return fontLib ? fontLib->spacing(font) + fontLib->charWidth(font, c) : 8; }

}  // namespace

int wrapLines(const char* text, int font, int width, int maxLines, char (*lines)[256]) {
    std::memset(lines, 0, 16 * 256);
    int n = 0, c = 0, w = 0;
    for (const char* p = text; *p && n < 16; ++p) {
        const uint8_t ch = uint8_t(*p);
        if (ch == 1 || ch == 3 || ch == 13) continue;
        if (ch == 2 || ch == 10) {
            lines[n][c] = 0, ++n, c = w = 0;
            continue;
        }
        w += charAdvance(font, ch);
        if ((w < width || c == 0) && c < 255) {  // a line takes at least one character
            lines[n][c++] = char(ch);
            continue;
        }
        if (ch == ' ') {  // the blank ends the line and is dropped
            lines[n][c] = 0, ++n, c = w = 0;
            continue;
        }
        int d = c - 1;
        while (d > 0 && lines[n][d] != ' ') --d;
        if (d > 0) {
            p -= c - d;  // continue after that blank
            lines[n][d] = 0;
            std::memset(lines[n] + d, 0, size_t(256 - d));
        } else {
            --p;  // the character starts the next line
            lines[n][c] = 0;
        }
        ++n, c = w = 0;
    }
    return std::min(std::min(n + (c > 0 ? 1 : 0), 16), std::max(maxLines, 0));
}

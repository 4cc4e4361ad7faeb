// The demo installation's menu content: artwork, texts, layout constants,
// hotspots, screen records, credits and the background video.
#include "demo_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frontend/credits.h"
#include "frontend/menu_info.h"
#include "paf_writer.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "widget_section_writer.h"

namespace {

uint16_t rgb(int r, int g, int b) {
    r = std::clamp(r, 0, 255), g = std::clamp(g, 0, 255), b = std::clamp(b, 0, 255);
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Sprite numbers of the menu art in "[GRAPH_MENU]".
struct MenuArt {
    int firstCell = 0;        // the 300 cells of the video background's picture
    int button[4][4] = {};    // per size: normal, lit, pressed, disabled
    int knob = -1, panel = -1, decoLeft = -1, decoRight = -1;
    int profileIcons = -1;    // 3, by difficulty
    int mapIcons = -1;        // folder, then 1..8 players
    int barLong = -1, resultShort = -1, barShort = -1, rowBack = -1, barArea = -1, marker = -1, objective = -1;
    int shadow = -1;          // the crawl's top band, then its bottom band
    int entryIcons = -1;      // a mission list row's icon by entry kind 0..4
} art;

// Button sizes: main menu, small, choice, arrow.
const int kSizes[4][2] = {{200, 34}, {120, 28}, {150, 22}, {16, 16}};
// The results' bar area (its frame sprite and its constants) and the height
// of its bars: a value's line of font 0 under a 2-pixel margin.
constexpr int kBarAreaW = 608, kBarAreaH = 88, kResultBarH = 16;
// The background film's place and size (even x, as the films are blitted).
constexpr int kMenuFilmX = 496, kMenuFilmY = 24, kMenuFilmW = 128, kMenuFilmH = 40;

// A ramp of 31 shades for a button face: 0..22 from `deep` to `body`, then
// on to `rim` at 30. A face's body takes shades 8..22 and carries the
// button's label, whose colours the menu fixes (teal, light cyan, grey by
// state), so the body stays dark enough for a label contrast of at least
// 4.5 : 1; only the lit rim (shade 30) is bright.
void faceRamp(std::vector<uint16_t>& p, int first, const int (&deep)[3], const int (&body)[3], const int (&rim)[3]) {
    auto mix = [](const int (&a)[3], const int (&b)[3], int k, int of) {
        return rgb(a[0] + (b[0] - a[0]) * k / of, a[1] + (b[1] - a[1]) * k / of, a[2] + (b[2] - a[2]) * k / of);
    };
    for (int i = 0; i <= 22; ++i) p[size_t(first + i)] = mix(deep, body, i, 22);
    for (int i = 23; i <= 30; ++i) p[size_t(first + i)] = mix(body, rim, i - 22, 8);
}

// Palette of the art: 1..31 steel (normal faces), 33..63 teal (lit faces),
// 65..95 dark (pressed faces, panels), 97..127 grey (unavailable faces),
// 128..135 the eight player colours, 136.. gold.
std::vector<uint16_t> artPalette() {
    std::vector<uint16_t> p(256, 0);
    faceRamp(p, 1, {6, 8, 14}, {22, 32, 50}, {110, 135, 170});
    faceRamp(p, 33, {2, 18, 22}, {8, 64, 74}, {90, 220, 230});
    faceRamp(p, 65, {6, 8, 14}, {20, 30, 46}, {70, 90, 120});
    faceRamp(p, 97, {4, 4, 6}, {20, 20, 22}, {70, 70, 76});
    const int players[8][3] = {{40, 110, 230}, {220, 50, 40}, {60, 190, 60}, {230, 200, 40},
                               {170, 70, 200}, {40, 200, 210}, {240, 140, 40}, {200, 200, 200}};
    for (int i = 0; i < 8; ++i) p[size_t(128 + i)] = rgb(players[i][0], players[i][1], players[i][2]);
    for (int i = 0; i < 16; ++i) p[size_t(136 + i)] = rgb(120 + i * 8, 100 + i * 7, 30 + i * 2);
    return p;
}

// The colours of the results' rows and bars, drawn translucent: the blend
// keeps three quarters of the screen under them and adds the palette colour
// without clamping, so these hold a quarter of each channel and no sum can
// carry into the next channel.
std::vector<uint16_t> quarterPalette(std::vector<uint16_t> p) {
    for (uint16_t& c : p) c = uint16_t((c >> 2) & 0x39E7);
    return p;
}

// A bevelled face: light top-left rim, dark bottom-right rim, a vertical ramp.
IndexedImage face(int w, int h, int base, bool pressed) {
    IndexedImage img{w, h, std::vector<int>(size_t(w * h), -1)};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
            if (corner) continue;
            const bool light = x < 2 || y < 2, dark = x >= w - 2 || y >= h - 2;
            int shade = 8 + (h - y) * 14 / h;
            if (light) shade = pressed ? 3 : 30;
            if (dark) shade = pressed ? 30 : 3;
            img.pixels[size_t(y * w + x)] = base + std::clamp(shade, 0, 30);
        }
    }
    return img;
}

IndexedImage solid(int w, int h, int index) { return IndexedImage{w, h, std::vector<int>(size_t(w * h), index)}; }

// The results' bar area: a thin steel frame around the bars, open inside.
IndexedImage barAreaFrame() {
    IndexedImage img = solid(kBarAreaW, kBarAreaH, -1);
    for (int y = 0; y < kBarAreaH; ++y)
        for (int x = 0; x < kBarAreaW; ++x)
            if (x == 0 || y == 0 || x == kBarAreaW - 1 || y == kBarAreaH - 1) img.pixels[size_t(y * kBarAreaW + x)] = 31;
    return img;
}

// A round emblem of radius r in the gold ramp, ringed in steel.
IndexedImage emblem(int size) {
    IndexedImage img{size, size, std::vector<int>(size_t(size * size), -1)};
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            if (d < c - 3) img.pixels[size_t(y * size + x)] = 136 + int(15 * (1 - d / c));
            else if (d < c) img.pixels[size_t(y * size + x)] = 20;
        }
    return img;
}

// Icons 14 x 14: a folder, or n pips for a map of n players.
IndexedImage mapIcon(int players) {
    IndexedImage img = solid(14, 14, -1);
    for (int y = 2; y < 13; ++y)
        for (int x = 1; x < 13; ++x) img.pixels[size_t(y * 14 + x)] = players == 0 ? 140 : 10;
    for (int i = 0; i < players; ++i) {
        const int px = 3 + (i % 4) * 2 + (i % 4), py = 4 + (i / 4) * 5;
        for (int y = py; y < py + 2; ++y)
            for (int x = px; x < px + 2; ++x) img.pixels[size_t(y * 14 + x)] = 128 + i;
    }
    return img;
}

// A band that darkens the edge of the screen under a text crawl: dark dots
// thinning out towards the middle of the screen.
IndexedImage shadowBand(bool top) {
    IndexedImage img{32, 32, std::vector<int>(size_t(32 * 32), -1)};
    for (int y = 0; y < 32; ++y) {
        const int depth = top ? y : 31 - y;  // 0 at the screen's edge
        for (int x = 0; x < 32; ++x)
            if ((x * 7 + y * 13) % 32 >= depth) img.pixels[size_t(y * 32 + x)] = 65;
    }
    return img;
}

BankPage backgroundPage(int tint) {
    BankPage page{32, 32, 20, 15, 0, std::vector<uint16_t>(size_t(640 * 480))};
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const double wave = std::sin(x * 0.02 + y * 0.01) * 10 + std::sin(y * 0.05) * 6;
            const int grid = (x % 64 == 0 || y % 64 == 0) ? 14 : 0;
            const int r = 12 + y / 24 + int(wave) + grid, g = 20 + y / 16 + int(wave) + grid,
                      b = 40 + y / 10 + int(wave) + grid;
            page.pixels[size_t(y * 640 + x)] = tint ? rgb(b / 2 + 10, g, r / 2 + 8) : rgb(r, g, b);
        }
    return page;
}

}  // namespace

void addDemoMenuArt(SpriteBankWriter& bank) {
    art.firstCell = bank.nextCell();
    bank.addPage(backgroundPage(0));
    const int group = bank.addPalettes(artPalette());
    for (int s = 0; s < 4; ++s) {
        const int w = kSizes[s][0], h = kSizes[s][1];
        art.button[s][0] = bank.addSprite(face(w, h, 1, false), group);
        art.button[s][1] = bank.addSprite(face(w, h, 33, false), group);
        art.button[s][2] = bank.addSprite(face(w, h, 65, true), group);
        art.button[s][3] = bank.addSprite(face(w, h, 97, false), group);
    }
    art.knob = bank.addSprite(face(12, 20, 33, false), group);
    art.panel = bank.addSprite(solid(32, 32, 70), group);
    art.decoLeft = bank.addSprite(emblem(64), group);
    bank.addSprite(emblem(56), group);
    art.decoRight = bank.addSprite(emblem(48), group);
    bank.addSprite(emblem(40), group);
    art.profileIcons = bank.addSprite(mapIcon(1), group);
    bank.addSprite(mapIcon(2), group);
    bank.addSprite(mapIcon(3), group);
    art.mapIcons = bank.addSprite(mapIcon(0), group);
    for (int n = 1; n <= 8; ++n) bank.addSprite(mapIcon(n), group);
    const int tint = bank.addPalettes(quarterPalette(artPalette()));
    // The results' bars stand behind their labels' line and the value on
    // them, from the bar's top to the foot of the value's letters.
    art.barLong = bank.addSprite(solid(48, kResultBarH, 128), tint);
    for (int c = 1; c < 8; ++c) bank.addSprite(solid(48, kResultBarH, 128 + c), tint);
    art.resultShort = bank.addSprite(solid(2, kResultBarH, 128), tint);
    for (int c = 1; c < 8; ++c) bank.addSprite(solid(2, kResultBarH, 128 + c), tint);
    art.barShort = bank.addSprite(solid(2, 10, 128), tint);
    for (int c = 1; c < 8; ++c) bank.addSprite(solid(2, 10, 128 + c), tint);
    // A row is two halves 252 pixels apart: together they fill its 504 pixels.
    art.rowBack = bank.addSprite(solid(252, 20, 128), tint);
    for (int c = 1; c < 8; ++c) bank.addSprite(solid(252, 20, 128 + c), tint);
    art.barArea = bank.addSprite(barAreaFrame(), group);
    // The chosen row's marker: a bar at each end of the row, clear of the
    // name two pixels in. Its second half is drawn 252 pixels in, so its bar
    // stands at that half's right end.
    art.marker = bank.addSprite(solid(2, 20, 150), group);
    IndexedImage rightEnd = solid(252, 20, -1);
    for (int y = 0; y < 20; ++y)
        for (int x = 250; x < 252; ++x) rightEnd.pixels[size_t(y * 252 + x)] = 150;
    bank.addSprite(rightEnd, group);
    art.objective = bank.addSprite(solid(10, 10, 100), group);
    for (int s = 1; s < 4; ++s) bank.addSprite(solid(10, 10, 128 + s), group);
    art.shadow = bank.addSprite(shadowBand(true), group);
    bank.addSprite(shadowBand(false), group);
    // Kinds 0 and 1 (missions) have no icon; texts show 2 and 3 pips, videos 4.
    art.entryIcons = bank.addSprite(mapIcon(0), group);
    for (int kind = 1; kind < 5; ++kind) bank.addSprite(mapIcon(kind), group);
}

namespace {

// The texts of the connection, session, lobby and co-op screens and of the
// online service's requests, chat commands and events.
void addConnectionTexts(std::vector<std::string>& t) {
    t[27] = "Connection", t[29] = "The connection cannot be opened.";
    t[30] = "Port:", t[31] = "Speed:";
    t[32] = "Wait for a call", t[33] = "Dial", t[34] = "Number:", t[35] = "Name:", t[36] = "Password:";
    t[38] = "Description";
    t[39] = "A serial cable joins two machines side by side.";
    t[40] = "A modem dials another machine or waits for its call.";
    t[41] = "Games on this local network: host one, or join a game another machine hosts.";
    t[42] = "The online service: log in with your player's name to chat, meet in rooms and play.";
    t[43] = "Sessions", t[44] = "The game cannot be joined.";
    t[76] = "Downloading the map", t[77] = "Joining";
    t[136] = "Joining the lobby's game", t[137] = "Cancelled";
    t[138] = "The game has already started.", t[139] = "The game is full.", t[140] = "The saved game is missing here.";
    t[141] = "The game runs another version.", t[143] = "The game has started already.";
    t[147] = "Waiting for your partner", t[153] = "Closing the connection...", t[154] = "Leaving the game...";
    t[158] = "Latency:";
    t[200] = "Game", t[201] = "Password of the game";
    t[202] = "Host:", t[203] = "Map:", t[204] = "Players:", t[205] = "Most players:", t[206] = "Password:";
    t[207] = "yes", t[208] = "no", t[209] = "State:", t[210] = "waiting", t[211] = "running";
    t[228] = "The online service is not available.", t[229] = "That name cannot be used for a player.";
    t[230] = "The password needs at least %d characters.", t[231] = "Logging in...";
    t[232] = "The service does not know %s. Create this account?";
    t[233] = "Last visit: %s", t[234] = "Welcome to the online service.";
    t[235] = "Players online: %d", t[236] = "Rooms: %d", t[237] = "Games: %d";
    t[238] = "Logging out...", t[239] = "Waiting for the service...", t[240] = "Unknown command: type #help.";
    t[241] = "<%s> %s", t[242] = "[%s] %s", t[243] = "-> %s: %s", t[244] = "Asking for the rooms...";
    t[245] = "Name and password of the new room", t[246] = "Name and password of the room", t[247] = "Another room...";
    t[248] = "Room %s", t[249] = "%s", t[250] = "Since %s", t[251] = "Users %d, games %d";
    t[252] = "Not delivered: %s", t[253] = "Notice: %s", t[254] = "%s came in.", t[255] = "%s left.";
    t[256] = "%s", t[257] = "%s %s %s", t[258] = "The service is busy: try again.";
    t[259] = "The login failed.", t[260] = "The online service cannot be reached.", t[261] = "The service is full.";
    t[262] = "That account is in use.", t[263] = "That account is locked.", t[264] = "The password is wrong.";
    t[265] = "This version is too old for the service.", t[266] = "Not found.", t[267] = "The service refused the key.";
    t[268] = "The service is closed.", t[269] = "That account exists already.";
    t[270] = "That room exists already.", t[271] = "The room cannot be made.", t[272] = "Not found.";
    t[273] = "The room's password is wrong.", t[274] = "Done.", t[275] = "Refused.", t[276] = "Delivered.";
    t[277] = "Not allowed.", t[278] = "%s", t[279] = "First seen %s", t[280] = "Last seen %s";
    t[281] = "Removed.", t[282] = "Password changed.", t[283] = "Removed from the room.";
    t[284] = "Promoted.", t[285] = "Demoted.", t[286] = "Ignored.", t[287] = "Found.";
    t[288] = "The room is full.", t[289] = "The room is closed.", t[290] = "The room cannot be entered.";
    t[291] = "Ready: click the mark beside your name.";
    t[292] = "Start waits until every player is ready.";
    t[293] = "Start waits for an opponent or a computer.";
    t[294] = "The host starts once every player is ready.";
    // The room list: the filter values, its boxes and the room's details.
    t[214] = "Portuguese", t[215] = "English", t[216] = "Spanish", t[217] = "Other languages";
    t[218] = "Rooms", t[219] = "Language";
    t[220] = "Name a room of your own. Others enter it from this list; a password keeps it for those who know it.";
    t[221] = "A room of the service", t[222] = "Opened:", t[223] = "%d/%d/%d %d:%d:%d", t[224] = "Kind:";
    t[225] = "Users:", t[226] = "Games:", t[227] = "Running:";
    const char* const words[46] = {
        "#msg", "#tell", "#whisper", "#w", "#find", "#where", "#locate", "#f", "#passwd", "#password", "#pw",
        "#pass", "#who", "#users", "#list", "#l", "#kick", "#ban", "#boot", "#k", "#op", "#promote", "#deop",
        "#demote", "#ignore", "#mute", "#block", "#i", "#join", "#room", "#go", "#j", "#create", "#new", "#make",
        "#c", "#info", "#whois", "#user", "#u", "#quit", "#logout", "#exit", "#q", "#help", "#?"};
    for (int k = 0; k < 46; ++k) t[size_t(300 + k)] = words[k];
    const char* const usage[12] = {
        "Usage: #msg name text", "Usage: #find name", "Usage: #passwd new-password", "Usage: #who",
        "Usage: #kick name reason", "Usage: #op name player", "Usage: #deop name player",
        "Usage: #ignore name [password]", "Usage: #join room [password]", "Usage: #create room [password]",
        "Usage: #info name", "Usage: #quit"};
    for (int k = 0; k < 12; ++k) t[size_t(346 + k)] = usage[k];
    const char* const help[12] = {
        "Commands:", "#msg name text: a private line", "#find name: where a player is",
        "#passwd word: a new password", "#who: the players here", "#kick name reason: removes a player",
        "#op / #deop name player", "#ignore name: hides a player's lines", "#join room [password]: another room",
        "#create room [password]: a room of your own", "#info name: about a player", "#quit: log out"};
    for (int k = 0; k < 12; ++k) t[size_t(358 + k)] = help[k];
}

std::vector<std::string> menuTexts() {
    std::vector<std::string> t(370);
    addConnectionTexts(t);
    t[0] = "The menu graphics cannot be read.";
    t[2] = "The menu hotspots cannot be read.";
    t[3] = "The menu constants cannot be read.";
    t[4] = "The menu fonts cannot be read.";
    t[5] = "The menu screens cannot be read.";
    t[6] = "The credits cannot be read.";
    t[7] = "A menu video cannot be opened.";
    t[8] = "No video slot is free for the menu.";
    t[9] = "OK", t[10] = "Cancel", t[11] = "Yes", t[12] = "No";
    t[14] = "Delete the player %s and all of its saved games?";
    t[15] = "Leave Veskarn?";
    t[16] = "The map editor cannot be started:";
    t[17] = "Maps", t[18] = "Description";
    t[19] = "Urban", t[20] = "Forest";  // menu string 19 + the terrain set
    t[21] = "Terrain:", t[22] = "Size:", t[23] = "Players:";
    t[28] = "Settings";  // the connection screen's box of the chosen kind's settings
    t[29] = "The campaigns", t[30] = "Loading saved games", t[31] = "Multiplayer games";
    t[49] = "Players", t[51] = "Game";
    t[52] = "Side A", t[53] = "Side B";
    // The built-in rule sets start every player alike; the names say how
    // each decides the battle.
    t[54] = "Scenario", t[55] = "Standard rules", t[56] = "Fixed alliances", t[57] = "Last unit standing";
    t[62] = "Row %d";
    t[63] = "Briefing", t[64] = "Objectives";
    t[65] = "The Players folder cannot be created.";
    t[66] = "Open", t[67] = "Nobody", t[68] = "Computer";
    for (int k = 0; k < 7; ++k) {
        static const char* const labels[7] = {"Units", "Buildings", "Upkeep", "Intelligence", "Research", "Spent", "Income"};
        t[size_t(83 + k)] = labels[k];
    }
    t[90] = "Time:";
    t[91] = "Player", t[92] = "Units", t[94] = "Made", t[95] = "Lost", t[96] = "Killed";
    // Buildings: the player's own built and fallen, and the others' it razed.
    t[97] = "Built", t[98] = "Fallen", t[99] = "Razed", t[100] = "Score";
    t[101] = "Victory", t[102] = "Defeat";
    t[103] = "Recruit", t[104] = "Veteran", t[105] = "Commander";
    t[106] = "That name cannot be used for a player.";
    t[107] = "No briefing.", t[108] = "End of briefing.";
    t[111] = "0.19 demo";
    t[134] = "There are too many players already.";
    t[135] = "Change the difficulty of %s? Its saved games will be deleted.";
    t[145] = "The menu sounds cannot be read.";
    t[146] = "Waiting for the other players...";
    t[131] = "Play the opening mission of the campaign first?";
    t[132] = "The first campaign is not finished. Start this one anyway?";
    t[133] = "The earlier campaigns are not finished. Start this one anyway?";
    t[25] = "Saved games";
    t[46] = "The game room cannot be opened.";
    t[112] = "This is a multiplayer game. Load it for one player?";
    t[113] = "This saved game cannot be loaded.";
    t[115] = "Skirmish", t[116] = "Campaign I", t[117] = "Campaign II", t[118] = "Campaign III";
    t[119] = "Multiplayer game", t[120] = "Single-player game";
    t[121] = "Time:";
    t[122] = "Delete the saved game %s?";
    t[123] = "Campaign I: missions", t[124] = "Campaign II: missions", t[125] = "Campaign III: missions";
    t[212] = "Name and password of the game";
    t[213] = "That name cannot be used for a game.";
    t[142] = "The map of this mission cannot be opened.";
    t[149] = "The next map cannot be opened.";
    // The game room.
    t[47] = "%s hosts this game.", t[48] = "%s has joined the game.", t[50] = "Chat", t[58] = "Humans only";
    t[59] = "Not every player present fits this game type. Change it anyway?";
    t[60] = "The host has left the game.", t[61] = "The host has removed you from the game.";
    t[69] = "%s has left the game.", t[70] = "%s was removed from the game.", t[71] = "%s is downloading the map.";
    t[72] = "Remove %s from the game?", t[73] = "Remove %s and %s from the game?";
    t[126] = "No pauses", t[127] = "Short pauses", t[128] = "Normal pauses", t[129] = "Long pauses";
    t[130] = "Free pauses", t[144] = "Map";
    t[156] = "%s hosts this game (password %s).";
    t[150] = "The players do not fit the next map.";
    return t;
}

void setPoint(std::vector<int32_t>& c, int k, int x, int y) { c[size_t(k)] = int32_t(uint32_t(y) << 16 | uint16_t(x)); }

// The connection screen (8), the session list (9) and the lobby and co-op
// waits (22, 25).
// The online chat room (26) and the room list (27).
void setOnlineConstants(std::vector<int32_t>& c) {
    setPoint(c, 247, 16, 64), setPoint(c, 252, 420, 326);   // the chat log
    setPoint(c, 248, 462, 64), setPoint(c, 253, 164, 252);  // the users
    setPoint(c, 249, 12, 394), setPoint(c, 254, 428, 34);   // the input line
    setPoint(c, 250, 462, 322), setPoint(c, 255, 164, 106); // sending
    setPoint(c, 251, 40, 430), setPoint(c, 256, 560, 2);    // above the buttons
    c[16] = -1;                                             // no selection bar
    c[268] = art.mapIcons, setPoint(c, 271, 18, 0);         // user rows: icon, text
    setPoint(c, 265, 296, 248);                             // the room's details
    setPoint(c, 98, 320, 330), setPoint(c, 105, 296, 74);   // the filter
}

void setConnectionConstants(std::vector<int32_t>& c) {
    c[45] = art.barShort, c[46] = art.barShort;  // the download bars
    setPoint(c, 73, 24, 72), setPoint(c, 79, 200, 200);
    setPoint(c, 74, 240, 72), setPoint(c, 80, 376, 200);
    setPoint(c, 75, 24, 290), setPoint(c, 81, 592, 130);
    setPoint(c, 76, 250, 140), setPoint(c, 82, 356, 40);
    setPoint(c, 77, 250, 100), setPoint(c, 83, 356, 40);
    setPoint(c, 78, 250, 140), setPoint(c, 84, 356, 40);
    setPoint(c, 85, 320, 312), setPoint(c, 86, 560, 0);  // description: centre, top; width
    setPoint(c, 87, 392, 114), setPoint(c, 88, 392, 154);
    setPoint(c, 89, 392, 154), setPoint(c, 90, 392, 114), setPoint(c, 91, 392, 154);
    setPoint(c, 96, 320, 330), setPoint(c, 103, 296, 80);
    setPoint(c, 97, 332, 372), setPoint(c, 104, 272, 24);
    setPoint(c, 106, 336, 342), setPoint(c, 107, 264, 24);
    setPoint(c, 221, 170, 180), setPoint(c, 223, 300, 120);
    setPoint(c, 222, 190, 252), setPoint(c, 224, 260, 28);
    setPoint(c, 225, 320, 220), setPoint(c, 226, 194, 256), setPoint(c, 227, 252, 20);
}

std::vector<int32_t> menuConstants() {
    std::vector<int32_t> c(600, 0);
    c[0] = 12, c[1] = art.knob, c[2] = 20, c[5] = 20, c[64] = 18;
    c[70] = 6, c[71] = 1, c[72] = 2, c[148] = 3;
    c[69] = art.shadow;
    c[199] = art.barLong, c[200] = art.resultShort, c[201] = art.rowBack, c[202] = art.objective;
    c[203] = art.barArea, c[204] = art.marker;
    c[207] = art.profileIcons, c[208] = 20, c[209] = art.decoLeft, c[210] = art.decoRight;
    c[228] = 0, c[230] = 1, c[233] = 4, c[234] = 1, c[235] = 0;
    c[237] = 200, c[238] = 440, c[239] = 200, c[240] = 220, c[241] = 200, c[245] = 250, c[246] = 250;
    c[242] = 200, c[243] = 200, c[244] = 200;  // map titles
    c[263] = 120, c[264] = 120, c[266] = art.mapIcons;
    c[14] = 20, c[267] = art.entryIcons;
    setPoint(c, 270, 20, 0);   // c16[540]: text of a mission row
    setPoint(c, 269, 20, 0);   // c16[538]: text of a map row
    setPoint(c, 47, 190, 300), setPoint(c, 48, 330, 300);    // c16[94..97]: two buttons
    setPoint(c, 49, 120, 300), setPoint(c, 50, 260, 300), setPoint(c, 51, 400, 300);  // c16[98..103]
    setPoint(c, 257, 140, 160), setPoint(c, 258, 170, 200), setPoint(c, 259, 170, 240);  // frames
    setPoint(c, 260, 360, 190), setPoint(c, 261, 300, 30), setPoint(c, 262, 300, 30);
    setPoint(c, 211, 24, 20), setPoint(c, 212, 560, 24);
    // Version: right edge, top; under the bottom row of buttons (436 + 28).
    setPoint(c, 215, 634, 464);
    // Map choice: group boxes and the summary.
    setPoint(c, 92, 24, 72), setPoint(c, 99, 280, 340);
    setPoint(c, 93, 320, 72), setPoint(c, 100, 296, 2);
    setPoint(c, 94, 320, 410), setPoint(c, 101, 296, 2);
    setPoint(c, 95, 320, 72), setPoint(c, 102, 296, 340);
    setPoint(c, 108, 320, 80), setPoint(c, 109, 296, 0);  // c16[216], c16[217], c16[218]
    // Skirmish set-up.
    setPoint(c, 149, 20, 80), setPoint(c, 152, 400, 330);
    setPoint(c, 150, 436, 80), setPoint(c, 153, 184, 220);
    setPoint(c, 151, 436, 316), setPoint(c, 154, 184, 94);
    for (int r = 0; r < 8; ++r) setPoint(c, 155 + r, 36, 104 + r * 36);
    setPoint(c, 163, 528, 92);
    setPoint(c, 165, 520, 118), setPoint(c, 166, 520, 140), setPoint(c, 167, 520, 162);
    setPoint(c, 164, 528, 192);
    // The briefing: its box and scroll area, the objectives box.
    setPoint(c, 142, 24, 72), setPoint(c, 144, 380, 340), setPoint(c, 146, 40, 96), setPoint(c, 147, 348, 300);
    setPoint(c, 143, 416, 72), setPoint(c, 145, 200, 340);
    // Results: frame, bar area, bars, rows, headers, title.
    setPoint(c, 175, 16, 150), setPoint(c, 176, 608, 190);
    setPoint(c, 177, 16, 344), setPoint(c, 178, kBarAreaW, kBarAreaH);
    // The bars in two columns, one a line: each label ends 6 pixels before
    // its bar and the value sits on the bar, so a column leaves room for the
    // widest label ("Intelligence") on its left.
    for (int k = 0; k < 7; ++k) setPoint(c, 179 + k, k < 4 ? 160 : 430, 348 + (k % 4) * 20);
    setPoint(c, 186, 100, 0);  // c16[372]: bar width
    setPoint(c, 187, 24, 180), setPoint(c, 188, 504, 20);  // rows: x, first y, width, height
    setPoint(c, 189, 110, 118);  // time: right edge, top
    // The headers: the player's name, then "Units" over the three unit
    // columns (made, lost, killed) a line higher, then each value column's,
    // all inside the rows' 504 pixels.
    const int columns[9] = {80, 250, 200, 250, 300, 350, 400, 450, 500};
    for (int i = 0; i < 9; ++i) setPoint(c, 190 + i, columns[i], i == 1 ? 146 : 160);
    setPoint(c, 205, 320, 92), setPoint(c, 206, 420, 118);  // title; objectives
    setConnectionConstants(c);
    setOnlineConstants(c);
    // The game room: its boxes, row labels, chat log, map summary and marks.
    setPoint(c, 110, 12, 66), setPoint(c, 114, 456, 248);   // players
    setPoint(c, 111, 472, 150), setPoint(c, 115, 160, 200); // description (its width wraps the text)
    setPoint(c, 112, 12, 318), setPoint(c, 116, 456, 110);  // chat
    setPoint(c, 113, 472, 66), setPoint(c, 117, 160, 80);   // game
    setPoint(c, 139, 472, 354), setPoint(c, 140, 160, 70);
    for (int r = 0; r < 8; ++r) setPoint(c, 118 + r, 74, 80 + r * 29);
    setPoint(c, 126, 0, 0), setPoint(c, 127, 0, 0), setPoint(c, 128, 0, 0);
    setPoint(c, 129, 12, 16);                               // chat knob
    setPoint(c, 130, 20, 330), setPoint(c, 131, 410, 66);   // chat lines
    setPoint(c, 133, 552, 160), setPoint(c, 134, 552, 250); // title; description centre and top
    setPoint(c, 135, 540, 190), setPoint(c, 136, 540, 210), setPoint(c, 137, 540, 230);
    c[22] = c[23] = c[28] = -1;  // no decoration behind the room
    c[236] = art.entryIcons;     // ready marks: not ready, ready (x2 in a session)
    return c;
}

HotspotSpec button(int size, int x, int y, const std::string& text, uint8_t type = 1) {
    HotspotSpec h;
    h.disabled = 1, h.type = type, h.x = x, h.y = y, h.w = kSizes[size][0], h.h = kSizes[size][1], h.text = text;
    h.textCapacity = 64;
    for (int s = 0; s < 4; ++s) h.cell[s] = art.button[size][s];
    return h;
}

HotspotSpec area(int x, int y, int w, int h, uint8_t type = 5) {
    HotspotSpec a;
    a.disabled = 1, a.type = type, a.x = x, a.y = y, a.w = w, a.h = h;
    return a;
}

HotspotSpec edit(int x, int y, int w, int capacity) {
    HotspotSpec e = area(x, y, w, 26, 9);
    e.font = 1, e.hasEditBuffer = true, e.editCapacity = capacity;
    return e;
}

// The list parts of a list box: track, list, down and up arrows.
void listParts(std::vector<HotspotSpec>& hot, int first, int x, int y, int w, int h) {
    hot[size_t(first)] = area(x + w + 2, y + 18, 16, h - 36, 4);
    hot[size_t(first + 1)] = area(x, y, w, h);
    hot[size_t(first + 2)] = button(3, x + w + 2, y + h - 16, "", 2);
    hot[size_t(first + 3)] = button(3, x + w + 2, y, "", 2);
}

void choice(std::vector<HotspotSpec>& hot, int first, int x, int y, int w) {
    hot[size_t(first)] = button(2, x, y, "", 0);
    hot[size_t(first)].w = w;
    hot[size_t(first + 1)] = area(x, y + 22, w, 10);
}

// The connection screen's kinds, lists and fields, the session list's
// buttons, and the cancel button of the lobby and co-op waits.
void connectionHotspots(std::vector<HotspotSpec>& hot) {
    const char* const kinds[4] = {"Cable", "Modem", "Network", "Online"};
    for (int k = 0; k < 4; ++k) hot[size_t(25 + k)] = button(1, 44, 100 + k * 44, kinds[k]);
    hot[29] = button(1, 460, 436, "Connect");
    hot[30] = button(1, 60, 436, "Back");
    choice(hot, 31, 400, 108, 150);
    choice(hot, 33, 400, 148, 150);
    choice(hot, 35, 400, 108, 150);
    hot[37] = edit(400, 148, 200, 32);
    hot[38] = edit(400, 108, 200, 32);
    hot[39] = edit(400, 148, 200, 16);
    hot[44] = button(1, 60, 436, "Host");
    hot[45] = button(1, 260, 436, "Join");
    hot[46] = button(1, 460, 436, "Back");
    hot[47] = button(1, 400, 400, "Cancel");
    hot[185] = button(1, 260, 300, "Cancel");
    // The room list's filter.
    choice(hot, 48, 392, 358, 150);
}

// The online chat room: the log's arrows and track, the input line, the
// user list, and its buttons.
void chatRoomHotspots(std::vector<HotspotSpec>& hot) {
    hot[190] = button(3, 438, 66, "", 2);
    hot[191] = button(3, 438, 372, "", 2);
    hot[192] = area(438, 84, 16, 286, 4);
    hot[193] = edit(16, 398, 420, 240);
    hot[193].font = 0;
    hot[194] = area(604, 86, 16, 192, 4);
    hot[195] = button(3, 604, 280, "", 2);
    hot[196] = button(3, 604, 68, "", 2);
    hot[197] = area(468, 68, 134, 228);
    hot[198] = button(1, 484, 330, "Send");
    hot[199] = button(1, 484, 370, "Private");
    hot[200] = button(1, 60, 440, "Games");
    hot[201] = button(1, 260, 440, "Rooms");
    hot[202] = button(1, 460, 440, "Log out");
}

std::vector<HotspotSpec> menuHotspots() {
    std::vector<HotspotSpec> hot(kDemoMenuHotspots, area(0, 0, 0, 0, 8));
    for (int b = 0; b < 3; ++b) hot[size_t(b)] = button(1, 0, 0, "", 1);
    // The lists of players and of a campaign's missions: wide enough for the
    // longest mission name after its row's icon, clear of the scroll buttons.
    listParts(hot, 3, 170, 110, 300, 240);
    hot[7] = edit(200, 360, 240, 32);
    hot[7].font = 2;
    choice(hot, 8, 200, 392, 240);
    hot[11] = button(1, 120, 436, "Delete");
    hot[12] = button(1, 400, 436, "Accept");
    const char* mainTexts[6] = {"Single player", "Multiplayer", "Map editor", "Players", "Credits", "Quit"};
    const char* singleTexts[6] = {"Campaign I", "Campaign II", "Campaign III", "Skirmish", "Load game", "Back"};
    for (int i = 0; i < 6; ++i) {
        hot[size_t(13 + i)] = button(0, 220, 120 + i * 48, mainTexts[i]);
        hot[size_t(19 + i)] = button(0, 220, 120 + i * 48, singleTexts[i]);
    }
    listParts(hot, 40, 28, 84, 250, 320);
    hot[51] = button(1, 440, 436, "Accept");
    hot[52] = button(1, 80, 436, "Back");
    for (int r = 0; r < 8; ++r) {
        choice(hot, 130 + 2 * r, 110, 100 + r * 36, 120);
        choice(hot, 146 + 2 * r, 244, 100 + r * 36, 150);
    }
    choice(hot, 162, 450, 352, 150);
    hot[164] = button(1, 460, 436, "Start");
    hot[165] = button(1, 60, 436, "Back");
    for (int r = 0; r < 8; ++r) hot[size_t(166 + r)] = area(24, 180 + r * 20, 504, 20, 1);
    hot[174] = button(1, 500, 436, "Continue");
    hot[50] = button(1, 260, 436, "Delete");
    hot[183] = button(1, 400, 436, "Play");
    hot[184] = button(1, 120, 436, "Back");
    // The briefing: replay, start and back under its box.
    hot[127] = button(1, 260, 436, "Replay");
    hot[128] = button(1, 460, 436, "Start");
    hot[129] = button(1, 60, 436, "Back");
    // The game room: chat log and input, the rows, game type, pause rule,
    // start, leave and the ready marks.
    hot[53] = button(3, 434, 330, "", 2);
    hot[54] = button(3, 434, 380, "", 2);
    hot[55] = area(434, 348, 16, 30, 4);
    hot[56] = edit(20, 400, 410, 80);
    for (int r = 0; r < 8; ++r) {
        const int y = 78 + r * 29;
        choice(hot, 57 + 2 * r, 80, y, 90);
        for (int p = 0; p < 2; ++p) {
            choice(hot, 73 + 2 * (2 * r + p), 176 + p * 140, y, 110);
            hot[size_t(111 + 2 * r + p)] = button(3, 290 + p * 140, y + 3, "", 7);
        }
    }
    choice(hot, 105, 476, 84, 150);
    choice(hot, 107, 476, 116, 150);
    hot[109] = button(1, 500, 436, "Start");
    hot[110] = button(1, 60, 436, "Leave");
    hot[181] = button(3, 574, 4, "", 1);
    hot[182] = button(3, 600, 4, "", 1);
    connectionHotspots(hot);
    chatRoomHotspots(hot);
    hot[186] = edit(190, 212, 260, 32);
    hot[187] = edit(190, 252, 260, 16);
    hot[188] = area(190, 300, 120, 28, 8);
    hot[189] = area(330, 300, 120, 28, 8);
    return hot;
}

std::vector<ShortcutSpec> menuShortcuts() {
    using namespace plat;
    std::vector<ShortcutSpec> keys;
    auto add = [&](int key, int hotspot) { keys.push_back({key, uint16_t(hotspot), 0}); };
    const int mainKeys[6] = {DIK_S, DIK_M, DIK_E, DIK_P, DIK_C, DIK_Q};
    for (int i = 0; i < 6; ++i) add(mainKeys[i], 13 + i);
    const int singleKeys[6] = {DIK_1, DIK_2, DIK_3, DIK_K, DIK_L, DIK_B};
    for (int i = 0; i < 6; ++i) add(singleKeys[i], 19 + i);
    for (int h : {51, 164, 174, 128, 183}) add(DIK_RETURN, h);
    add(DIK_R, 127);
    // The connection kinds, connect; host and join; back and cancel below.
    for (int k = 0; k < 4; ++k) add(DIK_1 + k, 25 + k);
    add(DIK_RETURN, 29), add(DIK_RETURN, 45), add(DIK_H, 44);
    for (int h : {30, 46, 47, 185}) add(DIK_ESCAPE, h);
    // The chat room: Enter sends the input line (its field), F2 the games,
    // F3 the rooms, Escape logs out.
    add(DIK_F2, 200), add(DIK_F3, 201), add(DIK_ESCAPE, 202);
    // Escape goes back; where there is no way back (the main menu, the
    // profiles, the results) it asks before leaving the game.
    for (int h : {24, 52, 165, 129, 184, 110, 18, 182}) add(DIK_ESCAPE, h);
    add(DIK_F12, 181);
    add(DIK_DELETE, 11);
    add(DIK_DELETE, 50);
    return keys;
}

tMenuScreen screen(const char* title, int background) {
    tMenuScreen s;
    std::snprintf(s.title, sizeof s.title, "%s", title);
    std::fill(std::begin(s.layer1), std::end(s.layer1), -1);
    std::fill(std::begin(s.layer2), std::end(s.layer2), -1);
    s.background = background;
    s.titleX = title[0] ? 320 : -1;
    s.titleY = 40;
    return s;
}

tMenuInfo menuInfo() {
    tMenuInfo info;
    info.backgrounds.resize(7);
    tMenuBackground& video = info.backgrounds[0];
    std::snprintf(video.videos[0].fileName, sizeof video.videos[0].fileName, "MENU.PAF");
    // The film in the top right corner, under the screenshot and quit
    // buttons, beside the title and above every screen's controls: the
    // buttons' row at the foot of the screen and the game room's and the
    // connection screen's lists and frames on the right.
    video.videos[0].x = kMenuFilmX, video.videos[0].y = kMenuFilmY;
    video.videoCount = 1, video.firstCell = art.firstCell, video.layer2Level = 2;
    info.backgrounds[6].layer2Level = 2;
    // The campaign tracks' backgrounds (3..5) and the others show the same film.
    for (int b = 1; b < 6; ++b) info.backgrounds[size_t(b)] = video;
    const char* titles[32] = {"",          "Player profiles", "Veskarn",     "Single player", "Load a game",
                              "Choose a map", "Skirmish",     "",            "Connection",    "Sessions",
                              "Multiplayer", "Choose a map", "Saved games", "Game room",     "Game room",
                              "",           "Briefing",       "Results",     "",              "Missions",
                              "",           "",               "Joining",     "",              "",
                              "Waiting",    "Chat",           "Rooms",       "",              "",
                              "",           ""};
    for (int n = 0; n < 32; ++n) {
        // The online chat room and room list fill the screen with their boxes:
        // a still picture behind them, no film under their buttons.
        const bool picture = n == 5 || n == 6 || n == 16 || n == 17 || n == 11 || n == 26 || n == 27;
        // The video screens fill the screen black themselves.
        const bool film = n == 15 || n == 18 || n == 20;
        info.screens.push_back(screen(titles[n], n >= 28 || film ? -1 : picture ? 6 : 0));
    }
    // Translucent panels behind the profile list and the main buttons.
    for (int n : {1, 2, 3, 10})
        for (int c = 6; c < 14; ++c)
            for (int r = 3; r < 13; ++r) info.screens[size_t(n)].layer2[c * 15 + r] = art.panel;
    return info;
}

std::vector<uint8_t> demoCredits() {
    tCreditsData c;
    c.colours = {230, 200, 120, 160, 220, 230, 255, 255, 255};
    const std::pair<const char*, int> lines[] = {
        {"VESKARN", 3},          {"", 0},        {"A demo of our own making", 1}, {"", 0},
        {"Design and code", 1},  {"The Veskarn team", 0}, {"", 0}, {"Artwork", 1},
        {"Shapes and colours made by the data kit", 0}, {"", 0}, {"Thank you for playing", 2},
    };
    for (const auto& [text, style] : lines) {
        tCreditLine line;
        line.textOffset = int32_t(c.text.size());
        line.font = uint8_t(style == 3 ? 3 : style == 1 ? 2 : 1);
        line.colour = uint8_t(style == 1 ? 0 : style == 2 ? 1 : 2);
        c.text.insert(c.text.end(), text, text + std::strlen(text) + 1);
        c.lines.push_back(line);
    }
    return buildCredits(c);
}

}  // namespace

void addDemoMenu(DataFileWriter& data) {
    data.addSection("[STRING_MENU]", buildStringSection(menuTexts()));
    data.addSection("[CONST_MENU]", buildConstSection(menuConstants()));
    data.addSection("[HOT_MENU]", buildHotspotSection(menuHotspots(), menuShortcuts()));
    data.addSection("[MENU_INFO]", buildMenuInfo(menuInfo()));
    data.addSection("[CREDITS_INFO]", demoCredits());
    SpriteBankWriter picture;
    picture.addPage(backgroundPage(1));
    data.addSection("[GRAPH_MENU_TELA_1]", picture.build());
}

namespace {

// Rings spreading from the middle of a w x h film.
bool writeRingFilm(const std::string& path, int frames, int kW, int kH, std::string& error, const char* subtitle,
                   int subtitleLast) {
    PafFileWriter film(kW, kH, 12);
    if (subtitle) {
        film.setSubtitleLanguages(2);
        for (int language = 0; language < 2; ++language) film.addSubtitle(language, subtitleLast, subtitle);
    }
    std::vector<uint8_t> palette(4096 * 3);
    for (int i = 0; i < 4096; ++i)
        for (int k = 0; k < 3; ++k) palette[size_t(i * 3 + k)] = uint8_t(((i >> (8 - 4 * k)) & 15) * 17);
    film.addPalette(palette);
    std::vector<uint16_t> previous;
    for (int f = 0; f < frames; ++f) {
        std::vector<uint16_t> cells(size_t(kW / 2 * kH / 2));
        for (int y = 0; y < kH / 2; ++y)
            for (int x = 0; x < kW / 2; ++x) {
                const int ring = int(std::hypot(x - kW / 4, y - kH / 4) + f) % 12;
                cells[size_t(y * (kW / 2) + x)] = uint16_t((ring < 3 ? 0xC80 : 0x124) + (ring < 3 ? ring : 0));
            }
        film.addFrame(encodePafPicture(cells, previous.empty() ? nullptr : &previous, kW, kH));
        previous = cells;
    }
    const std::vector<uint8_t> bytes = film.bytes();
    std::FILE* file = plat::openFile(path, "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0) written = false;
    if (!written) error = "Cannot write the film " + path;
    return written;
}

}  // namespace

bool writeDemoFilm(const std::string& path, int frames, std::string& error, const char* subtitle, int subtitleLast) {
    return writeRingFilm(path, frames, 128, 96, error, subtitle, subtitleLast);
}

bool writeDemoMenuVideo(const std::string& videoFolder, std::string& error) {
    return writeRingFilm(plat::joinPath(videoFolder, "MENU.PAF"), 24, kMenuFilmW, kMenuFilmH, error, nullptr, 0);
}

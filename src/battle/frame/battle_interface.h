// The battle interface's data sections for the local side and display mode:
// set up when a windowed battle opens its screen, released when it closes.
#pragma once
#include <cstdint>
#include <string>

class cConstTable;
class cFontLib;
class cGraphicsLib;
class cHotspotLib;
class cSoundManager;
class cSubpaletteTable;

// The sections that exist once per side and display mode.
enum eInterfaceSection : int { ISEC_CONST, ISEC_GRAPH_INT, ISEC_FONT, ISEC_HOT, ISEC_KINDS };
// "[CONST_HUM_640]" and the like; null for a side, mode or kind out of range.
const char* interfaceSectionTag(eInterfaceSection kind, int side, int displayMode);

// Every constant the battle reads lies below this count; a shorter table is refused.
constexpr int32_t kBattleConstantCount = 275;
// The battle enables hotspots up to this id; a section with fewer is refused.
constexpr int32_t kBattleHotspotCount = 509;
// Both false with `why` when the loaded section is too small for the battle.
bool battleConstantsFit(const cConstTable& table, std::string& why);
bool battleHotspotsFit(const cHotspotLib& hotspots, std::string& why);
// The panels' controls start usable, the tab of the starting interface mode
// (13) selected; the research tooltips take their place from constant 229.
// Only on hotspots and constants that fit.
void enableBattleHotspots(cHotspotLib& hotspots, const cConstTable& table);

// Binds the loaded subpalette records to the types: keys below 384 are type
// ids (type 50's record also serves type 51; a building's cells take it too).
void bindTypeSubpalettes(const cSubpaletteTable& table);
// Reads `tag` into `table` and binds it; 0 when the section is refused.
int readSubpalettes(cSubpaletteTable& table, const std::string& file, const char* tag);
// Sprite parts without a subpalette of their own draw with their first
// sprite's palette; the clear undoes that before the banks go.
void applyDefaultSubpalettes(const cGraphicsLib& lib);
void clearDefaultSubpalettes(const cGraphicsLib& lib);

struct tInterf;
// The interface's symbol and text colour ramps of the side: highlighted,
// normal, pressed and disabled in the side's colours, then white, yellow,
// red and green text; `fonts` makes each ramp in the screen's format.
void makeInterfaceColourTables(tInterf& view, int side, const cFontLib& fonts);

// What the set-up loads into; null libraries are skipped (no sound card).
struct tBattleInterfaceLibs {
    cGraphicsLib* graphics = nullptr;
    cFontLib* fonts = nullptr;
    cSoundManager* sounds = nullptr;
    cHotspotLib* hotspots = nullptr;
    cConstTable* constants = nullptr;
};
struct tBattleInterfaceSource {
    std::string dataFile;
    int side = 0;         // 0 HUM, 1 ROB
    int displayMode = 0;  // 0 640x480, 1 800x600, 2 1024x768
};
// The libraries of the running program.
tBattleInterfaceLibs processInterfaceLibs();
// Puts the market's and the espionage panel's tooltips inside the display
// mode's map viewport (and sets up the espionage panel's texts).
void setPanelTooltipClips(int displayMode);

// Sets display mode 0..2 (640x480, 800x600, 1024x768 at 16 bits) with its log
// line; a mode the display refuses ends the game with its text.
bool setBattleDisplayMode(cGraphicsLib& lib, int displayMode);
// Reads the side's and mode's sections (the caller has set the mode), in the
// battle's loading order (with the help texts and the recycle tag), then
// makes the interface's colour tables (when `interf` is set). A failure ends
// the game through the error reporter with its text; without a reporter it
// returns false and the error is logged.
bool readBattleInterfaceSections(const tBattleInterfaceSource& source, const tBattleInterfaceLibs& libs);
// The interface modes: the unit panel's help keys and set-up, and the panels'
// tooltip areas. False (after the error reporter) when the help keys are refused.
bool setUpInterfaceModes(const tBattleInterfaceSource& source);
// The three in one: the sections, the battle's hotspots enabled, the modes.
bool setUpBattleInterface(const tBattleInterfaceSource& source, const tBattleInterfaceLibs& libs);
// A windowed battle's interface and screen, once the map is read: the
// battle's sprites, the display mode, the sections of the local side, the
// panels' places, the screen (terrain art, fog, minimap, draw lists), the
// battle's hotspots and the modes. A failure ends the game with its text.
void openBattleScreen();
// Once the session runs: colour key, the side's music while its battle runs,
// and a keyboard snapshot.
void startBattleInterface(int side, bool stillPlaying, const tBattleInterfaceLibs& libs);
// Close, in order: the music stops (first), the subpalettes and constants go
// (before the objects), then the sounds, the interface sprites and, whatever
// the battle's mode, back to 640x480.
void stopBattleMusic(const tBattleInterfaceLibs& libs);
// The tables go with the help texts and the recycle tag.
void releaseBattleTables(const tBattleInterfaceLibs& libs);
void closeBattleInterface(const tBattleInterfaceLibs& libs);

// The subpalettes loaded by the running battle (null outside one).
const cSubpaletteTable* battleSubpalettes();

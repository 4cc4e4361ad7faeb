// The battle interface's sections: which tag each side and display mode
// reads, the checks the battle needs beyond each reader's own, and the
// set-up and close that load and release them in the battle's order.
#include "battle/frame/battle_interface.h"

#include <memory>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/data_file.h"
#include "base/error_reporter.h"
#include "base/fatal_texts.h"
#include "base/log_file.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "battle/commands/bat_info.h"
#include "battle/commands/running_battle.h"
#include "battle/commands/local_player.h"
#include "battle/frame/frame_buttons.h"
#include "battle/frame/game_menu.h"
#include "battle/panels/connection_panel.h"
#include "battle/panels/status_box.h"
#include "battle/screen/battle_screen.h"
#include "battle/screen/message_lines.h"
#include "battle/panels/chat_text.h"
#include "battle/panels/help_tips.h"
#include "battle/input/recycle_tag.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "engine/sound_manager.h"
#include "engine/subpalette_table.h"
#include "engine/tooltip_lib.h"
#include "objects/type_info.h"
#include "battle/screen/screen_composition.h"
#include "battle/panels/symbol_lib.h"
#include "battle/panels/unit_panel.h"
#include "world/economy/economy.h"
#include "world/works/market.h"
#include "world/map/battle_map.h"
#include "world/intel/intelligence.h"

namespace {

// Rows: side x 3 + display mode.
const char* const kInterfaceTags[ISEC_KINDS][6] = {
    {"[CONST_HUM_640]", "[CONST_HUM_800]", "[CONST_HUM_1024]", "[CONST_ROB_640]", "[CONST_ROB_800]",
     "[CONST_ROB_1024]"},
    {"[GRAPH_INT_HUM_640]", "[GRAPH_INT_HUM_800]", "[GRAPH_INT_HUM_1024]", "[GRAPH_INT_ROB_640]",
     "[GRAPH_INT_ROB_800]", "[GRAPH_INT_ROB_1024]"},
    {"[FONT_HUM_640]", "[FONT_HUM_800]", "[FONT_HUM_1024]", "[FONT_ROB_640]", "[FONT_ROB_800]", "[FONT_ROB_1024]"},
    {"[HOT_HUM_640]", "[HOT_HUM_800]", "[HOT_HUM_1024]", "[HOT_ROB_640]", "[HOT_ROB_800]", "[HOT_ROB_1024]"},
};

// Indices of the battle's string table, with the texts used when it has none.
struct tFatalText {
    // Position in the string table; failInterface looks it up at the moment of failure, so the
    // constants below need no loaded table.
    int index;
    const char* fallback;
};
constexpr tFatalText kFatalFonts{FATAL_TEXT_FONTS, "Cannot read the fonts."};
constexpr tFatalText kFatalHelp{FATAL_TEXT_HELP, "Cannot read the tooltips and help texts."};
constexpr tFatalText kFatalHelpKeys{FATAL_TEXT_HELP, "Cannot read the help texts."};
constexpr tFatalText kFatalSymbols{FATAL_TEXT_SYMBOLS, "Cannot read the symbols."};
constexpr tFatalText kFatalSounds{FATAL_TEXT_NO_SOUND_MANAGER, "Cannot read the sounds."};
constexpr tFatalText kFatal640{FATAL_TEXT_MODE_640, "Cannot set the display mode 640x480x16."};
constexpr tFatalText kFatal800{FATAL_TEXT_MODE_800, "Cannot set the display mode 800x600x16."};
constexpr tFatalText kFatal1024{FATAL_TEXT_MODE_1024, "Cannot set the display mode 1024x768x16."};
constexpr tFatalText kFatalSubpalettes{FATAL_TEXT_SUBPALETTES, "Cannot read the subpalettes."};
constexpr tFatalText kFatalSprites{FATAL_TEXT_SPRITES, "Cannot read the interface sprites."};
constexpr tFatalText kFatalHotspots{FATAL_TEXT_HOTSPOTS, "Cannot read the hotspots."};
constexpr tFatalText kFatalConstants{FATAL_TEXT_CONSTANTS, "Cannot read the constants."};

constexpr int32_t kSubpaletteTypes = 384;
constexpr int32_t kPairedType = 50, kPairedTypeTwin = 51;
constexpr uint16_t kColourKey = 0xF81F;
constexpr int kMusicHum = 1, kMusicRob = 4;
constexpr int kTooltipConstant = 229;
// A control's hover text shows after the cursor rests 60 ticks on it and
// stays 120 ticks after the cursor leaves.
constexpr int32_t kTooltipShowTicks = 60, kTooltipLingerTicks = 120;

// These three own what the battle loads. The globals helpTips and recycleTag are plain pointers to
// the last two, and the types keep pointers to colours inside the first, so releaseBattleTables
// drops those pointers before it resets the owners.
std::unique_ptr<cSubpaletteTable> loadedSubpalettes;
std::unique_ptr<cHelpTips> loadedHelpTips;
std::unique_ptr<cRecycleTag> loadedRecycleTag;

// The battle screen's failures name their text as it stands in the table.
const char* screenText(int k, const char* fallback) { return strings ? (*strings)[k] : fallback; }

// Returns false in every case, so a reader can return its result directly or chain it after a load
// with ||, where it runs only if the load failed. The cause goes to the log even when there is no
// reporter.
bool failInterface(const tFatalText& text, const std::string& cause) {
    logLine("Error: %s\n", cause.c_str());
    if (errorReporter) {
        // A missing table and an empty entry both end as an empty text here, and the test of the
        // first character below then picks the fallback.
        const char* shown = strings ? (*strings)[text.index] : "";
        errorReporter->fatal(*shown ? shown : text.fallback, cause, !cause.empty());
    }
    return false;
}

// Indexes kModes without a range check, so displayMode must be 0, 1 or 2. setBattleDisplayMode
// checks that for outside callers, and closeBattleInterface passes a fixed 0.
bool setDisplayMode(cGraphicsLib& lib, int displayMode) {
    static const struct {
        int w, h;
        const char* line;
        tFatalText text;
    } kModes[3] = {{640, 480, "Setting display mode 640x480x16...\n", kFatal640},
                   {800, 600, "Setting display mode 800x600x16...\n", kFatal800},
                   {1024, 768, "Setting display mode 1024x768x16...\n", kFatal1024}};
    const auto& m = kModes[displayMode];
    logLine("%s", m.line);
    if (lib.setDisplayMode(m.w, m.h, 16)) return true;
    return failInterface(m.text, "the display cannot show " + std::to_string(m.w) + "x" + std::to_string(m.h) + "x16");
}

// Refuses in two stages: a section that cannot be loaded, and one that loads but is too short for
// the battle. In the second case the table is released before the failure is reported, so a short
// table does not stay behind for code that reads by fixed index.
bool readConstants(const tBattleInterfaceSource& source, cConstTable& table) {
    logLine("Reading constants...\n");
    const char* tag = interfaceSectionTag(ISEC_CONST, source.side, source.displayMode);
    if (!table.load(source.dataFile, tag)) return failInterface(kFatalConstants, describeSectionProblem(source.dataFile, tag));
    std::string why;
    if (battleConstantsFit(table, why)) return true;
    table.release();
    return failInterface(kFatalConstants, std::string("the constants ") + tag + " of " + source.dataFile + " " + why);
}

// The table is created before it is read because the binding stores pointers to its colours in the
// types. It therefore has to live as long as those bindings, which is why it is kept at file scope
// and not in this function.
bool readSubpaletteSection(const tBattleInterfaceSource& source) {
    logLine("Reading subpalettes...\n");
    loadedSubpalettes = std::make_unique<cSubpaletteTable>();
    if (readSubpalettes(*loadedSubpalettes, source.dataFile, "[SUBPALETA]")) return true;
    return failInterface(kFatalSubpalettes, describeSectionProblem(source.dataFile, "[SUBPALETA]"));
}

bool readInterfaceSprites(const tBattleInterfaceSource& source, cGraphicsLib& lib) {
    logLine("Merging interface sprites...\n");
    const char* tag = interfaceSectionTag(ISEC_GRAPH_INT, source.side, source.displayMode);
    if (lib.addSpriteBank(tag)) return true;
    // The library's own reason is added when it gives one; with an empty reason the message says
    // only that the bank cannot be added.
    const std::string& why = lib.lastRefusal();
    return failInterface(kFatalSprites, std::string("the sprite bank ") + tag + " of " + source.dataFile +
                                   (why.empty() ? " cannot be added" : " is refused: " + why));
}

bool readFonts(const tBattleInterfaceSource& source, cFontLib& fonts, cGraphicsLib& lib) {
    logLine("Reading fonts...\n");
    const char* tag = interfaceSectionTag(ISEC_FONT, source.side, source.displayMode);
    // The graphics library is passed along with the section, and the right side of || runs only
    // when the load returns false.
    return fonts.load(source.dataFile, tag, &lib) || failInterface(kFatalFonts, describeSectionProblem(source.dataFile, tag));
}

bool readSounds(const tBattleInterfaceSource& source, cSoundManager& sounds) {
    logLine("Reading sounds...\n");
    return sounds.loadBank(source.dataFile, "[SOUND]") ||
           failInterface(kFatalSounds, describeSectionProblem(source.dataFile, "[SOUND]"));
}

// Follows the same two stages as readConstants. The count has to be checked here because
// enableBattleHotspots later reaches hotspots by fixed number, up to 508, with no check of its
// own.
bool readHotspots(const tBattleInterfaceSource& source, cHotspotLib& hotspots) {
    logLine("Reading hotspots...\n");
    const char* tag = interfaceSectionTag(ISEC_HOT, source.side, source.displayMode);
    if (!hotspots.load(source.dataFile, tag)) return failInterface(kFatalHotspots, describeSectionProblem(source.dataFile, tag));
    std::string why;
    if (battleHotspotsFit(hotspots, why)) return true;
    hotspots.unload();
    return failInterface(kFatalHotspots, std::string("the hotspots ") + tag + " of " + source.dataFile + " " + why);
}

// The hover texts of the controls stay inside the mode's map viewport. Set up
// before the hotspots are enabled: that step fixes where some of them show.
bool setUpTooltips(const tBattleInterfaceSource& source, const tBattleInterfaceLibs& libs) {
    logLine("Reading tags...\n");
    if (!tooltipLib) return true;
    // The program's timer is preferred; the battle's own serves when there is none.
    cTimerLib* clock = timerLib ? timerLib : battleTimer();
    if (!tooltipLib->init(libs.graphics, libs.fonts, libs.hotspots, clock))
        return failInterface(kFatalHelp, "the tooltips cannot be set up");
    const tScreenMode& m = screenModeFor(source.displayMode);
    // The area starts at the viewport's left edge but at the top row of the screen, 0; clipToView
    // uses the same rectangle for the help and recycle boxes.
    tooltipLib->setArea(m.viewX, 0, m.viewWidth, m.viewHeight);
    tooltipLib->setDelays(kTooltipShowTicks, kTooltipLingerTicks);
    tooltipLib->setFont(0);
    return true;
}

// Both boxes stay inside the mode's map viewport.
void clipToView(int displayMode, cHelpTips* help, cRecycleTag* tag) {
    const tScreenMode& m = screenModeFor(displayMode);
    if (help) help->setClip(m.viewX, 0, m.viewWidth, m.viewHeight);
    if (tag) tag->setClip(m.viewX, 0, m.viewWidth, m.viewHeight);
}

bool readHelp(const tBattleInterfaceSource& source, const tBattleInterfaceLibs& libs) {
    logLine("Reading help...\n");
    loadedHelpTips = std::make_unique<cHelpTips>();
    // The global is only a view of the object; loadedHelpTips keeps the ownership, and
    // releaseBattleTables clears both.
    helpTips = loadedHelpTips.get();
    if (!helpTips->init(libs.graphics, libs.fonts, source.dataFile, "[HELP]"))
        return failInterface(kFatalHelp, describeSectionProblem(source.dataFile, "[HELP]"));
    clipToView(source.displayMode, helpTips, nullptr);
    helpTips->setFont(0);
    return true;
}

// Unlike the readers around it, this step reads no section and has no failure to report, so it
// returns nothing.
void setUpRecycleTag(const tBattleInterfaceSource& source, const tBattleInterfaceLibs& libs) {
    logLine("Reading recycleTag...\n");
    loadedRecycleTag = std::make_unique<cRecycleTag>();
    recycleTag = loadedRecycleTag.get();
    recycleTag->init(libs.graphics, libs.fonts);
    clipToView(source.displayMode, nullptr, recycleTag);
}

bool readSymbols(const tBattleInterfaceSource& source, cSymbolLib& table) {
    logLine("Reading symbols...\n");
    const char* tag = symbolSectionTag(source.side, source.displayMode);
    return table.load(source.dataFile, tag) || failInterface(kFatalSymbols, describeSectionProblem(source.dataFile, tag));
}

bool setUpUnitPanel(const tBattleInterfaceSource& source, cUnitPanel& panel) {
    logLine("Initializing interface modes...\n");
    // The help keys come first: when they are refused, panel.setUp is not run and the caller gets
    // false.
    if (!panel.loadHelpKeys(source.dataFile, "[HELP_KEY]"))
        return failInterface(kFatalHelpKeys, describeSectionProblem(source.dataFile, "[HELP_KEY]"));
    panel.setUp();
    return true;
}

// Both ends are included, so a run such as {278, 278} enables exactly one hotspot and {13, 16}
// enables four. Each is marked dirty after its state changes.
void enableRun(cHotspotLib& hotspots, int first, int last) {
    for (int n = first; n <= last; ++n) {
        tHotspot& h = hotspots.hotspot(n);
        h.disabled = 0, h.hidden = 0, h.state = HOT_NORMAL;
        hotspots.markDirty(n);
    }
}


// The default palette of a type's part: that of its first sprite.
const uint16_t* defaultPalette(const cGraphicsLib& lib, uint32_t sprite) {
    // A sprite number at or past the bank's count gives null instead of reading outside the bank.
    // The callers sort out kNoneWord before they ask.
    return sprite < uint32_t(lib.spriteCount()) ? lib.sprite(int(sprite)).palette : nullptr;
}

// Calls `visit(id, slot, default palette)` for every part and building cell
// slot of the loaded types that has a default palette.
template <typename Visit>
void forEachDefault(const cGraphicsLib& lib, Visit visit) {
    // Ids without a loaded type are skipped. Since applyDefaultSubpalettes and
    // clearDefaultSubpalettes both walk through here, they see the same slots and the same
    // palettes as long as the sprites and types have not changed in between.
    for (int32_t id = 0; id < kSubpaletteTypes; ++id) {
        const tTypeInfo* t = typeInfo(id);
        if (!t) continue;
        for (int32_t part = 0; part < kTypeParts; ++part) {
            const uint16_t first = t->parts[part].firstSprite;
            if (const uint16_t* p = first != kNoneWord ? defaultPalette(lib, first) : nullptr) visit(id, part, p);
        }
        // Only the first cell piece is consulted, and its palette stands for all of a building's
        // cells. It is visited under slot kTypeParts, the one just after the last part, which
        // bindTypeSubpalettes also uses for cells.
        const uint16_t cell = t->cellPieces[0].sprite;
        if (t->kind == TYPEKIND_BUILDING && cell != kNoneWord)
            if (const uint16_t* p = defaultPalette(lib, cell)) visit(id, kTypeParts, p);
    }
}

// Empties every slot of every id, whether or not the type is loaded and whichever source the
// palette came from. clearDefaultSubpalettes does not do this, as it leaves colours bound from the
// table in place.
void unbindTypeSubpalettes() {
    for (int32_t id = 0; id < kSubpaletteTypes; ++id)
        for (int32_t slot = 0; slot < kTypeSubpaletteSlots; ++slot) setTypeSubpalette(id, slot, nullptr);
}

}  // namespace

bool setBattleDisplayMode(cGraphicsLib& lib, int displayMode) {
    // The range is tested first, so a mode outside 0..2 returns false without touching the display
    // or reporting an error.
    return displayMode >= 0 && displayMode <= 2 && setDisplayMode(lib, displayMode);
}

const char* interfaceSectionTag(eInterfaceSection kind, int side, int displayMode) {
    if (kind < 0 || kind >= ISEC_KINDS || side < 0 || side > 1 || displayMode < 0 || displayMode > 2) return nullptr;
    // Each row holds the three modes of side 0, then those of side 1. Side 1 in mode 2 gives 1 * 3
    // + 2 = 5, the last entry, which for ISEC_CONST is "[CONST_ROB_1024]".
    return kInterfaceTags[kind][side * 3 + displayMode];
}

void makeInterfaceColourTables(tInterf& view, int side, const cFontLib& fonts) {
    struct tRgb {
        int r, g, b;
    };
    // Per side: highlighted, pressed, normal, disabled.
    static const tRgb kSideColours[2][4] = {{{255, 172, 0}, {255, 255, 0}, {200, 140, 0}, {112, 108, 88}},
                                            {{112, 255, 255}, {224, 255, 255}, {32, 188, 200}, {108, 108, 112}}};
    // Any side other than 1 takes the first row, so an unexpected value cannot index outside the
    // table.
    const tRgb* c = kSideColours[side == 1 ? 1 : 0];
    const auto make = [&fonts](const tRgb& rgb, uint16_t* table, int darkness) {
        fonts.makeColourPalette(rgb.r, rgb.g, rgb.b, table, darkness);
    };
    // The highlighted, pressed and white ramps are made at eight darkness levels, 0 to 7, with the
    // level as the table's first index. The ramps after the loop exist at level 0 only.
    for (int d = 0; d < 8; ++d) {
        make(c[0], view.symbolColoursHighlighted[d], d);
        make(c[1], view.symbolColoursPressed[d], d);
        make({255, 255, 255}, view.whiteTextColours[d], d);
    }
    make(c[2], view.symbolColoursNormal, 0);
    make(c[3], view.symbolColoursDisabled, 0);
    make({255, 255, 0}, view.yellowTextColours, 0);
    make({255, 0, 0}, view.redTextColours, 0);
    make({0, 255, 0}, view.greenTextColours, 0);
}

bool battleConstantsFit(const cConstTable& table, std::string& why) {
    // The count must exceed the highest index read: 275 values cover indices 0 to 274. A table of
    // 274 is refused with "hold 274 values, the battle reads 275".
    if (table.count() >= kBattleConstantCount) return true;
    why = "hold " + std::to_string(table.count()) + " values, the battle reads " + std::to_string(kBattleConstantCount);
    return false;
}

bool battleHotspotsFit(const cHotspotLib& hotspots, std::string& why) {
    // Ids start at 0, so 509 hotspots reach id 508, the highest one that enableBattleHotspots
    // turns on.
    if (hotspots.count() >= kBattleHotspotCount) return true;
    why = "hold " + std::to_string(hotspots.count()) + " hotspots, the battle uses " +
          std::to_string(kBattleHotspotCount);
    return false;
}

void enableBattleHotspots(cHotspotLib& hotspots, const cConstTable& table) {
    logLine("Enabling hotspots...\n");
    // First and last id of each run, both included. A new run must stay below kBattleHotspotCount,
    // or that limit has to grow with it, because battleHotspotsFit is the only check on these
    // numbers.
    static const int kRuns[][2] = {{278, 278}, {285, 285}, {171, 172}, {13, 16},   {275, 275}, {274, 274},
                                   {276, 276}, {277, 277}, {12, 12},   {173, 173}, {175, 175}, {341, 341},
                                   {398, 398}, {399, 406}, {411, 425}, {0, 11},    {287, 306}, {307, 310},
                                   {508, 508}, {496, 507}, {311, 311}};
    for (const auto& run : kRuns) {
        enableRun(hotspots, run[0], run[1]);
        // Has to follow enableRun, which has just set 13 to HOT_NORMAL along with 14, 15 and 16;
        // set any earlier, the selected tab would be lost.
        if (run[0] == 13) hotspots.hotspot(13).state = HOT_DOWN;
    }
    hotspots.setValidateEdit(acceptEditText);
    if (!tooltipLib) return;
    // One constant packs both coordinates: x in the low 16 bits, y in the high 16. For example
    // 0x00640032 gives x = 0x32 = 50 and y = 0x64 = 100. Going through uint32_t keeps the shift
    // from dragging a sign bit into y.
    const uint32_t at = uint32_t(table.value32(kTooltipConstant));
    // Covers two groups of five hotspots, 319 to 323 and 367 to 371, all placed at the same point.
    for (int first : {319, 367})
        for (int n = first; n < first + 5; ++n) tooltipLib->setPosition(n, int(at & 0xFFFF), int(at >> 16));
}

void bindTypeSubpalettes(const cSubpaletteTable& table) {
    for (int i = 0; i < table.count(); ++i) {
        const tSubpalette& r = table.record(i);
        // Keys at or above 384 belong to the interface, not to a type.
        const tTypeInfo* t = r.key >= 0 && r.key < kSubpaletteTypes ? typeInfo(r.key) : nullptr;
        if (!t) continue;
        for (int32_t part = 0; part < kTypeParts; ++part) {
            // Stores a pointer to the record's colours, so the table must not be released or
            // reloaded while types are bound to it.
            setTypeSubpalette(r.key, part, r.colours);
            // The twin is bound when record 50 is met, and only for its parts; the cell slot below
            // is set for the record's own type alone.
            if (r.key == kPairedType) setTypeSubpalette(kPairedTypeTwin, part, r.colours);
        }
        if (t->kind == TYPEKIND_BUILDING) setTypeSubpalette(r.key, kTypeParts, r.colours);
    }
}

int readSubpalettes(cSubpaletteTable& table, const std::string& file, const char* tag) {
    // Nothing is bound when the load fails, so the types keep whatever they had before.
    if (!table.load(file, tag)) return 0;
    bindTypeSubpalettes(table);
    return 1;
}

// Fills only slots that are still empty, so it must run after bindTypeSubpalettes; run before, it
// would claim slots meant for the table's colours. The sprite banks must be loaded too, as the
// palettes are taken from their sprites.
void applyDefaultSubpalettes(const cGraphicsLib& lib) {
    forEachDefault(lib, [](int32_t id, int32_t slot, const uint16_t* palette) {
        if (!typeSubpalette(id, slot)) setTypeSubpalette(id, slot, palette);
    });
}

void clearDefaultSubpalettes(const cGraphicsLib& lib) {
    forEachDefault(lib, [](int32_t id, int32_t slot, const uint16_t* palette) {
        // Compares pointers, not colours: a slot is cleared only if it still refers to that very
        // sprite palette. The palette is looked up again in the library, so the sprites must still
        // be loaded at this point.
        if (typeSubpalette(id, slot) == palette) setTypeSubpalette(id, slot, nullptr);
    });
}

// The market's and the espionage panel's tooltips stay inside the mode's
// map viewport.
void setPanelTooltipClips(int displayMode) {
    const tScreenMode& m = screenModeFor(displayMode);
    if (market) market->setTooltipClip(m.viewX, 0, m.viewWidth, m.viewHeight, m.screenWidth, m.screenHeight);
    if (intelligence) {
        // The panel is initialised before it is given its clip. The clip carries both the viewport
        // and the full screen size.
        intelligence->initPanel();
        intelligence->setTooltipClip(m.viewX, 0, m.viewWidth, m.viewHeight, m.screenWidth, m.screenHeight);
    }
}

// The values are matched to the fields of tBattleInterfaceLibs by position, so the order here must
// follow the order of declaration there.
tBattleInterfaceLibs processInterfaceLibs() { return {graphicsLib, fontLib, soundManager, hotspotLib, constants}; }

// Stops at the first failure and leaves what was already read in place; releaseBattleTables and
// closeBattleInterface do the releasing. Graphics and constants are required, while fonts, sounds,
// hotspots, symbols and interf are skipped when null.
bool readBattleInterfaceSections(const tBattleInterfaceSource& source, const tBattleInterfaceLibs& libs) {
    // Asking for the constants' tag doubles as the range check on side and display mode, so the
    // readers below can use their tags without testing for null. This refusal is silent: nothing
    // is logged or reported.
    if (!libs.graphics || !libs.constants || !interfaceSectionTag(ISEC_CONST, source.side, source.displayMode))
        return false;
    cGraphicsLib& lib = *libs.graphics;
    // The caller has set the display mode: once, before the sections of that mode.
    if (!readConstants(source, *libs.constants) || !readSubpaletteSection(source)) return false;
    if (!readInterfaceSprites(source, lib)) return false;
    if (libs.fonts && !readFonts(source, *libs.fonts, lib)) return false;
    if (libs.sounds && !readSounds(source, *libs.sounds)) return false;
    if (libs.hotspots && !readHotspots(source, *libs.hotspots)) return false;
    if (!setUpTooltips(source, libs)) return false;
    if (!readHelp(source, libs)) return false;
    setUpRecycleTag(source, libs);
    if (symbols && !readSymbols(source, *symbols)) return false;
    logLine("Adjusting subpalettes...\n");
    // Comes after both the subpalette section and the interface sprites, since it fills the gaps
    // the first left with palettes from the loaded sprites.
    applyDefaultSubpalettes(lib);
    if (interf && libs.fonts) makeInterfaceColourTables(*interf, source.side, *libs.fonts);
    return true;
}

bool setUpInterfaceModes(const tBattleInterfaceSource& source) {
    if (unitPanel && !setUpUnitPanel(source, *unitPanel)) return false;
    setPanelTooltipClips(source.displayMode);
    return true;
}

bool setUpBattleInterface(const tBattleInterfaceSource& source, const tBattleInterfaceLibs& libs) {
    if (!readBattleInterfaceSections(source, libs)) return false;
    // The constants can be dereferenced here because the call above returns false when they are
    // null.
    if (libs.hotspots) enableBattleHotspots(*libs.hotspots, *libs.constants);
    return setUpInterfaceModes(source);
}

void startBattleInterface(int side, bool stillPlaying, const tBattleInterfaceLibs& libs) {
    if (libs.graphics) libs.graphics->setColourKey(kColourKey);
    // Side 1 gets track 4 and any other side track 1; nothing starts if the battle is already over
    // or there is no sound library.
    if (libs.sounds && stillPlaying) libs.sounds->playMusic(side == 1 ? kMusicRob : kMusicHum);
    // Keys held while the battle loaded are not presses of the battle.
    if (inputLib && inputLib->initialised()) inputLib->readKeyboard(nullptr);
}

void stopBattleMusic(const tBattleInterfaceLibs& libs) {
    if (libs.sounds) libs.sounds->stopMusic();
}

// Must run before closeBattleInterface, which releases sprite banks, because the default palettes
// are recognised by looking them up in the sprites.
void releaseBattleTables(const tBattleInterfaceLibs& libs) {
    logLine("Releasing subpalettes...\n");
    // Skipped without a graphics library; the full unbinding that follows empties the slots in
    // either case.
    if (libs.graphics) clearDefaultSubpalettes(*libs.graphics);
    // The types point into the table: they let go of it first.
    unbindTypeSubpalettes();
    loadedSubpalettes.reset();
    logLine("Releasing constants...\n");
    if (libs.constants) libs.constants->release();
    // The global is cleared before its owner destroys the object, so it does not point at freed
    // memory; helpTips below goes the same way.
    recycleTag = nullptr;
    loadedRecycleTag.reset();
    helpTips = nullptr;
    loadedHelpTips.reset();
}

void closeBattleInterface(const tBattleInterfaceLibs& libs) {
    logLine("Releasing sound data...\n");
    if (libs.sounds) libs.sounds->unloadBank();
    logLine("Releasing artwork...\n");
    // Sounds are unloaded before this test, so they go even without graphics; all the remaining
    // steps need the library.
    if (!libs.graphics) return;
    libs.graphics->releaseSpriteBanks(1, 0);
    // Whatever mode the battle ran in: the front end runs in 640x480.
    if (!setDisplayMode(*libs.graphics, 0)) return;
    // Reached only once the display has really changed to 640x480, so the input rectangle matches
    // the screen in use.
    if (inputLib && inputLib->initialised()) inputLib->setClipRect(0, 0, 640, 480);
}

// Null until readSubpaletteSection creates the table and again after releaseBattleTables. The
// table stays owned here, so callers must not keep the pointer past that release.
const cSubpaletteTable* battleSubpalettes() { return loadedSubpalettes.get(); }

void openBattleScreen() {
    if (!graphicsLib || !battleMap) return;
    // The battle's sprites replace the menu's.
    if (!graphicsLib->loadSpriteBank(dataFilePath, "[GRAPH_SPR]"))
        logLine("Error: the battle sprites [GRAPH_SPR] of %s cannot be read; objects are drawn as boxes",
                dataFilePath.c_str());
    // The menu's cursor names a sprite of the menu's bank: no cursor is drawn
    // until the battle's own mouse animation sets one.
    if (inputLib) inputLib->setCursorLook(-1, 0, 0);
    const int side = localSide();
    // A stored mode outside 0..2 falls back to 0, so the tags and the screen mode below get a
    // valid value.
    const int mode = appState.displayMode >= 0 && appState.displayMode <= 2 ? appState.displayMode : 0;
    logLine("Initializing video control...\n");
    logLine("Loading pictures...\n");
    // The front end already runs in 640x480.
    if (mode != 0 && !setBattleDisplayMode(*graphicsLib, mode)) return;
    const tBattleInterfaceLibs libs = processInterfaceLibs();
    // The sections are read before the screen opens, and nothing below runs if one is refused; the
    // failing reader has reported it by then.
    if (!readBattleInterfaceSections({dataFilePath, side, mode}, libs)) return;
    // The panels take their places from the interface's constants, which
    // have just been read for this side and mode.
    if (messageLines) messageLines->loadLayout();
    if (statusBox) statusBox->loadMetrics();
    resetGameMenu();
    clearBookmarks();
    std::string error;
    if (openBattleScreenFrom({dataFilePath, battleMap->terrainSet, graphicsLib, side}, error)) {
        // Hotspots are enabled only once the screen has opened. The constants are checked as well
        // because the tooltip positions come from them.
        if (libs.hotspots && libs.constants) enableBattleHotspots(*libs.hotspots, *libs.constants);
        if (economy) {
            economy->setLayout(loadEconomyPanelLayout());
            economy->resetPanel();
        }
        if (connectionPanel) connectionPanel->reset();
        logLine("Initializing minimap...\n");
        placeMinimapOnItsHotspot();
        setUpInterfaceModes({dataFilePath, side, mode});
        return;
    }
    logLine("Error: the battle screen cannot open: %s\n", error.c_str());
    // The kind of failure is recognised by the section tag inside the error text, so these strings
    // must match the tags the screen's errors mention. "[MAPA_CEL_" is left open to match any tag
    // with that beginning. Cells are tested before fog, and an error naming neither is shown as a
    // terrain failure.
    const bool fog = error.find("[FOG_MSK]") != std::string::npos;
    const bool cells = error.find("[MAPA_CEL_") != std::string::npos;
    if (errorReporter)
        errorReporter->fatal(cells ? screenText(FATAL_TEXT_CELLS, "Cannot read the interface cells.")
                             : fog ? screenText(FATAL_TEXT_FOG, "Cannot read the fog masks.")
                                   : screenText(FATAL_TEXT_TERRAIN, "Cannot read the terrain artwork."),
                             error, true);
}

// Menu start, the menu loop and its teardown.
#include "frontend/menu.h"

#include <cstring>
#include <string>

#include "base/app_state.h"
#include "base/const_table.h"
#include "base/error_reporter.h"
#include "base/log_file.h"
#include "base/pump_messages.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "engine/anim_sequencer.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/sound_manager.h"
#include "frontend/connections.h"
#include "frontend/credits.h"
#include "frontend/scroll_text.h"
#include "frontend/text_crawl.h"
#include "frontend/menu_objects.h"
#include "frontend/profiles.h"
#include "frontend/screens.h"
#include "frontend/widget_support.h"
#include "platform/frame_pacer.h"
#include "save/save_rows.h"

void (*menuPassHook)(cMenu&) = nullptr;
cListBox* listBox = nullptr;
cMapBrowser* mapBrowser = nullptr;
cResultsTable* resultsTable = nullptr;
cChoiceList* choiceLists = nullptr;
cGroupBox* groupBoxes = nullptr;

void createMenuObjects() {
    listBox = new cListBox;
    mapBrowser = new cMapBrowser;
    resultsTable = new cResultsTable;
    choiceLists = new cChoiceList[kChoiceLists];
    groupBoxes = new cGroupBox[kGroupBoxes];
    credits = new cCredits;
    briefingText = new cScrollText;
    textCrawl = new cTextCrawl;
    createGameRoom();
}

void destroyMenuObjects() {
    delete listBox, listBox = nullptr;
    delete mapBrowser, mapBrowser = nullptr;
    delete resultsTable, resultsTable = nullptr;
    delete[] choiceLists, choiceLists = nullptr;
    delete[] groupBoxes, groupBoxes = nullptr;
    delete credits, credits = nullptr;
    delete briefingText, briefingText = nullptr;
    delete textCrawl, textCrawl = nullptr;
    destroyGameRoom();
}

cMenu::cMenu() = default;
cMenu::~cMenu() { release(); }

int cMenu::loadMenuInfo(const std::string& dataFile, const char* tag) {
    release();
    if (!::loadMenuInfo(dataFile, tag, info)) return 0;
    if (hotspotLib) hotspotLib->setCaretBlink(30);
    static const int rgb[4][3] = {{255, 255, 255}, {160, 160, 160}, {0, 160, 160}, {0, 224, 224}};
    for (int p = 0; p < 4; ++p)
        if (fontLib) fontLib->makeColourPalette(rgb[p][0], rgb[p][1], rgb[p][2], fontPalettes[p], 0);
    inputState = tInputState{};
    screenshotRequested = 0;
    std::memset(lineCounts, 0, sizeof lineCounts);
    currentBackground = -1;
    title[0] = 0;
    language = appState.appLanguage;
    layOutChatLog();
    return 1;
}

void cMenu::release() {
    stopBackgroundVideos();
    info = tMenuInfo{};
    currentScreen = SCREEN_NONE;
    currentBackground = -1;
}

namespace {

void fatalUnless(int ok, int text, const char* what) {
    if (!ok && errorReporter) errorReporter->fatal(menuText(text), what);
}

}  // namespace

void fatalUnlessBankAdded(int added, const char* tag) {
    if (added || !errorReporter) return;
    std::string cause = std::string("the sprite bank ") + tag + " of " + dataFilePath;
    const std::string& why = graphicsLib ? graphicsLib->lastRefusal() : std::string();
    cause += why.empty() ? " cannot be added" : " is refused: " + why;
    errorReporter->fatal(menuText(0), cause, true);
}

namespace {

bool startsWithProfile(int32_t screen) { return screen == 1 || screen == 10 || screen == 22 || screen == 28; }

// Bank 0 holds the battle sprites, which a menu reached from a battle keeps;
// the menu's own art follows them as bank 1, so its sprite numbers count on
// from theirs.
void loadMenuGraphics() {
    if (startsWithProfile(appState.startScreen) || graphicsLib->bankCount() == 0) {
        logLine("Reading graphics...\n");
        fatalUnlessBankAdded(graphicsLib->loadSpriteBank(dataFilePath, "[GRAPH_SPR]"), "[GRAPH_SPR]");
    }
    logLine("Merging menu graphics...\n");
    fatalUnlessBankAdded(graphicsLib->addSpriteBank("[GRAPH_MENU]"), "[GRAPH_MENU]");
}

void loadMenuData() {
    loadMenuGraphics();
    logLine("Reading mouse animations...\n");
    if (mouseAnim) mouseAnim->load(dataFilePath, "[MOUSE_ANIM_MENU]", inputLib, timerLib);
    logLine("Reading sounds...\n");
    if (soundManager) fatalUnless(soundManager->loadBank(dataFilePath, "[SOUND_MENU]"), 145, "[SOUND_MENU]");
    logLine("Reading hotspots...\n");
    fatalUnless(hotspotLib->load(dataFilePath, "[HOT_MENU]"), 2, "[HOT_MENU]");
    hotspotLib->setValidateEdit(menuEditCheck);
    logLine("Reading constants...\n");
    fatalUnless(constants->load(dataFilePath, "[CONST_MENU]"), 3, "[CONST_MENU]");
    logLine("Reading fonts...\n");
    fatalUnless(fontLib->load(dataFilePath, "[FONT_MENU]", graphicsLib), 4, "[FONT_MENU]");
    logLine("Reading menu information...\n");
    fatalUnless(menu->loadMenuInfo(dataFilePath, "[MENU_INFO]"), 5, "[MENU_INFO]");
    logLine("Reading credits...\n");
    fatalUnless(credits->load(dataFilePath, "[CREDITS_INFO]"), 6, "[CREDITS_INFO]");
}

// The side of the local player's slot, 0 when it has none.
int32_t localSide() {
    const tGameSetup& s = appState.gameSetup;
    for (int i = 0; i < s.slotCount && i < kPlayerSlots; ++i)
        if (s.slots[i].netId == s.localId && s.slots[i].kind != PLKIND_COMPUTER) return s.slots[i].side;
    return 0;
}

// The loading pictures: after a battle those of its campaign track or of the
// player's side, the multiplayer set for a lobby launch, the starting set at
// the first start, else the set chosen last.
int32_t loadingPictureSet() {
    if (appState.startScreen == SCREEN_RESULTS) {
        const int32_t track = appState.gameSetup.campaignTrack;
        return track >= 1 && track <= 3 ? track + 2 : localSide() + 3;
    }
    if (appState.lobbyLaunched) return 0;
    if (appState.startScreen == SCREEN_PROFILES || appState.startScreen == 28) return -2;
    return -1;
}

}  // namespace

void initMenu() {
    if (graphicsLib) graphicsLib->setGamma(cGraphicsLib::gammaByBrightness(appState.brightness));
    logLine("\n[Initializing Menu]\nLoading pictures...\n");
    const int32_t pictureSet = loadingPictureSet();
    if (menuHooks.showLoadingScreen) menuHooks.showLoadingScreen(pictureSet, pictureSet == -2 ? 1 : 20);
    logLine("Allocating memory...\n");
    menu = new cMenu;
    if (!menuStrings) menuStrings = new cStringTable;
    if (!mouseAnim) mouseAnim = new cAnimSequencer;
    createMenuObjects();
    logLine("Reading strings...\n");
    if (!menuStrings->load(dataFilePath, "[STRING_MENU]") && errorReporter)
        errorReporter->fatal("The menu texts cannot be read.", "[STRING_MENU]");
    loadMenuData();
    logLine("Running menu...\n");
    menu->changeScreen(appState.startScreen);
    if (startsWithProfile(appState.startScreen) && menuHooks.readLastPlayer) {
        menuHooks.readLastPlayer(appState.playerName, sizeof appState.playerName);
        if (menuHooks.loadPlayerSettings && menuHooks.loadPlayerSettings(appState.playerName))
            noteLastProfileDamaged();
    }
    if (inputLib && inputLib->initialised()) inputLib->setCursorPos(320, 240);
    if (menuHooks.releaseLoadingScreen) menuHooks.releaseLoadingScreen();
    if (timerLib) timerLib->start();
    if (mouseAnim) mouseAnim->restart();
    for (int n : {kMenuHotQuit, kMenuHotScreenshot})
        if (tHotspot* h = hot(n)) h->disabled = 0, h->hidden = 0, h->state = 0, markHot(n);
    if (soundManager) soundManager->playMusic(0);
    graphicsLib->setColourKey(0xF81F);
    menu->markAll();
    if (inputLib && inputLib->initialised()) inputLib->readKeyboard(nullptr);
}

void closeMenu() {
    logLine("\n[Closing Menu]\nReleasing info data...\n");
    if (soundManager) soundManager->stopMusic();
    if (menu) menu->changeScreen(SCREEN_NONE);
    if (menu) menu->release();
    logLine("Deallocating memory...\n");
    destroyMenuObjects();
    delete menu, menu = nullptr;
    delete mouseAnim, mouseAnim = nullptr;
    delete menuStrings, menuStrings = nullptr;
    logLine("Releasing hotspots, fonts & menu graphics...\n");
    if (hotspotLib) hotspotLib->unload(), hotspotLib->setValidateEdit(nullptr);
    if (fontLib) fontLib->unload();
    // The battle sprites stay for the battle or the next menu.
    if (graphicsLib) graphicsLib->releaseSpriteBanks(1, 0);
}

namespace {

// Menu texts: "The map of this mission cannot be opened." and "This saved
// game cannot be loaded."
constexpr int kTextMapCannotOpen = 142, kTextSaveCannotLoad = 113;

// A save refused without a word of its own.
constexpr const char* kSaveRefusedUnsaid = "the save is refused";

std::string battleRefusal;
// The refused save's file, when a save was refused rather than a map.
std::string refusedSaveFile;

// The reason, after the text of what was refused, in a box over the opened
// start screen.
void showBattleRefusal() {
    if (battleRefusal.empty() || !menu) return;
    const std::string text = refusedSaveFile.empty()
                                 ? std::string(menuText(kTextMapCannotOpen)) + " " + battleRefusal
                                 : refusedLoadText(menuText(kTextSaveCannotLoad), refusedSaveFile, battleRefusal);
    battleRefusal.clear();
    refusedSaveFile.clear();
    menu->messageBox(text.c_str(), 3, nullptr);
}

}  // namespace

void noteBattleRefusal(const std::string& reason) {
    battleRefusal = reason;
    refusedSaveFile.clear();
}

void noteSaveRefusal(const std::string& file, const std::string& why) {
    battleRefusal = why.empty() ? kSaveRefusedUnsaid : why;
    refusedSaveFile = file;
}

namespace {

// The last player's settings were replaced as the menu opened: said over the
// profiles, before the player goes on with the defaults.
bool lastProfileDamaged = false;

void showLastProfileDamage() {
    if (!lastProfileDamaged || !menu) return;
    lastProfileDamaged = false;
    menu->messageBox(damagedProfileText(appState.playerName).c_str(), 3, nullptr);
}

}  // namespace

void noteLastProfileDamaged() { lastProfileDamaged = true; }

namespace {

bool leaveRequested = false;

// A close request of the window asks as the main menu's quit button does.
bool leaveOnRequest(cMenu& m) {
    if (!leaveRequested) return false;
    leaveRequested = false;
    if (m.messageBox(menuText(15), 1, nullptr) != BOX_YES) return false;
    m.changeScreen(SCREEN_LEAVE);
    appState.appMode = APP_MODE_EXIT;
    return true;
}

}  // namespace

void requestMenuLeave() { leaveRequested = true; }

void runMenu() {
    initMenu();
    leaveRequested = false;
    showBattleRefusal();
    showLastProfileDamage();
    // One pass per frame the display can show: a menu that waits for the
    // player leaves the processor to others.
    plat::FramePacer pacer;
    do {
        if (!pumpMessages()) {
            appState.appMode = APP_MODE_EXIT;
            break;
        }
        if (leaveOnRequest(*menu)) break;
        if (menuPassHook) menuPassHook(*menu);
        menu->readInput();
        pumpMessages();
        menu->runScreen();
        pumpMessages();
        if (appActive) menu->drawFrame();
        else menu->updateVideos();
        pacer.waitForFrame();
    } while (menu->currentScreen != SCREEN_LEAVE);
    closeMenu();
}

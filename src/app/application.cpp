// Start-up and run loop of the process. The start-up builds every
// process-wide service in a fixed order and logs each step; a step that fails
// ends the process through the error reporter (or, before it exists, with a
// message box and a failed return).
#include "app/application.h"
#include "app/film_recorder.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "app/app_icon.h"
#include "app/configuration.h"
#include "app/load_lib.h"
#include "app/process_services.h"
#include "app/sound_hooks.h"
#include "app/menu_hooks.h"
#include "app/world_hooks.h"
#include "app/screen_hooks.h"
#include "app/selection_hooks.h"
#include "base/random.h"
#include "base/app_state.h"
#include "base/data_file.h"
#include "base/error_reporter.h"
#include "base/fatal_texts.h"
#include "base/load_text.h"
#include "base/log_file.h"
#include "base/memory_heap.h"
#include "base/pump_messages.h"
#include "base/string_table.h"
#include "base/timer_lib.h"
#include "battle/battle.h"
#include "battle/battle_setup.h"
#include "engine/font_lib.h"
#include "engine/graphics_lib.h"
#include "engine/hotspot_lib.h"
#include "engine/input_lib.h"
#include "engine/paf_lib.h"
#include "engine/sound_lib.h"
#include "engine/sound_manager.h"
#include "frontend/game_setup_fill.h"
#include "frontend/menu.h"
#include "frontend/results_table.h"
#include "net/communication_lib.h"
#include "net/cryptography_lib.h"
#include "net/protocol.h"
#include "net/ravix_client_lib.h"
#include "net/socket_lib.h"
#include "platform/clock.h"
#include "platform/display_loss.h"
#include "platform/files.h"
#include "platform/settings_store.h"
#include "platform/system.h"
#include "platform/window.h"
#include "save/save_control.h"
#include "world/economy/research_tree.h"

namespace {

// Every copy of the game must present the same identifier to find each
// other's sessions; the value itself means nothing.
constexpr uint8_t kDirectPlayAppId[16] = {0x56, 0x45, 0x53, 0x4B, 0x41, 0x52, 0x4E, 0x00,
                                          0x9C, 0x3E, 0x41, 0xD2, 0x8B, 0x17, 0x60, 0x2F};

constexpr int32_t kHeapArenasKb[] = {24576, 4096, 4096, 4096, 24576};
constexpr uint32_t kMegabyte = 1024 * 1024;
constexpr uint32_t kWindowSettleMs = 1000;
constexpr int32_t kTicksPerSecond = 120;
constexpr uint16_t kColourKey = 0xF81F;  // magenta in RGB 565
constexpr uint32_t kWatchdogTimer = 666;
constexpr uint32_t kWatchdogPeriodMs = 30000;

// The text alone would not say which file or section failed: the box names it.
[[noreturn]] void fatalString(int index, const std::string& cause = std::string()) {
    errorReporter->fatal((*strings)[index], cause, !cause.empty());
}

// A start-up that ends before the error reporter exists: the error stays in
// the log when there is one, whatever was built is taken down again so that
// the player's desktop (and, in tests, the process) is left as it was, and the
// player is told. `text` is one of the program's own texts; `cause` names
// what failed, for the log and stderr.
int abandonStartup(const char* text, const std::string& cause, bool causeInBox = false) {
    logFatalError(text, cause);
    releaseProcessServices();
    delete logFile;
    logFile = nullptr;
    memoryHeap.releaseAll();
    plat::showCursor(true);
    systemCursorShown = 1;
    plat::messageBox(loadText(TEXT_ERROR_CAPTION), text, cause, causeInBox);
    closeMainWindow();
    plat::releaseSingleInstance();
    return INIT_FAILED;
}

int abandonStartup(int textId, const std::string& cause) { return abandonStartup(loadText(textId), cause); }

// "System registry corrupted" alone would send a new player after the system:
// the box also names the settings file's problem and how the game is started.
int abandonForSettings(const std::string& problem) {
    const std::string cause = problem + "; start the game with scripts/play, or set VESKARN_REGISTRY to its settings file";
    return abandonStartup(loadText(TEXT_REGISTRY_CORRUPTED), cause, true);
}

void resetProcessGlobals() {
    resetAppState();
    setTextLanguage(&appState.appLanguage);
    std::memset(pathApp, 0, sizeof pathApp);
    std::memset(pathCdVideo, 0, sizeof pathCdVideo);
    dataFilePath.clear();
    musicFilePath.clear();
    appActive = 0;
    primaryLockable = 0;
    allowClose = 0;
    systemCursorShown = 1;
    cursorNudgeLeft = 0;
    watchdogTimerId = 0;
    readOnlineHostName();
}

// "" when the installation folder is now the current one, else why not.
std::string prepareFolders() {
    allowClose = 0;
    systemCursorShown = 1;
    const std::string screenshots = plat::joinPath(pathApp, "Screenshots");
    if (!plat::setCurrentDirectory(screenshots)) createDirectory(screenshots);
    if (plat::setCurrentDirectory(pathApp)) return std::string();
    const std::string where =
        std::string("the folder ") + pathApp + " named by pathApp in " + plat::settingsFilePath();
    return plat::directoryExists(pathApp) ? where + " cannot be entered" : where + " does not exist";
}

// "" when the window exists, else why not.
std::string createMainWindow() {
    if (!plat::initVideo()) return plat::videoProblem();
    if (!plat::createWindow("Veskarn", windowProc)) return "the window cannot be created on this display";
    tAppIcon icon;
    drawAppIcon(icon);
    plat::setWindowIcon(icon.pixels, kAppIconSize, kAppIconSize, kAppIconSize, kAppIconTransparent);
    plat::setFocus();
    // A real display needs a moment to switch before the game draws on it.
    if (!plat::isHeadless()) plat::sleepMs(kWindowSettleMs);
    plat::showCursor(false);
    systemCursorShown = 0;
    return std::string();
}

void startHeap() {
    memoryHeap.init(static_cast<int>(std::size(kHeapArenasKb)), kHeapArenasKb);
    memoryHeap.setWorkingSet(16 * kMegabyte, 24 * kMegabyte);
}

void bindErrorReporter() {
    tFatalHooks hooks;
    hooks.closeCommunication = [] { if (communicationLib) communicationLib->close(); };
    hooks.shutdownSound = [] { if (soundLib) soundLib->shutdown(); };
    hooks.releaseInput = [] { if (inputLib) inputLib->release(); };
    hooks.releaseGraphics = [] { if (graphicsLib) graphicsLib->release(); };
    hooks.resetTimer = [] { if (timerLib) timerLib->reset(); };
    hooks.destroyWindow = [] { plat::destroyWindow(); };
    errorReporter->bind(hooks);
    // A display gone mid-game ends it through the same road as a failed start;
    // over a broken connection nothing more is asked of the display: the
    // error goes to the log and stderr, and the lock goes with the process.
    plat::setDisplayLostHandler([](const char* what) {
        const char* text = "The game lost its display and has to end.";
        if (errorReporter && !plat::displayConnectionBroken()) errorReporter->fatal(text, what);
        logFatalError(text, what);
        if (logFile) logFile->close();
        plat::messageBox("", text, what);
        plat::exitProcess(1);
    });
}

// Two hexadecimal digits per byte, nothing else.
bool parseHexBytes(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    if (text.size() % 2 != 0) return false;
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out.push_back(uint8_t(high * 16 + low));
    }
    return true;
}

void startOnlineClient() {
    logFile->write("Initializing Ravix-Client library...\n");
    tRavixStart start;
    std::memset(&start, 0, sizeof start);
    start.notifyMessage = static_cast<int32_t>(plat::MSG_USER);
    static_assert(sizeof start.hostName == sizeof onlineHostName, "the host name is copied whole");
    std::memcpy(start.hostName, onlineHostName, sizeof start.hostName);
    start.hostName[sizeof start.hostName - 1] = '\0';
    start.appVersion = appState.appVersion;
    start.one = 1;
    const tOnlineSettings settings = readOnlineSettings();
    ravixClientLib->setReliableWaitLimit(settings.reliableWaitMs);
    if (!settings.serverKeyHex.empty()) {
        std::vector<uint8_t> blob;
        if (!parseHexBytes(settings.serverKeyHex, blob)) {
            // A pin that cannot be read accepts no key rather than any.
            logFile->write("The setting OnlineServerKey is not a hexadecimal key; registration is refused\n");
            blob.assign(1, 0);
        }
        ravixClientLib->setPinnedServerKey(std::move(blob));
    }
    if (!ravixClientLib->init(start, socketLib, cryptographyLib)) {
        logFile->write("Ravix-Client library initialization failure\n");
        appState.onlineAvailable = 0;
    }
}

void startCommunication() {
    logFile->write("Initializing communication library...\n");
    if (!communicationLib->init(kDirectPlayAppId, ravixClientLib, 1, 16)) fatalString(FATAL_TEXT_NO_COMMUNICATION);
    tLanSettings lan;
    const std::string discovery = readLanDiscovery();
    if (!discovery.empty() && !parseLanAddresses(discovery, lan.discovery))
        logFile->write("The setting LanDiscovery names no address; sessions are looked for by broadcast\n");
    communicationLib->setLanSettings(lan);
    appState.lobbyLaunched = communicationLib->lobbyLaunchInfo(appState.lobbyPlayerName, &appState.lobbyHost);
    if (appState.lobbyLaunched) {
        logFile->write("Lobby launch detected...\n");
        appState.appMode = APP_MODE_MENU;  // a lobby launch skips the intro
        appState.startScreen = 1;
    }
}

// The last player (per-user "LastID") becomes the current one. The name
// becomes a folder name; one that is not a plain name means no player.
void takeLastPlayer() {
    readUserSetting(USER_SETTING_LAST_ID);
    std::memcpy(appState.playerName, appState.lastId, sizeof appState.playerName);
    appState.playerName[sizeof appState.playerName - 1] = '\0';
    std::string folder;
    if (!playerFolder(appState.playerName, folder)) appState.playerName[0] = '\0';
}

// Until the front end offers skirmishes, VESKARN_BATTLE=<map file> (which
// scripts/play sets from --battle) starts a single-player battle on a map of
// the installation's Maps folder at once.
void startBattleFromSwitch() {
    const char* map = std::getenv("VESKARN_BATTLE");
    if (!map || !*map) return;
    if (!plat::isPlainName(map) || std::strlen(map) >= sizeof appState.gameSetup.mapFile) {
        logFile->write("VESKARN_BATTLE must name a map file of the Maps folder; ignored\n");
        return;
    }
    appState.gameSetup = {};
    appState.gameSetup.randomSeed = int32_t(cRandom::kInitialSeed);
    // The player is the last one, as the run loop takes it later: the
    // battle's saves then name the player whose load page lists them.
    takeLastPlayer();
    // Seated as the set-up screen would seat the player, so the battle is the
    // menu's (the player's own sight included). A map the summary refuses
    // still goes to the battle, whose set-up names what is wrong with it.
    const std::string path = plat::joinPath(plat::joinPath(pathApp, "Maps"), map);
    if (!setupDefaultSkirmish(path.c_str(), appState.playerName, "Computer", appState.gameSetup)) {
        appState.gameSetup = {};
        std::strcpy(appState.gameSetup.mapFile, map);
        appState.gameSetup.singlePlayer = 1;
        appState.gameSetup.randomSeed = int32_t(cRandom::kInitialSeed);
    }
    appState.appMode = APP_MODE_BATTLE;
    // The menu's set-up starts the process clock, which the battle's tooltips,
    // key repeat and cursor animation count in; this battle has no menu before it.
    timerLib->start();
}

void startDisplay() {
    logFile->write("Initializing graphics library...\n");
    if (!graphicsLib->init(cGraphicsLib::MODE_PRIMARY_ONLY)) fatalString(FATAL_TEXT_NO_GRAPHICS);

    logFile->write("Checking available display modes...\n");
    if (!graphicsLib->findDisplayMode(640, 480, 16, 0)) fatalString(FATAL_TEXT_MODE_640);
    appState.has800x600 = graphicsLib->findDisplayMode(800, 600, 16, 1) ? 1 : 0;
    appState.has1024x768 = graphicsLib->findDisplayMode(1024, 768, 16, 1) ? 1 : 0;
}

void setStartDisplayMode() {
    logFile->write("Setting display mode 640x480x16...\n");
    if (!graphicsLib->setDisplayMode(640, 480, 16)) fatalString(FATAL_TEXT_MODE_640);
    graphicsLib->setColourKey(kColourKey);

    logFile->write("Trying to lock the primary surface...\n");
    graphicsLib->selectScreenTarget();
    primaryLockable = graphicsLib->lockTarget() ? 1 : 0;
    if (!primaryLockable) logFile->write("Cannot lock the primary surface, driver update recommended\n");
    graphicsLib->unlockTarget();
}

void startSound() {
    logFile->write("Initializing sound library...\n");
    const tSoundStart start = {timerLib, 22050, 16, 10, 16, 0};
    if (!soundLib->init(start)) {
        // No sound card: the game runs silent.
        logFile->write("Sound card not detected...\n");
        soundLib->shutdown();
        heapDelete(soundLib);
        errorReporter->hooks().shutdownSound = nullptr;
    }
    if (!soundManager->init(soundLib)) fatalString(FATAL_TEXT_NO_SOUND_MANAGER);
    soundManager->loadMusicIndex(musicFilePath, "[MUSIC]");
    installSoundHooks();
}

void startProtocol() {
    logFile->write("Initializing client-server protocol...\n");
    const tProtocolSizes& sizes = kBattleProtocolSizes;
    if (!protocol->init(communicationLib, timerLib, sizes)) fatalString(FATAL_TEXT_NO_PROTOCOL);
}

// Which of the research tree's two sections failed, as far as can be told.
std::string researchProblem() {
    for (const char* tag : {"[RESEARCH]", "[RESEARCH_BUTTON]"}) {
        std::FILE* file = openDataSection(dataFilePath, tag);
        if (!file) return describeSectionProblem(dataFilePath, tag);
        std::fclose(file);
    }
    return "the sections [RESEARCH] and [RESEARCH_BUTTON] of the data file " + dataFilePath + " were refused";
}

void startGameServices() {
    logFile->write("Initializing configuration...\n");
    configuration = heapNew<cConfiguration>();
    if (!configuration) fatalString(FATAL_TEXT_NO_MEMORY);
    if (!configuration->loadCampaigns(dataFilePath, "[CAMPAIGN]"))
        fatalString(FATAL_TEXT_NO_CAMPAIGNS, describeSectionProblem(dataFilePath, "[CAMPAIGN]"));
    installConfigurationHooks();

    logFile->write("Initializing load library...\n");
    loadLib = heapNew<cLoadLib>();
    if (!loadLib) fatalString(FATAL_TEXT_NO_MEMORY);

    logFile->write("Initializing research tree...\n");
    researchTree = heapNew<cResearchTree>();
    if (!researchTree) fatalString(FATAL_TEXT_NO_MEMORY);
    if (!researchTree->load(dataFilePath)) fatalString(FATAL_TEXT_NO_RESEARCH, researchProblem());
    installWorldHooks();
    installScreenHooks();
    installSelectionHooks();
    installMenuHooks();

    logFile->write("Initializing saveControl...\n");
    saveControl = heapNew<cSaveControl>();
    if (!saveControl) fatalString(FATAL_TEXT_NO_MEMORY);
}

// Steps after the error reporter exists: every failure is fatal.
void startLibraries() {
    if (!checkDirectX()) errorReporter->fatal(loadText(TEXT_WRONG_DIRECTX));

    logFile->write("Reading strings...\n");
    if (!strings->load(dataFilePath, "[STRING]"))
        errorReporter->fatal(loadText(TEXT_NO_STRINGS), describeSectionProblem(dataFilePath, "[STRING]"), true);
    if (!processServicesCreated()) fatalString(FATAL_TEXT_NO_MEMORY);

    logFile->write("Initializing socket library...\n");
    if (socketLib->startup() != 0) fatalString(FATAL_TEXT_NO_COMMUNICATION);

    logFile->write("Initializing cryptography library...\n");
    if (!cryptographyLib->init("Veskarn", 0)) fatalString(FATAL_TEXT_NO_CRYPTOGRAPHY);

    startDisplay();
    startOnlineClient();
    startCommunication();
    setStartDisplayMode();

    readFilmSettings();
    if (!startFilmRecorder()) fatalString(FATAL_TEXT_NO_MEMORY, "the film recorder's frame buffer cannot be allocated");

    logFile->write("Initializing timer library...\n");
    if (!timerLib->init(kTicksPerSecond)) fatalString(FATAL_TEXT_NO_TIMER);
    timerLib->setTicks(0);

    logFile->write("Initializing input library...\n");
    if (!inputLib->init(graphicsLib, timerLib, 0)) fatalString(FATAL_TEXT_NO_INPUT);
    inputLib->setRepeatDelay(kTicksPerSecond / 2);

    startSound();
    startProtocol();

    logFile->write("Initializing hotspot library...\n");
    hotspotLib->init(graphicsLib, inputLib, fontLib, timerLib);
    hotspotLib->setCaretBlink(30);
    hotspotLib->setShortcutHold(16);

    logFile->write("Initializing PAF library...\n");
    if (!pafLib->init(graphicsLib, soundLib, timerLib)) fatalString(FATAL_TEXT_NO_PAF);

    startGameServices();
    // After the menu hooks: the map summary fits its title to the menu fonts.
    startBattleFromSwitch();

    logFile->write("Initializing watchdog timer...\n");
    watchdogTimerId = plat::setTimer(kWatchdogTimer, kWatchdogPeriodMs);
    if (!watchdogTimerId) errorReporter->fatal(loadText(TEXT_NO_TIMER));
}

}  // namespace

int checkDirectX() { return plat::windowExists() ? 1 : 0; }

int veskarnMain() {
    // Before anything else: a signal during the start-up ends the game as
    // soon as it runs, not the process half started.
    plat::catchStopSignals();
    switch (initApplication()) {
        case INIT_SECOND_COPY: return 0;  // leaves without a word
        case INIT_FAILED: return 1;       // already shown to the player
        default: break;
    }
    runApplication();
    shutdownApplication();
    closeMainWindow();
    // A normal quit is a success for whoever started the game.
    return 0;
}

int initApplication() {
    resetProcessGlobals();
    // A second copy leaves without a word; a lock that cannot be made at all
    // is no second copy and must be said.
    std::string lockProblem;
    switch (plat::lockSingleInstance(plat::singleInstanceLockPath(), lockProblem)) {
        case plat::InstanceLock::HeldElsewhere: return INIT_SECOND_COPY;
        case plat::InstanceLock::Failed: return abandonStartup(lockProblem.c_str(), std::string());
        case plat::InstanceLock::Acquired: break;
    }

    if (!readRegistry()) return abandonForSettings(registryProblem());
    if (const std::string problem = prepareFolders(); !problem.empty()) return abandonForSettings(problem);

    // The log lives in the installation folder, so it starts as soon as that
    // folder is known to be there: a failure from here on stays in it.
    logFile = new (std::nothrow) cLogFile(&appState.loggingOn);
    if (!logFile) return abandonStartup(TEXT_OUT_OF_MEMORY, "the log cannot be allocated");
    // Each start writes the log anew: the previous one, which may tell of a
    // crash, is kept beside it.
    const std::string logPath = plat::joinPath(pathApp, "Veskarn.log");
    if (plat::fileExists(logPath)) plat::renameFile(logPath, logPath + ".1");
    logFile->open(logPath);

    if (const std::string problem = createMainWindow(); !problem.empty())
        return abandonStartup(TEXT_NO_WINDOW, problem);
    startHeap();
    logFile->write("\n[Initializing Application]\nAllocating memory...\n");

    createProcessServices();
    if (!strings || !errorReporter)
        return abandonStartup(TEXT_OUT_OF_MEMORY, "the first services cannot be allocated from the heap");
    bindErrorReporter();
    startLibraries();
    return INIT_READY;
}

void runApplication() {
    takeLastPlayer();
    configuration->loadPlayerSettings(appState.playerName);
    keepStartupSettingsDamage(appState.playerName);

    for (;;) {
        pumpMessages();
        switch (appState.appMode) {
        case APP_MODE_INTRO:
            playIntro();
            // A signal during the film ends the game rather than opening the menu.
            appState.appMode = quitRequested() ? APP_MODE_EXIT : APP_MODE_MENU;
            appState.startScreen = 1;
            continue;
        case APP_MODE_MENU:
            pumpMessages();
            runMenu();
            break;
        case APP_MODE_BATTLE:
            pumpMessages();
            runBattle(applicationBattleEnvironment());
            // A map or a save refused at set-up is said in the menu, not only in the log.
            if (const tRefusedSave* save = battleSyncFailed ? battleSetupRefusedSave() : nullptr)
                noteSaveRefusal(save->file, save->why);
            else if (battleSyncFailed) noteBattleRefusal(battleSetupError());
            break;
        default:
            break;
        }
        // Whatever a screen chose on its way out, the system's end request holds.
        if (quitRequested()) appState.appMode = APP_MODE_EXIT;
        if (appState.appMode == APP_MODE_EXIT) return;
    }
}

tBattleEnvironment applicationBattleEnvironment() {
    tBattleEnvironment env;
    if (configuration) env.gameSpeed = configuration->settings().gameSpeed;
    env.keepResults = keepResultRows;
    // A networked battle plays over the session the front end opened; the
    // battle's own protocol object runs it (the idle one of start-up waits).
    if (!appState.gameSetup.singlePlayer && communicationLib) env.transport = communicationLib;
    return env;
}

// The saves the whole-body target edits: the battle it checks saves
// against (the demo's duel, both sides computers, a few turns in, made once
// for the process) and its save, and a small save of the data kit's writer.
#pragma once
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/save_hooks.h"
#include "base/game_setup.h"
#include "base/map_info.h"
#include "battle/screen/remembered_buildings.h"
#include "demo_installation.h"
#include "fuzz_support.h"
#include "save/save_control.h"
#include "save_body_writer.h"
#include "save_header_writer.h"
#include "sim/battle_runner.h"

inline BattleRunner& saveBodyBattle() {
    static BattleRunner* runner = [] {
        fuzzStartHeap();
        const std::string folder = fuzzFolder() + "/demo";
        std::string error;
        FUZZ_CHECK(writeDemoInstallation(folder, error));
        auto* r = new BattleRunner;
        tRunnerSlots slots;
        slots.given = true;
        slots.computers = 0x3;
        slots.difficulty = 1;
        FUZZ_CHECK(r->load(folder, "Duel.MAP", 1, error, slots));
        for (int t = 0; t < 20; ++t) FUZZ_CHECK(r->advanceTurn());
        // The remembered buildings a player's view keeps, empty as a view
        // opened now would have them, as the game holds them while a save
        // is loaded: the check reads its block against them, rather than
        // making a whole empty set for every save it checks.
        static cGhostBuildings* ghosts = new cGhostBuildings;
        ghostBuildings = ghosts;
        // The battle closes before the process's statics go (its session
        // still reaches some of them while it leaves).
        std::atexit([] {
            ghostBuildings = nullptr;
            delete runner;
        });
        return r;
    }();
    return *runner;
}

// The battle's save file, written once through the game's save command.
inline std::vector<uint8_t> saveBodyBattleSave() {
    saveBodyBattle();
    cSaveControl& control = currentSaveControl();
    control.setPlayerFolder(fuzzFolder());
    FUZZ_CHECK(control.save("Duel") == cSaveControl::SAVE_DONE);
    std::vector<uint8_t> saved;
    if (std::FILE* f = std::fopen((fuzzFolder() + "/Duel.SAV").c_str(), "rb")) {
        uint8_t piece[65536];
        for (size_t n; (n = std::fread(piece, 1, sizeof piece, f)) > 0;) saved.insert(saved.end(), piece, piece + n);
        std::fclose(f);
    }
    FUZZ_CHECK(saved.size() > size_t(kSaveHeaderSize));
    return saved;
}

// The data kit's small save (the blocks of an 8 x 6 map, ending before the
// guard map) under a single player's header: its blocks hold other shapes of
// data than the battle's.
inline std::vector<uint8_t> saveBodySmallSave() {
    tGameSetup setup{};
    tMapInfo map{};
    setup.randomSeed = 2330247;
    std::snprintf(setup.slots[0].name, sizeof setup.slots[0].name, "Player");
    std::snprintf(setup.slots[1].name, sizeof setup.slots[1].name, "Other");
    setup.slots[1].mapPlayer = 1, setup.slots[1].netId = 7;
    setup.slots[2].mapPlayer = 2, setup.slots[2].kind = PLKIND_COMPUTER;
    setup.singlePlayer = 1, setup.slotCount = 1;
    const std::vector<uint8_t> body = buildSmallSaveBody(8, 6);
    std::vector<uint8_t> file = buildSaveFile(makeSaveHeader("Small", setup, map), int32_t(body.size()));
    std::copy(body.begin(), body.end(), file.begin() + kSaveHeaderSize);
    return file;
}
